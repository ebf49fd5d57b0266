// The program target: messages go to the process's program object, which
// registers itself here while it lives.
#pragma once

#include "log/LogDocument.h"

namespace ie {

// What the program target needs of the program object.
class IProgramLog {
public:
    virtual ~IProgramLog() = default;
    // The serialised write to the program's own log target (-1: not written).
    virtual int AddToLogSafe(TLogGroupMessage group, TLogTypeMessage type, const TLogArgs& args,
                             const std::string& text) = 0;
    virtual bool AddToLog(TLogGroupMessage group, TLogTypeMessage type, const TLogArgs& args,
                          const std::string& text) = 0;
    // Shows the program's log target, if it has one.
    virtual void ShowLog() = 0;
};

// The process-wide program object; none before it is made and after it is
// freed.
IProgramLog* ProgramLog();
void SetProgramLog(IProgramLog* program);

class TLogProgram : public TLogDocument {
public:
    // The program's AddToLogSafe; -1 without a program object.
    int AddMessage(TLogGroupMessage group, TLogTypeMessage type, const TLogArgs& args,
                   const std::string& text) override;
    // The program's AddToLog; false without a program object.
    bool AddToLog(TLogGroupMessage group, TLogTypeMessage type, const TLogArgs& args,
                  const std::string& text) override;
    void Show() override;
};

}  // namespace ie
