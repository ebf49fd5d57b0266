// Conversion between the UTF-8 text inside the program and the encoding a
// configuration file declares (through iconv).
#pragma once

#include <string>
#include <string_view>

namespace ie::xml {

// Converts bytes in `encoding` to UTF-8. False for an encoding iconv does
// not know or bytes that are not valid in it.
bool DecodeText(std::string_view bytes, const std::string& encoding, std::string& utf8);

// Converts UTF-8 to `encoding`. A character the encoding cannot hold (or an
// invalid UTF-8 sequence) is written as "?". False only for an encoding
// iconv does not know.
bool EncodeText(std::string_view utf8, const std::string& encoding, std::string& bytes);

// The value of `encoding="..."` in an XML declaration at the start of the
// bytes (which are ASCII up to there in every encoding this system writes);
// empty when there is none.
std::string DeclaredEncoding(std::string_view bytes);

}  // namespace ie::xml
