/*
 * Turns SIGTERM, SIGINT and SIGHUP into a call of `quit` on the GUI thread. The signal handler
 * writes one byte into a socket pair. A notifier on the read end drains that byte and calls
 * `quit`.
 */
#include "program/TerminationSignals.h"

#include <QObject>
#include <QSocketNotifier>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace ie {

namespace {

int gPipe[2] = {-1, -1};

void OnSignal(int) {
    const char c = 1;
    // Only async-signal-safe work here: the notifier does the rest.
    [[maybe_unused]] const ssize_t n = ::write(gPipe[1], &c, 1);
}

}  // namespace

void QuitOnTerminationSignals(QObject* context, void (*quit)()) {
    // The pair is made only once per process, and later calls reuse it. If socketpair fails, no
    // signal handler is installed.
    if (gPipe[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, gPipe) != 0) return;
    auto* notifier = new QSocketNotifier(gPipe[0], QSocketNotifier::Read, context);
    QObject::connect(notifier, &QSocketNotifier::activated, context, [quit] {
        char c;
        [[maybe_unused]] const ssize_t n = ::read(gPipe[0], &c, 1);
        quit();
    });
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) sigaction(sig, &action, nullptr);
}

}  // namespace ie
