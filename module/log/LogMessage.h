// The message model every part of the module frame logs with: a group, a
// type, a text and optional format arguments. Header-only, so the XML
// library (which logs through the same callback shape) needs no log library.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "values/Format.h"

namespace ie {

enum class TLogGroupMessage : uint8_t {
    lgNone, lgNetwork, lgSetup, lgGeneral, lgDataBase, lgKey, lgEquipment, lgAlgorithm, lgSystem, lgUser
};

enum class TLogTypeMessage : uint8_t { ltNone, ltError, ltWarning, ltInformation };

enum class TLogType : uint8_t { lDocuments, lFile, lWindow, lLogSystem, lProgram, lUnknown };

// A set of log targets.
class TLogTypeSet {
public:
    constexpr TLogTypeSet() = default;
    constexpr TLogTypeSet(std::initializer_list<TLogType> types) {
        for (TLogType t : types) fBits |= Bit(t);
    }
    constexpr bool Contains(TLogType t) const { return (fBits & Bit(t)) != 0; }
    constexpr void Include(TLogType t) { fBits |= Bit(t); }
    constexpr void Exclude(TLogType t) { fBits &= uint8_t(~Bit(t)); }
    constexpr bool Empty() const { return fBits == 0; }
    friend constexpr bool operator==(TLogTypeSet, TLogTypeSet) = default;

private:
    static constexpr uint8_t Bit(TLogType t) { return uint8_t(1u << unsigned(t)); }
    uint8_t fBits = 0;
};

// Format arguments of a message. No arguments means the text is not a
// format string and is written as it stands.
using TLogArgs = std::vector<TFormatArg>;

// The log callback: (group, type, text, arguments) -> written.
using TAddToLog = std::function<bool(TLogGroupMessage, TLogTypeMessage, const std::string& text,
                                     const TLogArgs& args)>;

// The abbreviations written in log lines ("Gen", "I", ...).
inline std::string_view LogGroupAbbreviation(TLogGroupMessage g) {
    static constexpr std::string_view names[] = {"Non", "Net", "Set", "Gen", "DB",
                                                 "Key", "Equ", "Alg", "Sys", "Usr"};
    const auto i = size_t(g);
    return i < std::size(names) ? names[i] : std::string_view();
}

inline std::string_view LogTypeAbbreviation(TLogTypeMessage t) {
    static constexpr std::string_view names[] = {"N", "E", "W", "I"};
    const auto i = size_t(t);
    return i < std::size(names) ? names[i] : std::string_view();
}

// External codes: groups are bits 0, 1, 2, 4, ... 256; types 0, 1, 2, 4.
inline int LogGroupCode(TLogGroupMessage g) {
    const int i = int(g);
    return i == 0 ? 0 : 1 << (i - 1);
}

inline int LogTypeCode(TLogTypeMessage t) {
    const int i = int(t);
    return i == 0 ? 0 : 1 << (i - 1);
}

// The group or type with a code; false for a code that names none.
inline bool LogGroupFromCode(int code, TLogGroupMessage& g) {
    for (int i = 0; i <= int(TLogGroupMessage::lgUser); ++i)
        if (LogGroupCode(TLogGroupMessage(i)) == code) { g = TLogGroupMessage(i); return true; }
    return false;
}

inline bool LogTypeFromCode(int code, TLogTypeMessage& t) {
    for (int i = 0; i <= int(TLogTypeMessage::ltInformation); ++i)
        if (LogTypeCode(TLogTypeMessage(i)) == code) { t = TLogTypeMessage(i); return true; }
    return false;
}

// The text filled with its arguments; the text as it stands when there are
// none or when they do not fit its directives.
inline std::string FormatLogText(const std::string& text, const TLogArgs& args) {
    if (args.empty()) return text;
    try {
        return FormatV(text, std::span<const TFormatArg>(args.data(), args.size()));
    } catch (const std::exception&) {
        return text;
    }
}

}  // namespace ie
