/*
 * Holds one object on each of the core's three services, each created through that service's
 * factory, and uses the Work object to register the module. The constructor joins all three at
 * once. Join does nothing for an object already held, so Connect can be called again to fill gaps.
 * Disconnect releases the held objects without waiting and clears the log callback, which also
 * serves as the connected marker, so the destructor's call after an explicit Disconnect does
 * nothing. Join reports its outcome through the log rather than raising.
 */
#include "core/CoreClient.h"

#include "automation/BusNames.h"
#include "values/Exceptions.h"

#include <QDBusMessage>
#include <QDBusObjectPath>

namespace ie {

TVXCoreClient::TVXCoreClient(TCoreLogCallback log, QDBusConnection bus)
    : fLog(std::move(log)), fBus(std::move(bus)) {
    Connect();
}

TVXCoreClient::~TVXCoreClient() { Disconnect(); }

int TVXCoreClient::Log(TLogTypeMessage type, const TLogArgs& args, const std::string& text) {
    // Exceptions from the callback are swallowed so that logging cannot break a join or a
    // shutdown. The result is always -1.
    try {
        if (fLog) fLog(TLogGroupMessage::lgGeneral, type, args, text);
    } catch (...) {
    }
    return -1;
}

bool TVXCoreClient::Join(const char* service, const char* label, QString& object) {
    if (!object.isEmpty()) return true;
    // The factory path comes from the name: VE_Dede.Core_Work gives /VE_Dede/Core_Work.
    QDBusMessage call = QDBusMessage::createMethodCall(service, bus::FactoryPath(service),
                                                      bus::kClassFactory, "CreateInstance");
    std::string error;
    // The connection's last error text is used when there is one, with a fixed text as the
    // fallback.
    if (!fBus.isConnected()) {
        error = fBus.lastError().message().toStdString();
        if (error.empty()) error = "Not connected to D-Bus server";
    } else {
        // Blocks for up to kCallTimeoutMs (5000 ms). A timeout comes back as an error message, and
        // its text is logged.
        const QDBusMessage reply = fBus.call(call, QDBus::Block, kCallTimeoutMs);
        // Only a reply with exactly one argument convertible to an object path counts as success.
        if (reply.type() == QDBusMessage::ReplyMessage && reply.arguments().size() == 1 &&
            reply.arguments()[0].canConvert<QDBusObjectPath>()) {
            object = reply.arguments()[0].value<QDBusObjectPath>().path();
        } else if (reply.type() == QDBusMessage::ErrorMessage) {
            error = reply.errorMessage().toStdString();
        } else {
            error = "Unexpected reply to CreateInstance";
        }
    }
    if (!object.isEmpty()) {
        Log(TLogTypeMessage::ltInformation, {}, std::string("Присоединились к ") + label + " ядра VX");
        return true;
    }
    // The three args fill the %s markers in order: error text, class, method.
    Log(TLogTypeMessage::ltError, {error, "TVXCoreClient", "Create"},
        std::string("Ошибка при присоединении с ") + label + " ярда VX \"%s\" <%s.%s>");
    return false;
}

bool TVXCoreClient::Connect() {
    // All three joins are attempted even after a failure, so one missing service does not stop the
    // others.
    const bool config = Join(bus::kCoreConfig, "Config", fConfig);
    const bool info = Join(bus::kCoreInfo, "Info", fInfo);
    const bool work = Join(bus::kCoreWork, "Work", fWork);
    return config && info && work;
}

void TVXCoreClient::Release(const char* service, QString& object) {
    if (object.isEmpty()) return;
    // Sent without waiting: a core that went away must not hold up the end.
    QDBusMessage call = QDBusMessage::createMethodCall(service, object, bus::kUnknown, "Release");
    // Without auto-start, the release cannot launch a core that has already ended.
    call.setAutoStartService(false);
    fBus.send(call);
    object.clear();
}

void TVXCoreClient::Disconnect() {
    if (!fLog) return;  // already disconnected
    Log(TLogTypeMessage::ltInformation, {}, "Отсоединение от ядра VX");
    Release(bus::kCoreConfig, fConfig);
    Release(bus::kCoreInfo, fInfo);
    Release(bus::kCoreWork, fWork);
    // Clearing the callback makes later Disconnect calls return early and silences Log.
    fLog = nullptr;
}

void TVXCoreClient::Register(const std::string& identifier, const std::string& moduleName) {
    // Registration needs the Work object, which only a successful join of the Work service
    // provides.
    if (fWork.isEmpty()) throw EOXException("No core Work object");
    QDBusMessage call = QDBusMessage::createMethodCall(bus::kCoreWork, fWork, bus::kServiceCommon,
                                                      "RegisterModule");
    call << QString::fromStdString(identifier) << QString::fromStdString(moduleName);
    const QDBusMessage reply = fBus.call(call, QDBus::Block, kCallTimeoutMs);
    // Any result other than a normal reply, a timeout included, raises with the bus's error text.
    if (reply.type() != QDBusMessage::ReplyMessage)
        throw EOXException(reply.errorMessage().toStdString());
}

}  // namespace ie
