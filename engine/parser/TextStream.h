// A buffered text stream: reading words, lines, characters and integers, and
// writing texts, numbers and lists of mixed values.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <variant>

#include "parser/BufferStream.h"
#include "values/Format.h"

namespace ie {

// One argument of TGTextStream::WriteValues.
struct TTextArg {
    // A currency amount held scaled by 10000 (written as amount / 10000).
    struct Currency { int64_t scaled; };
    // An object, written "(" class name ")".
    struct Object { std::string className; };
    // A class, written as its name.
    struct Class { std::string name; };

    std::variant<bool, char, int64_t, double, std::string, const void*, Currency, Object, Class> value;

    TTextArg(bool v) : value(v) {}
    TTextArg(char v) : value(v) {}
    TTextArg(int v) : value(int64_t(v)) {}
    TTextArg(long v) : value(int64_t(v)) {}
    TTextArg(long long v) : value(int64_t(v)) {}
    TTextArg(unsigned v) : value(int64_t(v)) {}
    TTextArg(double v) : value(v) {}
    TTextArg(const char* v) : value(std::string(v)) {}
    TTextArg(std::string v) : value(std::move(v)) {}
    TTextArg(const void* v) : value(v) {}
    TTextArg(Currency v) : value(v) {}
    TTextArg(Object v) : value(std::move(v)) {}
    TTextArg(Class v) : value(std::move(v)) {}
};

class TGTextStream : public TGBufferStream {
public:
    // Over a stream that the caller keeps alive.
    explicit TGTextStream(TStream* stream);
    // Over a stream this text stream owns.
    explicit TGTextStream(std::unique_ptr<TStream> stream);
    // Over a file it opens itself (mode of TFileStream); raises EFOpenError.
    TGTextStream(const std::string& fileName, int mode);
    ~TGTextStream() override;

    // Characters ending a word in ReadWord.
    std::string Delimiters = std::string(" \r\n\t", 4);
    bool OwnsStream() const noexcept { return fOwned != nullptr; }

    // Characters up to the next delimiter, which is pushed back.
    std::string ReadWord();
    // Characters up to CR or LF; the line break (CR, LF or CR LF) is consumed.
    std::string ReadLine();
    // One byte; 0 at the end of the data.
    char ReadChar();
    // Skips blanks and reads a word as a decimal integer; raises
    // EConvertError "'%s' is not a valid integer value".
    int32_t ReadInteger();
    // Skips characters below 33; the first other one is pushed back.
    void SkipBlanks();
    // Skips characters below 33 until one line break has been consumed
    // (true) or another character is met (pushed back; false).
    bool SkipToLineEnd();

    void WriteChar(char c);
    void WriteWord16(uint16_t w);  // two bytes, low byte first
    void WriteInteger(int64_t v);
    void WriteFloat(double v);     // general format, 15 significant digits
    void WriteText(const std::string& s);
    void WriteLine(const std::string& s);  // text then CR LF
    void WriteSpace();
    void WriteLineBreak();  // CR LF
    // Arguments separated by single blanks (no blank after a character
    // argument nor after the last one).
    void WriteValues(std::initializer_list<TTextArg> args);
    void WriteValuesLine(std::initializer_list<TTextArg> args);
    template <class... A>
    void WriteFormat(std::string_view fmt, const A&... a) { WriteText(Format(fmt, a...)); }

private:
    std::unique_ptr<TStream> fOwned;
};

}  // namespace ie
