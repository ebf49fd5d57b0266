// The shell's engine and its connection to the terminal: print-out to
// standard output verbatim, errors to standard error, `read` from standard
// input, and the readline prompt.
#pragma once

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

    // Adds a watch by its shell name; false for an unknown name.
    bool AddWatch(const std::string& name);
    // Parses and executes text; an error is reported on standard error.
    void Submit(const std::string& text);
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
    TInferenceEngine& Engine() noexcept { return *fEngine; }

private:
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
};

}  // namespace ie::cli
