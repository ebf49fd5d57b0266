#include "Shell.h"

#include <sys/select.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <cstdlib>
#include <functional>
#include <memory>
#include <iostream>

#include "LineEditor.h"
#include "core/IOStreams.h"
#include "packages/MatchesFunction.h"
#include "parser/InputCompleteness.h"
#include "parser/Streams.h"
#include "values/Exceptions.h"

namespace ie::cli {

namespace {

// Standard input as a byte stream. A read answers what one read(2) gives (a
// line on a terminal), so the lexer never waits for more than it needs.
// Ctrl-C. The handler only touches lock-free atomics and the engine's halt
// request (itself an atomic): while a command runs, the first Ctrl-C asks
// the engine to halt and a second within a second ends the shell; at the
// prompt it is noted for the prompt loop, which discards the line.
std::atomic<TInferenceEngine*> gEngine{nullptr};
std::atomic<bool> gBusy{false};           // a command is running
std::atomic<bool> gHaltedByUser{false};   // Ctrl-C halted the last command
std::atomic<bool> gPromptInterrupt{false};
std::atomic<int64_t> gLastHaltNs{0};
static_assert(std::atomic<int64_t>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

int64_t MonotonicNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);  // async-signal-safe
    return int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

extern "C" void OnInterruptSignal(int) {
    // A second Ctrl-C within a second of one that halted a command ends the
    // shell, whether the halt has already taken effect or not.
    const int64_t now = MonotonicNs(), last = gLastHaltNs.load();
    if (last != 0 && now - last < 1000000000) {
        static const char nl = '\n';
        (void)!::write(STDERR_FILENO, &nl, 1);
        ::_exit(130);
    }
    if (!gBusy.load()) {
        gPromptInterrupt.store(true);
        return;
    }
    gLastHaltNs.store(now);
    gHaltedByUser.store(true);
    if (TInferenceEngine* e = gEngine.load()) e->RequestHalt();
}

void InstallInterruptHandler() {
    struct sigaction sa {};
    sa.sa_handler = OnInterruptSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0;  // no SA_RESTART: a read of standard input returns EINTR
    sigaction(SIGINT, &sa, nullptr);
}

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
            // Ctrl-C while `read` waits ends the command like any halt.
            TInferenceEngine* e = gEngine.load();
            if (e && e->HaltRequested()) throw EInterrupt();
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
    e.OnPrintOut = [this](TInferenceEngine&, const std::string&, const std::string& text) { WritePrintOut(text); };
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
    gEngine.store(fEngine.get());
    InstallInterruptHandler();
}

TShell::~TShell() {
    signal(SIGINT, SIG_DFL);
    gEngine.store(nullptr);
}

bool TShell::Interrupted() const noexcept { return gHaltedByUser.load(); }

// The engine ends lines with CR LF; a Linux tool's output ends them with LF.
void TShell::WritePrintOut(const std::string& text) {
    if (fKeepCrLf) {
        std::fwrite(text.data(), 1, text.size(), stdout);
        return;
    }
    std::string out;
    out.reserve(text.size() + 1);
    size_t i = 0;
    if (fHeldCr) {
        fHeldCr = false;
        if (text.empty() || text[0] != '\n') out += '\r';
    }
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r') {
            if (i + 1 == text.size()) {
                fHeldCr = true;
                break;
            }
            if (text[i + 1] == '\n') continue;
        }
        out += c;
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
}

void TShell::FlushPrintOut() {
    if (fHeldCr) std::fputc('\r', stdout);
    fHeldCr = false;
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
    Guarded([&] { fEngine->ParseString(text); });
}

void TShell::Guarded(const std::function<void()>& parse) {
    fEngine->ClearHaltRequest();
    gHaltedByUser.store(false);
    gBusy.store(true);
    struct TIdle {
        ~TIdle() { gBusy.store(false); }
    } idle;
    try {
        parse();
    } catch (const EInterrupt&) {
        // Halted by Ctrl-C: the engine is consistent, the command is over.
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
    FlushPrintOut();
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
    std::_Exit(gHaltedByUser.load() ? 130 : fExitStatus);
}

// The file is parsed as it is read: a large program is never held in memory
// as a whole (its text would outweigh the rules made from it).
void TShell::RunFile(const std::string& fileName) {
    std::unique_ptr<TFileStream> in;
    try {
        in = std::make_unique<TFileStream>(fileName, fmOpenRead);
    } catch (const EFOpenError&) {
        std::fprintf(stderr, "Cannot open file \"%s\"\n", fileName.c_str());
        fExitStatus = 1;
        return;
    }
    Guarded([&] { fEngine->ParseStream(*in); });
}

namespace {

// The line the editor hands over (it calls back from inside ReadAvailable).
struct TLineSlot {
    bool ready = false;
    bool eof = false;
    std::string text;
} gLine;

extern "C" void OnLineRead(char* line) {
    gLine.ready = true;
    gLine.eof = line == nullptr;
    gLine.text = line ? line : "";
    std::free(line);
}

}  // namespace

int TShell::Interactive() {
    std::string historyFile;
    if (const char* home = std::getenv("HOME")) historyFile = std::string(home) + "/.ie_history";
    TLineEditor editor(historyFile);

    std::string pending;
    bool prompting = false;
    for (;;) {
        if (!prompting) {
            editor.Prompt(pending.empty() ? "ie> " : "... ", OnLineRead);
            prompting = true;
        }
        fd_set in;
        FD_ZERO(&in);
        FD_SET(STDIN_FILENO, &in);
        // Ctrl-C is blocked between the check and the wait, and let through
        // only while waiting, so none slips by unnoticed.
        sigset_t blocked, open;
        sigemptyset(&blocked);
        sigaddset(&blocked, SIGINT);
        sigprocmask(SIG_BLOCK, &blocked, &open);
        int ready = 1;
        if (gPromptInterrupt.load()) ready = -1, errno = EINTR;
        else if (!editor.HasLine()) ready = ::pselect(STDIN_FILENO + 1, &in, nullptr, nullptr, nullptr, &open);
        sigprocmask(SIG_SETMASK, &open, nullptr);
        if (gPromptInterrupt.exchange(false)) {
            // Ctrl-C at the prompt: the line being typed (and any unfinished
            // command before it) is dropped and a fresh prompt shown.
            editor.DropLine();
            editor.StopListening();
            prompting = false;
            std::fputs("\n", stdout);
            std::fflush(stdout);
            pending.clear();
            continue;
        }
        if (ready < 0) {
            if (errno == EINTR) continue;
            break;
        }
        editor.ReadAvailable();
        if (!gLine.ready) continue;
        gLine.ready = false;
        // The editor has stopped listening: the command runs with the terminal
        // as it was before the prompt (so `read` and Ctrl-C behave as outside
        // it); the next prompt listens again.
        prompting = false;
        if (gLine.eof) break;  // end of input
        pending += pending.empty() ? gLine.text : "\n" + gLine.text;
        if (!IsCompleteInput(pending)) continue;
        std::string command = pending;
        pending.clear();
        if (command.find_first_not_of(" \t\r\n") == std::string::npos) continue;
        editor.Remember(command);
        int before = fExitStatus;
        Submit(command);
        FlushPrintOut();
        if (gHaltedByUser.load()) {
            std::fflush(stdout);
            std::fputs("\n", stderr);  // after the terminal's "^C"
        }
        fExitStatus = before;  // errors at the prompt are shown, the session goes on
        if (ExitRequested()) break;
    }
    if (prompting) editor.StopListening();
    std::printf("\n");
    return 0;
}

}  // namespace ie::cli
