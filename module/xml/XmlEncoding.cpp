// iconv conversions for configuration files.
#include "xml/XmlEncoding.h"

#include <iconv.h>

#include <cctype>
#include <cerrno>

namespace ie::xml {

namespace {

// Owns one conversion descriptor.
class TIconv {
public:
    // iconv_open answers (iconv_t)-1 for an encoding pair it does not know, and Valid tests for
    // exactly that value before the descriptor is used or closed.
    TIconv(const std::string& to, const std::string& from) : fCd(iconv_open(to.c_str(), from.c_str())) {}
    ~TIconv() { if (Valid()) iconv_close(fCd); }
    // Copying is deleted so each descriptor is closed once, by the destructor of its one owner.
    TIconv(const TIconv&) = delete;
    TIconv& operator=(const TIconv&) = delete;
    bool Valid() const { return fCd != reinterpret_cast<iconv_t>(-1); }
    iconv_t Get() const { return fCd; }

private:
    iconv_t fCd;
};

// Runs the conversion; on a character it cannot convert calls `onBad`,
// which answers how many input bytes to skip (0 stops with false).
template <class OnBad>
bool Convert(const TIconv& cd, std::string_view in, std::string& out, OnBad onBad) {
    out.clear();
    // The POSIX iconv signature takes a non-const input pointer; the input bytes are only read.
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    char buf[4096];
    for (;;) {
        char* dst = buf;
        size_t dstLeft = sizeof buf;
        // With the input already used up (an empty `in` from the start), the null-input form still
        // lets a stateful encoding write its reset sequence.
        const size_t r = srcLeft ? iconv(cd.Get(), &src, &srcLeft, &dst, &dstLeft)
                                 : iconv(cd.Get(), nullptr, nullptr, &dst, &dstLeft);
        // errno is captured at once, before out.append can change it.
        const int err = errno;
        out.append(buf, size_t(dst - buf));
        if (r != size_t(-1)) {
            if (srcLeft == 0) {
                // Flush any shift state once the input is used up.
                dst = buf;
                dstLeft = sizeof buf;
                iconv(cd.Get(), nullptr, nullptr, &dst, &dstLeft);
                out.append(buf, size_t(dst - buf));
                return true;
            }
            continue;
        }
        // E2BIG only means the 4096-byte buffer filled; its bytes were appended above, so the loop
        // simply runs again with a fresh buffer.
        if (err == E2BIG) continue;
        // EILSEQ or EINVAL (a sequence cut short at the end).
        const size_t skip = onBad(std::string_view(src, srcLeft), out);
        if (skip == 0) return false;
        src += skip;
        srcLeft -= skip;
    }
}

// Length of the UTF-8 sequence starting the text (1 for a stray byte).
size_t Utf8SequenceLength(std::string_view s) {
    const auto c = static_cast<unsigned char>(s[0]);
    // The lead byte sets the length: 0xD0 gives 2, 0xE2 gives 3, 0xF0 gives 4, and a continuation
    // byte such as 0x80 gives 1.
    size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
    // A sequence cut short, or one with a byte that is not 10xxxxxx, counts as a single byte, so
    // the caller skips just that byte.
    if (n > s.size()) return 1;
    for (size_t i = 1; i < n; ++i)
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return 1;
    return n;
}

}  // namespace

bool DecodeText(std::string_view bytes, const std::string& encoding, std::string& utf8) {
    const TIconv cd("UTF-8", encoding);
    if (!cd.Valid()) return false;
    // The callback skips nothing, so the first bad sequence ends decoding with false.
    return Convert(cd, bytes, utf8, [](std::string_view, std::string&) { return size_t(0); });
}

bool EncodeText(std::string_view utf8, const std::string& encoding, std::string& bytes) {
    const TIconv cd(encoding, "UTF-8");
    if (!cd.Valid()) return false;
    // Skipping one whole UTF-8 sequence per bad spot yields one '?' per character, e.g. a
    // three-byte character the target lacks becomes one '?', not three.
    return Convert(cd, utf8, bytes, [](std::string_view rest, std::string& out) {
        out += '?';
        return Utf8SequenceLength(rest);
    });
}

std::string DeclaredEncoding(std::string_view bytes) {
    // A UTF-8 byte order mark is dropped so the declaration can still start at "<?".
    if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
    if (!bytes.starts_with("<?")) return {};
    const size_t end = bytes.find("?>");
    std::string decl(bytes.substr(0, end));
    // Searching a lower-cased copy finds "Encoding" in any case; lowering byte by byte keeps
    // offsets equal, so the value is cut from the original bytes in its own case, e.g.
    // encoding="UTF-8" gives "UTF-8".
    for (char& c : decl) c = char(std::tolower(static_cast<unsigned char>(c)));
    const size_t key = decl.find("encoding");
    if (key == std::string::npos) return {};
    size_t i = key + 8;
    while (i < decl.size() && (decl[i] == ' ' || decl[i] == '=')) ++i;
    if (i >= decl.size() || (decl[i] != '"' && decl[i] != '\'')) return {};
    const char quote = decl[i];
    const size_t close = decl.find(quote, i + 1);
    if (close == std::string::npos) return {};
    return std::string(bytes.substr(i + 1, close - i - 1));
}

}  // namespace ie::xml
