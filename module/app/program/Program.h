// The program object: lives for the whole process, starts and stops the
// module's objects and its connection to the core, and serialises logging.
// TProgram is the frame's base, TVXProgram adds the core client and the
// interface descriptions, TVXProgramLogic adds the window launcher.
#pragma once

#include "log/LogDocument.h"
#include "log/LogMessage.h"
#include "log/LogProgram.h"

#include <QString>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace ie {

class TVXCoreClient;
class TOrbisLauncher;

class TProgram : public IProgramLog {
public:
    // Records the executable's path (this process's when empty) and names.
    // Use New, which also creates the resources.
    explicit TProgram(const std::string& exePath = {});
    virtual ~TProgram();
    TProgram(const TProgram&) = delete;
    TProgram& operator=(const TProgram&) = delete;

    // Constructs a program object and creates its resources.
    template <class T, class... A>
    static T* New(A&&... args) {
        T* p = new T(std::forward<A>(args)...);
        p->CreateResources();
        return p;
    }

    // The process-wide program object, or none.
    static TProgram* Instance() { return fInstance; }

    bool AddToLog(TLogGroupMessage group, TLogTypeMessage type, const TLogArgs& args,
                  const std::string& text) override;
    bool AddToLog(const std::string& text) {
        return AddToLog(TLogGroupMessage::lgGeneral, TLogTypeMessage::ltInformation, {}, text);
    }
    virtual bool CanStart() { return true; }
    virtual void Prepared() {}
    virtual int WriteToLog(TLogGroupMessage group, TLogTypeMessage type, const TLogArgs& args,
                           const std::string& text);
    virtual int LogLevel() { return 0; }
    virtual void CreateResources();
    virtual void DestroyResources();
    virtual bool StartObjects() { return true; }
    virtual bool StartConnection() { return true; }
    virtual bool StopObjects() { return true; }
    virtual bool StopLog();
    virtual bool CanStop() { return true; }
    // Destroys the resources, clears the process-wide reference, frees.
    static void FreeProgram(TProgram* program);
    int AddToLogSafe(TLogGroupMessage group, TLogTypeMessage type, const TLogArgs& args,
                     const std::string& text) override;
    // Shows the attached log target.
    void ShowLog() override;

    bool Start();
    bool Stop();

    // Attaches the log target (the main form's log documents). Messages
    // logged while no target was attached are kept (up to a bound) and
    // written to the first one attached, so start-up lines logged before the
    // log documents exist still reach them.
    void AttachLogTarget(const ILogDocument& target);
    void DetachLogTarget(const TLogDocument* target);

    const std::string& ExePath() const { return fExePath; }
    const std::string& ExeName() const { return fExeName; }
    const std::string& ExeDir() const { return fExeDir; }
    const std::string& Identifier() const { return fIdentifier; }
    const std::string& ModuleName() const { return fModuleName; }
    std::chrono::system_clock::time_point StartTime() const { return fStartTime; }

private:
    struct TPending {
        TLogGroupMessage Group;
        TLogTypeMessage Type;
        TLogArgs Args;
        std::string Text;
    };
    static constexpr size_t kMaxPending = 1000;

    static TProgram* fInstance;
    std::unique_ptr<std::recursive_mutex> fLogLock;
    std::string fExePath, fExeName, fExeDir;
    std::string fIdentifier;  // never set in this module
    std::string fModuleName, fModuleName2;
    int fValue = 1000;
    std::chrono::system_clock::time_point fStartTime;
    ILogDocument fLogTarget;
    bool fWriting = false;  // a target that leads back here writes nothing
    std::deque<TPending> fPending;
    bool fWasAttached = false;
};

class TVXProgram : public TProgram {
public:
    explicit TVXProgram(const std::string& exePath = {});
    ~TVXProgram() override;

    void CreateResources() override;
    bool StartConnection() override;
    bool StopObjects() override;

    TVXCoreClient* CoreClient() const { return fCoreClient.get(); }
    // The interface descriptions: the core's (empty when not installed) and
    // this server's own.
    const QString& CoreTypeLibrary() const { return fCoreTypeLib; }
    const QString& OwnTypeLibrary() const { return fOwnTypeLib; }

private:
    QString fCoreTypeLib, fCoreTypeLib2, fOwnTypeLib;
    std::unique_ptr<TVXCoreClient> fCoreClient;
};

class TVXProgramLogic : public TVXProgram {
public:
    explicit TVXProgramLogic(const std::string& exePath = {});
    ~TVXProgramLogic() override;

    bool StartObjects() override;
    bool StopObjects() override;

    TOrbisLauncher* Launcher() const { return fLauncher.get(); }

private:
    std::unique_ptr<TOrbisLauncher> fLauncher;
};

}  // namespace ie
