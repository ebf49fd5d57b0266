// Dialog hooks as text prompts, for hosts without windows (the terminal
// shell): the caption and prompt are written as lines of text and the answer
// is read as one line; the end of input cancels.
#pragma once

#include <functional>
#include <string>

#include "core/HostDialogs.h"

namespace ie {

class TTextDialogs : public IHostDialogs {
public:
    // Writes text as it is (line ends included).
    using TWrite = std::function<void(const std::string& text)>;
    // Reads one line without its line end; false at the end of input.
    using TReadLine = std::function<bool(std::string& line)>;

    TTextDialogs(TWrite write, TReadLine readLine) : fWrite(std::move(write)), fReadLine(std::move(readLine)) {}

    // "caption" line (when not empty), then "prompt [text]: "; an empty
    // answer keeps `text`.
    bool InputQuery(const std::string& caption, const std::string& prompt, std::string& text) override;
    // "Kind: text" line, then, with more than one button, "[Yes/No] " until
    // an answer names one of the buttons (without case; an empty answer
    // takes the first). One button is answered without reading.
    TModalResult MessageDlg(const std::string& text, TMsgDlgType kind, TMsgDlgButtons buttons,
                            int32_t helpContext) override;
    void ShowMessage(const std::string& text) override;

private:
    TWrite fWrite;
    TReadLine fReadLine;
};

}  // namespace ie
