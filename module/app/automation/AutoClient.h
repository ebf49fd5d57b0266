// The automation objects a client creates on the bus: TAutoClient (the
// client's account and kind, logging with the object's identity),
// TVXCommonObject / TVXCommonModule (the family's object and module
// interfaces) and the module's classes TLogic and TOrbis. The bus side of
// each member is in Adaptors.h; these classes hold what the members do.
#pragma once

#include "log/LogMessage.h"
#include "values/Exceptions.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>
#include <QString>
#include <sys/types.h>

namespace ie {

class TProgram;
class TVXProgramLogic;

// A failure with an error code, reported to the caller as an error result.
class EAutomationError : public EOXException {
public:
    EAutomationError(const std::string& msg, uint32_t code, bool accessDenied = false)
        : EOXException(msg), fCode(code), fAccessDenied(accessDenied) {}
    uint32_t ErrorCode() const noexcept { return fCode; }
    bool AccessDenied() const noexcept { return fAccessDenied; }

private:
    uint32_t fCode;
    bool fAccessDenied;
};

inline constexpr uint32_t kErrorAccessDeniedCode = 0x80070005u;
inline constexpr uint32_t kErrorFailCode = 0x80004005u;

enum class TClientKind : uint8_t { ckNone, ckInfo, ckConfig, ckWork };

// "Неизвестно", "Информация", "Конфигурирования", "Рабочий".
std::string ClientKindName(TClientKind kind);

// The family's rule: a class name containing "_Info" gives ckInfo, "_Config"
// ckConfig, "_Work" ckWork, checked in this order with the last match
// winning; ckNone when there is none.
TClientKind ClientKindOfClassName(const std::string& className);

// The account of a bus client.
struct TCallerAccount {
    uid_t Uid = uid_t(-1);
    std::string Name;
    std::string Domain;
    std::string Account() const { return Domain + "\\" + Name; }
};

// Reads the client's Unix user from the bus and its name from the user
// database; the domain is the upper-cased host name. Raises
// EAutomationError with the failure line when a step fails, and when the
// client runs as another user than this process.
TCallerAccount ReadCallerAccount(const QDBusConnection& bus, const QString& client);

// The upper-cased host name of this machine.
std::string HostDomain();

// The bus sets the call context on the object or on the adaptor that
// answers; TAdaptorBase looks at both.
class TAutoClient : public QObject, public QDBusContext {
    Q_OBJECT
public:
    TAutoClient(std::string className, TClientKind kind, int identity);
    ~TAutoClient() override;

    // Runs the object initialisation for the client `client` of `bus`:
    // logs, reads the account and kind, and logs the connection. Raises
    // the failure (after logging it) when a step fails.
    void Initialize(const QDBusConnection& bus, const QString& client);

    // Logs through the program object with the object's identity in front.
    int AddToLog(TLogGroupMessage group, TLogTypeMessage type, const TLogArgs& args,
                 const std::string& text);

    // Logs a failed call: message, code, class, failure class.
    void ReportFailure(const std::exception& failure);

    virtual bool HasEvents() const { return false; }

    const std::string& ClassName() const { return fClassName; }
    TClientKind ClientKind() const { return fKind; }
    const std::string& Account() const { return fAccount; }
    const std::string& Domain() const { return fDomain; }
    int Identity() const { return fIdentity; }
    TProgram* Program() const { return fProgram; }

private:
    std::string fClassName;
    int fIdentity;
    TClientKind fKind;       // the class's declared kind
    int fValue = 0;
    std::string fText = "unknown";
    std::string fAccount;
    std::string fDomain;
    TProgram* fProgram = nullptr;
};

class TVXCommonObject : public TAutoClient {
    Q_OBJECT
public:
    using TAutoClient::TAutoClient;
    // The local module object; none in this module.
    QObject* LocalModule() const { return nullptr; }
    int ObjectID() const { return fID; }

private:
    int fID = 0;
};

class TVXCommonModule : public TVXCommonObject {
    Q_OBJECT
public:
    using TVXCommonObject::TVXCommonObject;
    bool ModuleIsActive() const { return false; }  // no local module object
};

class TLogic : public TVXCommonModule {
    Q_OBJECT
public:
    explicit TLogic(int identity);
    bool HasEvents() const override { return true; }
    // Shows / hides the main form when it exists.
    void Show();
    void Hide();
};

class TOrbis : public TVXCommonModule {
    Q_OBJECT
public:
    explicit TOrbis(int identity);

    void Run();
    void ConsoleEditor();
    void FuzzyCalculator();
    void ConsoleMain();
    void BuildUI();
    void Evalution();
    void HSM();
    void Paint();
    void Thread();

private:
    TVXProgramLogic* ProgramLogic() const;
};

// The process-wide main form, set by the main form while it exists.
QWidget* MainFormWindow();
void SetMainFormWindow(QWidget* form);

}  // namespace ie
