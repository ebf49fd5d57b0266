// Text prompts standing in for dialogs.
#include "core/TextDialogs.h"

#include <vector>

#include "collections/StringCompare.h"

namespace ie {

namespace {

// The word a button shows, in the order of TMsgDlgBtn.
const char* const kButtonWords[] = {"Yes", "No",      "OK", "Cancel",   "Abort", "Retry",
                                    "Ignore", "All", "NoToAll", "YesToAll", "Help"};

// Gives the word put before a message; mtCustom, and any value not listed, gives an empty caption,
// so MessageDlg then writes the text with no "Kind: " prefix.
const char* KindCaption(TMsgDlgType kind) {
    switch (kind) {
    case TMsgDlgType::mtWarning: return "Warning";
    case TMsgDlgType::mtError: return "Error";
    case TMsgDlgType::mtInformation: return "Information";
    case TMsgDlgType::mtConfirmation: return "Confirm";
    case TMsgDlgType::mtCustom: break;
    }
    return "";
}

// Cuts spaces, tabs, CRs and line feeds from both ends; a line of only those gives an empty
// string, e.g. "  yes\r" gives "yes" and "  " gives "".
std::string Trimmed(const std::string& s) {
    const size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    const size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

}  // namespace

// A value outside the listed buttons falls through to mrNone.
TModalResult ResultOfButton(TMsgDlgBtn button) {
    switch (button) {
    case TMsgDlgBtn::mbYes: return TModalResult::mrYes;
    case TMsgDlgBtn::mbNo: return TModalResult::mrNo;
    case TMsgDlgBtn::mbOK: return TModalResult::mrOk;
    case TMsgDlgBtn::mbCancel: return TModalResult::mrCancel;
    case TMsgDlgBtn::mbAbort: return TModalResult::mrAbort;
    case TMsgDlgBtn::mbRetry: return TModalResult::mrRetry;
    case TMsgDlgBtn::mbIgnore: return TModalResult::mrIgnore;
    case TMsgDlgBtn::mbAll: return TModalResult::mrAll;
    case TMsgDlgBtn::mbNoToAll: return TModalResult::mrNoToAll;
    case TMsgDlgBtn::mbYesToAll: return TModalResult::mrYesToAll;
    case TMsgDlgBtn::mbHelp: return TModalResult::mrHelp;
    }
    return TModalResult::mrNone;
}

bool TTextDialogs::InputQuery(const std::string& caption, const std::string& prompt, std::string& text) {
    if (!caption.empty()) fWrite(caption + "\n");
    // A non-empty current text is shown as the default: prompt "Name" with text "Bob" writes "Name
    // [Bob]: ".
    fWrite(prompt + (text.empty() ? std::string() : " [" + text + "]") + ": ");
    std::string line;
    // At the end of input the prompt line is closed with a newline and `text` is left as it was.
    if (!fReadLine(line)) {
        fWrite("\n");
        return false;
    }
    if (!line.empty()) text = line;
    return true;
}

TModalResult TTextDialogs::MessageDlg(const std::string& text, TMsgDlgType kind, TMsgDlgButtons buttons,
                                      int32_t) {
    const std::string caption = KindCaption(kind);
    fWrite((caption.empty() ? text : caption + ": " + text) + "\n");
    std::vector<TMsgDlgBtn> offered;
    // The buttons are collected in enum order, which is also the order of kButtonWords, so int(b)
    // indexes the right word and the first offered button is the lowest one.
    for (int b = 0; b <= int(TMsgDlgBtn::mbHelp); ++b)
        if (buttons.Contains(TMsgDlgBtn(b))) offered.push_back(TMsgDlgBtn(b));
    // No buttons at all count as OK alone, which the next line answers without reading.
    if (offered.empty()) offered.push_back(TMsgDlgBtn::mbOK);
    if (offered.size() == 1) return ResultOfButton(offered.front());
    std::string choices;
    // With Yes and No offered this gives "Yes/No".
    for (TMsgDlgBtn b : offered) choices += (choices.empty() ? "" : "/") + std::string(kButtonWords[int(b)]);
    for (;;) {
        fWrite("[" + choices + "] ");
        std::string line;
        if (!fReadLine(line)) {
            fWrite("\n");
            // The end of input answers Cancel even when Cancel was not offered.
            return TModalResult::mrCancel;
        }
        const std::string answer = Trimmed(line);
        if (answer.empty()) return ResultOfButton(offered.front());
        // An answer that names none of the offered buttons leaves the loop running, so the prompt
        // is written again.
        for (TMsgDlgBtn b : offered)
            if (CompareOrdinalText(answer, kButtonWords[int(b)]) == 0) return ResultOfButton(b);
    }
}

void TTextDialogs::ShowMessage(const std::string& text) { fWrite(text + "\n"); }

}  // namespace ie
