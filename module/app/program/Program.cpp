/*
 * Implements the process-wide program object and its start and stop order. Start runs StartObjects
 * then StartConnection, and Stop runs StopObjects then StopLog; each override shown calls its
 * base. Logging goes through AddToLogSafe, which takes the recursive lock once resources exist, to
 * WriteToLog. WriteToLog queues messages until the first target is attached and then replays them.
 */
#include "program/Program.h"

#include "automation/Registration.h"
#include "core/CoreClient.h"
#include "program/WindowLauncher.h"

#include <QFile>
#include <QStandardPaths>
#include <filesystem>

namespace ie {

TProgram* TProgram::fInstance = nullptr;

TProgram::TProgram(const std::string& exePath) : fStartTime(std::chrono::system_clock::now()) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // If the link cannot be read, ec is set and the path is empty, so every derived name is empty.
    fs::path exe = exePath.empty() ? fs::read_symlink("/proc/self/exe", ec) : fs::path(exePath);
    fExePath = exe.string();
    fExeName = exe.filename().string();
    fExeDir = exe.parent_path().string();
    if (!fExeDir.empty() && fExeDir.back() != '/') fExeDir += '/';
    fModuleName = exe.stem().string();
    fModuleName2 = fModuleName;
    (void)fValue;
    // The most recently constructed object becomes the instance and the program log, replacing any
    // earlier one.
    fInstance = this;
    SetProgramLog(this);
}

TProgram::~TProgram() {
    // Cleared only while it still points here, so destroying an older object does not unregister a
    // newer one.
    if (fInstance == this) fInstance = nullptr;
    if (ProgramLog() == this) SetProgramLog(nullptr);
}

bool TProgram::AddToLog(TLogGroupMessage group, TLogTypeMessage type, const TLogArgs& args,
                        const std::string& text) {
    return AddToLogSafe(group, type, args, text) >= 0;
}

int TProgram::WriteToLog(TLogGroupMessage group, TLogTypeMessage type, const TLogArgs& args,
                         const std::string& text) {
    if (!fLogTarget) {
        // Before any target has been attached, messages are queued: the 1001st drops the first.
        // After a target was attached once and then removed, messages are discarded.
        if (!fWasAttached) {
            if (fPending.size() == kMaxPending) fPending.pop_front();
            fPending.push_back({group, type, args, text});
        }
        return -1;
    }
    // The recursive lock lets the same thread back in, so this flag is what stops a target that
    // logs back into the program; such a nested call gets -1.
    if (fWriting) return -1;
    fWriting = true;
    int written = -1;
    try {
        // An exception from the target gives -1, and the flag is reset in both cases.
        written = fLogTarget->AddMessage(group, type, args, text);
    } catch (...) {
    }
    fWriting = false;
    return written;
}

void TProgram::ShowLog() {
    if (fLogTarget) fLogTarget->Show();
}

// Before this runs, and after DestroyResources, logging takes no lock.
void TProgram::CreateResources() { fLogLock = std::make_unique<std::recursive_mutex>(); }

void TProgram::DestroyResources() { fLogLock.reset(); }

bool TProgram::StopLog() {
    // The target is the main form's log documents: the form closes them
    // when it goes, after the program object has stopped.
    std::unique_lock<std::recursive_mutex> lock;
    // The target is cleared under the lock, so a writer holding the lock does not lose it
    // mid-write.
    if (fLogLock) lock = std::unique_lock(*fLogLock);
    fLogTarget = nullptr;
    return true;
}

void TProgram::FreeProgram(TProgram* program) {
    if (!program) return;
    // The lock goes before the object. The references are cleared here as well as in the
    // destructor.
    program->DestroyResources();
    if (fInstance == program) fInstance = nullptr;
    if (ProgramLog() == program) SetProgramLog(nullptr);
    delete program;
}

int TProgram::AddToLogSafe(TLogGroupMessage group, TLogTypeMessage type, const TLogArgs& args,
                           const std::string& text) {
    // AddToLog and the core client's callback both come through here.
    if (!fLogLock) return WriteToLog(group, type, args, text);
    std::lock_guard lock(*fLogLock);
    return WriteToLog(group, type, args, text);
}

bool TProgram::Start() {
    // Both steps run even if the first fails, and the result is true only when both succeed. With
    // no target yet, these lines wait in the queue.
    AddToLog("Инициализация программы");
    const bool objects = StartObjects();
    const bool connection = StartConnection();
    AddToLog("Программа инициализирована");
    return objects && connection;
}

bool TProgram::Stop() {
    // Objects stop before the target is dropped, so their shutdown messages can still be written.
    const bool objects = StopObjects();
    const bool log = StopLog();
    return objects && log;
}

void TProgram::AttachLogTarget(const ILogDocument& target) {
    std::unique_lock<std::recursive_mutex> lock;
    if (fLogLock) lock = std::unique_lock(*fLogLock);
    fLogTarget = target;
    // Only the first non-null target gets the backlog, and attaching null just detaches. The queue
    // is swapped out first so that the replay writes to the new target instead of re-queueing; it
    // runs under the same lock.
    if (!target || fWasAttached) return;
    fWasAttached = true;
    std::deque<TPending> pending;
    pending.swap(fPending);
    for (const TPending& p : pending) WriteToLog(p.Group, p.Type, p.Args, p.Text);
}

void TProgram::DetachLogTarget(const TLogDocument* target) {
    std::unique_lock<std::recursive_mutex> lock;
    if (fLogLock) lock = std::unique_lock(*fLogLock);
    // Compared by pointer, so only the attached target can detach itself.
    if (fLogTarget.Get() == target) fLogTarget = nullptr;
}

// ---- TVXProgram

TVXProgram::TVXProgram(const std::string& exePath) : TProgram(exePath) {}

TVXProgram::~TVXProgram() = default;

void TVXProgram::CreateResources() {
    // The base creates the lock first.
    TProgram::CreateResources();
    // The core's interface description, when the core is installed, and our
    // own; a missing one is simply left empty.
    const QString core = QStandardPaths::locate(
        QStandardPaths::GenericDataLocation, "dbus-1/interfaces/VE_Dede.IService_Common.xml");
    // A missing or unreadable file leaves the core's description empty.
    if (!core.isEmpty()) {
        QFile f(core);
        if (f.open(QIODevice::ReadOnly)) fCoreTypeLib = QString::fromUtf8(f.readAll());
    }
    fCoreTypeLib2 = fCoreTypeLib;
    fOwnTypeLib = TypeLibraryXml();
}

bool TVXProgram::StartConnection() {
    AddToLog("Инициализация соединения с ядром");
    // The client logs through AddToLogSafe, so its messages take the program's lock.
    fCoreClient = std::make_unique<TVXCoreClient>(
        [this](TLogGroupMessage g, TLogTypeMessage t, const TLogArgs& a, const std::string& s) {
            return AddToLogSafe(g, t, a, s);
        });
    try {
        // A registration failure that throws std::exception is logged and does not stop start-up.
        // The result is the base's, not the registration's.
        fCoreClient->Register(Identifier(), ModuleName());
        AddToLog("Соединение с ядром инициализировано");
    } catch (const std::exception&) {
        AddToLog("Соединение с ядром не инициализировано");
    }
    return TProgram::StartConnection();
}

bool TVXProgram::StopObjects() {
    // The client is disconnected and destroyed before the base's objects stop.
    if (fCoreClient) {
        fCoreClient->Disconnect();
        fCoreClient.reset();
    }
    fCoreTypeLib.clear();
    fCoreTypeLib2.clear();
    fOwnTypeLib.clear();
    return TProgram::StopObjects();
}

// ---- TVXProgramLogic

TVXProgramLogic::TVXProgramLogic(const std::string& exePath) : TVXProgram(exePath) {}

TVXProgramLogic::~TVXProgramLogic() = default;

bool TVXProgramLogic::StartObjects() {
    const bool ok = TVXProgram::StartObjects();
    // The launcher is created after the base objects; StopObjects destroys it before them.
    fLauncher = std::make_unique<TOrbisLauncher>();
    return ok;
}

bool TVXProgramLogic::StopObjects() {
    fLauncher.reset();
    return TVXProgram::StopObjects();
}

}  // namespace ie
