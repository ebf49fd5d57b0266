// The log-system target against a fake log service on a private session bus
// (the test runs under dbus-run-session): the exact calls, and a missing,
// refusing or hanging service that never reaches the caller.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <filesystem>
#include <ostream>

#include "log/LogDocumentsAll.h"
#include "log/LogFileText.h"
#include "log/LogSystem.h"
#include "RecordingTarget.h"

using namespace ie;
using G = TLogGroupMessage;
using T = TLogTypeMessage;
using TService = TClient_LogSystem::TService;

// Declared in Qt's namespace so that GoogleTest finds it through argument-dependent lookup when
// printing a failed QStringList comparison.
QT_BEGIN_NAMESPACE
// Readable failure output for lists of calls.
inline void PrintTo(const QStringList& list, std::ostream* os) { *os << list.join(" | ").toStdString(); }
QT_END_NAMESPACE

namespace {

// Starts the fake service and stops it when the test ends.
class LogService : public ::testing::Test {
protected:
    void TearDown() override { Stop(); }

    // The fake writes one line per call it receives into `record`. Options such as "--refuse" and
    // "--hang" change how it answers.
    void Start(const QStringList& options = {}) {
        record = QString::fromStdString((std::filesystem::temp_directory_path() /
                                         ("fakelog-" + std::to_string(::getpid()) + ".txt")).string());
        QFile::remove(record);
        // FAKE_LOG_SYSTEM is the path of the fake's program, given at build time.
        fake.start(FAKE_LOG_SYSTEM, QStringList{record} + options);
        ASSERT_TRUE(fake.waitForStarted(5000));
        QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
        QElapsedTimer t;
        t.start();
        while (!bus->isServiceRegistered("KTV_LogSystem.Service_Work") && t.elapsed() < 5000) QThread::msleep(20);
        ASSERT_TRUE(bus->isServiceRegistered("KTV_LogSystem.Service_Work"));
    }
    // Runs from TearDown, so the fake is stopped and its record removed even after a failed
    // assertion.
    void Stop() {
        if (fake.state() != QProcess::NotRunning) {
            fake.kill();
            fake.waitForFinished(5000);
        }
        QFile::remove(record);
    }
    // The calls the service received, waiting briefly for one-way calls.
    QStringList Calls(int atLeast = 0) {
        QElapsedTimer t;
        t.start();
        QStringList lines;
        do {
            QFile f(record);
            lines.clear();
            if (f.open(QIODevice::ReadOnly))
                lines = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
            if (lines.size() >= atLeast) break;
            // Lets queued bus traffic go out before the next read.
            QCoreApplication::processEvents();
            QThread::msleep(20);
        } while (t.elapsed() < 3000);
        return lines;
    }

    QProcess fake;
    QString record;
};

}  // namespace

TEST_F(LogService, RegistersAndSendsTypeGroupAndText) {
    Start();
    // The constructor connects and registers with the id and name sent in RegisterClient.
    TRef<TLogSystem> target = MakeRef<TLogSystem>(23, "RI_Vador");
    EXPECT_TRUE(target->Client().Connected(TService::sWork));
    EXPECT_FALSE(target->Client().Connected(TService::sInfo));
    // The text is formatted before it is sent ("Сообщение 5"). In the expected calls, the first
    // number follows the type and the second the group: ltInformation is 3 here and in
    // TheComposite.
    EXPECT_EQ(target->AddMessage(G::lgUser, T::ltInformation, {5}, "Сообщение %d"), 1);
    // A text with no arguments is sent unchanged, "%" included.
    EXPECT_EQ(target->AddMessage(G::lgNone, T::ltError, {}, "100%"), 1);

    // Nodes are not sent: they reach only the target's own handler.
    std::vector<std::string> handled;
    // AddNode returns null and passes the node only to this handler, with the group lgGeneral
    // ("Gen").
    target->OnAddToLog = [&](G g, T, const std::string& text, const TLogArgs&) {
        handled.push_back(std::string(LogGroupAbbreviation(g)) + " " + text);
        return true;
    };
    EXPECT_EQ(target->AddNode(T::ltWarning, "node", 0, 0), nullptr);
    EXPECT_EQ(handled, std::vector<std::string>{"Gen node"});

    int id = 7;
    // A second service object, separate from Work, with its own registration.
    EXPECT_TRUE(target->Client().Create(TService::sInfo, id, "other"));
    target = nullptr;  // objects are given back
    // Release reaches Info before Work, the reverse of the order of creation.
    EXPECT_EQ(Calls(8), (QStringList{"KTV_LogSystem.Service_Work CreateInstance",
                                     "KTV_LogSystem.Service_Work RegisterClient 23 RI_Vador",
                                     "KTV_LogSystem.Service_Work ToLog 3 9 Сообщение 5",
                                     "KTV_LogSystem.Service_Work ToLog 1 0 100%",
                                     "KTV_LogSystem.Service_Info CreateInstance",
                                     "KTV_LogSystem.Service_Info RegisterClient 7 other",
                                     "KTV_LogSystem.Service_Info Release",
                                     "KTV_LogSystem.Service_Work Release"}));
}

TEST_F(LogService, WithoutTheServiceOtherTargetsStillWrite) {
    TLogDocuments all;
    // Start is not called, so the bus has no such service.
    TRef<TLogSystem> system = MakeRef<TLogSystem>(23, "RI_Vador");  // nobody owns the name
    TRef<TRecordingTarget> other = MakeRef<TRecordingTarget>();
    all.Add(system);
    all.Add(other);
    EXPECT_FALSE(system->Client().Connected(TService::sWork));
    // A target with no connection returns -1 and does not throw.
    EXPECT_EQ(system->AddMessage(G::lgGeneral, T::ltError, {}, "x"), -1);
    EXPECT_TRUE(all.AddToLog(G::lgGeneral, T::ltError, {}, "still written"));
    EXPECT_EQ(other->calls, std::vector<std::string>{"AddMessage E Gen still written"});
}

TEST_F(LogService, ARefusedRegistrationLeavesTheReferenceEmpty) {
    // With "--refuse" the fake turns down RegisterClient. The target then sends Release and keeps
    // no connection.
    Start({"--refuse"});
    TRef<TLogSystem> target = MakeRef<TLogSystem>(23, "RI_Vador");
    EXPECT_FALSE(target->Client().Connected(TService::sWork));
    EXPECT_EQ(target->AddMessage(G::lgGeneral, T::ltError, {}, "x"), -1);
    EXPECT_EQ(Calls(3), (QStringList{"KTV_LogSystem.Service_Work CreateInstance",
                                     "KTV_LogSystem.Service_Work RegisterClient 23 RI_Vador",
                                     "KTV_LogSystem.Service_Work Release"}));
}

TEST_F(LogService, AHangingServiceCostsOneTimeout) {
    Start({"--hang"});
    TLogDocuments all;
    // The third argument is the call timeout, 300 ms here, so the hanging call fails quickly.
    TRef<TLogSystem> system = MakeRef<TLogSystem>(23, "RI_Vador", 300);
    TRef<TRecordingTarget> other = MakeRef<TRecordingTarget>();
    all.Add(system);
    all.Add(other);
    ASSERT_TRUE(system->Client().Connected(TService::sWork));
    // The composite still returns true and the other target still writes. The log system's
    // connection is dropped after the timeout.
    EXPECT_TRUE(all.AddToLog(G::lgGeneral, T::ltError, {}, "first"));  // the call times out
    EXPECT_FALSE(system->Client().Connected(TService::sWork));
    QElapsedTimer t;
    t.start();
    // With the connection dropped, the second message does not wait again.
    EXPECT_TRUE(all.AddToLog(G::lgGeneral, T::ltError, {}, "second"));  // not tried again
    EXPECT_EQ(system->AddMessage(G::lgGeneral, T::ltError, {}, "third"), -1);
    // "third" went to the log system alone, so the recording target has only two calls.
    EXPECT_EQ(other->calls, (std::vector<std::string>{"AddMessage E Gen first", "AddMessage E Gen second"}));
}

TEST_F(LogService, TheComposite) {
    Start();
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("logsall-bus-" + std::to_string(::getpid()));
    ILogDocumentsAll all = MakeRef<TLogDocumentsAll>();
    // A null node gives the window no placement element. "/x/RI_Vador" puts the file at
    // dir/RI_Vador.log.
    all->CreateTargets(nullptr, "RI_Vador", 23, dir.string(),
                       {TLogType::lFile, TLogType::lWindow, TLogType::lLogSystem}, "/x/RI_Vador");
    ASSERT_EQ(all->ChildCount(), 3);
    // With the service present, the log system is created third, after the window and the file.
    EXPECT_TRUE(dynamic_cast<TLogSystem*>(all->ChildAt(2).Get()));
    EXPECT_EQ(all->AddMessage(G::lgGeneral, T::ltInformation, {}, "Программа инициализирована"), 1);
    // General information is sent as "3 3".
    EXPECT_TRUE(Calls(3).contains("KTV_LogSystem.Service_Work ToLog 3 3 Программа инициализирована"));
    EXPECT_TRUE(fs::file_size(dir / "RI_Vador.log") > 0);
    all = nullptr;
    fs::remove_all(dir);
}

int main(int argc, char** argv) {
    // Uses the offscreen platform unless QT_QPA_PLATFORM is already set. The QApplication must
    // exist before any window target is made.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
