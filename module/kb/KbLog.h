// How the knowledge base reports: through a log callback of the log
// documents' shape, so the main form's `AddToLog` attaches directly.
#pragma once

#include <span>
#include <string_view>

#include "log/LogMessage.h"

namespace ie::kb {

// Calls the callback; a missing callback, or one that throws, answers false
// and is never raised to the caller.
bool KbReport(const TAddToLog& log, TLogGroupMessage group, TLogTypeMessage type, std::string_view text,
              std::span<const TFormatArg> args = {}) noexcept;

}  // namespace ie::kb
