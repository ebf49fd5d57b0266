/*
 * Runs the bus side of the automation server. Each class has a factory whose CreateInstance asks
 * the server to build a per-client object with its adaptors, export it at the class path plus its
 * identity number, and record it in fObjects with the calling client's bus name. Release and the
 * watcher of departing clients remove entries from that map, and a client stops being watched once
 * it has no objects left. The factories are only reachable after Start. In an automation process
 * the idle timer emits QuitRequested when no objects remain, and the bus poll or the Disconnected
 * signal emits it when the connection ends.
 */
#include "automation/AutomationServer.h"

#include "automation/Adaptors.h"
#include "automation/BusNames.h"

#include <QDBusConnectionInterface>
#include <QDBusError>

namespace ie {

TClassFactory::TClassFactory(TAutomationServer& server, QString service)
    : fServer(server), fService(std::move(service)) {}

QDBusObjectPath TClassFactory::CreateInstance() {
    try {
        // A call that does not come over the bus passes an empty client, which makes Create skip
        // Initialize and the client watch.
        return fServer.Create(fService, calledFromDBus() ? message().service() : QString());
    } catch (const std::exception& e) {
        if (calledFromDBus()) {
            // Only an EAutomationError can carry the access-denied flag. Any other exception, or a
            // coded one without the flag, is sent under the generic failure name. Outside a bus
            // call the failure is dropped and an empty path is returned.
            auto* coded = dynamic_cast<const EAutomationError*>(&e);
            sendErrorReply(coded && coded->AccessDenied() ? bus::kErrorAccessDenied
                                                          : bus::kErrorFailed,
                           QString::fromUtf8(e.what()));
        }
        return {};
    }
}

TAutomationServer::TAutomationServer(QDBusConnection bus, bool automation, QObject* parent)
    : QObject(parent), fBus(std::move(bus)), fAutomation(automation) {
    fWatcher.setConnection(fBus);
    // Only departures matter here: the watcher reports a client leaving so that ClientLeft can
    // free that client's objects.
    fWatcher.setWatchMode(QDBusServiceWatcher::WatchForUnregistration);
    connect(&fWatcher, &QDBusServiceWatcher::serviceUnregistered, this,
            &TAutomationServer::ClientLeft);
    // The timer fires once per arming, and Create stops it. The lambda checks again that the map
    // is empty before asking to quit.
    fIdle.setSingleShot(true);
    connect(&fIdle, &QTimer::timeout, this, [this] {
        if (fObjects.empty()) emit QuitRequested();
    });
    // A process whose bus went away can never be reached again.
    fBus.connect(QString(), "/org/freedesktop/DBus/Local", "org.freedesktop.DBus.Local",
                 "Disconnected", this, SLOT(BusDisconnected()));
    // A once-a-second check of the connection, alongside the Disconnected signal. It only starts
    // in Start.
    fBusPoll.setInterval(1000);
    connect(&fBusPoll, &QTimer::timeout, this, [this] {
        if (!fBus.isConnected()) BusDisconnected();
    });
}

TAutomationServer::~TAutomationServer() {
    // Deletes each object at once, whereas Release defers the deletion to the event loop.
    for (auto& [path, entry] : fObjects) {
        fBus.unregisterObject(path);
        delete entry.Object;
    }
    fObjects.clear();
    // Names and factory paths are let go only after a successful Start, because a failed Start
    // undoes its own registrations.
    if (fStarted) {
        fBus.unregisterService(bus::kLogicService);
        fBus.unregisterService(bus::kOrbisService);
        fBus.unregisterObject(bus::kLogicPath);
        fBus.unregisterObject(bus::kOrbisPath);
    }
}

bool TAutomationServer::Start(QString* error) {
    auto fail = [error](const QString& why) {
        if (error) *error = why;
        return false;
    };
    if (!fBus.isConnected()) return fail("Not connected to D-Bus server");
    fBusPoll.start();
    // The factories are created once and parented to the server, so a repeated Start reuses them
    // and Qt deletes them along with the server.
    if (!fLogicFactory) {
        fLogicFactory = new TClassFactory(*this, bus::kLogicService);
        fLogicFactory->setParent(this);
        fOrbisFactory = new TClassFactory(*this, bus::kOrbisService);
        fOrbisFactory->setParent(this);
    }
    if (!fBus.registerObject(bus::kLogicPath, fLogicFactory, QDBusConnection::ExportAllSlots) ||
        !fBus.registerObject(bus::kOrbisPath, fOrbisFactory, QDBusConnection::ExportAllSlots))
        return fail("The factory paths are taken");
    // Each name is requested without queueing or replacement, so a name held by another process
    // fails at once instead of waiting in line.
    for (const char* name : {bus::kLogicService, bus::kOrbisService}) {
        const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply =
            fBus.interface()->registerService(name, QDBusConnectionInterface::DontQueueService,
                                              QDBusConnectionInterface::DontAllowReplacement);
        if (!reply.isValid() || reply.value() != QDBusConnectionInterface::ServiceRegistered) {
            // Undoes what was taken: the logic name (when the orbis name failed) and both factory
            // paths.
            fBus.unregisterService(bus::kLogicService);
            fBus.unregisterObject(bus::kLogicPath);
            fBus.unregisterObject(bus::kOrbisPath);
            return fail(QString("The bus name %1 belongs to another process").arg(name));
        }
    }
    fStarted = true;
    // Only an automation process arms the timer. If no object is created within IdleTimeoutMs
    // (10000 ms by default), QuitRequested is emitted.
    if (fAutomation) ArmIdleTimer(IdleTimeoutMs);
    return true;
}

QDBusObjectPath TAutomationServer::Create(const QString& service, const QString& client) {
    // Identities count up from 1 and are not reused, even when creation fails, so paths such as
    // /RI_Vador/Logic/3 stay unique.
    const int identity = fNextIdentity++;
    std::unique_ptr<TAutoClient> object;
    QString path;
    // Any service other than kLogicService yields a TOrbis.
    if (service == bus::kLogicService) {
        auto* logic = new TLogic(identity);
        object.reset(logic);
        // The adaptors are Qt children of the object, so they are destroyed with it.
        new TVXObjectAdaptor(logic);
        new TVXModuleAdaptor(logic);
        new TLogicAdaptor(logic);
        new TLogicEventsAdaptor(logic);
        path = QString(bus::kLogicPath) + "/" + QString::number(identity);
    } else {
        auto* orbis = new TOrbis(identity);
        object.reset(orbis);
        new TVXObjectAdaptor(orbis);
        new TVXModuleAdaptor(orbis);
        new TOrbisAdaptor(orbis);
        path = QString(bus::kOrbisPath) + "/" + QString::number(identity);
    }
    // The lifetime adaptor calls back into Release, which unexports the object and defers its
    // deletion.
    new TUnknownAdaptor(object.get(), [this](TAutoClient* o) { Release(o); });
    // Initialize runs before export. If it throws, or the export fails, the unique_ptr deletes the
    // object and nothing is registered or watched.
    if (!client.isEmpty()) object->Initialize(fBus, client);
    if (!fBus.registerObject(path, object.get(), QDBusConnection::ExportAdaptors))
        throw EAutomationError("Cannot export " + path.toStdString(), kErrorFailCode);
    if (!client.isEmpty()) fWatcher.addWatchedService(client);
    // Ownership passes to fObjects only after export; from here on, Release or the destructor
    // frees the object.
    fObjects[path] = {object.release(), client};
    // A new object cancels any pending idle quit.
    fIdle.stop();
    return QDBusObjectPath(path);
}

TAutoClient* TAutomationServer::Object(const QString& path) const {
    auto it = fObjects.find(path);
    return it == fObjects.end() ? nullptr : it->second.Object;
}

void TAutomationServer::Release(TAutoClient* object) {
    for (auto it = fObjects.begin(); it != fObjects.end(); ++it) {
        if (it->second.Object != object) continue;
        fBus.unregisterObject(it->first);
        const QString client = it->second.Client;
        // The object may be answering the call that released it.
        object->deleteLater();
        fObjects.erase(it);
        // The client stays watched while it owns another object. For example, a client holding a
        // Logic and an Orbis object is unwatched only after releasing both.
        bool clientHasMore = false;
        for (const auto& [p, e] : fObjects) clientHasMore = clientHasMore || e.Client == client;
        if (!clientHasMore && !client.isEmpty()) fWatcher.removeWatchedService(client);
        break;
    }
    // Runs even when the object was not found. With the map empty, QuitRequested follows after
    // LastReleaseTimeoutMs (200 ms) unless Create runs first.
    if (fAutomation && fObjects.empty()) ArmIdleTimer(LastReleaseTimeoutMs);
}

void TAutomationServer::ClientLeft(const QString& client) {
    // Pointers are gathered first because Release erases entries from fObjects while the map would
    // still be iterated.
    std::vector<TAutoClient*> gone;
    for (const auto& [path, entry] : fObjects)
        if (entry.Client == client) gone.push_back(entry.Object);
    for (TAutoClient* object : gone) Release(object);
}

void TAutomationServer::ArmIdleTimer(int ms) { fIdle.start(ms); }

void TAutomationServer::BusDisconnected() {
    // Stopping the poll keeps a dead connection from emitting QuitRequested every second.
    fBusPoll.stop();
    emit QuitRequested();
}

}  // namespace ie
