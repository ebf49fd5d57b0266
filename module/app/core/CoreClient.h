// The client of the family's core server: joins its three services
// (Config, Info, Work) on the session bus, registers the module with the
// Work service, and lets them go at the end. Each service is an object
// created through the service's factory; a missing core only costs log
// lines.
#pragma once

#include "log/LogMessage.h"

#include <QDBusConnection>
#include <QString>
#include <functional>
#include <string>

namespace ie {

using TCoreLogCallback = std::function<int(TLogGroupMessage, TLogTypeMessage, const TLogArgs&,
                                           const std::string&)>;

class TVXCoreClient {
public:
    // Connects at once.
    explicit TVXCoreClient(TCoreLogCallback log,
                           QDBusConnection bus = QDBusConnection::sessionBus());
    ~TVXCoreClient();
    TVXCoreClient(const TVXCoreClient&) = delete;
    TVXCoreClient& operator=(const TVXCoreClient&) = delete;

    // Creates each missing core object; true when all three are held.
    bool Connect();
    // Logs the disconnection and releases the three objects.
    void Disconnect();
    // Calls the common service's first member on the Work object. Raises
    // EOXException when there is no Work object or the call fails.
    void Register(const std::string& identifier, const std::string& moduleName);

    // Object paths of the held core objects (empty when not held).
    const QString& ConfigObject() const { return fConfig; }
    const QString& InfoObject() const { return fInfo; }
    const QString& WorkObject() const { return fWork; }

    // How long one call to the core may take.
    static constexpr int kCallTimeoutMs = 5000;

private:
    bool Join(const char* service, const char* label, QString& object);
    void Release(const char* service, QString& object);
    int Log(TLogTypeMessage type, const TLogArgs& args, const std::string& text);

    TCoreLogCallback fLog;
    QDBusConnection fBus;
    QString fConfig, fInfo, fWork;
};

}  // namespace ie
