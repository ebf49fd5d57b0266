// The lexer's tokens. A token is a counted object; DataType is a value kind
// for value tokens, the character code for punctuation and 0 at the end of
// input.
#pragma once

#include <cstdint>
#include <string>

#include "values/Counted.h"
#include "values/Value.h"

namespace ie {

class TIEContext;

// DataType codes of tokens (the value kinds they carry).
enum : int {
    tkEOF = 0,
    tkWord = 1,             // dtAtom
    tkString = 2,           // dtString
    tkInteger = 3,          // dtInteger
    tkVariable = 4,         // dtVariable
    tkFloat = 6,            // dtFloat
    tkMultiVariable = 16,   // dtMultiVariable
};
static_assert(tkWord == int(TIEType::dtAtom) && tkString == int(TIEType::dtString) &&
              tkInteger == int(TIEType::dtInteger) && tkVariable == int(TIEType::dtVariable) &&
              tkFloat == int(TIEType::dtFloat) && tkMultiVariable == int(TIEType::dtMultiVariable));

class TIEStreamToken;
using IStreamToken = TRef<TIEStreamToken>;

class TIEStreamToken : public TCounted {
public:
    TIEStreamToken() = default;
    TIEStreamToken(int dataType, std::string text, double number, int lineNumber)
        : fDataType(dataType), fLineNumber(lineNumber), fText(std::move(text)), fNumber(number) {}

    int DataType() const noexcept { return fDataType; }
    void SetDataType(int v) noexcept { fDataType = v; }
    // The line on which the token ended.
    int LineNumber() const noexcept { return fLineNumber; }
    void SetLineNumber(int v) noexcept { fLineNumber = v; }
    // Words, strings (without quotes, escapes resolved), variable names
    // (without their prefix), the character of punctuation, "EOF".
    const std::string& Text() const noexcept { return fText; }
    void SetText(std::string v) { fText = std::move(v); }
    double Number() const noexcept { return fNumber; }
    void SetNumber(double v) noexcept { fNumber = v; }
    int Tag() const noexcept { return fTag; }
    void SetTag(int v) noexcept { fTag = v; }
    // White space and comments read before the token.
    const std::string& WhiteSpace() const noexcept { return fWhiteSpace; }
    void SetWhiteSpace(std::string v) { fWhiteSpace = std::move(v); }

    bool IsEOF() const noexcept { return fDataType == tkEOF; }
    // True for the punctuation token of character c.
    bool IsChar(char c) const noexcept { return fDataType == static_cast<unsigned char>(c); }
    bool IsWord(std::string_view text) const noexcept { return fDataType == tkWord && fText == text; }

    // The form shown in echo texts: \"text\" for strings, the decimal number
    // for integers, "%.4f" for floats, ?name and $?name for variables, the
    // text otherwise (or the character of DataType when the text is empty).
    std::string PrintForm() const;
    // Same DataType, LineNumber and Number.
    bool Equals(const TIEStreamToken& other) const noexcept;

    // The value the token stands for: TrueValue for exactly "TRUE",
    // FalseValue for exactly "FALSE", NilValue for "nil" in any letter case,
    // EOFValue for the end token, a new value otherwise; punctuation gives a
    // string holding DataType in decimal.
    IIEValue AsValue() const;
    // A variable token with a context gives the value bound to its name
    // (EIEException "Unknown variable name: %s" when unbound); otherwise AsValue.
    IIEValue AsValueIn(TIEContext* context) const;
    // DataType becomes the value's kind; Text or Number takes its content.
    void AssignFromValue(const IIEValue& value);

    IStreamToken Clone() const { return IStreamToken(new TIEStreamToken(*this)); }
    void Assign(const TIEStreamToken& other) { *this = other; }

private:
    int fDataType = tkEOF;
    int fLineNumber = 0;
    std::string fText;
    double fNumber = 0.0;
    int fTag = 0;
    std::string fWhiteSpace;
};

}  // namespace ie
