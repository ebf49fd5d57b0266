// Line editing at the prompt. The readline library is loaded when the shell
// first prompts, not linked: a shell that runs files never maps it (nor the
// terminal library it pulls in), which keeps a batch run a third of a
// megabyte smaller and quicker to start. Without the library the prompt
// still works, as plain line input without editing or history; the
// environment variable IE_NO_LINE_EDITING (set, not "0") asks for that too.
#pragma once

#include <string>

namespace ie::cli {

class TLineEditor {
public:
    // `onLine` receives each finished line (nullptr at end of input); the
    // editor then stops listening until Prompt is called again.
    using TLineHandler = void (*)(char* line);

    // Loads the library (once per process) and the history file.
    explicit TLineEditor(std::string historyFile);
    ~TLineEditor();
    TLineEditor(const TLineEditor&) = delete;
    TLineEditor& operator=(const TLineEditor&) = delete;

    // Shows the prompt and listens for a line.
    void Prompt(const char* prompt, TLineHandler onLine);
    // Stops listening (the terminal is left as it was before the prompt).
    void StopListening();
    // A whole line typed ahead is waiting (read it without waiting for input).
    bool HasLine() const noexcept;
    // Standard input is readable (or HasLine): reads what is there, calling the handler
    // when a line is complete.
    void ReadAvailable();
    // Drops the line being typed (Ctrl-C at the prompt).
    void DropLine();
    // Records a command in the history (and appends it to the file).
    void Remember(const std::string& command);

private:
    std::string fHistoryFile;
    TLineHandler fHandler = nullptr;
    std::string fPlainLine;  // without the library: the line read so far
};

}  // namespace ie::cli
