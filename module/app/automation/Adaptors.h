// The bus side of the automation objects: one adaptor per interface. Every
// call checks the caller's account and turns a failure into an error reply
// after the object has logged it.
#pragma once

#include "automation/AutoClient.h"
#include "automation/BusNames.h"

#include <QDBusAbstractAdaptor>
#include <QDBusContext>
#include <QDBusMessage>
#include <functional>
#include <type_traits>

namespace ie {

// Base of the adaptors. It is the Qt bus adaptor attached to the automation object and also a bus
// context, so Call can tell whether it is answering a bus message.
class TAdaptorBase : public QDBusAbstractAdaptor, public QDBusContext {
    Q_OBJECT
public:
    // The object becomes the adaptor's QObject parent, as QDBusAbstractAdaptor requires, so the
    // adaptor is destroyed with it.
    explicit TAdaptorBase(TAutoClient* object) : QDBusAbstractAdaptor(object), fObject(object) {}

protected:
    TAutoClient* Object() const { return fObject; }

    // Runs a member under the account check and failure handling. For a bus call it first reads
    // the caller's account, which throws unless the caller runs as this process's effective uid.
    // Any std::exception, from the check or the member, goes to Fail. The slot then returns a
    // value-initialized result: 0, false or an empty string.
    template <class F>
    auto Call(F&& member) -> decltype(member()) {
        using R = decltype(member());
        try {
            // A local call, with no bus message, skips the account check altogether.
            if (QDBusContext* call = Context())
                ReadCallerAccount(call->connection(), call->message().service());
            return member();
        } catch (const std::exception& e) {
            Fail(e);
        }
        // Reached only after a caught failure; a void member simply returns.
        if constexpr (!std::is_void_v<R>) return R{};
    }

private:
    // The context of the bus call being answered; none for a local call.
    QDBusContext* Context() {
        // The message may be delivered to either the adaptor or the object, so both are asked; the
        // first that is handling one answers for the call.
        if (calledFromDBus()) return this;
        if (fObject->calledFromDBus()) return fObject;
        return nullptr;
    }
    void Fail(const std::exception& e);
    TAutoClient* fObject;
};

// Release(): the client lets the object go.
class TUnknownAdaptor : public TAdaptorBase {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "VE_Dede.IUnknown")
public:
    // Release calls this function with the object; an empty function makes Release do nothing
    // beyond the account check.
    TUnknownAdaptor(TAutoClient* object, std::function<void(TAutoClient*)> release)
        : TAdaptorBase(object), fRelease(std::move(release)) {}
public slots:
    void Release();

private:
    std::function<void(TAutoClient*)> fRelease;
};

class TVXObjectAdaptor : public TAdaptorBase {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "VE_Dede.IVXObject")
public:
    // fObj keeps the derived type, so slots reach its members without a cast.
    explicit TVXObjectAdaptor(TVXCommonObject* object) : TAdaptorBase(object), fObj(object) {}
public slots:
    // Answers the object's ID; a caller that fails the account check gets an error reply, and the
    // slot returns 0.
    int ObjectID() { return Call([this] { return fObj->ObjectID(); }); }
    QString ObjectName() { return Call([] { return QString(); }); }
    QString ObjectCaption() { return Call([] { return QString(); }); }
    QString ObjectDescription() { return Call([] { return QString(); }); }
    QString ObjectVersion() { return Call([] { return QString(); }); }
    QString ObjectOwner() { return Call([] { return QString(); }); }
    QString ObjectParameters() { return Call([] { return QString(); }); }
    int ObjectState() { return Call([] { return 0; }); }
    int ObjectType() { return Call([] { return 0; }); }
    int ObjectFlags() { return Call([] { return 0; }); }
    int ObjectErrorCode() { return Call([] { return 0; }); }
    qlonglong ObjectCreated() { return Call([] { return qlonglong(0); }); }
    qlonglong ObjectModified() { return Call([] { return qlonglong(0); }); }

private:
    TVXCommonObject* fObj;
};

class TVXModuleAdaptor : public TAdaptorBase {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "VE_Dede.IVXModule")
public:
    explicit TVXModuleAdaptor(TVXCommonModule* object) : TAdaptorBase(object), fObj(object) {}
public slots:
    // Answers false to a caller that fails the account check.
    bool ModuleIsActive() { return Call([this] { return fObj->ModuleIsActive(); }); }
    void ModuleActivate() { Call([] {}); }
    bool ModuleIsRunning() { return Call([] { return false; }); }
    void ModuleDeactivate() { Call([] {}); }
    int ModuleState() { return Call([] { return 0; }); }

private:
    TVXCommonModule* fObj;
};

class TLogicAdaptor : public TAdaptorBase {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "RI_Vador.ILogic")
public:
    explicit TLogicAdaptor(TLogic* object) : TAdaptorBase(object), fObj(object) {}
public slots:
    // Show and Hide act on the window registered as the main form, and do nothing when none is
    // registered.
    void Show() { Call([this] { fObj->Show(); }); }
    void Hide() { Call([this] { fObj->Hide(); }); }

private:
    TLogic* fObj;
};

// The event interface: it has no members, so nothing is ever sent.
class TLogicEventsAdaptor : public TAdaptorBase {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "RI_Vador.ILogicEvents")
    Q_CLASSINFO("D-Bus Introspection", "  <interface name=\"RI_Vador.ILogicEvents\">\n  </interface>\n")
public:
    using TAdaptorBase::TAdaptorBase;
};

class TOrbisAdaptor : public TAdaptorBase {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "RI_Vador.IOrbis")
public:
    explicit TOrbisAdaptor(TOrbis* object) : TAdaptorBase(object), fObj(object) {}
public slots:
    // Run shows the launcher's main window. The other slots ask the launcher for one window each,
    // and a refusal comes back as an error reply.
    void Run() { Call([this] { fObj->Run(); }); }
    void ConsoleEditor() { Call([this] { fObj->ConsoleEditor(); }); }
    void FuzzyCalculator() { Call([this] { fObj->FuzzyCalculator(); }); }
    void ConsoleMain() { Call([this] { fObj->ConsoleMain(); }); }
    void BuildUI() { Call([this] { fObj->BuildUI(); }); }
    void Evalution() { Call([this] { fObj->Evalution(); }); }
    void HSM() { Call([this] { fObj->HSM(); }); }
    void Paint() { Call([this] { fObj->Paint(); }); }
    void Thread() { Call([this] { fObj->Thread(); }); }

private:
    TOrbis* fObj;
};

}  // namespace ie
