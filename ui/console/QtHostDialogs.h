// The engine's dialog hooks (`input-box`, `input-query`, `message-dlg`,
// `show-message`) as Qt dialogs of a console. The engine may call them on
// its worker thread: each dialog is shown on the window's thread and the
// engine waits for the answer; a console that closes meanwhile answers with
// a silent abort.
#pragma once

#include <QString>

#include <functional>

#include "core/HostDialogs.h"

class QWidget;

namespace ie::console {

class TEngineRunner;

class TQtHostDialogs : public IHostDialogs {
public:
    TQtHostDialogs(QWidget* window, TEngineRunner& runner);

    bool InputQuery(const std::string& caption, const std::string& prompt, std::string& text) override;
    TModalResult MessageDlg(const std::string& text, TMsgDlgType kind, TMsgDlgButtons buttons,
                            int32_t helpContext) override;
    void ShowMessage(const std::string& text) override;

    // The dialogs themselves, on the window's thread (replaceable by tests).
    // InputQuery: the answer, or a null string when cancelled.
    std::function<QString(const QString& caption, const QString& prompt, const QString& text)> AskLine;
    std::function<TModalResult(const QString& text, TMsgDlgType kind, TMsgDlgButtons buttons)> AskButton;

private:
    QWidget* fWindow;
    TEngineRunner& fRunner;
};

}  // namespace ie::console
