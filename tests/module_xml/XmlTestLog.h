// A log callback that keeps each message as "E Gen: text" for comparison.
#pragma once

#include <string>
#include <vector>

#include "log/LogMessage.h"

struct TXmlTestLog {
    std::vector<std::string> lines;

    ie::TAddToLog Callback() {
        return [this](ie::TLogGroupMessage g, ie::TLogTypeMessage t, const std::string& text,
                      const ie::TLogArgs& args) {
            lines.push_back(std::string(ie::LogTypeAbbreviation(t)) + " " +
                            std::string(ie::LogGroupAbbreviation(g)) + ": " + ie::FormatLogText(text, args));
            return true;
        };
    }
};
