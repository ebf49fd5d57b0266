// The two readings of a number word shared by the lexer and by values that
// read numbers from texts. Both require the whole text to match.
#pragma once

#include <cstdint>
#include <string_view>

namespace ie {

// A 32-bit integer: one optional sign, then decimal digits (the value must
// fit the signed 32-bit range) or a hexadecimal prefix "$", "x", "X", "0x"
// or "0X" and one or more hexadecimal digits (at most 32 bits; the highest
// bit makes the number negative; a leading "-" negates it).
bool TryTextToInteger(std::string_view text, int32_t& value);

// A floating-point number: one optional sign, then at least one character
// made of digits, an optional "." and digits, and an optional exponent ("E"
// or "e", optional sign, at least one digit). "." is always the decimal
// separator. Texts without any digit such as "-." or "-e5" read as 0; a
// magnitude beyond the double range reads as an infinity, one below it as 0.
bool TryTextToFloat(std::string_view text, double& value);

}  // namespace ie
