// End-to-end runs of the ie shell with the standard package: print-out on
// standard output, read and readline on standard input, exit, errors.
#include <gtest/gtest.h>

#include "cli/RunCommand.h"
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

struct TRun {
    std::string out;
    std::string err;
    int status = -1;
};

class ShellStandardTest : public ::testing::Test {
protected:
    ShellStandardTest() {
        dir = fs::temp_directory_path() /
              ("ie_shell_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    ~ShellStandardTest() override { fs::remove_all(dir); }

    std::string Write(const std::string& name, const std::string& text) const {
        std::ofstream(dir / name, std::ios::binary) << text;
        return (dir / name).string();
    }
    static std::string Read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    // Runs the shell on the arguments (already quoted for the shell) with
    // the given standard input, in the test's directory.
    TRun Shell(const std::string& args, const std::string& input = "") {
        const std::string in = Write("stdin.txt", input);
        const std::string err = (dir / "stderr.txt").string();
        const std::string command =
            "cd '" + dir.string() + "' && '" IE_SHELL "' " + args + " < '" + in + "' 2> '" + err + "'";
        const ie::test::TCommandResult result = ie::test::RunCommand(command);
        TRun run;
        run.out = result.out;
        run.status = result.status;
        run.err = Read(err);
        return run;
    }

    fs::path dir;
};

TEST_F(ShellStandardTest, PrintOutEndsLinesWithLfUnlessCrLfIsKept) {
    // A CR LF split over two print-outs is one line end; a lone CR stays.
    const std::string prog = Write(
        "p.clp", "(printout t a 1 2.5 crlf)\n(format t \"%d-%d%n\" 1 2)\n(printout t \"x\r\")(printout t \"\ny\rz\" crlf)\n");
    TRun r = Shell("'" + prog + "'");
    EXPECT_EQ(r.out, "a12.5000\n1-2\nx\ny\rz\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);

    r = Shell("--crlf '" + prog + "'");
    EXPECT_EQ(r.out, "a12.5000\r\n1-2\r\nx\r\ny\rz\r\n");
}

TEST_F(ShellStandardTest, VersionIsPrinted) {
    TRun r = Shell("--version");
    EXPECT_EQ(r.out.rfind("ie ", 0), 0u) << r.out;
    EXPECT_EQ(r.out.back(), '\n');
    EXPECT_EQ(r.status, 0);
}

TEST_F(ShellStandardTest, ReadAndReadLineTakeStandardInput) {
    const std::string prog = Write(
        "r.clp", "(printout t (read) \"|\" (read) \"|\" (readline) \"|\" (read) \"|\" (readline) \"|\" (readline) crlf)\n");
    TRun r = Shell("'" + prog + "'", "foo 12\nhello world\n\"quoted\" \nlast line\n");
    EXPECT_EQ(r.out, "foo|12|hello world|quoted|last line|EOF\n");
    EXPECT_EQ(r.status, 0);
}

TEST_F(ShellStandardTest, ExitStopsSilentlyWithStatusZero) {
    const std::string prog = Write("e.clp", "(printout t before crlf)\n(exit)\n(printout t after crlf)\n");
    TRun r = Shell("'" + prog + "' -e '(printout t later)'");
    EXPECT_EQ(r.out, "before\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);

    // exit inside a batch file ends the command that ran the batch as well
    Write("b.bat", "(printout t in-batch crlf)\n(exit)\n(printout t not-reached crlf)\n");
    r = Shell("-e '(batch \"b.bat\") (printout t after-batch)'");
    EXPECT_EQ(r.out, "in-batch\n");
    EXPECT_EQ(r.status, 0);
}

TEST_F(ShellStandardTest, ErrorsGoToStandardErrorWithStatusOne) {
    TRun r = Shell("-e '(open \"missing.txt\" in) (printout t next crlf) (open \"x\" s q)'");
    EXPECT_EQ(r.out, "next\n");
    EXPECT_NE(r.err.find("Cannot open file \"missing.txt\"."), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Invalid File Access Specifier: \"q\""), std::string::npos) << r.err;
    EXPECT_EQ(r.status, 1);
}

TEST_F(ShellStandardTest, FileArgumentsAreReadAsTheyRun) {
    // A program several read buffers long, with constructs across the buffer edges.
    std::string prog;
    for (int i = 0; i < 900; ++i) prog += "(defglobal ?*g" + std::to_string(i) + "* = " + std::to_string(i) + ")\n";
    prog += "(printout t (+ ?*g0* ?*g450* ?*g899*) crlf)\n";
    Write("long.clp", prog);
    TRun r = Shell("long.clp");
    EXPECT_EQ(r.out, "1349\n");
    EXPECT_EQ(r.err, "");

    // A file that cannot be read is reported; the next input still runs.
    fs::create_directories(dir / "folder");
    for (const std::string name : {"missing.clp", "folder"}) {
        r = Shell("'" + name + "' -e '(printout t next crlf)'");
        EXPECT_EQ(r.out, "next\n") << name;
        EXPECT_EQ(r.err, "Cannot open file \"" + name + "\"\n");
        EXPECT_EQ(r.status, 1) << name;
    }
}

TEST_F(ShellStandardTest, FilesAndCapture) {
    TRun r = Shell(
        "-e '(open \"o.txt\" out \"w\") (printout out line crlf) (close out)"
        " (dribble-on \"d.txt\") (printout t captured crlf) (dribble-off) (printout t shown crlf)'");
    EXPECT_EQ(r.out, "out\nTRUE\nTRUE\nshown\n");
    EXPECT_EQ(Read(dir / "o.txt"), "line\r\n");
    EXPECT_EQ(Read(dir / "d.txt"), "TRUE\r\ncaptured\r\n");
    EXPECT_EQ(r.status, 0);
}

}  // namespace

// The shell's dialogs are prompts on the terminal that read standard input
// through the same reader as readline; its host objects include the engine.
TEST_F(ShellStandardTest, DialogsPromptOnTheTerminalAndTheEngineIsAnObject) {
    const std::string prog = Write(
        "d.clp",
        "(printout t (input-query \"Person\" \"Name\" \"bob\") crlf)\n"
        "(printout t (readline) crlf)\n"
        "(printout t (message-dlg \"Sure?\" mtConfirmation \"[mbYes,mbNo]\") crlf)\n"
        "(printout t (input-box \"\" \"Again\" \"x\") crlf)\n"
        "(printout t (get-property (get-component) Name) crlf)\n");
    TRun r = Shell("'" + prog + "'", "al\nnext line\nno\n");
    std::string out = r.out;
    std::erase(out, '\r');
    EXPECT_EQ(out,
              "Person\nName [bob]: al\nnext line\nConfirm: Sure?\n[Yes/No] mrNo\n"
              "Again [x]: \nx\nEngine\n");  // end of input cancels: the default
    EXPECT_EQ(r.status, 0);
}
