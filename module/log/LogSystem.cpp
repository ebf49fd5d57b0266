// Log-system target and its bus client.
#include "log/LogSystem.h"

#include <QDBusMessage>
#include <QDBusObjectPath>

#include "log/LogSystemBus.h"
#include "values/Exceptions.h"

namespace ie {

namespace {

// The factory's object path comes from the bus name: the dots become slashes and a slash is put in
// front, so "A.B" gives "/A/B".
QString FactoryPath(const QString& service) { return "/" + QString(service).replace('.', '/'); }

}  // namespace

TClient_LogSystem::TClient_LogSystem(QDBusConnection bus, int timeoutMs) : fBus(std::move(bus)), fTimeoutMs(timeoutMs) {}

// Each of the three services is given back in turn. Release skips the ones that were never
// created.
TClient_LogSystem::~TClient_LogSystem() {
    for (int i = 0; i < 3; ++i) Release(TService(i));
}

QString TClient_LogSystem::ServiceName(TService service) {
    switch (service) {
        case TService::sInfo: return logbus::kServiceInfo;
        case TService::sConfig: return logbus::kServiceConfig;
        case TService::sWork: return logbus::kServiceWork;
    }
    return {};
}

// Any object held for this service is given back first, so the new path never overwrites one still
// alive. The factory must answer with exactly one non-empty object path. Only then is
// RegisterClient called, and both calls wait at most fTimeoutMs.
bool TClient_LogSystem::Create(TService service, int& logId, const std::string& logName) {
    Release(service);
    if (!fBus.isConnected()) return false;
    const QString name = ServiceName(service);
    QDBusMessage create =
        QDBusMessage::createMethodCall(name, FactoryPath(name), logbus::kClassFactory, "CreateInstance");
    const QDBusMessage made = fBus.call(create, QDBus::Block, fTimeoutMs);
    if (made.type() != QDBusMessage::ReplyMessage || made.arguments().size() != 1) return false;
    const QString path = made.arguments().at(0).value<QDBusObjectPath>().path();
    if (path.isEmpty()) return false;

    QDBusMessage reg = QDBusMessage::createMethodCall(name, path, logbus::kLogService, "RegisterClient");
    reg << logId << QString::fromStdString(logName);
    const QDBusMessage answer = fBus.call(reg, QDBus::Block, fTimeoutMs);
    if (answer.type() != QDBusMessage::ReplyMessage) {
        // Not registered: the object is given back and the reference stays empty.
        fBus.send(QDBusMessage::createMethodCall(name, path, logbus::kUnknown, "Release"));
        return false;
    }
    // The caller's id is replaced only when the reply holds a single value that converts to int;
    // otherwise logId is left as passed.
    if (answer.arguments().size() == 1 && answer.arguments().at(0).canConvert<int>())
        logId = answer.arguments().at(0).toInt();
    // The path is stored only after registration succeeds, so Connected answers true only for a
    // registered object.
    fObjects[size_t(service)] = path;
    return true;
}

// A reference to the stored slot, so the clear below empties the slot itself. Without a bus
// connection the path is dropped without a Release message.
void TClient_LogSystem::Release(TService service) {
    QString& path = fObjects[size_t(service)];
    if (path.isEmpty()) return;
    if (fBus.isConnected())
        fBus.send(QDBusMessage::createMethodCall(ServiceName(service), path, logbus::kUnknown, "Release"));
    path.clear();
}

// Arguments go as type, group, text, each as an int or string, in the order the service's ToLog
// takes them. An error reply or a timeout releases Work, so later calls return false at once.
bool TClient_LogSystem::ToLog(TLogTypeMessage type, TLogGroupMessage group, const std::string& text) {
    const QString& path = fObjects[size_t(TService::sWork)];
    if (path.isEmpty()) return false;
    QDBusMessage msg = QDBusMessage::createMethodCall(logbus::kServiceWork, path, logbus::kLogService, "ToLog");
    msg << int(type) << int(group) << QString::fromStdString(text);
    const QDBusMessage answer = fBus.call(msg, QDBus::Block, fTimeoutMs);
    if (answer.type() == QDBusMessage::ReplyMessage) return true;
    Release(TService::sWork);
    return false;
}

TLogSystem::TLogSystem(int logId, std::string logName, int timeoutMs)
    : TLogSystem(QDBusConnection::sessionBus(), logId, std::move(logName), timeoutMs) {}

// The client is built from a copy of the bus before the connection check. Without a connection
// this throws, with a fixed message when the bus reports none. The answer of Create is ignored: a
// missing service leaves Work empty, and AddMessage then answers -1.
TLogSystem::TLogSystem(QDBusConnection bus, int logId, std::string logName, int timeoutMs)
    : fLogID(logId), fLogName(std::move(logName)), fClient(bus, timeoutMs) {
    if (!bus.isConnected()) {
        const QString why = bus.lastError().message();
        throw EOXException(why.isEmpty() ? "Нет соединения с сеансовой шиной D-Bus" : why.toStdString());
    }
    fClient.Create(TClient_LogSystem::TService::sWork, fLogID, fLogName);
}

int TLogSystem::AddMessage(TLogGroupMessage group, TLogTypeMessage type, const TLogArgs& args,
                           const std::string& text) {
    try {
        return fClient.ToLog(type, group, FormatLogText(text, args)) ? 1 : -1;
    } catch (...) {
        return -1;
    }
}

// The id and parent are ignored and no node is made; callers get a null node.
ILogNode TLogSystem::AddNode(TLogTypeMessage type, const std::string& text, int, int) {
    AddToLog(TLogGroupMessage::lgGeneral, type, {}, text);
    return nullptr;
}

}  // namespace ie
