// Text reading and writing routines over the buffered stream.
#include "parser/TextStream.h"

#include <cstring>

#include "values/Exceptions.h"

namespace ie {

TGTextStream::TGTextStream(TStream* stream) : TGBufferStream(stream) {}

// The base receives the raw pointer while fOwned takes ownership; stream.get() is evaluated before
// the move, so both refer to the same object.
TGTextStream::TGTextStream(std::unique_ptr<TStream> stream)
    : TGBufferStream(stream.get()), fOwned(std::move(stream)) {}

// The base is built over no stream because fOwned does not exist yet when the base is constructed;
// SetStream attaches the file afterwards. An EFOpenError from TFileStream leaves this constructor
// unfinished.
TGTextStream::TGTextStream(const std::string& fileName, int mode)
    : TGBufferStream(nullptr), fOwned(std::make_unique<TFileStream>(fileName, mode)) {
    SetStream(fOwned.get());
}

TGTextStream::~TGTextStream() {
    // Pending output must reach the owned stream before it is freed; the
    // base destructor runs later and then finds nothing to flush.
    if (State() == bsWriting) {
        try {
            // A destructor must not throw, so flush errors are swallowed and that output is lost.
            FlushBuffer();
        } catch (...) {
        }
    }
}

std::string TGTextStream::ReadWord() {
    std::string word;
    // A negative GetChar result ends the data and stops every read loop in this file.
    for (int c = GetChar(); c >= 0; c = GetChar()) {
        if (Delimiters.find(char(c)) != std::string::npos) {
            // The delimiter is left for the next read, so a word starting at a delimiter comes
            // back empty; ReadInteger skips blanks first for that reason.
            UngetChar(c);
            break;
        }
        word += char(c);
    }
    return word;
}

std::string TGTextStream::ReadLine() {
    std::string line;
    for (int c = GetChar(); c >= 0; c = GetChar()) {
        if (c == '\n') break;
        if (c == '\r') {
            int d = GetChar();
            // A CR followed by LF counts as one break; anything else after the CR is pushed back
            // to be read again.
            if (d != '\n') UngetChar(d);
            break;
        }
        line += char(c);
    }
    return line;
}

char TGTextStream::ReadChar() {
    int c = GetChar();
    return c < 0 ? '\0' : char(c);
}

int32_t TGTextStream::ReadInteger() {
    SkipBlanks();
    std::string w = ReadWord();
    const char* p = w.c_str();
    bool neg = false;
    // The sign is consumed, and only '-' sets neg, so "+7" reads as 7.
    if (*p == '+' || *p == '-') neg = *p++ == '-';
    int64_t v = 0;
    // An empty word, or a bare sign, is not a number.
    bool ok = *p != '\0';
    for (; *p && ok; ++p) {
        if (*p < '0' || *p > '9') ok = false;
        else v = v * 10 + (*p - '0');
        // Accumulating stops once the magnitude passes 2147483648, so the int64 never overflows.
        // 2147483648 itself is kept so that "-2147483648" converts, while "2147483648" is refused
        // below.
        if (v > int64_t(INT32_MAX) + 1) ok = false;
    }
    if (neg) v = -v;
    if (!ok || v > INT32_MAX || v < INT32_MIN)
        throw EConvertError(Format("'%s' is not a valid integer value", w));
    return int32_t(v);
}

void TGTextStream::SkipBlanks() {
    int c;
    // Codes 0 to 32, that is control characters and space, count as blanks; the first other
    // character, or the end marker, is pushed back.
    do c = GetChar(); while (c >= 0 && c < 33);
    UngetChar(c);
}

bool TGTextStream::SkipToLineEnd() {
    for (int c = GetChar(); c >= 0; c = GetChar()) {
        if (c == '\n') return true;
        if (c == '\r') {
            int d = GetChar();
            if (d != '\n') UngetChar(d);
            return true;
        }
        // CR and LF are below 33 and are handled above, so this only stops at a visible character.
        if (c >= 33) {
            UngetChar(c);
            return false;
        }
    }
    return false;
}

void TGTextStream::WriteChar(char c) { WriteBuffer(&c, 1); }

void TGTextStream::WriteWord16(uint16_t w) {
    // Written low byte first whatever the host order: 0x1234 gives the bytes 0x34 and 0x12.
    const char b[2] = {char(w & 0xFF), char(w >> 8)};
    WriteBuffer(b, 2);
}

void TGTextStream::WriteInteger(int64_t v) { WriteText(std::to_string(v)); }

void TGTextStream::WriteFloat(double v) { WriteText(FloatToStrGeneral(v, 15)); }

void TGTextStream::WriteText(const std::string& s) { WriteBuffer(s.data(), int64_t(s.size())); }

void TGTextStream::WriteLine(const std::string& s) {
    WriteText(s);
    WriteLineBreak();
}

void TGTextStream::WriteSpace() { WriteChar(' '); }

void TGTextStream::WriteLineBreak() { WriteBuffer("\r\n", 2); }

// i counts the arguments written so far, so that separators go only between arguments.
void TGTextStream::WriteValues(std::initializer_list<TTextArg> args) {
    size_t i = 0;
    for (const TTextArg& a : args) {
        ++i;
        bool isChar = false;
        std::visit(
            [&](const auto& v) {
                using V = std::decay_t<decltype(v)>;
                // The branch is chosen at compile time for each variant alternative; Class is the
                // only type left for the final else. A Currency of 12345 is written as 1.2345.
                if constexpr (std::is_same_v<V, bool>) WriteText(v ? "True" : "False");
                else if constexpr (std::is_same_v<V, char>) { WriteChar(v); isChar = true; }
                else if constexpr (std::is_same_v<V, int64_t>) WriteInteger(v);
                else if constexpr (std::is_same_v<V, double>) WriteFloat(v);
                else if constexpr (std::is_same_v<V, std::string>) WriteText(v);
                else if constexpr (std::is_same_v<V, const void*>) WriteText(Format("%p", v));
                else if constexpr (std::is_same_v<V, TTextArg::Currency>) WriteFloat(double(v.scaled) / 10000.0);
                else if constexpr (std::is_same_v<V, TTextArg::Object>) WriteText("(" + v.className + ")");
                else WriteText(v.name);
            },
            a.value);
        // No blank follows a character argument: ('a', 1) writes "a1", while (1, 'a') writes "1
        // a".
        if (!isChar && i < args.size()) WriteSpace();
    }
}

void TGTextStream::WriteValuesLine(std::initializer_list<TTextArg> args) {
    WriteValues(args);
    WriteLineBreak();
}

}  // namespace ie
