// The file target: one line per message, appended to a text file that is
// moved to NAME.old once it grows past 500000 bytes.
#pragma once

#include <string>

#include "log/LogDocument.h"

namespace ie {

class TLogFileText : public TLogDocument {
public:
    static constexpr long long kRotationSize = 500000;

    // Creates the file's folder (with missing parents) when absent.
    explicit TLogFileText(std::string fileName);

    const std::string& FileName() const { return fFileName; }

    // Writes "yyyy.mm.dd hh:nn:ss:zzz TYPE GROUP: text" and answers 1;
    // -1 when the line could not be written.
    int AddMessage(TLogGroupMessage group, TLogTypeMessage type, const TLogArgs& args,
                   const std::string& text) override;

    // The words after the time stamp for each type (" INFO    ", ...).
    static std::string_view TypeWord(TLogTypeMessage type);

private:
    bool WriteLine(TLogTypeMessage type, const std::string& message);

    std::string fFileName;
};

}  // namespace ie
