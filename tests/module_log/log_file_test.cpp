// The file target: exact lines with a fixed clock, rule lines, rotation and
// write failures that stay inside the target.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "log/LogDocument.h"
#include "log/LogFileText.h"
#include "RecordingTarget.h"

using namespace ie;
namespace fs = std::filesystem;

namespace {

// Each test gets its own folder under the temp directory, named from the process id and the test
// name, and removed before and after the test. Targets read `time` through a clock, so a change to
// `time` shows in the next line written.
class LogFile : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and test name keep concurrent runs and separate tests apart. The removal
        // clears what an earlier run that stopped early may have left.
        dir = fs::temp_directory_path() / ("logfile-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    TRef<TLogFileText> Target(const std::string& name) {
        TRef<TLogFileText> t = MakeRef<TLogFileText>((dir / name).string());
        // The lambda captures `this`, so later edits to `time` reach the target. An example is the
        // millisecond change in WritesExactLines. The target must not outlive the fixture.
        t->SetClock([this] { return time; });
        return t;
    }
    // Reads the whole file in binary mode, so "\r\n" and UTF-8 text compare byte for byte.
    static std::string Bytes(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    fs::path dir;
    // The seventh value is the millisecond, written padded to three digits: 6 becomes "006".
    TLogTime time{2026, 1, 2, 3, 4, 5, 6};
};

}  // namespace

TEST_F(LogFile, WritesExactLines) {
    TRef<TLogFileText> log = Target("Logs/sub/RI_Vador.log");  // folders are created
    using G = TLogGroupMessage;
    using T = TLogTypeMessage;
    // A successful write returns 1.
    EXPECT_EQ(log->AddMessage(G::lgGeneral, T::ltInformation, {}, "Инициализация программы"), 1);
    time.Millisecond = 987;
    // Arguments fill the printf-style fields in order: %d takes 23 and %s takes "RI".
    log->AddMessage(G::lgNetwork, T::ltError, {23, "RI"}, "ID=%d Name=\"%s\"");
    // With fewer arguments than fields, the text is written as it stands.
    log->AddMessage(G::lgDataBase, T::ltWarning, {1}, "%d of %d");  // too few arguments
    // ltNone writes no type word, so the group comes straight after the time.
    log->AddMessage(G::lgUser, T::ltNone, {}, "none");
    // A type value outside the named ones is written with the word "UNCNOWN".
    log->AddMessage(G::lgSystem, T(7), {}, "odd type");
    // A text of "-" becomes a rule of 61 dashes, and "=" becomes 61 equals signs. "--" is kept as
    // plain text.
    log->AddMessage(G::lgGeneral, T::ltInformation, {}, "-");
    log->AddMessage(G::lgGeneral, T::ltNone, {}, "=");
    log->AddMessage(G::lgGeneral, T::ltNone, {}, "--");
    // The type words are padded to eight columns ("INFO    ", "ERROR   ", "WARNING "), and each
    // line ends in "\r\n".
    EXPECT_EQ(Bytes(dir / "Logs/sub/RI_Vador.log"),
              "2026.01.02 03:04:05:006 INFO    Gen: Инициализация программы\r\n"
              "2026.01.02 03:04:05:987 ERROR   Net: ID=23 Name=\"RI\"\r\n"
              "2026.01.02 03:04:05:987 WARNING DB: %d of %d\r\n"
              "2026.01.02 03:04:05:987 Usr: none\r\n"
              "2026.01.02 03:04:05:987 UNCNOWN Sys: odd type\r\n"
              "2026.01.02 03:04:05:987 INFO    " + std::string(61, '-') + "\r\n"
              "2026.01.02 03:04:05:987 " + std::string(61, '=') + "\r\n"
              "2026.01.02 03:04:05:987 Gen: --\r\n");
}

TEST_F(LogFile, RotatesPast500000Bytes) {
    TRef<TLogFileText> log = Target("r.log");
    const fs::path file = dir / "r.log", old = dir / "r.log.old";
    // The existing ".old" file shows whether a write replaced it.
    std::ofstream(old) << "older";
    std::ofstream(file, std::ios::binary) << std::string(500000, 'x');
    // The first write appends to a file of exactly 500000 bytes. The file is only rotated once it
    // is larger than that.
    log->AddMessage(TLogGroupMessage::lgGeneral, TLogTypeMessage::ltInformation, {}, "a");  // exactly 500000: kept
    EXPECT_EQ(Bytes(old), "older");
    const std::string full = Bytes(file);
    EXPECT_GT(full.size(), 500000u);
    // The file is now over 500000 bytes, so it is moved over "r.log.old" before "b" is written.
    // "b" then starts a new file.
    log->AddMessage(TLogGroupMessage::lgGeneral, TLogTypeMessage::ltInformation, {}, "b");
    EXPECT_EQ(Bytes(old), full);
    EXPECT_EQ(Bytes(file), "2026.01.02 03:04:05:006 INFO    Gen: b\r\n");
}

TEST_F(LogFile, FailedWritesStayInsideTheTarget) {
    // Opening a folder as a file fails.
    fs::create_directories(dir / "taken.log");  // a folder where the file should be
    TRef<TLogFileText> blocked = Target("taken.log");
    // On Linux, writes to /dev/full fail because no space is left.
    TRef<TLogFileText> full = MakeRef<TLogFileText>("/dev/full");  // a full disk
    EXPECT_EQ(blocked->AddMessage(TLogGroupMessage::lgGeneral, TLogTypeMessage::ltError, {}, "x"), -1);
    EXPECT_EQ(full->AddMessage(TLogGroupMessage::lgGeneral, TLogTypeMessage::ltError, {}, "x"), -1);

    // The two failing targets come first, to show that their -1 does not stop the composite.
    // AddToLog still returns true and the last target still receives the message.
    TLogDocuments all;
    TRef<TRecordingTarget> after = MakeRef<TRecordingTarget>();
    all.Add(blocked);
    all.Add(full);
    all.Add(after);
    EXPECT_TRUE(all.AddToLog(TLogGroupMessage::lgGeneral, TLogTypeMessage::ltError, {}, "still here"));
    EXPECT_EQ(after->calls, std::vector<std::string>{"AddMessage E Gen still here"});
}
