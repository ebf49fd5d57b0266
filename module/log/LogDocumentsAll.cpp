// Creating the composite's targets.
#include "log/LogDocumentsAll.h"

#include <QApplication>
#include <exception>
#include <filesystem>

#include "log/LogFileText.h"
#include "log/LogForm.h"
#include "log/LogProgram.h"
#include "log/LogSystem.h"

namespace ie {

namespace fs = std::filesystem;

std::string TLogDocumentsAll::ExecutablePath() {
    std::error_code ec;
    // This reads the Linux /proc link to this process's executable; any error gives an empty path.
    const fs::path p = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : p.string();
}

std::string TLogDocumentsAll::LogFileName(const std::string& executable, const std::string& logFilePath) {
    const fs::path exe(executable);
    std::string name = exe.filename().string();
    // Only the last extension is cut: "/opt/app/tool.bin" becomes "tool.log", and a name without a
    // dot just gets ".log" added.
    if (const size_t dot = name.rfind('.'); dot != std::string::npos) name.resize(dot);
    name += ".log";
    // With an empty executable and an empty path both parts are empty, which leaves the relative
    // name ".log".
    const fs::path dir = logFilePath.empty() ? exe.parent_path() : fs::path(logFilePath);
    return (dir / name).string();
}

void TLogDocumentsAll::CreateTargets(const IVelXmlNode1& logsNode, const std::string& logName, int logId,
                                     const std::string& logFilePath, TLogTypeSet types,
                                     const std::string& executable) {
    // Each target takes the composite's clock and is opened and told it was created before it is
    // added; the answers of Open and AfterCreate are not checked.
    auto start = [this](const ILogDocument& target) {
        target->SetClock(Clock());
        target->Open();
        target->AfterCreate();
        Add(target);
    };

    // A window needs a widget application; without one the step is skipped.
    if (types.Contains(TLogType::lWindow) && qobject_cast<QApplication*>(QCoreApplication::instance())) {
        try {
            // Without a "Logs" element the window gets a null node and does not keep its position.
            start(MakeRef<TLogForm>(logsNode ? logsNode->GetOrAddChild("LogForm") : IVelXmlNode1()));
        } catch (...) {
        }
    }
    if (types.Contains(TLogType::lFile)) {
        try {
            start(MakeRef<TLogFileText>(LogFileName(executable.empty() ? ExecutablePath() : executable, logFilePath)));
        } catch (...) {
        }
    }
    if (types.Contains(TLogType::lLogSystem)) {
        try {
            // This target is only given the clock; it is neither opened nor sent AfterCreate here.
            TRef<TLogSystem> target = MakeRef<TLogSystem>(logId, logName, LogSystemTimeoutMs);
            target->SetClock(Clock());
            Add(target);
        } catch (const std::exception& e) {
            // The failure goes through the composite itself, so it reaches the window and file
            // targets already added.
            AddToLog(TLogGroupMessage::lgGeneral, TLogTypeMessage::ltError,
                     {logId, logName, e.what(), "TLogDocumentsAll", "Create"},
                     "Ошибка присоединения к системе логирования ID=%d Name=\"%s\" \"%s\" <%s.%s>");
        }
    }
    if (types.Contains(TLogType::lProgram)) {
        try {
            // The program target gets no clock, Open or AfterCreate from this method.
            Add(MakeRef<TLogProgram>());
        } catch (...) {
        }
    }
}

}  // namespace ie
