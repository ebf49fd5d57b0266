// String comparisons of the string lists.
#include "collections/StringCompare.h"

#include <algorithm>
#include <cstring>

namespace ie {

namespace {

// Next code point of s at i (advances i); invalid UTF-8 yields the byte.
uint32_t NextCodePoint(std::string_view s, size_t& i) noexcept {
    // The caller must pass i < s.size(); ASCII bytes below 0x80 are taken as one code point each.
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    // The lead byte sets the number of continuation bytes. Bytes 0x80 to 0xC1 and 0xF5 upward get
    // 0, so they fall through and are read as single bytes.
    const int extra = b0 >= 0xF0 && b0 < 0xF5 ? 3 : b0 >= 0xE0 && b0 < 0xF0 ? 2 : b0 >= 0xC2 && b0 < 0xE0 ? 1 : 0;
    // All continuation bytes must lie inside s; a sequence cut off at the end is read byte by
    // byte.
    if (extra > 0 && i + size_t(extra) < s.size()) {
        // The mask keeps the lead byte's payload bits. For example, D0 94 has extra 1 and mask
        // 0x1F, so cp is 0x10, then (0x10 << 6) | 0x14 = 0x414.
        uint32_t cp = b0 & (0x3F >> extra);
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            const auto b = static_cast<unsigned char>(s[i + size_t(k)]);
            if ((b & 0xC0) != 0x80) { ok = false; break; }
            cp = (cp << 6) | (b & 0x3F);
        }
        if (ok) {
            i += size_t(extra) + 1;
            return cp;
        }
    }
    // Only the lead byte is consumed on a bad sequence, so its following bytes are read again as
    // code points of their own.
    ++i;
    return b0;
}

// Lower-case partner of a code point in the scripts we fold.
uint32_t FoldCase(uint32_t c) noexcept {
    // The +32 steps map capitals to small letters in ASCII, Latin-1 (except 0xD7) and Greek
    // (except 0x3A2), and Cyrillic А-Я to а-я.
    if (c >= 'A' && c <= 'Z') return c + 32;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;       // Latin-1
    if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) return c + 32;    // Greek
    if (c >= 0x410 && c <= 0x42F) return c + 32;                  // Cyrillic А-Я
    // The +80 step maps 0x400..0x40F to 0x450..0x45F.
    if (c >= 0x400 && c <= 0x40F) return c + 80;                  // Cyrillic Ѐ-Џ
    return c;
}

// Only code points that FoldCase changes count as upper, so digits, small letters and unfolded
// scripts do not.
bool IsUpper(uint32_t c) noexcept { return FoldCase(c) != c; }

// Primary weight: symbols < digits < ASCII letters < everything else.
uint32_t Weight(uint32_t c) noexcept {
    c = FoldCase(c);
    if (c < 0x80) {
        // The four ranges do not overlap, so equal weights mean equal folded code points. For
        // example, '!' weighs 0x21, '5' weighs 0x235, 'A' weighs 0x361 and 'é' weighs 0x10E9.
        if (c >= '0' && c <= '9') return 0x200 + c;
        if (c >= 'a' && c <= 'z') return 0x300 + c;
        return c;
    }
    return 0x1000 + c;
}

int Sign(long long v) noexcept { return v < 0 ? -1 : v > 0 ? 1 : 0; }

}  // namespace

int CompareOrdinal(std::string_view a, std::string_view b) noexcept {
    const int r = a.compare(b);
    return r < 0 ? -1 : r > 0 ? 1 : 0;
}

int CompareOrdinalText(std::string_view a, std::string_view b) noexcept {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        auto x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        // Letters fold to upper case, so '_' (0x5F) sorts after "Z" here.
        if (x >= 'a' && x <= 'z') x -= 32;
        if (y >= 'a' && y <= 'z') y -= 32;
        if (x != y) return x < y ? -1 : 1;
    }
    // When one string is a prefix of the other, the shorter string comes first.
    return Sign((long long)a.size() - (long long)b.size());
}

int CompareLocaleText(std::string_view a, std::string_view b) noexcept {
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        // i and j advance separately because equal code points may take different byte lengths.
        const uint32_t x = Weight(NextCodePoint(a, i)), y = Weight(NextCodePoint(b, j));
        if (x != y) return x < y ? -1 : 1;
    }
    return i < a.size() ? 1 : j < b.size() ? -1 : 0;
}

int CompareLocale(std::string_view a, std::string_view b) noexcept {
    // Case is looked at only when the texts match without case.
    if (const int r = CompareLocaleText(a, b)) return r;
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const uint32_t x = NextCodePoint(a, i), y = NextCodePoint(b, j);
        // Here every weight was equal, so a difference is one of case. For example, in "aBc"
        // against "abc" the upper-case B makes "aBc" greater.
        if (x != y) {
            const bool ux = IsUpper(x), uy = IsUpper(y);
            if (ux != uy) return ux ? 1 : -1;  // lower case first
        }
    }
    // The bytes break any remaining tie, such as a stray 0xC3 byte against the valid sequence C3
    // 83, which both read as 0xC3.
    return CompareOrdinal(a, b);
}

TStringCompare CompareFunctionOf(uint8_t compareKind) noexcept {
    switch (compareKind) {
        case 0: return &CompareOrdinal;
        case 1: return &CompareOrdinalText;
        case 2: return &CompareLocale;
        // Every kind above 2 falls back to the case-insensitive locale collation.
        default: return &CompareLocaleText;
    }
}

}  // namespace ie
