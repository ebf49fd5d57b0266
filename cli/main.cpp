// ie: the terminal shell of the engine. Runs construct files, evaluates
// text given with -e, or offers an interactive prompt.
#include <malloc.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "Shell.h"
#include "values/HeapPages.h"

namespace {

void Usage(std::FILE* out) {
    std::fprintf(out,
                 "usage: ie [--watch NAME]... [--crlf] [-e TEXT]... [FILE]...\n"
                 "       ie --version\n"
                 "  Runs each FILE (construct and command text) in one engine, then each\n"
                 "  TEXT given with -e. Without files or -e: an interactive prompt on a\n"
                 "  terminal, or the text read from standard input otherwise.\n"
                 "  NAME is one of: facts, activations, rules, compilations, statistics, all.\n"
                 "  --crlf keeps the engine's CR LF line ends in print-out (default: LF).\n"
                 "  Ctrl-C halts a running command; twice within a second ends the shell.\n");
}

}  // namespace

int main(int argc, char** argv) {
    // A run asserts and retracts in waves: keep up to 4 MiB of freed heap
    // mapped rather than handing it back and faulting it in again on the
    // next wave (page faults cost far more than the memory).
    mallopt(M_TOP_PAD, 4 << 20);
    // Building the engine and reading a small program take about 200 KiB of
    // heap: its pages are mapped in one call rather than a page fault each
    // (mapping more than a program uses costs as much as the faults saved).
    // Blocks this size come from the heap, which keeps them mapped when they
    // go back (M_TOP_PAD).
    void* warm[3];
    for (void*& block : warm) block = std::malloc(64 << 10);
    for (void* block : warm) {
        ie::PopulatePages(block, 64 << 10);
        std::free(block);
    }
    // Dates and times are read and written in the user's form; numbers keep
    // the C locale (the language writes "." as decimal separator).
    std::setlocale(LC_TIME, "");
    ie::cli::TShell shell;
    std::vector<std::pair<bool, std::string>> inputs;  // (is file, file name or text)
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "-h" || arg == "--help") {
            Usage(stdout);
            return 0;
        }
        if (arg == "--version") {
            std::printf("ie %s\n", IE_VERSION);
            return 0;
        }
        if (arg == "--crlf") {
            shell.SetKeepCrLf(true);
        } else if (arg == "--watch" || arg == "-w") {
            if (i + 1 >= argc || !shell.AddWatch(argv[i + 1])) {
                Usage(stderr);
                return 2;
            }
            ++i;
        } else if (arg == "-e") {
            if (i + 1 >= argc) {
                Usage(stderr);
                return 2;
            }
            inputs.emplace_back(false, argv[++i]);
        } else {
            inputs.emplace_back(true, arg);
        }
    }

    if (inputs.empty()) {
        if (isatty(STDIN_FILENO)) return shell.Interactive();
        std::stringstream all;
        all << std::cin.rdbuf();
        shell.Submit(all.str());
        shell.Quit();
    }
    for (const auto& [isFile, item] : inputs) {
        if (isFile) shell.RunFile(item);
        else shell.Submit(item);
        if (shell.ExitRequested() || shell.Interrupted()) break;
    }
    shell.Quit();
}
