// A stand-in for the family's core server: owns the three core services on
// the session bus, creates an object per CreateInstance call and records
// every call on standard output, one line each, so tests can check what the
// module asked of the core.
//   fake_core [--refuse-register] [--without SERVICE]...
// It ends when its bus goes away.
#include <QCoreApplication>
#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusObjectPath>
#include <cstdio>

namespace {

// Flushes after every line, because output to a pipe is buffered and the test reads the lines as
// they arrive.
void Record(const QString& line) {
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

// Set by --refuse-register and read by every core object's RegisterModule.
bool gRefuseRegister = false;

class TCoreObject : public QObject, public QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "VE_Dede.IService_Common")
public:
    explicit TCoreObject(QString service) : fService(std::move(service)) {}
public slots:
    // The call is recorded before refusing, so a refused registration still appears in the output.
    // With refusal set, sendErrorReply turns the reply into a bus error.
    void RegisterModule(const QString& identifier, const QString& name) {
        Record(QString("RegisterModule %1 '%2' '%3'").arg(fService, identifier, name));
        if (gRefuseRegister) sendErrorReply("VE_Dede.Error.Refused", "Registration refused");
    }

private:
    QString fService;
};

// Attached to every created object. Release records the call, unregisters the path, and defers
// deletion with deleteLater, because the call is still running on the object. Deleting the object
// also deletes this adaptor, its child.
class TUnknown : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "VE_Dede.IUnknown")
public:
    TUnknown(QObject* object, QString service, QString path)
        : QDBusAbstractAdaptor(object), fService(std::move(service)), fPath(std::move(path)) {}
public slots:
    void Release() {
        Record("Release " + fService);
        QDBusConnection::sessionBus().unregisterObject(fPath);
        parent()->deleteLater();
    }

private:
    QString fService, fPath;
};

class TFactory : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "VE_Dede.ClassFactory")
public:
    TFactory(QString service, QString path) : fService(std::move(service)), fPath(std::move(path)) {}
public slots:
    // Numbers paths per factory starting at 1. For example, the second Core_Work object gets the
    // path "/VE_Dede/Core_Work/2".
    QDBusObjectPath CreateInstance() {
        Record("CreateInstance " + fService);
        const QString path = fPath + "/" + QString::number(++fCount);
        auto* object = new TCoreObject(fService);
        new TUnknown(object, fService, path);
        QDBusConnection::sessionBus().registerObject(
            path, object, QDBusConnection::ExportAllSlots | QDBusConnection::ExportAdaptors);
        return QDBusObjectPath(path);
    }

private:
    QString fService, fPath;
    int fCount = 0;
};

}  // namespace

// Each --without drops one service, so a test can run with that service absent. A missing bus or a
// failed name registration exits with 1. The local Disconnected signal quits the loop when the bus
// goes away. "ready" is printed only after every requested name is taken.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList without;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == "--refuse-register") gRefuseRegister = true;
        else if (args[i] == "--without" && i + 1 < args.size()) without << args[++i];
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return 1;
    for (const char* service : {"VE_Dede.Core_Config", "VE_Dede.Core_Info", "VE_Dede.Core_Work"}) {
        if (without.contains(service)) continue;
        const QString path = "/" + QString(service).replace('.', '/');
        bus.registerObject(path, new TFactory(service, path), QDBusConnection::ExportAllSlots);
        if (!bus.registerService(service)) return 1;
    }
    bus.connect(QString(), "/org/freedesktop/DBus/Local", "org.freedesktop.DBus.Local",
                "Disconnected", &app, SLOT(quit()));
    Record("ready");
    return app.exec();
}

#include "FakeCore.moc"
