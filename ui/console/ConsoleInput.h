// The console's input area: Enter submits once the parentheses balance (and
// inserts a line break before), Shift+Enter always inserts one; Up and Down
// walk the input history, which is kept in a file across sessions; the
// parenthesis matching the one at the cursor is highlighted.
#pragma once

#include <QPlainTextEdit>
#include <QStringList>

namespace ie::console {

class TConsoleInput : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit TConsoleInput(QWidget* parent = nullptr);

    // The file the history is read from and appended to (empty: none).
    void SetHistoryFile(const QString& fileName);
    const QStringList& History() const noexcept { return fHistory; }
    // Files a submitted command (not a repeat of the last one).
    void AddHistory(const QString& command);
    // The default history file of the consoles.
    static QString DefaultHistoryFile();

    // Position of the parenthesis matching the one at (or just before) the
    // cursor, -1 when none; strings and comments are skipped.
    static int MatchingParenthesis(const QString& text, int position);

signals:
    void SubmitRequested();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void ShowMatch();
    void Recall(int step);

    QStringList fHistory;
    QString fHistoryFile;
    int fRecall = 0;  // index into the history while walking it
    QString fDraft;   // what was typed before walking began
};

}  // namespace ie::console
