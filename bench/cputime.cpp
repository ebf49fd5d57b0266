// Runs a command and prints its CPU time (user + system, seconds, to the
// microsecond), wall time (seconds) and peak resident memory (KiB):
//     cputime OUTPUT COMMAND [ARG...]
// The command's standard output and error go to OUTPUT, its standard input
// is /dev/null. /usr/bin/time prints CPU time in hundredths of a second, too
// coarse for programs that run in a few dozen milliseconds. (A small program
// of its own, like /usr/bin/time: the child starts as a copy of this process,
// whose resident memory would otherwise count in the child's peak.)
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: cputime OUTPUT COMMAND [ARG...]\n");
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid < 0) return 1;
    if (pid == 0) {
        const int out = open(argv[1], O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int in = open("/dev/null", O_RDONLY);
        if (out < 0 || in < 0) _exit(127);
        dup2(out, 1);
        dup2(out, 2);
        dup2(in, 0);
        execvp(argv[2], argv + 2);
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) < 0) return 1;
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double cpu = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                       double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    std::printf("%.6f %.6f %ld\n", cpu, wall, usage.ru_maxrss);
    return 0;
}
