// The automation server in this process, called over a real session bus by
// a separate client process (AutomationClient) the way an outside program
// would call it.
#include "automation/AutoClient.h"
#include "automation/AutomationServer.h"
#include "automation/BusNames.h"
#include "automation/Registration.h"
#include "program/Program.h"
#include "program/WindowLauncher.h"

#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

using namespace ie;

namespace {

// Keeps every message the program object writes, formatted.
class TRecordingTarget : public TLogDocument {
public:
    // Formats the text with its arguments only when there are some, so text without arguments is
    // kept exactly as written. Each entry is stored as the group number, the type number and the
    // text, separated by blanks; this is the form the log checks compare against, for example "3 1
    // ..." in the failed-member test. It returns 1 in every case.
    int AddMessage(TLogGroupMessage group, TLogTypeMessage type, const TLogArgs& args,
                   const std::string& text) override {
        std::string line = args.empty() ? text : FormatV(text, args);
        Lines << QString("%1 %2 %3").arg(int(group)).arg(int(type)).arg(QString::fromStdString(line));
        return 1;
    }
    QStringList Lines;
};

}  // namespace

class AutomationTest : public QObject {
    Q_OBJECT

private:
    // Created in initTestCase and freed in cleanupTestCase after its objects are stopped.
    TVXProgramLogic* fProgram = nullptr;
    // Handed to the program as its log target. fLog below is a plain reference into the same
    // object, so the tests can read and clear Lines directly. fLog depends on this member being
    // declared first, because members are initialized in declaration order.
    TRef<TRecordingTarget> fLogRef = MakeRef<TRecordingTarget>();
    TRecordingTarget& fLog = *fLogRef;
    // Exports the classes on the session bus from this process. It is created in initTestCase and
    // deleted in cleanupTestCase.
    TAutomationServer* fServer = nullptr;
    QWidget* fMain = nullptr;
    // A single client process shared by every test. Commands go in on its standard input, and
    // replies come back one line each.
    QProcess fClient;
    // Counts how many times each window factory has built a window, indexed by window number.
    // orbisMembersOpenEachWindowOnce expects 1 after two calls.
    int fMade[kOrbisWindowCount] = {};

    // Sends one command to the client and answers its reply line, serving
    // the bus while waiting.
    QString Ask(const QString& command) {
        // The reply can only come once this process has served the call, because the server lives
        // here. So the loop processes events in 20 ms slices and polls the client's output for 5
        // ms at a time, for up to 15 s. On timeout, readLine returns whatever is there, so the
        // test's comparison fails instead of hanging.
        fClient.write((command + "\n").toUtf8());
        QDeadlineTimer deadline(15000);
        while (!fClient.canReadLine() && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            fClient.waitForReadyRead(5);
        }
        return QString::fromUtf8(fClient.readLine()).trimmed();
    }
    QString Create(const QString& service) {
        const QString reply = Ask("create " + service);
        // Returns the path from an "ok PATH" reply. Any other reply gives an empty string, which
        // callers check with isEmpty or startsWith.
        return reply.startsWith("ok ") ? reply.mid(3) : QString();
    }
    QString CallOn(const QString& service, const QString& path, const QString& member) {
        // Splits the member at its last dot into interface and method. For example,
        // "VE_Dede.IUnknown.Release" becomes interface "VE_Dede.IUnknown" and method "Release",
        // which fits the client's five-word call command.
        const int dot = member.lastIndexOf('.');
        return Ask(QString("call %1 %2 %3 %4").arg(service, path, member.left(dot), member.mid(dot + 1)));
    }
    // Keeps the event loop running for ms milliseconds, 100 by default.
    void Settle(int ms = 100) {
        QDeadlineTimer d(ms);
        while (!d.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    void StartClient(QProcess& client) {
        client.setProgram(IE_AUTOMATION_CLIENT);
        client.start();
        // QVERIFY inside a helper returns only from this helper, so the calling test goes on even
        // if the start failed.
        QVERIFY(client.waitForStarted(5000));
    }

private slots:
    // The order matters. The window factories are installed before the program starts. The main
    // form is set before the server starts. The client is started last, after the server's Start
    // has succeeded.
    void initTestCase() {
        QVERIFY2(QDBusConnection::sessionBus().isConnected(), "no session bus");
        for (int i = 0; i < kOrbisWindowCount; ++i) {
            const auto window = TOrbisWindow(i);
            // Paint gets no factory and is marked unavailable instead.
            // aFailedMemberIsLoggedAndReturnedAsAnError relies on this to get an error reply with
            // this exact message.
            if (window == TOrbisWindow::owPaint) {
                SetOrbisWindowUnavailable(window, "Paint is not part of this build.");
                continue;
            }
            // Each factory counts its calls in fMade[i] and returns a bare widget named after its
            // index, for example "window3" for index 3.
            SetOrbisWindowFactory(window, [this, i] {
                ++fMade[i];
                auto* w = new QWidget;
                w->setObjectName(QString("window%1").arg(i));
                return w;
            });
        }
        fProgram = TProgram::New<TVXProgramLogic>("/opt/ri/RI_Vador");
        fProgram->AttachLogTarget(fLogRef);
        QVERIFY(fProgram->StartObjects());
        fMain = new QWidget;
        fMain->show();
        SetMainFormWindow(fMain);
        fServer = new TAutomationServer(QDBusConnection::sessionBus(), false);
        QString error;
        QVERIFY2(fServer->Start(&error), qPrintable(error));
        StartClient(fClient);
    }

    // Closing the client's input ends its read loop, so it exits and leaves the bus before the
    // server is deleted. The program is stopped and freed before the windows are destroyed.
    void cleanupTestCase() {
        fClient.closeWriteChannel();
        fClient.waitForFinished(5000);
        delete fServer;
        delete fMain;
        fProgram->StopObjects();
        TProgram::FreeProgram(fProgram);
        DestroyOrbisWindows();
    }

    // One row per service and member. Each row uses a freshly created object, so the answers are
    // those of an untouched object: "ok 0" for numbers, "ok false" for booleans, and a bare "ok"
    // for an empty string or no return value. A bare "ok" results because Ask trims the client's
    // trailing blank.
    void everyModuleMemberAnswers_data() {
        QTest::addColumn<QString>("service");
        QTest::addColumn<QString>("member");
        QTest::addColumn<QString>("answer");
        for (const char* service : {bus::kLogicService, bus::kOrbisService}) {
            auto row = [service](const char* member, const char* answer) {
                QTest::addRow("%s %s", service, member) << service << member << answer;
            };
            row("VE_Dede.IVXObject.ObjectID", "ok 0");
            for (const char* m : {"ObjectName", "ObjectCaption", "ObjectDescription",
                                  "ObjectVersion", "ObjectOwner", "ObjectParameters"})
                row(qPrintable(QString("VE_Dede.IVXObject.") + m), "ok");
            for (const char* m : {"ObjectState", "ObjectType", "ObjectFlags", "ObjectErrorCode",
                                  "ObjectCreated", "ObjectModified"})
                row(qPrintable(QString("VE_Dede.IVXObject.") + m), "ok 0");
            row("VE_Dede.IVXModule.ModuleIsActive", "ok false");
            row("VE_Dede.IVXModule.ModuleActivate", "ok");
            row("VE_Dede.IVXModule.ModuleIsRunning", "ok false");
            row("VE_Dede.IVXModule.ModuleDeactivate", "ok");
            row("VE_Dede.IVXModule.ModuleState", "ok 0");
        }
    }
    // Every row releases its object at the end. This brings the server's object count back down,
    // and releasedObjectsAreGone expects exactly one object after its own Create.
    void everyModuleMemberAnswers() {
        QFETCH(QString, service);
        QFETCH(QString, member);
        QFETCH(QString, answer);
        const QString path = Create(service);
        QVERIFY(!path.isEmpty());
        QCOMPARE(CallOn(service, path, member), answer);
        QCOMPARE(CallOn(service, path, "VE_Dede.IUnknown.Release"), QString("ok"));
    }

    // Hide and Show act on the form set with SetMainFormWindow. With no form set, Hide still
    // answers ok and leaves the real form visible.
    void logicShowAndHideTheMainForm() {
        const QString path = Create(bus::kLogicService);
        QVERIFY(path.startsWith("/RI_Vador/Logic/"));
        QCOMPARE(CallOn(bus::kLogicService, path, "RI_Vador.ILogic.Hide"), QString("ok"));
        QVERIFY(!fMain->isVisible());
        QCOMPARE(CallOn(bus::kLogicService, path, "RI_Vador.ILogic.Show"), QString("ok"));
        QVERIFY(fMain->isVisible());
        // Without a main form both still succeed.
        SetMainFormWindow(nullptr);
        QCOMPARE(CallOn(bus::kLogicService, path, "RI_Vador.ILogic.Hide"), QString("ok"));
        SetMainFormWindow(fMain);
        QVERIFY(fMain->isVisible());
        QCOMPARE(CallOn(bus::kLogicService, path, "VE_Dede.IUnknown.Release"), QString("ok"));
    }

    void orbisMembersOpenEachWindowOnce_data() {
        QTest::addColumn<QString>("member");
        QTest::addColumn<int>("window");
        QTest::newRow("ConsoleEditor") << "ConsoleEditor" << int(TOrbisWindow::owConsoleEditor);
        QTest::newRow("FuzzyCalculator") << "FuzzyCalculator" << int(TOrbisWindow::owFuzzyCalculator);
        QTest::newRow("ConsoleMain") << "ConsoleMain" << int(TOrbisWindow::owConsoleMain);
        QTest::newRow("BuildUI") << "BuildUI" << int(TOrbisWindow::owBuildUI);
        QTest::newRow("Evalution") << "Evalution" << int(TOrbisWindow::owEvalution);
        QTest::newRow("HSM") << "HSM" << int(TOrbisWindow::owHSM);
        QTest::newRow("Thread") << "Thread" << int(TOrbisWindow::owThread);
    }
    // A second call while the window is hidden must show the same widget again rather than build a
    // new one. So the pointer stays the same and the factory count stays at 1. The window must
    // also have no parent.
    void orbisMembersOpenEachWindowOnce() {
        QFETCH(QString, member);
        QFETCH(int, window);
        const QString path = Create(bus::kOrbisService);
        const QString call = "RI_Vador.IOrbis." + member;
        QCOMPARE(CallOn(bus::kOrbisService, path, call), QString("ok"));
        QWidget* first = fProgram->Launcher()->Window(TOrbisWindow(window));
        QVERIFY(first && first->isVisible());
        QVERIFY(!first->parent());
        first->hide();
        QCOMPARE(CallOn(bus::kOrbisService, path, call), QString("ok"));
        QCOMPARE(fProgram->Launcher()->Window(TOrbisWindow(window)), first);
        QVERIFY(first->isVisible());
        QCOMPARE(fMade[window], 1);
        CallOn(bus::kOrbisService, path, "VE_Dede.IUnknown.Release");
    }

    // Run must create and show the launcher form, titled "Orbis".
    void orbisRunShowsTheLauncher() {
        const QString path = Create(bus::kOrbisService);
        QCOMPARE(CallOn(bus::kOrbisService, path, "RI_Vador.IOrbis.Run"), QString("ok"));
        QVERIFY(TfmOrbisMain::Instance());
        QCOMPARE(TfmOrbisMain::Instance()->windowTitle(), QString("Orbis"));
        QVERIFY(TfmOrbisMain::Instance()->isVisible());
        CallOn(bus::kOrbisService, path, "VE_Dede.IUnknown.Release");
    }

    // Paint has no factory, so its call fails. The error reply carries the unavailability message,
    // and exactly one log line is written. That line starts with the object's id, which is the
    // last section of its path; a path ending in /7 would give id 7.
    void aFailedMemberIsLoggedAndReturnedAsAnError() {
        const QString path = Create(bus::kOrbisService);
        fLog.Lines.clear();
        const QString reply = CallOn(bus::kOrbisService, path, "RI_Vador.IOrbis.Paint");
        QCOMPARE(reply, QString("error RI_Vador.Error.Failed Paint is not part of this build."));
        const QString id = path.section('/', -1);
        QCOMPARE(fLog.Lines, QStringList{
            QString("3 1 \"%1\". ОШИБКА: msg - \"Paint is not part of this build.\", code - "
                    "\"$80004005\", class - \"TOrbis\", exception - \"EAutomationError\".").arg(id)});
        CallOn(bus::kOrbisService, path, "VE_Dede.IUnknown.Release");
    }

    // A new object writes exactly two log lines. The second names the client's account, starting
    // with the host domain and a backslash, and ends with the interface kind. The object itself
    // must report the work kind and the host's domain.
    void creationLogsTheClientsAccountAndKind() {
        fLog.Lines.clear();
        const QString path = Create(bus::kLogicService);
        const QString id = path.section('/', -1);
        const QString account = QString::fromStdString(HostDomain()) + "\\" + qEnvironmentVariable("USER", "root");
        QCOMPARE(fLog.Lines.size(), 2);
        QCOMPARE(fLog.Lines[0], QString("1 3 \"%1\". --> Инициализация подключения клиента.").arg(id));
        QVERIFY2(fLog.Lines[1].startsWith(QString("1 3 \"%1\". Подключение клиента \"%2\\").arg(id, QString::fromStdString(HostDomain()))),
                 qPrintable(fLog.Lines[1]));
        QVERIFY(fLog.Lines[1].endsWith("\" к интерфейсу \"Рабочий\"."));
        (void)account;
        // Looks the object up by its bus path, which gives direct access to its ClientKind and
        // Domain.
        TAutoClient* object = fServer->Object(path);
        QVERIFY(object);
        QCOMPARE(object->ClientKind(), TClientKind::ckWork);
        QCOMPARE(QString::fromStdString(object->Domain()), QString::fromStdString(HostDomain()));
        CallOn(bus::kLogicService, path, "VE_Dede.IUnknown.Release");
    }

    // The count must be exactly 1 after one Create, which holds only if every earlier test
    // released its objects. Once released, the path answers calls with an error.
    void releasedObjectsAreGone() {
        const QString path = Create(bus::kLogicService);
        QCOMPARE(fServer->ObjectCount(), 1);
        QCOMPARE(CallOn(bus::kLogicService, path, "VE_Dede.IUnknown.Release"), QString("ok"));
        QCOMPARE(fServer->ObjectCount(), 0);
        QVERIFY(CallOn(bus::kLogicService, path, "RI_Vador.ILogic.Show").startsWith("error "));
    }

    // A second client creates two objects and then closes its input, so it exits and leaves the
    // bus. The server must drop those two objects on its own while keeping this test's object.
    // QTRY is needed because the commands and the departure arrive asynchronously.
    void aClientLeavingTheBusReleasesItsObjects() {
        QProcess other;
        StartClient(other);
        other.write("create RI_Vador.Logic\ncreate RI_Vador.Orbis\n");
        const QString mine = Create(bus::kOrbisService);
        // The expected 3 is two objects from the other client plus one from this test.
        QTRY_COMPARE_WITH_TIMEOUT(fServer->ObjectCount(), 3, 10000);
        other.closeWriteChannel();
        QTRY_COMPARE_WITH_TIMEOUT(fServer->ObjectCount(), 1, 10000);
        QVERIFY(fServer->Object(mine));
        CallOn(bus::kOrbisService, mine, "VE_Dede.IUnknown.Release");
        other.waitForFinished(5000);
    }

    // The client turns line breaks in the introspection XML into blanks. Each check therefore
    // looks for a single tag, which sits within one line. The five interface names must appear,
    // and every method that InterfaceXml lists for ILogic and IVXModule must be live.
    void liveInterfacesMatchTheTypeLibrary() {
        const QString path = Create(bus::kLogicService);
        const QString introspected = CallOn(bus::kLogicService, path,
                                            "org.freedesktop.DBus.Introspectable.Introspect");
        for (const char* name : {bus::kVXObject, bus::kVXModule, bus::kILogic, bus::kILogicEvents, bus::kUnknown})
            QVERIFY2(introspected.contains(QString("<interface name=\"%1\">").arg(name)), name);
        const QString library = TypeLibraryXml();
        // Every method the type library names for these interfaces is live.
        QRegularExpression method("<method name=\"(\\w+)\">");
        for (const QString& iface : {QString(bus::kILogic), QString(bus::kVXModule)}) {
            const QString described = InterfaceXml(iface);
            auto it = method.globalMatch(described);
            int count = 0;
            while (it.hasNext()) {
                const QString name = it.next().captured(1);
                QVERIFY2(introspected.contains(QString("<method name=\"%1\">").arg(name)), qPrintable(name));
                ++count;
            }
            // Guards against the pattern matching nothing, in which case the loop would pass
            // without checking anything.
            QVERIFY(count > 0);
        }
        QVERIFY(library.contains("<interface name=\"RI_Vador.IOrbis\">"));
        CallOn(bus::kLogicService, path, "VE_Dede.IUnknown.Release");
    }

    // The kind follows the markers in the class name. When several appear, the one that comes last
    // decides: "TWork_Info_Config" gives config, and "T_Info_Work" gives work. A name with no
    // marker gives none.
    void clientKindsFollowTheClassName_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("kind");
        QTest::newRow("plain") << "TLogic" << int(TClientKind::ckNone);
        QTest::newRow("info") << "TCore_Info" << int(TClientKind::ckInfo);
        QTest::newRow("config") << "TCore_Config" << int(TClientKind::ckConfig);
        QTest::newRow("work") << "TCore_Work" << int(TClientKind::ckWork);
        QTest::newRow("last match wins") << "TWork_Info_Config" << int(TClientKind::ckConfig);
        QTest::newRow("work after info") << "T_Info_Work" << int(TClientKind::ckWork);
    }
    void clientKindsFollowTheClassName() {
        QFETCH(QString, name);
        QFETCH(int, kind);
        QCOMPARE(int(ClientKindOfClassName(name.toStdString())), kind);
    }

    // XDG_DATA_HOME points at a temporary folder, so the files are written there. The Exec line
    // quotes the path because it contains a blank, and it adds the -AUTOMATION switch.
    // Unregistering removes every file, and a second unregister still succeeds.
    void registrationWritesAndRemovesActivationFiles() {
        QTemporaryDir home;
        qputenv("XDG_DATA_HOME", home.path().toUtf8());
        QVERIFY(RegisterServer("/opt/my tools/RI_Vador"));
        QFile logic(home.path() + "/dbus-1/services/RI_Vador.Logic.service");
        QVERIFY(logic.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(logic.readAll()),
                 QString("[D-BUS Service]\nName=RI_Vador.Logic\nExec=\"/opt/my tools/RI_Vador\" -AUTOMATION\n"));
        QVERIFY(QFile::exists(home.path() + "/dbus-1/services/RI_Vador.Orbis.service"));
        QVERIFY(QFile::exists(home.path() + "/dbus-1/interfaces/RI_Vador.IOrbis.xml"));
        QVERIFY(UnregisterServer());
        QVERIFY(QDir(home.path() + "/dbus-1/services").isEmpty());
        QVERIFY(QDir(home.path() + "/dbus-1/interfaces").isEmpty());
        QVERIFY(UnregisterServer());  // nothing left to remove is no error
        qunsetenv("XDG_DATA_HOME");
    }
};

QTEST_MAIN(AutomationTest)
#include "AutomationTest.moc"
