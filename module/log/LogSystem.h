// The log-system target: messages go to the family's log service on the
// session bus. A missing, refusing or hanging service never reaches the
// caller: messages are then simply not sent.
#pragma once

#include <QDBusConnection>
#include <QString>
#include <array>
#include <string>

#include "log/LogDocument.h"

namespace ie {

// The three services of the log system, each reached by creating an object
// of it and registering as a client.
class TClient_LogSystem {
public:
    enum class TService { sInfo, sConfig, sWork };
    static constexpr int kDefaultTimeoutMs = 1000;

    explicit TClient_LogSystem(QDBusConnection bus, int timeoutMs = kDefaultTimeoutMs);
    ~TClient_LogSystem();
    TClient_LogSystem(const TClient_LogSystem&) = delete;
    TClient_LogSystem& operator=(const TClient_LogSystem&) = delete;

    // Creates the service's object and registers with the log identifier
    // (which the service may change) and name. A service that cannot be
    // created or registered stays empty; false then, without a message.
    bool Create(TService service, int& logId, const std::string& logName);
    bool Connected(TService service) const { return !fObjects[size_t(service)].isEmpty(); }
    // Releases the service's object; the reference is empty afterwards.
    void Release(TService service);

    // Sends one message to the Work service; false when it was not sent
    // (no Work object, or the call failed or timed out). A failed call
    // releases the Work object, so a service that hangs costs one timeout.
    bool ToLog(TLogTypeMessage type, TLogGroupMessage group, const std::string& text);

    int TimeoutMs() const { return fTimeoutMs; }
    void SetTimeoutMs(int ms) { fTimeoutMs = ms; }

    static QString ServiceName(TService service);

private:
    QDBusConnection fBus;
    int fTimeoutMs;
    std::array<QString, 3> fObjects;  // object paths; empty until created
};

class TLogSystem : public TLogDocument {
public:
    // Connects to the Work service on the session bus. Raises EOXException
    // when there is no session bus; a missing service is not an error.
    TLogSystem(int logId, std::string logName, int timeoutMs = TClient_LogSystem::kDefaultTimeoutMs);
    TLogSystem(QDBusConnection bus, int logId, std::string logName,
               int timeoutMs = TClient_LogSystem::kDefaultTimeoutMs);

    // 1 when sent, else -1.
    int AddMessage(TLogGroupMessage group, TLogTypeMessage type, const TLogArgs& args,
                   const std::string& text) override;
    // Nothing is sent: the text goes, as a general message, to this
    // target's own AddToLog (its OnAddToLog handler).
    ILogNode AddNode(TLogTypeMessage type, const std::string& text, int id, int parentId) override;

    int LogID() const { return fLogID; }
    const std::string& LogName() const { return fLogName; }
    TClient_LogSystem& Client() { return fClient; }

private:
    int fLogID;
    std::string fLogName;
    TClient_LogSystem fClient;
};

}  // namespace ie
