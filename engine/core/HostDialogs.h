// Dialog hooks: how the engine asks its host to show a modal text input or
// message (the `input-box`, `input-query`, `message-dlg` and `show-message`
// functions). The engine only holds the hooks; each host draws them its own
// way (windows as dialogs, the terminal shell as prompts).
#pragma once

#include <cstdint>
#include <string>

#include "values/EnumSet.h"

namespace ie {

// The kind of a message (its icon and default caption in a window).
enum class TMsgDlgType : uint8_t { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

// The buttons a message offers.
enum class TMsgDlgBtn : uint8_t {
    mbYes,
    mbNo,
    mbOK,
    mbCancel,
    mbAbort,
    mbRetry,
    mbIgnore,
    mbAll,
    mbNoToAll,
    mbYesToAll,
    mbHelp,
};
using TMsgDlgButtons = TEnumSet<TMsgDlgBtn>;

// The button that closed a message. A dialog closed without a button (the
// window's close box, end of input) answers mrCancel.
enum class TModalResult : int32_t {
    mrNone = 0,
    mrOk = 1,
    mrCancel = 2,
    mrAbort = 3,
    mrRetry = 4,
    mrIgnore = 5,
    mrYes = 6,
    mrNo = 7,
    mrAll = 8,
    mrNoToAll = 9,
    mrYesToAll = 10,
    mrHelp = 11,
};

// The result a button gives (mbOK -> mrOk, mbHelp -> mrHelp, ...).
TModalResult ResultOfButton(TMsgDlgBtn button);

// Implemented by the engine's host and set with
// TInferenceEngine::SetHostDialogs; the engine does not own it, and the host
// keeps it alive while it is set. Every call blocks until the user answers
// and runs on the thread that called the function (the host's user-interface
// thread). A hook may raise EAbort to stop the running program.
class IHostDialogs {
public:
    virtual ~IHostDialogs() = default;

    // Asks for one line of text, showing `text` as the initial answer.
    // Answers true and the entered text in `text`; false when the user
    // cancelled, with `text` unchanged.
    virtual bool InputQuery(const std::string& caption, const std::string& prompt, std::string& text) = 0;

    // Shows `text` with the kind's look and the given buttons (never empty:
    // the engine passes {mbOK} for an empty set) and answers the button
    // pressed. `helpContext` is the help topic of the message (0 for none).
    virtual TModalResult MessageDlg(const std::string& text, TMsgDlgType kind, TMsgDlgButtons buttons,
                                    int32_t helpContext) = 0;

    // Shows `text` with a single OK button.
    virtual void ShowMessage(const std::string& text) = 0;
};

}  // namespace ie
