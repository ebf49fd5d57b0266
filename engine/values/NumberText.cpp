// Number readings of the construct language.
#include "values/NumberText.h"

#include <charconv>
#include <limits>
#include <string>
#include <system_error>

namespace ie {
namespace {

inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Returns -1 for a non-hex character, which makes the caller reject the whole text.
inline int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

bool TryTextToInteger(std::string_view s, int32_t& value) {
    size_t i = 0, n = s.size();
    bool neg = false;
    if (i < n && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
    // A bare sign or empty text is rejected.
    if (i >= n) return false;
    bool hex = false;
    // "$", "x" and "X" alone also start hex, so "-$FF" reads as FF negated, -255.
    if (s[i] == '$' || s[i] == 'x' || s[i] == 'X') {
        hex = true;
        ++i;
    } else if (s[i] == '0' && i + 1 < n && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        hex = true;
        i += 2;
    }
    // A prefix with no digits after it, such as "0x", is rejected.
    if (i >= n) return false;
    uint64_t v = 0;
    if (hex) {
        for (; i < n; ++i) {
            int d = HexDigit(s[i]);
            if (d < 0) return false;
            v = v * 16 + uint64_t(d);
            // Checked after each digit, so a ninth significant hex digit fails before any
            // overflow.
            if (v > 0xFFFFFFFFull) return false;
        }
        uint32_t bits = uint32_t(v);
        // The bits are taken as two's complement: "$FFFFFFFF" gives -1, and "-$1" gives 0u - 1,
        // also -1.
        if (neg) bits = 0u - bits;
        value = int32_t(bits);
        return true;
    }
    for (; i < n; ++i) {
        if (!IsDigit(s[i])) return false;
        v = v * 10 + uint64_t(s[i] - '0');
        // One more than INT32_MAX is allowed here so that "-2147483648" can be read; the positive
        // case is checked again below.
        if (v > 2147483648ull) return false;
    }
    if (neg) {
        value = int32_t(-int64_t(v));
        return true;
    }
    if (v > 2147483647ull) return false;
    value = int32_t(v);
    return true;
}

bool TryTextToFloat(std::string_view s, double& value) {
    size_t i = 0, n = s.size();
    bool neg = false;
    if (i < n && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
    if (i >= n) return false;
    size_t intStart = i;
    while (i < n && IsDigit(s[i])) ++i;
    std::string_view intDigits = s.substr(intStart, i - intStart);
    std::string_view fracDigits;
    if (i < n && s[i] == '.') {
        size_t fracStart = ++i;
        while (i < n && IsDigit(s[i])) ++i;
        fracDigits = s.substr(fracStart, i - fracStart);
    }
    std::string_view expText;
    if (i < n && (s[i] == 'e' || s[i] == 'E')) {
        size_t expStart = ++i;
        if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
        size_t digitsStart = i;
        while (i < n && IsDigit(s[i])) ++i;
        // An exponent marker with no digits after it, as in "1e" or "1e+", rejects the text.
        if (i == digitsStart) return false;
        expText = s.substr(expStart, i - expStart);
    }
    // Any character left after the number, such as "1.5x", rejects the text.
    if (i != n) return false;

    if (intDigits.empty() && fracDigits.empty()) {
        value = 0.0;  // "-.", "-e5": a number word without digits
        return true;
    }
    std::string norm;
    norm.reserve(s.size() + 2);
    // The sign is left out here and applied at the end.
    norm.append(intDigits.empty() ? std::string_view("0") : intDigits);
    if (!fracDigits.empty()) norm.append(".").append(fracDigits);
    if (!expText.empty()) norm.append("e").append(expText);
    double v = 0.0;
    auto [end, ec] = std::from_chars(norm.data(), norm.data() + norm.size(), v);
    // The decimal magnitude decides the direction. For "12e400" it is 2 + 400, giving infinity.
    // For "0.000123e-400" the three fractional zeros give -3, minus 400 is -403, giving 0.
    if (ec == std::errc::result_out_of_range) {
        // Decide between overflow and underflow from the decimal magnitude:
        // the position of the first significant digit plus the exponent.
        int64_t mag = 0;
        size_t k = 0;
        while (k < intDigits.size() && intDigits[k] == '0') ++k;
        if (k < intDigits.size()) {
            mag = int64_t(intDigits.size() - k);
        } else {
            size_t z = 0;
            while (z < fracDigits.size() && fracDigits[z] == '0') ++z;
            mag = -int64_t(z);
        }
        int64_t e = 0;
        bool eneg = false;
        for (char c : expText) {
            if (c == '-') eneg = true;
            else if (IsDigit(c) && e < 100000000) e = e * 10 + (c - '0');
        }
        mag += eneg ? -e : e;
        v = mag > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    } else if (ec != std::errc()) {
        return false;
    }
    value = neg ? -v : v;
    return true;
}

}  // namespace ie
