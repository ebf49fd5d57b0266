#include "LineEditor.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace ie::cli {

namespace {

// The entry points the prompt uses, looked up by name in the library.
struct TReadline {
    void (*HandlerInstall)(const char*, TLineEditor::TLineHandler) = nullptr;
    void (*HandlerRemove)() = nullptr;
    void (*ReadChar)() = nullptr;
    void (*ReplaceLine)(const char*, int) = nullptr;
    void (*UsingHistory)() = nullptr;
    int (*ReadHistory)(const char*) = nullptr;
    int (*WriteHistory)(const char*) = nullptr;
    void (*AddHistory)(const char*) = nullptr;
    int (*AppendHistory)(int, const char*) = nullptr;
    int* CatchSignals = nullptr;
    int* Point = nullptr;
    int* Mark = nullptr;
};

template <class T>
bool Bind(void* lib, const char* name, T& to) {
    to = reinterpret_cast<T>(::dlsym(lib, name));
    return to != nullptr;
}

// nullptr when the library (or one of its entry points) is missing.
const TReadline* Readline() {
    static const TReadline* loaded = [] () -> const TReadline* {
        // Asked for plain input (a terminal that cannot edit, a script on a pty).
        if (const char* off = std::getenv("IE_NO_LINE_EDITING"); off && *off && std::strcmp(off, "0") != 0)
            return nullptr;
        void* lib = nullptr;
        for (const char* name : {"libreadline.so.8", "libreadline.so"})
            if ((lib = ::dlopen(name, RTLD_NOW | RTLD_LOCAL))) break;
        if (!lib) return nullptr;
        static TReadline r;
        const bool all = Bind(lib, "rl_callback_handler_install", r.HandlerInstall) &&
                         Bind(lib, "rl_callback_handler_remove", r.HandlerRemove) &&
                         Bind(lib, "rl_callback_read_char", r.ReadChar) &&
                         Bind(lib, "rl_replace_line", r.ReplaceLine) && Bind(lib, "using_history", r.UsingHistory) &&
                         Bind(lib, "read_history", r.ReadHistory) && Bind(lib, "write_history", r.WriteHistory) &&
                         Bind(lib, "add_history", r.AddHistory) && Bind(lib, "append_history", r.AppendHistory) &&
                         Bind(lib, "rl_catch_signals", r.CatchSignals) && Bind(lib, "rl_point", r.Point) &&
                         Bind(lib, "rl_mark", r.Mark);
        return all ? &r : nullptr;
    }();
    return loaded;
}

// The handler of the prompt being shown (one prompt at a time).
TLineEditor::TLineHandler gHandler = nullptr;

// Readline calls this from inside rl_callback_read_char. The handler is
// removed right there: left installed, readline would show the prompt again
// before the command's output.
void OnReadlineLine(char* line) {
    Readline()->HandlerRemove();
    const TLineEditor::TLineHandler handler = gHandler;
    gHandler = nullptr;
    if (handler) handler(line);
    else std::free(line);
}

}  // namespace

TLineEditor::TLineEditor(std::string historyFile) : fHistoryFile(std::move(historyFile)) {
    const TReadline* rl = Readline();
    if (!rl) return;
    rl->UsingHistory();
    // append_history needs the file: create it on the first session.
    if (!fHistoryFile.empty() && rl->ReadHistory(fHistoryFile.c_str()) != 0) rl->WriteHistory(fHistoryFile.c_str());
    // Ctrl-C is ours: readline's own handler would re-raise it.
    *rl->CatchSignals = 0;
}

TLineEditor::~TLineEditor() {
    if (const TReadline* rl = Readline(); rl && !fHistoryFile.empty()) rl->WriteHistory(fHistoryFile.c_str());
}

bool TLineEditor::HasLine() const noexcept { return fPlainLine.find('\n') != std::string::npos; }

void TLineEditor::Prompt(const char* prompt, TLineHandler onLine) {
    fHandler = onLine;
    if (const TReadline* rl = Readline()) {
        gHandler = onLine;
        rl->HandlerInstall(prompt, OnReadlineLine);
        return;
    }
    std::fputs(prompt, stdout);
    std::fflush(stdout);
}

void TLineEditor::StopListening() {
    if (const TReadline* rl = Readline(); rl && gHandler) rl->HandlerRemove();
    gHandler = nullptr;
    fHandler = nullptr;
}

void TLineEditor::ReadAvailable() {
    if (const TReadline* rl = Readline()) {
        rl->ReadChar();
        return;
    }
    TLineHandler handler = fHandler;
    if (!HasLine()) {
        char buf[4096];
        const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
        if (n < 0) return;  // interrupted: the caller waits again
        if (n == 0) {
            fHandler = nullptr;
            if (!handler) return;
            // A last line without its line end still counts; the next read ends.
            if (!fPlainLine.empty()) {
                std::string line;
                line.swap(fPlainLine);
                handler(strdup(line.c_str()));
            } else {
                handler(nullptr);
            }
            return;
        }
        // Lines typed ahead stay for the next prompts. A terminal hands over
        // a line without its end only when Ctrl-D ends it: it counts as a line.
        fPlainLine.append(buf, size_t(n));
        if (buf[n - 1] != '\n' && size_t(n) < sizeof buf) fPlainLine += '\n';
    }
    const size_t end = fPlainLine.find('\n');
    if (end == std::string::npos || !handler) return;
    std::string line = fPlainLine.substr(0, end);
    fPlainLine.erase(0, end + 1);
    fHandler = nullptr;
    handler(strdup(line.c_str()));  // the handler frees it, as readline's line
}

void TLineEditor::DropLine() {
    if (const TReadline* rl = Readline()) {
        rl->ReplaceLine("", 1);
        *rl->Point = *rl->Mark = 0;
        return;
    }
    fPlainLine.clear();
}

void TLineEditor::Remember(const std::string& command) {
    const TReadline* rl = Readline();
    if (!rl) return;
    rl->AddHistory(command.c_str());
    if (!fHistoryFile.empty()) rl->AppendHistory(1, fHistoryFile.c_str());
}

}  // namespace ie::cli
