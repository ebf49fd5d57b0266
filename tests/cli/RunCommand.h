// Runs a command line through /bin/sh and collects its standard output and
// exit status (-1 when it could not start or did not exit normally).
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace ie::test {

struct TCommandResult {
    std::string out;
    int status = -1;
};

inline TCommandResult RunCommand(const std::string& command) {
    TCommandResult result;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return result;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) result.out.append(buffer, n);
    const int status = ::pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

}  // namespace ie::test
