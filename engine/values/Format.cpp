// Implementation of the run time's Format rules.
#include "values/Format.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "values/Exceptions.h"

namespace ie {
namespace {

// Every directive error throws EConvertError, and the message quotes the whole control string
// rather than the directive that failed.
[[noreturn]] void BadFormat(std::string_view fmt) {
    throw EConvertError("Format '" + std::string(fmt) + "' invalid or incompatible with argument");
}

// Scientific form: d.ddd...E+ddd with `digits` significant digits.
std::string Scientific(double v, int digits, bool upper = true) {
    // Clamped to 1..18 significant digits; %e takes the digit count after the point, hence digits
    // - 1. Example: Scientific(1234.5, 3) prints "1.23e+03" with "%.2e", then the exponent is
    // padded to "003", giving "1.23E+003".
    if (digits < 1) digits = 1;
    if (digits > 18) digits = 18;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*e", digits - 1, v);
    std::string s(buf);
    auto epos = s.find('e');
    // FormatV catches NaN and infinities before calling here, so this return is only reached by
    // other callers.
    if (epos == std::string::npos) return s;  // inf / nan
    std::string mant = s.substr(0, epos);
    // snprintf always writes '+' or '-' straight after the 'e'; the exponent digits are then
    // padded or trimmed to exactly three when possible.
    char sign = s[epos + 1];
    std::string exp = s.substr(epos + 2);
    while (exp.size() < 3) exp.insert(exp.begin(), '0');
    while (exp.size() > 3 && exp[0] == '0') exp.erase(exp.begin());
    return mant + (upper ? "E" : "e") + sign + exp;
}

// Decimals are clamped to 0..18. The 400-byte buffer holds the widest %f output: about 309 integer
// digits of the largest double, plus a sign, a point and 18 decimals.
std::string Fixed(double v, int decimals) {
    if (decimals < 0) decimals = 0;
    if (decimals > 18) decimals = 18;
    char buf[400];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

// Groups only the integer digits. A comma follows a digit when the count of digits still to come
// is a positive multiple of three. Example: "-1234567.50" splits into "-", "1234567" and ".50",
// and the result is "-1,234,567.50".
std::string WithThousands(const std::string& fixed) {
    std::string sign, intpart, rest;
    size_t i = 0;
    if (!fixed.empty() && fixed[0] == '-') { sign = "-"; i = 1; }
    size_t dot = fixed.find('.', i);
    intpart = fixed.substr(i, dot == std::string::npos ? std::string::npos : dot - i);
    if (dot != std::string::npos) rest = fixed.substr(dot);
    std::string out;
    int n = int(intpart.size());
    for (int k = 0; k < n; ++k) {
        out += intpart[k];
        int left = n - k - 1;
        if (left > 0 && left % 3 == 0) out += ',';
    }
    return sign + out + rest;
}

}  // namespace

// NaN, the infinities and zero return fixed words before any digits are computed; precision is
// clamped to 1..18.
std::string FloatToStrGeneral(double v, int precision) {
    if (std::isnan(v)) return "NAN";
    if (std::isinf(v)) return v > 0 ? "INF" : "-INF";
    if (v == 0) return "0";
    if (precision < 1) precision = 1;
    if (precision > 18) precision = 18;
    // The general format uses fixed notation when the exponent fits the
    // precision and is not too small, scientific notation otherwise.
    char buf[64];
    // The exponent is read from the already rounded scientific text. A value whose rounding
    // carries into the next power is therefore judged by its rounded exponent: 9.99 at precision 2
    // prints "1.0e+01", so exp is 1.
    std::snprintf(buf, sizeof buf, "%.*e", precision - 1, v);
    int exp = std::atoi(std::strchr(buf, 'e') + 1);
    // Example: 123456 at precision 3 prints "1.23e+05", and exp 5 >= 3 chooses scientific, giving
    // "1.23E+05". The exponent keeps at least two digits, unlike Scientific's three.
    if (exp >= precision || exp < -5) {
        std::string s(buf);
        auto epos = s.find('e');
        std::string mant = s.substr(0, epos);
        if (mant.find('.') != std::string::npos) {
            while (mant.back() == '0') mant.pop_back();
            if (mant.back() == '.') mant.pop_back();
        }
        char sign = s[epos + 1];
        std::string e = s.substr(epos + 2);
        while (e.size() > 2 && e[0] == '0') e.erase(e.begin());
        return mant + "E" + sign + e;
    }
    // Decimals = precision - 1 - exp keeps `precision` significant digits. Example: 0.001234 at
    // precision 3 has exp -3, so 5 decimals give "0.00123". For 2.5 at precision 15,
    // "2.50000000000000" loses its trailing zeros to give "2.5".
    std::snprintf(buf, sizeof buf, "%.*f", std::max(0, precision - 1 - exp), v);
    std::string s(buf);
    if (s.find('.') != std::string::npos) {
        while (s.back() == '0') s.pop_back();
        if (s.back() == '.') s.pop_back();
    }
    return s;
}

// Walks the control string once and copies literal characters. argIndex is shared by all
// directives: each directive takes the next argument, and an "index:" prefix moves it so that
// later directives continue from there.
std::string FormatV(std::string_view fmt, std::span<const TFormatArg> args) {
    std::string out;
    size_t argIndex = 0;
    size_t i = 0;
    const size_t n = fmt.size();
    while (i < n) {
        char c = fmt[i];
        if (c != '%') { out += c; ++i; continue; }
        size_t start = i++;
        // A lone '%' at the end of the control string is an error.
        if (i >= n) BadFormat(fmt);
        if (fmt[i] == '%') { out += '%'; ++i; continue; }

        // With '*', the next argument supplies the number and must hold an integer. Otherwise
        // decimal digits are read, capped at 100000. The result is false when no digit was found,
        // and value is then 0.
        auto readNumber = [&](int& value) -> bool {
            if (i < n && fmt[i] == '*') {
                if (argIndex >= args.size() || !std::holds_alternative<int64_t>(args[argIndex].value))
                    BadFormat(fmt);
                value = int(std::get<int64_t>(args[argIndex++].value));
                ++i;
                return true;
            }
            bool any = false;
            value = 0;
            while (i < n && fmt[i] >= '0' && fmt[i] <= '9') {
                value = value * 10 + (fmt[i] - '0');
                if (value > 100000) BadFormat(fmt);
                ++i;
                any = true;
            }
            return any;
        };

        int width = -1, prec = -1;
        bool left = false;
        // Optional "index:".
        {
            // When no ':' follows the number, the position is rewound so the same digits are read
            // again as the width.
            size_t save = i;
            int idx;
            if (readNumber(idx) && i < n && fmt[i] == ':') {
                argIndex = size_t(idx);
                ++i;
            } else {
                i = save;
            }
        }
        if (i < n && fmt[i] == '-') { left = true; ++i; }
        {
            int w;
            if (readNumber(w)) width = w;
        }
        if (i < n && fmt[i] == '.') {
            ++i;
            int p;
            // A '.' with no digits after it means precision 0.
            if (!readNumber(p)) p = 0;
            prec = p;
        }
        if (i >= n) BadFormat(fmt);
        // Type letters are case-insensitive, so "%D" acts like "%d".
        char type = char(std::tolower(static_cast<unsigned char>(fmt[i++])));
        (void)start;
        // A directive with no argument left throws.
        if (argIndex >= args.size()) BadFormat(fmt);
        const auto& arg = args[argIndex++].value;

        std::string piece;
        switch (type) {
        case 'd':
        case 'u': {
            if (!std::holds_alternative<int64_t>(arg)) BadFormat(fmt);
            int64_t v = std::get<int64_t>(arg);
            // 'u' reinterprets the low 32 bits as unsigned: -1 prints as 4294967295.
            if (type == 'u') v = int64_t(uint32_t(v));
            bool neg = v < 0;
            std::string digits = std::to_string(neg ? -(v) : v);
            // Precision sets a minimum digit count and the sign stays outside the padding: -7 with
            // "%.3d" gives "-007".
            if (prec > 0 && int(digits.size()) < prec) digits.insert(0, size_t(prec) - digits.size(), '0');
            piece = (neg ? "-" : "") + digits;
            break;
        }
        case 'x': {
            if (!std::holds_alternative<int64_t>(arg)) BadFormat(fmt);
            char buf[32];
            // Only the low 32 bits are printed, in upper case: -1 gives "FFFFFFFF". Precision pads
            // with leading zeros.
            std::snprintf(buf, sizeof buf, "%X", uint32_t(std::get<int64_t>(arg)));
            piece = buf;
            if (prec > 0 && int(piece.size()) < prec) piece.insert(0, size_t(prec) - piece.size(), '0');
            break;
        }
        case 'e':
        case 'f':
        case 'g':
        case 'n':
        case 'm': {
            // The floating types need a double argument; an integer argument throws instead of
            // being converted.
            if (!std::holds_alternative<double>(arg)) BadFormat(fmt);
            double v = std::get<double>(arg);
            if (std::isnan(v)) { piece = "NAN"; break; }
            if (std::isinf(v)) { piece = v > 0 ? "INF" : "-INF"; break; }
            if (type == 'e') piece = Scientific(v, prec < 0 ? 15 : prec);
            else if (type == 'f') piece = Fixed(v, prec < 0 ? 2 : prec);
            else if (type == 'g') piece = FloatToStrGeneral(v, prec < 0 ? 15 : prec);
            else if (type == 'n') piece = WithThousands(Fixed(v, prec < 0 ? 2 : prec));
            else piece = (v < 0 ? "-$" : "$") + WithThousands(Fixed(std::fabs(v), prec < 0 ? 2 : prec));
            break;
        }
        case 'p': {
            if (!std::holds_alternative<const void*>(arg)) BadFormat(fmt);
            char buf[32];
            // The pointer prints as upper-case hex, zero-padded to at least 8 digits.
            std::snprintf(buf, sizeof buf, "%08lX", (unsigned long)(uintptr_t)std::get<const void*>(arg));
            piece = buf;
            break;
        }
        case 's': {
            if (!std::holds_alternative<std::string>(arg)) BadFormat(fmt);
            piece = std::get<std::string>(arg);
            // For strings, precision is a maximum length: "%.2s" of "abc" gives "ab".
            if (prec >= 0 && int(piece.size()) > prec) piece.resize(size_t(prec));
            break;
        }
        default:
            BadFormat(fmt);
        }
        // Width only pads and never truncates. It is applied after precision padding, so "%6.3d"
        // of 7 gives "   007", and with '-' the spaces go on the right.
        if (width > 0 && int(piece.size()) < width) {
            if (left) piece.append(size_t(width) - piece.size(), ' ');
            else piece.insert(0, size_t(width) - piece.size(), ' ');
        }
        out += piece;
    }
    return out;
}

}  // namespace ie
