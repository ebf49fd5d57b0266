// Dialogs through the host's hooks (core/HostDialogs.h); without a host they
// fail with a message naming the function.
#include <sstream>

#include "collections/StringCompare.h"
#include "core/HostDialogs.h"
#include "core/InferenceEngine.h"
#include "functions/FunctionCall.h"
#include "packages/MiscPackage.h"
#include "packages/StandardPackage.h"
#include "values/Exceptions.h"
#include "values/Format.h"

namespace ie {

using standard::Arg;
using standard::EngineOf;
using standard::TextOf;

namespace {

// Every dialog function calls this first, so without a host the call throws an EIEException that
// names the function, before any of its arguments are evaluated.
IHostDialogs& DialogsOf(TIEContext* context, const std::string& functionName) {
    IHostDialogs* dialogs = EngineOf(context, functionName).HostDialogs();
    if (!dialogs) throw EIEException(Format("Function %s needs a host application", functionName));
    return *dialogs;
}

// A missing argument becomes an empty string. A present one is evaluated and converted to text.
std::string OptionalText(const TFunctionCall& call, int i, TIEContext* context) {
    return i < call.ArgumentCount() ? TextOf(Arg(call, i, context)) : std::string();
}

// Each table is indexed by enumeration ordinal, so kTypeNames and kButtonNames must follow the
// order of TMsgDlgType and TMsgDlgBtn. kResultNames is read at result - 1, so a result of 1 is
// mrOk.
const char* const kTypeNames[] = {"mtWarning", "mtError", "mtInformation", "mtConfirmation", "mtCustom"};
const char* const kButtonNames[] = {"mbYes", "mbNo",      "mbOK",       "mbCancel", "mbAbort", "mbRetry",
                                    "mbIgnore", "mbAll", "mbNoToAll", "mbYesToAll", "mbHelp"};
const char* const kResultNames[] = {"mrOk", "mrCancel", "mrAbort", "mrRetry", "mrIgnore",
                                    "mrYes", "mrNo",    "mrAll",   "mrNoToAll", "mrYesToAll"};

// Each name up to mtCustom is compared in turn, and the index of the first match becomes the type.
// A name that matches none throws, and the error names it.
TMsgDlgType DialogType(const std::string& name) {
    for (int i = 0; i <= int(TMsgDlgType::mtCustom); ++i)
        if (CompareOrdinalText(name, kTypeNames[i]) == 0) return TMsgDlgType(i);
    throw EIEException(Format("Invalid message dialog type: %s", name));
}

// A set text such as "[mbYes,mbNo]" (brackets optional, items separated by
// commas or blanks).
TMsgDlgButtons DialogButtons(const std::string& text) {
    // Brackets and commas become blanks, and the text is then split on whitespace. For example,
    // "[mbYes,mbNo]" becomes " mbYes  mbNo " and yields two items. An empty text or "[]" yields an
    // empty set.
    std::string items = text;
    for (char& c : items)
        if (c == '[' || c == ']' || c == ',') c = ' ';
    std::istringstream in(items);
    TMsgDlgButtons buttons;
    for (std::string item; in >> item;) {
        bool known = false;
        for (int i = 0; i <= int(TMsgDlgBtn::mbHelp) && !known; ++i)
            if (CompareOrdinalText(item, kButtonNames[i]) == 0) {
                buttons.Include(TMsgDlgBtn(i));
                known = true;
            }
        // An unknown item aborts the whole call, and the error names that item. A repeated item is
        // simply included again.
        if (!known) throw EIEException(Format("Invalid message dialog button: %s", item));
    }
    return buttons;
}

}  // namespace

TInputBoxFunction::TInputBoxFunction() {
    fName = "input-box";
    fComment = "Asks the user for a line of text; returns the text entered, or the default when cancelled";
    fArgumentString = " [<caption> [<prompt> [<default>]]]";
    fMin = 0;
    fMax = 3;
}

// The result is always a string. It is the entered text, or the default when the dialog is
// cancelled.
IIEValue TInputBoxFunction::Execute(TFunctionCall& call, TIEContext* context) {
    IHostDialogs& dialogs = DialogsOf(context, fName);
    const std::string caption = OptionalText(call, 0, context);
    const std::string prompt = OptionalText(call, 1, context);
    const std::string def = OptionalText(call, 2, context);
    std::string text = def;
    // The text is reset to the default on cancel, so the result never depends on what the host
    // left in text.
    if (!dialogs.InputQuery(caption, prompt, text)) text = def;
    return MakeString(text);
}

TInputQueryFunction::TInputQueryFunction() {
    fName = "input-query";
    fComment = "Asks the user for a line of text; returns the text entered, or FALSE when cancelled";
    fArgumentString = " [<caption> [<prompt> [<default>]]]";
    fMin = 0;
    fMax = 3;
}

// The default is the text offered initially. Cancelling yields FALSE rather than a string, which
// lets callers tell a cancel from an empty entry.
IIEValue TInputQueryFunction::Execute(TFunctionCall& call, TIEContext* context) {
    IHostDialogs& dialogs = DialogsOf(context, fName);
    const std::string caption = OptionalText(call, 0, context);
    const std::string prompt = OptionalText(call, 1, context);
    std::string text = OptionalText(call, 2, context);
    if (!dialogs.InputQuery(caption, prompt, text)) return FalseValue();
    return MakeString(text);
}

TMessageDlgFunction::TMessageDlgFunction() {
    fName = "message-dlg";
    fComment = "Shows a message of a kind (mtWarning, mtError, mtInformation, mtConfirmation, mtCustom) with "
               "buttons (a set of mbYes, mbNo, mbOK, ...); returns the button pressed (mrOk, mrCancel, ...)";
    fArgumentString = " <text> <dialog-type> [<buttons> [<help-context>]]";
    fMin = 2;
    fMax = 4;
}

// Arguments are evaluated in order. The type is checked before the buttons are parsed, so an
// invalid type throws first.
IIEValue TMessageDlgFunction::Execute(TFunctionCall& call, TIEContext* context) {
    IHostDialogs& dialogs = DialogsOf(context, fName);
    const std::string text = TextOf(Arg(call, 0, context));
    const TMsgDlgType type = DialogType(TextOf(Arg(call, 1, context)));
    TMsgDlgButtons buttons = call.ArgumentCount() > 2 ? DialogButtons(TextOf(Arg(call, 2, context))) : TMsgDlgButtons{};
    // When the buttons are missing, empty or "[]", only an OK button is shown.
    if (buttons.Empty()) buttons.Include(TMsgDlgBtn::mbOK);
    const int32_t help = call.ArgumentCount() > 3 ? Arg(call, 3, context)->AsInteger() : 0;
    const int result = int(dialogs.MessageDlg(text, type, buttons, help));
    // Host results 1 to 10 map to kResultNames[result - 1], and any other value maps to mrHelp.
    // For example, a result of 6 gives mrYes.
    return MakeAtom(result >= 1 && result <= 10 ? kResultNames[result - 1] : "mrHelp");
}

TShowMessageFunction::TShowMessageFunction() {
    fName = "show-message";
    fComment = "Shows the text in a message box";
    fArgumentString = " <text>";
    fMin = 1;
    fMax = 1;
}

IIEValue TShowMessageFunction::Execute(TFunctionCall& call, TIEContext* context) {
    IHostDialogs& dialogs = DialogsOf(context, fName);
    dialogs.ShowMessage(TextOf(Arg(call, 0, context)));
    // TRUE is returned once the host call completes.
    return TrueValue();
}

}  // namespace ie
