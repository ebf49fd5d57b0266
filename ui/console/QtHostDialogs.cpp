/*
 * Implements the engine's dialog hooks by sending each request through the runner's Ask, so the Qt
 * dialog itself (AskLine or AskButton) runs on the window's thread. Answers come back as optional
 * strings. nullopt means the console stopped, and it is raised as EAbort, which RunJob treats as a
 * silent end. InputQuery prefixes a real answer with QChar(1) so an empty answer stays distinct
 * from a cancel. MessageDlg sends the modal result back as its integer in text.
 */
#include "QtHostDialogs.h"

#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

#include "EngineRunner.h"
#include "values/Exceptions.h"

namespace ie::console {

namespace {

struct TButtonMap {
    TMsgDlgBtn Button;
    QMessageBox::StandardButton Qt;
};
// This table is walked in this order both when adding buttons and when mapping the clicked button
// back; the first entry whose Qt button matches decides the result.
const TButtonMap kButtons[] = {
    {TMsgDlgBtn::mbYes, QMessageBox::Yes},         {TMsgDlgBtn::mbNo, QMessageBox::No},
    {TMsgDlgBtn::mbOK, QMessageBox::Ok},           {TMsgDlgBtn::mbCancel, QMessageBox::Cancel},
    {TMsgDlgBtn::mbAbort, QMessageBox::Abort},     {TMsgDlgBtn::mbRetry, QMessageBox::Retry},
    {TMsgDlgBtn::mbIgnore, QMessageBox::Ignore},   {TMsgDlgBtn::mbAll, QMessageBox::YesAll},
    {TMsgDlgBtn::mbNoToAll, QMessageBox::NoToAll}, {TMsgDlgBtn::mbYesToAll, QMessageBox::YesToAll},
    {TMsgDlgBtn::mbHelp, QMessageBox::Help},
};

// mtCustom gets an empty caption here, and IconOf gives it no icon.
QString Caption(TMsgDlgType kind) {
    switch (kind) {
    case TMsgDlgType::mtWarning: return QStringLiteral("Warning");
    case TMsgDlgType::mtError: return QStringLiteral("Error");
    case TMsgDlgType::mtInformation: return QStringLiteral("Information");
    case TMsgDlgType::mtConfirmation: return QStringLiteral("Confirm");
    case TMsgDlgType::mtCustom: break;
    }
    return QString();
}

QMessageBox::Icon IconOf(TMsgDlgType kind) {
    switch (kind) {
    case TMsgDlgType::mtWarning: return QMessageBox::Warning;
    case TMsgDlgType::mtError: return QMessageBox::Critical;
    case TMsgDlgType::mtInformation: return QMessageBox::Information;
    case TMsgDlgType::mtConfirmation: return QMessageBox::Question;
    case TMsgDlgType::mtCustom: break;
    }
    return QMessageBox::NoIcon;
}

}  // namespace

TQtHostDialogs::TQtHostDialogs(QWidget* window, TEngineRunner& runner) : fWindow(window), fRunner(runner) {
    AskLine = [this](const QString& caption, const QString& prompt, const QString& text) {
        bool ok = false;
        const QString answer = QInputDialog::getText(fWindow, caption, prompt, QLineEdit::Normal, text, &ok);
        // A cancel yields a null QString. An accepted but null text becomes an empty non-null
        // string, so it is not read as a cancel.
        return ok ? (answer.isNull() ? QString("") : answer) : QString();
    };
    AskButton = [this](const QString& text, TMsgDlgType kind, TMsgDlgButtons buttons) {
        // The box starts with no buttons; only the requested ones are added, in the table's order.
        QMessageBox box(IconOf(kind), Caption(kind), text, QMessageBox::NoButton, fWindow);
        for (const TButtonMap& b : kButtons)
            if (buttons.Contains(b.Button)) box.addButton(b.Qt);
        box.exec();
        // When the clicked button matches no table entry, both loops fall through to mrCancel.
        const auto pressed = box.standardButton(box.clickedButton());
        for (const TButtonMap& b : kButtons)
            if (b.Qt == pressed) return ResultOfButton(b.Button);
        return TModalResult::mrCancel;  // closed without a button
    };
}

bool TQtHostDialogs::InputQuery(const std::string& caption, const std::string& prompt, std::string& text) {
    const QString initial = QString::fromStdString(text);
    std::optional<QString> answer = fRunner.Ask([this, c = QString::fromStdString(caption),
                                                 p = QString::fromStdString(prompt), initial]() -> std::optional<QString> {
        const QString a = AskLine(c, p, initial);
        // A null string is a cancel; "\x01" + answer tells an answer apart.
        return a.isNull() ? QString() : QString(QChar(1)) + a;
    });
    if (!answer) throw EAbort();  // the console closed
    // An empty string is the cancel marker: text is left unchanged and false is returned.
    if (answer->isEmpty()) return false;
    // mid(1) drops the marker character, leaving the answer exactly as typed.
    text = answer->mid(1).toStdString();
    return true;
}

TModalResult TQtHostDialogs::MessageDlg(const std::string& text, TMsgDlgType kind, TMsgDlgButtons buttons,
                                        int32_t) {
    std::optional<QString> answer = fRunner.Ask([this, t = QString::fromStdString(text), kind,
                                                 buttons]() -> std::optional<QString> {
        // The modal result crosses threads as its integer value in text and is read back with
        // toInt.
        return QString::number(int(AskButton(t, kind, buttons)));
    });
    if (!answer) throw EAbort();
    return TModalResult(answer->toInt());
}

void TQtHostDialogs::ShowMessage(const std::string& text) {
    // With mtCustom, the box shows neither caption nor icon, and the button result is dropped.
    MessageDlg(text, TMsgDlgType::mtCustom, TMsgDlgButtons{TMsgDlgBtn::mbOK}, 0);
}

}  // namespace ie::console
