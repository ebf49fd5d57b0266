/*
 * Forwards a report to the callback, copying the text and arguments, and answers false instead of
 * letting a throw escape the noexcept function.
 */
#include "KbLog.h"

namespace ie::kb {

bool KbReport(const TAddToLog& log, TLogGroupMessage group, TLogTypeMessage type, std::string_view text,
              std::span<const TFormatArg> args) noexcept {
    if (!log) return false;
    try {
        return log(group, type, std::string(text), TLogArgs(args.begin(), args.end()));
    } catch (...) {
        return false;
    }
}

}  // namespace ie::kb
