/*
 * The console's multi-line command editor. Each key press either submits, inserts a line break,
 * recalls history or edits normally. Submitting only emits a signal, and the owner files the text
 * with AddHistory. fHistory is trimmed to its newest 1000 entries when a file is read. fRecall
 * equals the history's size when nothing is recalled, and fDraft keeps the unsent text while the
 * history is walked. Every cursor move reruns parenthesis matching to highlight the pair.
 */
#include "ConsoleInput.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QStandardPaths>
#include <QTextBlock>
#include <QTextStream>

#include "parser/InputCompleteness.h"

namespace ie::console {

namespace {
// History entries are stored one per line; line breaks inside one are escaped.
QString Escape(QString s) { return s.replace('\\', "\\\\").replace('\n', "\\n"); }
QString Unescape(const QString& s) {
    QString out;
    for (int i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 1 < s.size()) {
            ++i;
            out += s[i] == 'n' ? QChar('\n') : s[i];
        } else {
            out += s[i];
        }
    }
    return out;
}
// Cap on the entries kept when a history file is read; the oldest entries are dropped first.
constexpr int kHistoryLimit = 1000;
}  // namespace

TConsoleInput::TConsoleInput(QWidget* parent) : QPlainTextEdit(parent) {
    setToolTip(tr("Enter commands"));
    setTabChangesFocus(true);
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, &TConsoleInput::ShowMatch);
}

// Empty when the platform reports no writable application data location, which turns file history
// off.
QString TConsoleInput::DefaultHistoryFile() {
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return dir.isEmpty() ? QString() : dir + "/console_history";
}

// Replaces the in-memory history with the file's lines and skips empty ones; a missing or
// unreadable file leaves the history empty. fRecall is placed past the end, so the first Up
// recalls the newest entry.
void TConsoleInput::SetHistoryFile(const QString& fileName) {
    fHistoryFile = fileName;
    fHistory.clear();
    QFile f(fileName);
    if (!fileName.isEmpty() && f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        QTextStream in(&f);
        while (!in.atEnd()) {
            const QString line = in.readLine();
            if (!line.isEmpty()) fHistory << Unescape(line);
        }
    }
    while (fHistory.size() > kHistoryLimit) fHistory.removeFirst();
    fRecall = int(fHistory.size());
}

// Blank commands and exact repeats of the newest entry are not filed, but they still reset the
// walk. A filed entry is appended to the file as one escaped line, after the file's directory is
// created; a failed open is silent.
void TConsoleInput::AddHistory(const QString& command) {
    fRecall = int(fHistory.size());
    if (command.trimmed().isEmpty() || (!fHistory.isEmpty() && fHistory.last() == command)) {
        fRecall = int(fHistory.size());
        return;
    }
    fHistory << command;
    fRecall = int(fHistory.size());
    if (fHistoryFile.isEmpty()) return;
    QDir().mkpath(QFileInfo(fHistoryFile).absolutePath());
    QFile f(fHistoryFile);
    if (f.open(QIODevice::Append | QIODevice::Text)) f.write((Escape(command) + "\n").toUtf8());
}

// Moves the walk by step, clamped to 0..size, where position size means the draft. The draft is
// captured only when leaving that position. For example, with 3 entries and fRecall 3, Up shows
// entry 2; Down returns to 3 and restores the draft, and another Down clamps at 3 and changes
// nothing.
void TConsoleInput::Recall(int step) {
    if (fHistory.isEmpty()) return;
    if (fRecall == fHistory.size()) fDraft = toPlainText();
    const int next = std::clamp(fRecall + step, 0, int(fHistory.size()));
    if (next == fRecall) return;
    fRecall = next;
    setPlainText(fRecall == fHistory.size() ? fDraft : fHistory[fRecall]);
    moveCursor(QTextCursor::End);
}

void TConsoleInput::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // The key event is consumed whichever way IsCompleteInput decides on the whole text, so it
    // never reaches QPlainTextEdit.
    if (enter && !(event->modifiers() & Qt::ShiftModifier)) {
        if (IsCompleteInput(toPlainText().toStdString())) {
            emit SubmitRequested();
            return;
        }
        textCursor().insertText("\n");
        return;
    }
    if (enter) {
        textCursor().insertText("\n");
        return;
    }
    const QTextCursor c = textCursor();
    // Up recalls only from the first line and Down only from the last, so the arrows still move
    // between the lines of a multi-line command. With any modifier they keep their normal meaning.
    if (event->key() == Qt::Key_Up && event->modifiers() == Qt::NoModifier && c.block() == document()->firstBlock()) {
        Recall(-1);
        return;
    }
    if (event->key() == Qt::Key_Down && event->modifiers() == Qt::NoModifier && c.block() == document()->lastBlock()) {
        Recall(+1);
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

// First marks which characters are code, in a scan that knows double-quoted strings, backslash
// escapes inside them and semicolon comments running to the end of the line. Then it walks from
// the chosen parenthesis toward its partner, forward from an opening one and backward from a
// closing one, and returns where depth falls back to zero. For example, in (a (b)) from position 0
// the depth goes 1, 2, 1, 0 and the result is 6.
int TConsoleInput::MatchingParenthesis(const QString& text, int position) {
    // Which characters are code: outside strings and comments.
    QVector<bool> code(text.size(), false);
    bool inString = false, inComment = false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        if (inComment) {
            if (ch == '\n') inComment = false;
            continue;
        }
        if (inString) {
            if (ch == '\\') ++i;
            else if (ch == '"') inString = false;
            continue;
        }
        if (ch == '"') inString = true;
        else if (ch == ';') inComment = true;
        else code[i] = true;
    }
    auto isParen = [&](int i) { return i >= 0 && i < text.size() && code[i] && (text[i] == '(' || text[i] == ')'); };
    // position is a cursor offset, so the character after the cursor is tried first and then the
    // one before it. Offsets outside the text fail the isParen check.
    int at = isParen(position) ? position : (isParen(position - 1) ? position - 1 : -1);
    if (at < 0) return -1;
    const int step = text[at] == '(' ? 1 : -1;
    int depth = 0;
    // With step -1, a ')' adds one and a '(' subtracts one, so the starting parenthesis always
    // brings depth to 1. Unbalanced text runs off either end and gives -1.
    for (int i = at; i >= 0 && i < text.size(); i += step) {
        if (!code[i]) continue;
        if (text[i] == '(') depth += step;
        else if (text[i] == ')') depth -= step;
        if (depth == 0) return i;
    }
    return -1;
}

// With no match, the empty list clears earlier highlights.
void TConsoleInput::ShowMatch() {
    QList<QTextEdit::ExtraSelection> marks;
    const QString text = toPlainText();
    const int pos = textCursor().position();
    const int match = MatchingParenthesis(text, pos);
    if (match >= 0) {
        // Finds which side of the cursor the pair started from: the character after the cursor if
        // it is a parenthesis with the same match, otherwise the one before.
        const int at = (pos < text.size() && (text[pos] == '(' || text[pos] == ')') &&
                        MatchingParenthesis(text, pos) == match)
                           ? pos
                           : pos - 1;
        for (int p : {at, match}) {
            QTextEdit::ExtraSelection sel;
            sel.format.setBackground(QColor(255, 230, 120));
            sel.cursor = QTextCursor(document());
            sel.cursor.setPosition(p);
            sel.cursor.setPosition(p + 1, QTextCursor::KeepAnchor);
            marks << sel;
        }
    }
    setExtraSelections(marks);
}

}  // namespace ie::console
