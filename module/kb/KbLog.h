// How the knowledge base reports: one callback of the log documents' shape
// (group, type, text, format arguments) -> answered or not. The groups and
// types keep the log documents' order, so a log document's own `AddToLog`
// is attached by a one-line adapter that casts the two enumerations.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "values/Format.h"

namespace ie::kb {

enum class TKbLogGroup : uint8_t {
    lgNone, lgNetwork, lgSetup, lgGeneral, lgDataBase, lgKey, lgEquipment, lgAlgorithm, lgSystem, lgUser
};

enum class TKbLogType : uint8_t { ltNone, ltError, ltWarning, ltInformation };

// The `TAddToLog` shape: the text is a format and the arguments fill it.
using TKbAddToLog = std::function<bool(TKbLogGroup, TKbLogType, const std::string& text,
                                       std::span<const TFormatArg> args)>;

// Calls the callback; a missing callback, or one that throws, answers false
// and is never raised to the caller.
bool KbReport(const TKbAddToLog& log, TKbLogGroup group, TKbLogType type, std::string_view text,
              std::span<const TFormatArg> args = {}) noexcept;

// The text of a message with its arguments; the unformatted text when they
// do not fit it.
std::string KbFormatText(const std::string& text, std::span<const TFormatArg> args);

}  // namespace ie::kb
