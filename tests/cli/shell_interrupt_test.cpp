// Ctrl-C in the interactive shell, typed on a pseudo-terminal: it halts a
// running program and gives the prompt back, discards the line being typed
// at the prompt, and twice within a second ends the shell.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>

namespace {

// The shell on the terminal side of a pty, with a scratch HOME for its
// history; `plain`: without line editing (as when readline is missing).
class TPtyShell {
public:
    explicit TPtyShell(bool plain = false) {
        char home[] = "/tmp/ie_pty_home_XXXXXX";
        fHome = ::mkdtemp(home) ? home : "/tmp";
        fPid = ::forkpty(&fMaster, nullptr, nullptr, nullptr);
        if (fPid == 0) {
            ::setenv("HOME", fHome.c_str(), 1);
            ::setenv("TERM", "dumb", 1);
            if (plain) ::setenv("IE_NO_LINE_EDITING", "1", 1);
            ::execl(IE_SHELL, IE_SHELL, static_cast<char*>(nullptr));
            ::_exit(127);
        }
    }
    ~TPtyShell() {
        if (fPid > 0 && !fExited) {
            ::kill(fPid, SIGKILL);
            ::waitpid(fPid, nullptr, 0);
        }
        if (fMaster >= 0) ::close(fMaster);
        std::system(("rm -rf '" + fHome + "'").c_str());
    }
    bool Started() const { return fPid > 0; }

    void Type(const std::string& text) { (void)!::write(fMaster, text.data(), text.size()); }

    // Reads until `marker` appears in what was read since the last Expect
    // (then drops what was read up to it); false after the timeout.
    bool Expect(const std::string& marker, int timeoutMs = 10000) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            if (size_t at = fSeen.find(marker); at != std::string::npos) {
                fSeen.erase(0, at + marker.size());
                return true;
            }
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
            if (left <= 0) return false;
            pollfd p{fMaster, POLLIN, 0};
            if (::poll(&p, 1, int(left)) <= 0) continue;
            char buffer[1024];
            const ssize_t n = ::read(fMaster, buffer, sizeof buffer);
            if (n <= 0) return false;
            fSeen.append(buffer, size_t(n));
        }
    }
    const std::string& Seen() const { return fSeen; }

    // The exit status once the shell has ended, -1 while it still runs after the timeout.
    int WaitExit(int timeoutMs = 10000) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < end) {
            char buffer[1024];
            pollfd p{fMaster, POLLIN, 0};
            if (::poll(&p, 1, 20) > 0) (void)!::read(fMaster, buffer, sizeof buffer);
            int status = 0;
            if (::waitpid(fPid, &status, WNOHANG) == fPid) {
                fExited = true;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
        }
        return -1;
    }

private:
    std::string fHome;
    int fMaster = -1;
    pid_t fPid = -1;
    bool fExited = false;
    std::string fSeen;
};

// An endless rule: its action loop never ends on its own.
const char* const kSpin = "(defrule spin (go) => (printout t spinning crlf) (while TRUE (bind ?x 1)))\r";

TEST(ShellInterruptTest, CtrlCHaltsARunAndThePromptComesBack) {
    TPtyShell sh;
    ASSERT_TRUE(sh.Started());
    ASSERT_TRUE(sh.Expect("ie> "));
    sh.Type(kSpin);
    ASSERT_TRUE(sh.Expect("ie> "));
    sh.Type("(assert (go))\r");
    ASSERT_TRUE(sh.Expect("ie> "));
    sh.Type("(run)\r");
    ASSERT_TRUE(sh.Expect("spinning\r\n"));
    sh.Type("\x03");
    ASSERT_TRUE(sh.Expect("ie> ")) << sh.Seen();
    // The engine is consistent: the halted activation left the agenda, the
    // fact is still there, and commands run as before.
    sh.Type("(printout t (+ 40 2) crlf)\r");
    EXPECT_TRUE(sh.Expect("42\r\n")) << sh.Seen();
    sh.Type("(assert (go))\r");  // still there: refused as a duplicate
    EXPECT_TRUE(sh.Expect("FALSE\r\n")) << sh.Seen();
    sh.Type("(run)\r");
    EXPECT_TRUE(sh.Expect("0\r\n")) << sh.Seen();
    sh.Type("(exit)\r");
    EXPECT_EQ(sh.WaitExit(), 0);
}

class ShellPromptTest : public ::testing::TestWithParam<bool> {};

TEST_P(ShellPromptTest, CtrlCAtThePromptDiscardsTheLine) {
    TPtyShell sh(GetParam());
    ASSERT_TRUE(sh.Started());
    ASSERT_TRUE(sh.Expect("ie> "));
    // An open string and an unfinished command: kept, they would swallow the next line.
    sh.Type("(printout t \"lost\r");
    ASSERT_TRUE(sh.Expect("... "));
    sh.Type("more");
    sh.Type("\x03");
    ASSERT_TRUE(sh.Expect("ie> ")) << sh.Seen();
    sh.Type("(printout t (* 6 7) crlf)\r");
    EXPECT_TRUE(sh.Expect("\r\n42\r\n")) << sh.Seen();
    sh.Type("(exit)\r");
    EXPECT_EQ(sh.WaitExit(), 0);
}

// Lines typed ahead in one go each run in turn, with or without editing.
TEST_P(ShellPromptTest, LinesTypedAheadRunInOrder) {
    TPtyShell sh(GetParam());
    ASSERT_TRUE(sh.Started());
    ASSERT_TRUE(sh.Expect("ie> "));
    sh.Type("(printout t one crlf)\r(printout t\rtwo crlf)\r(exit)\r");
    EXPECT_TRUE(sh.Expect("one\r\n")) << sh.Seen();
    EXPECT_TRUE(sh.Expect("two\r\n")) << sh.Seen();
    EXPECT_EQ(sh.WaitExit(), 0);
}

// Without line editing, a last line ended by Ctrl-D instead of Enter still runs.
TEST(ShellPlainPromptTest, ALastLineWithoutItsEndRuns) {
    TPtyShell sh(true);
    ASSERT_TRUE(sh.Started());
    ASSERT_TRUE(sh.Expect("ie> "));
    sh.Type("(printout t tail crlf)\x04");
    EXPECT_TRUE(sh.Expect("tail\r\n")) << sh.Seen();
    sh.Type("\x04");
    EXPECT_EQ(sh.WaitExit(), 0);
}

INSTANTIATE_TEST_SUITE_P(Editing, ShellPromptTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Plain" : "Readline"; });

TEST(ShellInterruptTest, SecondCtrlCWithinASecondEndsTheShell) {
    TPtyShell sh;
    ASSERT_TRUE(sh.Started());
    ASSERT_TRUE(sh.Expect("ie> "));
    // A top-level loop, not a rule: it is halted the same way.
    sh.Type("(printout t looping crlf) (while TRUE (bind ?x 1))\r");
    ASSERT_TRUE(sh.Expect("looping\r\n"));
    sh.Type("\x03");
    ::usleep(100000);  // two signals at once would arrive as one
    sh.Type("\x03");
    EXPECT_EQ(sh.WaitExit(), 130);
}

}  // namespace
