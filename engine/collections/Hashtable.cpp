// Hash codes and bucket functions shared by every hash table.
#include "collections/Hashtable.h"

namespace ie {

namespace {

// Decimal digits of v, most significant first, into buf; answers the count.
int Digits(uint64_t v, char* buf) {
    // 24 bytes hold the at most 20 decimal digits of a 64-bit value.
    char tmp[24];
    int n = 0;
    do {
        tmp[n++] = char('0' + v % 10);
        v /= 10;
    } while (v);
    for (int i = 0; i < n; ++i) buf[i] = tmp[n - 1 - i];
    return n;
}

uint64_t Number(const char* s, int len) {
    uint64_t v = 0;
    // Callers pass at most 10 digits of a 31-bit value, so v cannot overflow.
    for (int i = 0; i < len; ++i) v = v * 10 + uint64_t(s[i] - '0');
    return v;
}

int DigitCount(uint32_t n) {
    char buf[24];
    return Digits(n, buf);
}

}  // namespace

void RaiseHashtableError(const std::string& message) { throw EGHashtableError(message); }

// "ab" gives 97, then 97*37+98 = 3687; a 20-byte key has step 2 and samples bytes 1, 3, ..., 19.
uint32_t GStringHashCode(std::string_view key) noexcept {
    uint32_t code = 0;
    const size_t len = key.size();
    if (len < 16) {
        for (unsigned char b : key) code = code * 37u + b;
    } else {
        const size_t step = len / 8;
        for (size_t pos = 1; pos <= len; pos += step) code = code * 39u + static_cast<unsigned char>(key[pos - 1]);
    }
    return code;
}

// Clearing the top bit keeps negative integer keys in range: 0x80000005 with 101 buckets gives 5.
uint32_t GHashDivision(uint32_t k, uint32_t n) noexcept { return (k & 0x7FFFFFFFu) % n; }

uint32_t GHashTruncation(uint32_t k, uint32_t n) noexcept {
    char s[24];
    const int len = Digits(k & 0x7FFFFFFFu, s);
    const int d = DigitCount(n);
    // Keeps as many trailing digits as n has: k = 123456, n = 101 keeps "456", and 456 % 101 = 52.
    const uint64_t v = len > d ? Number(s + len - d, d) : Number(s, len);
    return uint32_t(v % n);
}

uint32_t GHashMidSquare(uint32_t k, uint32_t n) noexcept {
    // 1234 squared is 1522756; with n = 11 the two digits from position 5 give "75", and 75 % 11 =
    // 9; when n has as many digits as half the square or more, the whole square is used.
    const uint32_t q = uint32_t(uint64_t(k) * uint64_t(k)) & 0x7FFFFFFFu;
    char s[24];
    const int len = Digits(q, s);
    const int h = len / 2;
    const int d = DigitCount(n);
    // d digits starting at 1-based position len - h + 1.
    const uint64_t v = d < h ? Number(s + (len - h), d) : Number(s, len);
    return uint32_t(v % n);
}

uint32_t GHashFolding(uint32_t k, uint32_t n) noexcept {
    char s[24];
    const int len = Digits(k & 0x7FFFFFFFu, s);
    char kept[24];
    int m = 0;
    // Keeps the first digit and those at 1-based positions divisible by 2 or 3: 12345678 keeps
    // 123468, and 123468 % 101 = 46.
    kept[m++] = s[0];
    for (int pos = 2; pos <= len; ++pos)
        if (pos % 2 == 0 || pos % 3 == 0) kept[m++] = s[pos - 1];
    return uint32_t(Number(kept, m) % n);
}

uint32_t GHashIndex(TGHashType type, uint32_t k, uint32_t n) noexcept {
    switch (type) {
        case TGHashType::htTruncation: return GHashTruncation(k, n);
        case TGHashType::htMidSquare: return GHashMidSquare(k, n);
        case TGHashType::htFolding: return GHashFolding(k, n);
        // htDivision and any value outside the enum fall through to division.
        case TGHashType::htDivision: break;
    }
    return GHashDivision(k, n);
}

}  // namespace ie
