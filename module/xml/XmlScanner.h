// The text rules of the configuration scanner and writer: blank
// normalising, trimming of element content and the two entities.
#pragma once

#include <string>
#include <string_view>

namespace ie::xml {

// Repeated until nothing changes: leading and trailing blanks removed, runs
// of blanks collapsed to one, a line break removed at the start and at the
// end. Only the blank (code 32) counts as a blank.
std::string Normalise(std::string_view text);

// Leading and trailing blanks and a line break at either end removed; inner
// runs of blanks stay. `Leading` trims the start only.
std::string_view TrimContent(std::string_view text);
std::string_view TrimContentLeading(std::string_view text);

// "&gt;" and "&lt;" back to ">" and "<"; nothing else is changed.
std::string DecodeEntities(std::string_view text);
// "<" and ">" as "&lt;" and "&gt;"; nothing else is changed.
std::string EscapeText(std::string_view text);

// A line break: CR LF, or a lone LF (files written on this system end
// their lines with CR LF; hand-edited ones may not).
inline constexpr std::string_view kLineBreak = "\r\n";

}  // namespace ie::xml
