// The composite a main form owns: it creates the targets of its type set
// in a fixed order (window, file, log system, program), each step guarded
// so that a failing target is only left out.
#pragma once

#include <string>

#include "log/LogDocument.h"
#include "xml/XmlNode.h"

namespace ie {

class TLogDocumentsAll : public TLogDocuments {
public:
    TLogDocumentsAll() = default;

    // `logsNode` is the configuration's "Logs" element (none: the window
    // position is not kept). The log file is the executable's name without
    // its extension and ".log", in `logFilePath` when given, else beside the
    // executable. `executable` empty means this process's.
    void CreateTargets(const IVelXmlNode1& logsNode, const std::string& logName, int logId,
                       const std::string& logFilePath, TLogTypeSet types, const std::string& executable = {});

    // The bus call timeout of the log-system target (milliseconds).
    int LogSystemTimeoutMs = 1000;

    static std::string LogFileName(const std::string& executable, const std::string& logFilePath);
    static std::string ExecutablePath();
};

using ILogDocumentsAll = TRef<TLogDocumentsAll>;

}  // namespace ie
