// A stand-in for the family's log service on the session bus. It owns the
// three service names, creates objects through their factories and appends
// every call it receives to the file named by its first argument, one line
// per call. Options: --refuse (RegisterClient fails), --hang (ToLog blocks
// for five seconds). It quits when its bus goes away.
#include <QCoreApplication>
#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QFile>
#include <QThread>

namespace {

// Path taken from the first argument. Each Record opens the file, appends and closes, so the test
// can read it at any moment; a line is dropped if the file cannot be opened.
QString gRecord;
bool gRefuse = false;
bool gHang = false;

void Record(const QString& line) {
    QFile f(gRecord);
    if (f.open(QIODevice::Append)) f.write((line + "\n").toUtf8());
}

// Keeps its service name for the record lines and its own path so that Release can unregister it.
class TServiceObject : public QObject {
public:
    TServiceObject(QString service, QString path) : fService(std::move(service)), fPath(std::move(path)) {}
    const QString fService, fPath;
};

class TServiceAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "KTV_LogSystem.IService")
public:
    explicit TServiceAdaptor(TServiceObject* o) : QDBusAbstractAdaptor(o), fObject(o) {}
public slots:
    // The call parameter lets the slot reply itself. With --refuse, the reply is marked delayed
    // and an AccessDenied error is sent instead, so the returned logId never reaches the client.
    // The call is recorded either way.
    int RegisterClient(int logId, const QString& logName, const QDBusMessage& call) {
        Record(fObject->fService + " RegisterClient " + QString::number(logId) + " " + logName);
        if (gRefuse) {
            call.setDelayedReply(true);
            QDBusConnection::sessionBus().send(call.createErrorReply(QDBusError::AccessDenied, "registration refused"));
        }
        return logId;
    }
    void ToLog(int type, int group, const QString& text) {
        // With --hang, sleeps five seconds before recording; this blocks the single event loop, so
        // callers' timeouts expire.
        if (gHang) QThread::sleep(5);
        Record(fObject->fService + " ToLog " + QString::number(type) + " " + QString::number(group) + " " + text);
    }

private:
    TServiceObject* fObject;
};

class TUnknownAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "VE_Dede.IUnknown")
public:
    explicit TUnknownAdaptor(TServiceObject* o) : QDBusAbstractAdaptor(o), fObject(o) {}
public slots:
    // Q_NOREPLY means the caller does not wait. deleteLater removes the object, and the adaptors
    // it parents, after the slot returns.
    Q_NOREPLY void Release() {
        Record(fObject->fService + " Release");
        QDBusConnection::sessionBus().unregisterObject(fObject->fPath);
        fObject->deleteLater();
    }

private:
    TServiceObject* fObject;
};

class TFactory : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "VE_Dede.ClassFactory")
public:
    TFactory(QString service, QString path) : fService(std::move(service)), fPath(std::move(path)) {}
public slots:
    // Paths are numbered from 1 under the factory's path, for example
    // /KTV_LogSystem/Service_Work/1. ExportAdaptors exposes both interfaces on it.
    QDBusObjectPath CreateInstance() {
        const QString path = fPath + "/" + QString::number(++fCount);
        auto* o = new TServiceObject(fService, path);
        new TServiceAdaptor(o);
        new TUnknownAdaptor(o);
        QDBusConnection::sessionBus().registerObject(path, o, QDBusConnection::ExportAdaptors);
        Record(fService + " CreateInstance");
        return QDBusObjectPath(path);
    }

private:
    QString fService, fPath;
    int fCount = 0;
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Exits with 2 when no record file is named, and with 1 when the bus is unavailable or a
    // registration fails.
    if (args.size() < 2) return 2;
    gRecord = args.at(1);
    gRefuse = args.contains("--refuse");
    gHang = args.contains("--hang");

    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return 1;
    // The local Disconnected signal quits the event loop, so the process ends with its bus.
    bus.connect(QString(), "/org/freedesktop/DBus/Local", "org.freedesktop.DBus.Local", "Disconnected", &app,
                SLOT(quit()));
    for (const char* name : {"KTV_LogSystem.Service_Info", "KTV_LogSystem.Service_Config", "KTV_LogSystem.Service_Work"}) {
        const QString service = name;
        // Copies the name and turns dots into slashes, for example /KTV_LogSystem/Service_Info,
        // leaving service itself unchanged for the factory.
        const QString path = "/" + QString(service).replace('.', '/');
        auto* factory = new TFactory(service, path);
        factory->setParent(&app);
        if (!bus.registerObject(path, factory, QDBusConnection::ExportAllSlots) || !bus.registerService(service))
            return 1;
    }
    return app.exec();
}

#include "fake_log_system.moc"
