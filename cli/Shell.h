// The shell's engine and its connection to the terminal: print-out to
// standard output (CR LF as LF unless asked to keep it), errors to standard
// error, `read` from standard input, the readline prompt and Ctrl-C.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "core/BasicHostObjects.h"
#include "core/InferenceEngine.h"
#include "core/TextDialogs.h"
#include "parser/ClipsLexer.h"

namespace ie::cli {

class TShell {
public:
    TShell();
    ~TShell();

    // Adds a watch by its shell name; false for an unknown name.
    bool AddWatch(const std::string& name);
    // Print-out written verbatim, CR LF included (the default writes LF).
    void SetKeepCrLf(bool keep) noexcept { fKeepCrLf = keep; }
    // Parses and executes text; an error is reported on standard error.
    void Submit(const std::string& text);
    // Runs a file's text as Submit does, reading it as it goes; a file that
    // cannot be opened (or a directory) is reported with status one.
    void RunFile(const std::string& fileName);
    // The prompt; answers the exit status.
    int Interactive();

    int ExitStatus() const noexcept { return fExitStatus; }
    // Ends the process at once with the exit status: the engine's open files
    // and capture file are closed and standard output and error flushed, but
    // the engine's memory is left to the operating system (freeing a large
    // network object by object costs as much as a short run).
    [[noreturn]] void Quit();
    bool ExitRequested() const noexcept { return fExitRequested || fEngine->ExitRequested(); }
    // True once Ctrl-C halted a command outside the prompt (a file, -e, piped
    // input): the shell then stops with status 130.
    bool Interrupted() const noexcept;
    TInferenceEngine& Engine() noexcept { return *fEngine; }

private:
    // Runs one parse with Ctrl-C armed; an error is reported on standard
    // error (status one), `exit` ends the shell.
    void Guarded(const std::function<void()>& parse);
    void WritePrintOut(const std::string& text);
    void FlushPrintOut();

    // Standard input for `read` and `readline` on "t": one lexer, so tokens
    // on one line are read one by one and a later readline takes the rest.
    std::unique_ptr<TStream> fStdin;
    std::unique_ptr<TIEClipsStream> fStdinLexer;
    std::unique_ptr<TInferenceEngine> fEngine;
    // The dialogs as prompts on the terminal, and the host objects.
    std::unique_ptr<TTextDialogs> fDialogs;
    std::unique_ptr<TBasicHostObjects> fHostObjects;
    int fExitStatus = 0;
    bool fExitRequested = false;
    bool fKeepCrLf = false;
    // A print-out that ended in CR: held until the next one shows whether an
    // LF follows (a CR LF split over two print-outs is still one line end).
    bool fHeldCr = false;
};

}  // namespace ie::cli
