#include "Shell.h"

#include <readline/history.h>
#include <readline/readline.h>
#include <unistd.h>

#include <cerrno>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>

#include "core/IOStreams.h"
#include "packages/MatchesFunction.h"
#include "parser/InputCompleteness.h"
#include "values/Exceptions.h"

namespace ie::cli {

namespace {

// Standard input as a byte stream. A read answers what one read(2) gives (a
// line on a terminal), so the lexer never waits for more than it needs.
class TStdinStream : public TStream {
public:
    int64_t Read(void* buffer, int64_t count) override {
        std::fflush(stdout);
        for (;;) {
            ssize_t n = ::read(STDIN_FILENO, buffer, size_t(count));
            if (n >= 0) {
                fPosition += n;
                return n;
            }
            if (errno != EINTR) return 0;
        }
    }
    int64_t Write(const void*, int64_t) override { return 0; }
    int64_t Seek(int64_t, int) override { return fPosition; }
    int64_t Size() override { return fPosition; }
    void SetSize(int64_t) override {}

private:
    int64_t fPosition = 0;
};

}  // namespace

TShell::TShell()
    : fStdin(std::make_unique<TStdinStream>()),
      fStdinLexer(std::make_unique<TIEClipsStream>(fStdin.get())),
      fEngine(std::make_unique<TInferenceEngine>()) {
    TInferenceEngine& e = *fEngine;
    e.SetParserErrorHandling(TErrorHandling::ehRaiseAllAtEnd);
    e.SetParserMaxErrors(20);
    e.SetTypeChecks(TTypeChecks{TTypeCheck::tcStatic, TTypeCheck::tcDynamic});
    e.SetFuzzyEqualsThreshold(0.01);
    // The consoles' engines carry the function that shows a rule's partial matches.
    IUserFunction(new TMatchesFunction(e))->AddReasoner(&e);
    e.OnPrintOut = [](TInferenceEngine&, const std::string&, const std::string& text) {
        std::fwrite(text.data(), 1, text.size(), stdout);
    };
    e.OnReadLine = [this](TInferenceEngine&, const std::string&, std::string& text) {
        text = fStdinLexer->ReadLine();
    };
    // Dialogs ask on standard output and read a line of standard input
    // through the same reader as `readline`.
    fDialogs = std::make_unique<TTextDialogs>(
        [](const std::string& text) {
            std::fwrite(text.data(), 1, text.size(), stdout);
            std::fflush(stdout);
        },
        [this](std::string& line) {
            const int c = fStdinLexer->GetChar();
            if (c < 0) return false;
            fStdinLexer->UngetChar(c);
            line = fStdinLexer->ReadLine();
            return true;
        });
    e.SetHostDialogs(fDialogs.get());
    fHostObjects = std::make_unique<TBasicHostObjects>(e);
    e.SetHostObjects(fHostObjects.get());
    e.OnReadToken = [this](TInferenceEngine&, const std::string&, IStreamToken& token) {
        token = fStdinLexer->ReadToken();
        // The line break after the last token of a line goes with it, so a
        // later readline waits for the next line. (A word takes the white
        // space that ends it; a string or punctuation does not.)
        const std::string& taken = fStdinLexer->PendingWhiteSpace();
        if (taken.find_first_of("\r\n") == std::string::npos) fStdinLexer->SkipToLineEnd();
    };
}

bool TShell::AddWatch(const std::string& name) {
    TConstructWatches w = fEngine->Watch();
    if (name == "facts") w.Include(TConstructWatch::cwFact);
    else if (name == "activations") w.Include(TConstructWatch::cwActivation);
    else if (name == "rules") w.Include(TConstructWatch::cwRule);
    else if (name == "compilations") w.Include(TConstructWatch::cwCompilation);
    else if (name == "statistics") w.Include(TConstructWatch::cwStatistics);
    else if (name == "all") {
        for (int i = 0; i <= int(TConstructWatch::cwStatistics); ++i) w.Include(TConstructWatch(i));
    } else {
        return false;
    }
    fEngine->SetWatch(w);
    return true;
}

void TShell::Submit(const std::string& text) {
    try {
        fEngine->ParseString(text);
    } catch (const EAbort&) {
        fExitRequested = true;
    } catch (const std::exception& e) {
        std::fflush(stdout);
        std::string msg = e.what();
        while (!msg.empty() && (msg.back() == '\n' || msg.back() == '\r')) msg.pop_back();
        std::fprintf(stderr, "%s\n", msg.c_str());
        fExitStatus = 1;
    }
    std::fflush(stdout);
}

void TShell::Quit() {
    try {
        fEngine->IOStreams().DribbleOff();
        fEngine->IOStreams().Clear();
    } catch (...) {
        // Closing is best effort: the output already written stays.
    }
    std::cout.flush();
    std::cerr.flush();
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(fExitStatus);
}

void TShell::RunFile(const std::string& fileName) {
    std::ifstream in(fileName, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "Cannot open file \"%s\"\n", fileName.c_str());
        fExitStatus = 1;
        return;
    }
    std::stringstream all;
    all << in.rdbuf();
    Submit(all.str());
}

int TShell::Interactive() {
    std::string historyFile;
    if (const char* home = std::getenv("HOME")) historyFile = std::string(home) + "/.ie_history";
    using_history();
    // append_history needs the file: create it on the first session.
    if (!historyFile.empty() && read_history(historyFile.c_str()) != 0) write_history(historyFile.c_str());

    std::string pending;
    for (;;) {
        char* line = readline(pending.empty() ? "ie> " : "... ");
        if (!line) break;  // end of input
        std::string text = line;
        std::free(line);
        pending += pending.empty() ? text : "\n" + text;
        if (!IsCompleteInput(pending)) continue;
        std::string command = pending;
        pending.clear();
        if (command.find_first_not_of(" \t\r\n") == std::string::npos) continue;
        add_history(command.c_str());
        if (!historyFile.empty()) {
            append_history(1, historyFile.c_str());
        }
        int before = fExitStatus;
        Submit(command);
        fExitStatus = before;  // errors at the prompt are shown, the session goes on
        if (ExitRequested()) break;
    }
    if (!historyFile.empty()) write_history(historyFile.c_str());
    std::printf("\n");
    return 0;
}

}  // namespace ie::cli
