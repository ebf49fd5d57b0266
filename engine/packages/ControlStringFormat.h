// The control-string formatter shared by `str-format` and `format`: each
// argument in turn fills the first "%" directive of the text built so far,
// or is appended with a blank when no directive is left.
#pragma once

#include <span>
#include <string>

#include "values/Value.h"

namespace ie {

// Formats `args` (already evaluated, in order) into `control`.
//  - "%n" becomes CR LF without consuming an argument;
//  - "%[-][width][.prec]d|u|x" take the integer reading, "e|f|g|m" the float
//    reading, "p" the external-address reading, "s" the printed form; the
//    whole text up to the conversion is handed to FormatV, so earlier output
//    is formatted again (a "%" it contains is found first next time);
//  - any other conversion character consumes its argument and changes nothing;
//  - directives without an argument stay as written, "%%" is not collapsed.
// Raises the value's reading error for an argument of the wrong kind, and
// EConvertError for a directive that FormatV rejects.
std::string FormatControlString(const std::string& control, std::span<const IIEValue> args);

}  // namespace ie
