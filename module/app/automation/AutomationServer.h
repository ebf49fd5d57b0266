// The automation server: owns the class names on the session bus, serves a
// factory per class that creates a per-client object and answers its path,
// frees a client's objects on Release or when the client leaves the bus,
// and, in a process the bus started, asks to quit when the last object is
// released or the bus connection ends.
#pragma once

#include "automation/AutoClient.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusObjectPath>
#include <QDBusServiceWatcher>
#include <QObject>
#include <QTimer>
#include <functional>
#include <map>

namespace ie {

class TAutomationServer;

// VE_Dede.ClassFactory on a class's path.
class TClassFactory : public QObject, public QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "VE_Dede.ClassFactory")
public:
    TClassFactory(TAutomationServer& server, QString service);
public slots:
    QDBusObjectPath CreateInstance();

private:
    TAutomationServer& fServer;
    QString fService;
};

class TAutomationServer : public QObject {
    Q_OBJECT
public:
    // `automation`: the process was started by the bus (or with
    // "AUTOMATION"/"EMBEDDING") and ends when it is no longer used.
    TAutomationServer(QDBusConnection bus, bool automation, QObject* parent = nullptr);
    ~TAutomationServer() override;

    // Exports the factories and takes both class names; false with `error`
    // set when a name belongs to another process.
    bool Start(QString* error = nullptr);

    // Creates an object of the class served under `service` for `client`;
    // raises the initialisation's failure.
    QDBusObjectPath Create(const QString& service, const QString& client);
    void Release(TAutoClient* object);

    int ObjectCount() const { return int(fObjects.size()); }
    TAutoClient* Object(const QString& path) const;

    // How long an unused process started by the bus waits before it ends,
    // at start and after its last object was released.
    int IdleTimeoutMs = 10000;
    int LastReleaseTimeoutMs = 200;

signals:
    // The process should end (normally: the main form closes).
    void QuitRequested();

private slots:
    void BusDisconnected();

private:
    void ClientLeft(const QString& client);
    void ArmIdleTimer(int ms);

    struct TEntry {
        TAutoClient* Object;
        QString Client;
    };
    QDBusConnection fBus;
    bool fAutomation;
    bool fStarted = false;
    int fNextIdentity = 1;
    std::map<QString, TEntry> fObjects;  // by object path
    QDBusServiceWatcher fWatcher;
    QTimer fIdle;
    QTimer fBusPoll;
    TClassFactory* fLogicFactory = nullptr;
    TClassFactory* fOrbisFactory = nullptr;
};

}  // namespace ie
