// Program target.
#include "log/LogProgram.h"

#include <atomic>

namespace ie {

namespace {
// Null until a program object registers. The atomic makes each load and store of the pointer whole
// across threads.
std::atomic<IProgramLog*> gProgram{nullptr};
}

IProgramLog* ProgramLog() { return gProgram.load(); }
void SetProgramLog(IProgramLog* program) { gProgram.store(program); }

int TLogProgram::AddMessage(TLogGroupMessage group, TLogTypeMessage type, const TLogArgs& args,
                            const std::string& text) {
    // The pointer is read once, so a SetProgramLog during the call does not change which object
    // this call uses. Any exception from it becomes -1.
    IProgramLog* p = ProgramLog();
    if (!p) return -1;
    try {
        return p->AddToLogSafe(group, type, args, text);
    } catch (...) {
        return -1;
    }
}

bool TLogProgram::AddToLog(TLogGroupMessage group, TLogTypeMessage type, const TLogArgs& args,
                           const std::string& text) {
    IProgramLog* p = ProgramLog();
    if (!p) return false;
    try {
        return p->AddToLog(group, type, args, text);
    } catch (...) {
        return false;
    }
}

// Nothing is shown and nothing is raised when there is no program object or ShowLog throws.
void TLogProgram::Show() {
    if (IProgramLog* p = ProgramLog()) {
        try {
            p->ShowLog();
        } catch (...) {
        }
    }
}

}  // namespace ie
