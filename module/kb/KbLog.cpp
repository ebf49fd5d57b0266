#include "KbLog.h"

namespace ie::kb {

bool KbReport(const TKbAddToLog& log, TKbLogGroup group, TKbLogType type, std::string_view text,
              std::span<const TFormatArg> args) noexcept {
    if (!log) return false;
    try {
        return log(group, type, std::string(text), args);
    } catch (...) {
        return false;
    }
}

std::string KbFormatText(const std::string& text, std::span<const TFormatArg> args) {
    try {
        return FormatV(text, args);
    } catch (...) {
        return text;
    }
}

}  // namespace ie::kb
