// The module executable as a whole, on a real session bus: start-up and
// shut-down order read back from its log file, the core client against the
// fake core, registration and activation, a second instance, the switches.
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>

namespace {

QDBusConnection Bus() { return QDBusConnection::sessionBus(); }

// value() blocks until the bus daemon answers whether any connection owns the name.
bool NameOwned(const QString& name) { return Bus().interface()->isServiceRegistered(name).value(); }

// The messages of a log file without their time stamps.
QStringList LogMessages(const QString& file) {
    QFile f(file);
    // An unreadable or missing file gives an empty list, so the comparisons fail rather than
    // crash.
    if (!f.open(QIODevice::ReadOnly)) return {};
    QStringList lines;
    // Strips a leading time stamp made of a four-digit year, a dotted date, and a time with
    // milliseconds, followed by one blank.
    static const QRegularExpression stamp("^\\d{4}\\.\\d\\d\\.\\d\\d \\d\\d:\\d\\d:\\d\\d:\\d{3} ");
    for (QString line : QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts)) {
        // Drops carriage returns, so files with CRLF line ends compare equal.
        line.remove('\r');
        line.remove(stamp);
        lines << line;
    }
    return lines;
}

}  // namespace

class ProcessTest : public QObject {
    Q_OBJECT

private:
    // Starts the module with `root` in place of its folder and waits until
    // it serves its classes.
    void StartModule(QProcess& module, const QString& root, const QStringList& args = {},
                     bool waitForBus = true) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // RI_VADOR_ROOT makes the module use the temporary folder for its Logs and Configs.
        // Standard error is passed through to the test's output.
        env.insert("RI_VADOR_ROOT", root);
        module.setProcessEnvironment(env);
        module.setProgram(IE_MODULE_EXE);
        module.setArguments(args);
        module.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        module.start();
        QVERIFY(module.waitForStarted(5000));
        // Ownership of the Orbis name is taken as the sign that the module serves its classes.
        // Registration runs and a second instance pass false, since they do not take that name.
        if (waitForBus) QTRY_VERIFY_WITH_TIMEOUT(NameOwned("RI_Vador.Orbis"), 15000);
    }
    void StopModule(QProcess& module) {
        ::kill(pid_t(module.processId()), SIGTERM);
        QVERIFY(module.waitForFinished(15000));
        QCOMPARE(module.exitCode(), 0);
    }
    void StartCore(QProcess& core, const QStringList& args = {}) {
        core.setProgram(IE_FAKE_CORE);
        core.setArguments(args);
        core.start();
        QVERIFY(core.waitForStarted(5000));
        // Reading the "ready" line also consumes it, so CoreCalls starts with the first real call.
        QTRY_VERIFY_WITH_TIMEOUT(core.canReadLine(), 10000);
        QCOMPARE(core.readLine().trimmed(), QByteArray("ready"));
    }
    // Every call the core recorded so far.
    QStringList CoreCalls(QProcess& core) {
        // readAll consumes the bytes, so they are kept in fCoreOutput. Each call returns the full
        // history since the last clear, which lets QTRY compare the whole list repeatedly.
        fCoreOutput += core.readAll();
        QStringList calls;
        for (const QByteArray& line : fCoreOutput.split('\n'))
            if (!line.isEmpty()) calls << QString::fromUtf8(line);
        return calls;
    }
    QByteArray fCoreOutput;
    static void StopCore(QProcess& core) {
        // Killed, because the fake core otherwise ends only when its bus goes away.
        core.kill();
        core.waitForFinished(5000);
    }

private slots:
    // The core must see three creates in the order Config, Info, Work, then one registration on
    // Work only with an empty identifier, then three releases when the module stops. QTRY waits
    // because the releases may reach the core's output after the module has already exited.
    void startAndStopOrderWithACore() {
        fCoreOutput.clear();
        QProcess core;
        StartCore(core);
        QTemporaryDir root;
        QProcess module;
        StartModule(module, root.path());
        StopModule(module);
        QTRY_COMPARE_WITH_TIMEOUT(CoreCalls(core),
                                  (QStringList{"CreateInstance VE_Dede.Core_Config",
                                               "CreateInstance VE_Dede.Core_Info",
                                               "CreateInstance VE_Dede.Core_Work",
                                               "RegisterModule VE_Dede.Core_Work '' 'RI_Vador'",
                                               "Release VE_Dede.Core_Config",
                                               "Release VE_Dede.Core_Info",
                                               "Release VE_Dede.Core_Work"}),
                                  15000);
        // The core is stopped before the log is read. The log must list the start-up and shut-down
        // steps exactly in this order.
        StopCore(core);
        QCOMPARE(LogMessages(root.path() + "/Logs/RI_Vador.log"),
                 (QStringList{"INFO    Gen: Инициализация программы",
                              "INFO    Gen: Инициализация соединения с ядром",
                              "INFO    Gen: Присоединились к Config ядра VX",
                              "INFO    Gen: Присоединились к Info ядра VX",
                              "INFO    Gen: Присоединились к Work ядра VX",
                              "INFO    Gen: Соединение с ядром инициализировано",
                              "INFO    Gen: Программа инициализирована",
                              "INFO    DB: Объект источник Ado создан",
                              "INFO    Gen: Проверка наличия необходимых типов",
                              "INFO    Gen: Проверка наличия необходимых типов выполнена",
                              "INFO    Gen: Создание оъекта модальной логики",
                              "INFO    Gen: Объект модальной логики создан",
                              "INFO    Gen: Отсоединение от ядра VX",
                              "INFO    DB: Финализировано"}));
        // No configuration was there: closing wrote one with the position.
        QFile config(root.path() + "/Configs/RI_Vador.config");
        QVERIFY(config.open(QIODevice::ReadOnly));
        const QByteArray text = config.readAll();
        QVERIFY(text.contains("<FormMain>"));
        QVERIFY(text.contains("<Caption>RI_Vador</Caption>"));
        QVERIFY(text.contains("<Width>"));
    }

    // The refused registration must not stop the module. The Work connection is still logged, but
    // the overall connection is reported as not initialized.
    void aCoreThatRefusesTheModuleCostsOneLine() {
        QProcess core;
        StartCore(core, {"--refuse-register"});
        QTemporaryDir root;
        QProcess module;
        StartModule(module, root.path());
        StopModule(module);
        StopCore(core);
        const QStringList log = LogMessages(root.path() + "/Logs/RI_Vador.log");
        QVERIFY(log.contains("INFO    Gen: Присоединились к Work ядра VX"));
        QVERIFY(log.contains("INFO    Gen: Соединение с ядром не инициализировано"));
        QVERIFY(!log.contains("INFO    Gen: Соединение с ядром инициализировано"));
    }

    void withoutACoreTheModuleStillRuns() {
        QTemporaryDir root;
        QProcess module;
        StartModule(module, root.path());
        StopModule(module);
        const QStringList log = LogMessages(root.path() + "/Logs/RI_Vador.log");
        // The two opening start-up lines are skipped. The next four are one error per core
        // service, carrying the bus's own reply about the unprovided name, followed by the summary
        // line.
        QCOMPARE(log.mid(2, 4),
                 (QStringList{
                     "ERROR   Gen: Ошибка при присоединении с Config ярда VX \"The name VE_Dede.Core_Config "
                     "was not provided by any .service files\" <TVXCoreClient.Create>",
                     "ERROR   Gen: Ошибка при присоединении с Info ярда VX \"The name VE_Dede.Core_Info "
                     "was not provided by any .service files\" <TVXCoreClient.Create>",
                     "ERROR   Gen: Ошибка при присоединении с Work ярда VX \"The name VE_Dede.Core_Work "
                     "was not provided by any .service files\" <TVXCoreClient.Create>",
                     "INFO    Gen: Соединение с ядром не инициализировано"}));
        QVERIFY(log.contains("INFO    Gen: Объект модальной логики создан"));
    }

    // The second instance is started without waiting for the bus, because the first already owns
    // the names. It must log that automation is unavailable, keep running, and leave the first
    // instance's names untouched when it stops.
    void aSecondInstanceRunsWithoutTheBusNames() {
        QTemporaryDir first, second;
        QProcess a, b;
        StartModule(a, first.path());
        StartModule(b, second.path(), {}, false);
        const QString log2 = second.path() + "/Logs/RI_Vador.log";
        QTRY_VERIFY_WITH_TIMEOUT(LogMessages(log2).contains("INFO    Gen: Объект модальной логики создан"), 15000);
        // Logged right after the line above, but the file may show it a moment later.
        QTRY_VERIFY_WITH_TIMEOUT(
            LogMessages(log2).contains(
                "WARNING Net: Автоматизация недоступна: \"The bus name RI_Vador.Logic belongs to another process\""),
            15000);
        QCOMPARE(b.state(), QProcess::Running);
        StopModule(b);
        QVERIFY(NameOwned("RI_Vador.Orbis"));  // still the first one's
        StopModule(a);
    }

    void anUnwritableConfigurationFolderIsReported() {
        // Skipped for root, whose writes ignore folder permissions.
        if (geteuid() == 0) QSKIP("root writes everywhere");
        QTemporaryDir root;
        QDir().mkpath(root.path() + "/Configs");
        // The folder is left readable and searchable by its owner but not writable.
        QFile::setPermissions(root.path() + "/Configs", QFile::ReadOwner | QFile::ExeOwner);
        QProcess module;
        StartModule(module, root.path());
        StopModule(module);
        QVERIFY(LogMessages(root.path() + "/Logs/RI_Vador.log").join('\n').contains("Папка конфигурации недоступна для записи"));
    }

    void registrationThenActivationThenLastRelease() {
        // The bus daemon reads the same XDG_DATA_HOME (set before it started).
        const QString services = qEnvironmentVariable("XDG_DATA_HOME") + "/dbus-1/services";
        QTemporaryDir root;
        QProcess reg;
        // A registration run writes the service files and exits with 0 without opening the main
        // form.
        StartModule(reg, root.path(), {"/RegServer"}, false);
        QVERIFY(reg.waitForFinished(15000));
        QCOMPARE(reg.exitCode(), 0);
        QVERIFY(QFile::exists(services + "/RI_Vador.Logic.service"));
        QVERIFY(QFile::exists(services + "/RI_Vador.Orbis.service"));
        // A registration run never opens the main form (no log, no configuration).
        QVERIFY(!QFile::exists(root.path() + "/Configs/RI_Vador.config"));
        // ReloadConfig makes the bus daemon reread its service files, so the newly registered
        // names can be activated.
        Bus().call(QDBusMessage::createMethodCall("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                  "org.freedesktop.DBus", "ReloadConfig"));
        // No process owns the name yet, so the call below can only succeed if the bus starts the
        // module from its service file. The 20 s timeout covers that start-up.
        QVERIFY(!NameOwned("RI_Vador.Orbis"));

        // Calling the class's name starts the module.
        const QDBusMessage created = Bus().call(
            QDBusMessage::createMethodCall("RI_Vador.Orbis", "/RI_Vador/Orbis", "VE_Dede.ClassFactory",
                                           "CreateInstance"),
            QDBus::Block, 20000);
        QCOMPARE(created.type(), QDBusMessage::ReplyMessage);
        const QString path = created.arguments().value(0).value<QDBusObjectPath>().path();
        QVERIFY(path.startsWith("/RI_Vador/Orbis/"));
        const QDBusMessage shown = Bus().call(
            QDBusMessage::createMethodCall("RI_Vador.Orbis", path, "RI_Vador.IOrbis", "FuzzyCalculator"),
            QDBus::Block, 10000);
        QCOMPARE(shown.type(), QDBusMessage::ReplyMessage);
        // Releasing the last object ends the activated process.
        Bus().call(QDBusMessage::createMethodCall("RI_Vador.Orbis", path, "VE_Dede.IUnknown", "Release"),
                   QDBus::Block, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!NameOwned("RI_Vador.Orbis"), 15000);

        QProcess unreg;
        // The unregistration switch is spelled differently from the registration one. Both must
        // exit with 0, and this run must remove both service files.
        StartModule(unreg, root.path(), {"-unregserver"}, false);
        QVERIFY(unreg.waitForFinished(15000));
        QCOMPARE(unreg.exitCode(), 0);
        QVERIFY(!QFile::exists(services + "/RI_Vador.Logic.service"));
        QVERIFY(!QFile::exists(services + "/RI_Vador.Orbis.service"));
    }
};

// No widgets are used here, so a core application without a GUI is enough.
QTEST_GUILESS_MAIN(ProcessTest)
#include "ProcessTest.moc"
