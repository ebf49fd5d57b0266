// The four string comparisons a string list can sort and search by
// (`CompareKind`). Each answers <0, 0 or >0.
#pragma once

#include <cstdint>
#include <string_view>

namespace ie {

using TStringCompare = int (*)(std::string_view a, std::string_view b);

// 0: bytes, case-sensitive.
int CompareOrdinal(std::string_view a, std::string_view b) noexcept;
// 1: bytes with the ASCII letters folded to upper case.
int CompareOrdinalText(std::string_view a, std::string_view b) noexcept;
// 2: the deterministic "locale" collation, case-sensitive: compares as
// CompareLocaleText, then the first difference of case decides (lower case
// first), then the bytes.
int CompareLocale(std::string_view a, std::string_view b) noexcept;
// 3 (the default): the deterministic "locale" collation, case-insensitive.
// UTF-8 is read by code point (a byte that is not valid UTF-8 counts as its
// own code point); punctuation and symbols sort before digits, digits before
// letters, ASCII letters before other letters; letters of ASCII, Latin-1,
// Greek and Cyrillic compare without case.
int CompareLocaleText(std::string_view a, std::string_view b) noexcept;

// The compare function of a `CompareKind` (values above 3 count as 3).
TStringCompare CompareFunctionOf(uint8_t compareKind) noexcept;

}  // namespace ie
