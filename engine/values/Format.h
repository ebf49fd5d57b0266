// The printf-style message builder used for every message and for the
// control strings of `format` and `str-format`. It follows the original run
// time's rules: "%[index:][-][width][.prec]type" with the types d u e f g n
// m p s x; "%e" writes 15 significant digits and a three-digit exponent,
// "%x" writes upper-case digits, "%f" writes two decimals by default, and
// "." is always the decimal separator.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace ie {

// One argument of a format call.
struct TFormatArg {
    std::variant<int64_t, double, std::string, const void*> value;

    TFormatArg(int v) : value(int64_t(v)) {}
    TFormatArg(unsigned v) : value(int64_t(v)) {}
    TFormatArg(long v) : value(int64_t(v)) {}
    TFormatArg(long long v) : value(int64_t(v)) {}
    TFormatArg(unsigned long v) : value(int64_t(v)) {}
    TFormatArg(double v) : value(v) {}
    TFormatArg(const char* v) : value(std::string(v)) {}
    TFormatArg(std::string v) : value(std::move(v)) {}
    TFormatArg(std::string_view v) : value(std::string(v)) {}
    TFormatArg(const void* v) : value(v) {}
};

// Raised for a directive that does not fit its argument, or a missing one:
// "Format '%s' invalid or incompatible with argument".
std::string FormatV(std::string_view fmt, std::span<const TFormatArg> args);

template <class... A>
std::string Format(std::string_view fmt, const A&... a) {
    const TFormatArg args[] = {TFormatArg(a)..., TFormatArg(0)};
    return FormatV(fmt, std::span<const TFormatArg>(args, sizeof...(A)));
}

// Formats a double as the run time's general format with the given number of
// significant digits ("%g"-like, but exponent written "E+NN" style).
std::string FloatToStrGeneral(double v, int precision = 15);

}  // namespace ie
