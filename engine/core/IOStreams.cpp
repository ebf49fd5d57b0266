#include "core/IOStreams.h"

#include "core/InferenceEngine.h"
#include "values/Exceptions.h"
#include "values/Format.h"

namespace ie {

void TInferenceEngine::PrintOut(const std::string& logicalName, const std::string& text) {
    fIOStreams->PrintOut(logicalName, text);
}

std::string TInferenceEngine::ReadLine(const std::string& logicalName) { return fIOStreams->ReadLine(logicalName); }

void TIOStreams::PrintOut(const std::string& logicalName, const std::string& text) {
    if (logicalName.empty() || logicalName == kStandardOutput) {
        if (fEngine.OnPrintOut) fEngine.OnPrintOut(fEngine, logicalName, text);
        return;
    }
    if (fEngine.OnPrintOut) return;
    throw EIEException(Format("Function is unimplemented or unassigned: %s", "printout"));
}

std::string TIOStreams::ReadLine(const std::string& logicalName) {
    if (fEngine.OnReadLine) {
        std::string text;
        fEngine.OnReadLine(fEngine, logicalName, text);
        return text;
    }
    throw EIEException(Format("The %s event has not been implemented or unassigned.\r\nWarning: Implementation of "
                              "this function requires a blocking mechanism, \r\nsuch as ShowModal, or the use of "
                              "threads",
                              "readline"));
}

}  // namespace ie
