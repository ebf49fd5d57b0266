/*
 * Implements the string functions and files them in the package: case change, concatenation into a
 * string or symbol, byte-wise comparison, search, length, substring and control-string formatting.
 * Lengths and the positions of str-index and sub-string count UTF-8 characters. They are found by
 * counting the bytes that start a character (CharacterCount) and are mapped back to byte offsets
 * (ByteOffset) before a text is cut. Each function's constructor sets its name, comment and
 * synopsis, and for most of them argument limits; Execute evaluates the call's arguments through
 * the context. TStringPackage's constructor runs CreateFunctions, which adds each class and then
 * calls the base class's CreateFunctions.
 */
#include "packages/StringPackage.h"

#include <algorithm>
#include <vector>

#include "packages/ControlStringFormat.h"
#include "values/Exceptions.h"
#include "values/Format.h"

namespace ie {
namespace {

// Texts are UTF-8: a character starts at every byte that is not a
// continuation byte (10xxxxxx).
bool StartsCharacter(char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }

int64_t CharacterCount(const std::string& s, size_t bytes = std::string::npos) {
    // A limit past the end, npos by default, is clamped to the text's size so the whole text is
    // counted; e.g. the first 3 bytes of "aéb" (a, then é as two bytes) hold 2 characters.
    bytes = std::min(bytes, s.size());
    return std::count_if(s.begin(), s.begin() + long(bytes), StartsCharacter);
}

// Byte offset of the character with 0-based index `index` (the text's size
// when it has fewer characters).
size_t ByteOffset(const std::string& s, int64_t index) {
    // Walks the start bytes, counting index down to zero; e.g. in "aéb" index 2 gives byte 3,
    // since é takes bytes 1 and 2.
    for (size_t b = 0; b < s.size(); ++b)
        if (StartsCharacter(s[b]) && index-- == 0) return b;
    return s.size();
}

// Upcase/lowcase: only A-Z and a-z change; the kind of the argument stays.
IIEValue ChangeCase(const TFunctionCall& call, TIEContext* context, bool upper) {
    const IIEValue v = call.Eval(0, context);
    // Only text kinds are accepted; a number or multifield raises instead of being converted.
    if (!TextKinds.Contains(v->DType())) throw EIEException("Value and type mismatch");
    std::string s = v->Text();
    // Every byte of a multi-byte UTF-8 character is 0x80 or above, so it never falls in A-Z or a-z
    // and stays unchanged.
    for (char& c : s) {
        if (upper && c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
        else if (!upper && c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    }
    // The result keeps the argument's kind, so upcase of a symbol gives a symbol and of a string a
    // string.
    return IIEValue(new TIEValue(std::move(s), v->DType()));
}

std::string ConcatenateArguments(const TFunctionCall& call, TIEContext* context) {
    std::string out;
    // Arguments are evaluated left to right and their readings joined with no separator; no
    // arguments give the empty text.
    for (int i = 0; i < call.ArgumentCount(); ++i) out += call.Eval(i, context)->AsString();
    return out;
}

}  // namespace

TLowerCaseFunction::TLowerCaseFunction() {
    fName = "lowcase";
    fComment = "Returns its only argument with all upper-case letters turned into lower case";
    fArgumentString = " <string-or-symbol-expression>";
    fMin = 1;
    fMax = 1;
}

IIEValue TLowerCaseFunction::Execute(TFunctionCall& call, TIEContext* context) {
    return ChangeCase(call, context, false);
}

TStrCatFunction::TStrCatFunction() {
    fName = "str-cat";
    fComment = "Returns a string made of the concatenation of its arguments";
    fArgumentString = " <lexeme-expression>*";
}

IIEValue TStrCatFunction::Execute(TFunctionCall& call, TIEContext* context) {
    return MakeString(ConcatenateArguments(call, context));
}

TStrCompFunction::TStrCompFunction() {
    fName = "str-compare";
    fComment = "Returns 0 if the two arguments are equal, a negative integer if the first is less than the "
               "second, else a positive integer (case-sensitive)";
    fArgumentString = " <lexeme-expression> <lexeme-expression>";
    fMin = 2;
    fMax = 2;
}

IIEValue TStrCompFunction::Execute(TFunctionCall& call, TIEContext* context) {
    // The second argument is evaluated before the first.
    const std::string second = call.Eval(1, context)->AsString();
    const std::string first = call.Eval(0, context)->AsString();
    const size_t n = std::min(first.size(), second.size());
    // At the first differing byte the result is the difference of the two bytes read as unsigned;
    // e.g. "abc" against "abd" gives 'c' - 'd' = -1.
    for (size_t i = 0; i < n; ++i)
        if (first[i] != second[i])
            return MakeInteger(int32_t(static_cast<unsigned char>(first[i])) -
                               int32_t(static_cast<unsigned char>(second[i])));
    // Lengths of texts that fit in memory; the difference is clamped rather than wrapped.
    const int64_t d = int64_t(first.size()) - int64_t(second.size());
    // When one text is a prefix of the other, the length difference in bytes decides: "ab" against
    // "abc" gives -1, and equal texts give 0.
    return MakeInteger(int32_t(std::clamp<int64_t>(d, INT32_MIN, INT32_MAX)));
}

TStrIndexFunction::TStrIndexFunction() {
    fName = "str-index";
    fComment = "Returns the position of the first argument inside the second argument, or FALSE when it "
               "does not occur";
    fArgumentString = " <lexeme-expression> <lexeme-expression>";
    fMin = 2;
    fMax = 2;
}

IIEValue TStrIndexFunction::Execute(TFunctionCall& call, TIEContext* context) {
    const std::string text = call.Eval(1, context)->AsString();
    const std::string sought = call.Eval(0, context)->AsString();
    // An empty text to find gives FALSE rather than a position.
    if (sought.empty()) return FalseValue();
    const size_t at = text.find(sought);
    if (at == std::string::npos) return FalseValue();
    // The byte offset of the match becomes a 1-based character position: in "aéb", b is found at
    // byte 3, which has 2 characters before it, giving 3.
    return MakeInteger(int32_t(CharacterCount(text, at) + 1));
}

TStrLengthFunction::TStrLengthFunction() {
    fName = "str-length";
    fComment = "Returns the number of characters of its only argument";
    fArgumentString = " <lexeme-expression>";
    fMin = 1;
    fMax = 1;
}

IIEValue TStrLengthFunction::Execute(TFunctionCall& call, TIEContext* context) {
    // Counts characters, not bytes: "aéb" gives 3 though it takes 4 bytes.
    return MakeInteger(int32_t(CharacterCount(call.Eval(0, context)->AsString())));
}

TSubStringFunction::TSubStringFunction() {
    fName = "sub-string";
    fComment = "Returns the part of the third argument from the start position to the end position "
               "(both included, counted from 1)";
    fArgumentString = " <start-integer-expression> <end-integer-expression> <lexeme-expression>";
    fMin = 3;
    fMax = 3;
}

IIEValue TSubStringFunction::Execute(TFunctionCall& call, TIEContext* context) {
    const std::string s = call.Eval(2, context)->AsString();
    const int32_t start = call.Eval(0, context)->AsInteger();
    const int32_t end = call.Eval(1, context)->AsInteger();
    const int64_t length = CharacterCount(s);
    // The count is taken in 64 bits so end - start + 1 cannot overflow for any two 32-bit
    // positions.
    const int64_t count = int64_t(end) - int64_t(start) + 1;
    // The start must name a character of the text and the end may lie at most one below it; end =
    // start - 1 gives an empty string, and an empty text raises for every start.
    if (start < 1 || start > length || count < 0)
        throw EIEException(Format("Invalid substring parameters: %d, %d", start, end));
    const size_t from = ByteOffset(s, start - 1);
    // An end past the last character is cut back to the text's length; e.g. "aéb" with 2 and 5
    // gives count 4, so the character end is min(5, 3) = 3, bytes 1 up to 4, the string "éb".
    const size_t to = ByteOffset(s, std::min<int64_t>(int64_t(start) - 1 + count, length));
    return MakeString(s.substr(from, to - from));
}

TSymCatFunction::TSymCatFunction() {
    fName = "sym-cat";
    fComment = "Returns a symbol made of the concatenation of its arguments";
    fArgumentString = " <expression>*";
}

IIEValue TSymCatFunction::Execute(TFunctionCall& call, TIEContext* context) {
    // Joined the same way as str-cat, but the result is a symbol.
    return MakeAtom(ConcatenateArguments(call, context));
}

TUpperCaseFunction::TUpperCaseFunction() {
    fName = "upcase";
    fComment = "Returns its only argument with all lower-case letters turned into upper case";
    fArgumentString = " <lexeme-expression>";
    fMin = 1;
    fMax = 1;
}

IIEValue TUpperCaseFunction::Execute(TFunctionCall& call, TIEContext* context) {
    return ChangeCase(call, context, true);
}

TStrFormatFunction::TStrFormatFunction() {
    fName = "str-format";
    fComment = "Returns a string made of the control string (first argument) with its directives filled in "
               "by the remaining arguments";
    // The one synopsis stored without a leading blank.
    fArgumentString = "<string-expression> <expression>+";
    fMin = 2;
}

IIEValue TStrFormatFunction::Execute(TFunctionCall& call, TIEContext* context) {
    std::vector<IIEValue> args;
    args.reserve(size_t(call.ArgumentCount() - 1));
    // The remaining arguments are evaluated in order before the control string is read.
    for (int i = 1; i < call.ArgumentCount(); ++i) args.push_back(call.Eval(i, context));
    // The control string is taken as written, never evaluated.
    const std::string control = call.Argument(0)->AsString();
    return MakeString(FormatControlString(control, args));
}

// ---------------------------------------------------------------- package

TStringPackage::TStringPackage(IReasoner* engine) {
    // As in the standard package, the engine is added only when given; the functions are created
    // either way.
    if (engine) AddReasoner(engine);
    CreateFunctions();
}

void TStringPackage::CreateFunctions() {
    Add<TLowerCaseFunction>();
    Add<TStrCatFunction>();
    Add<TStrCompFunction>();
    Add<TStrIndexFunction>();
    Add<TStrLengthFunction>();
    Add<TSubStringFunction>();
    Add<TSymCatFunction>();
    Add<TUpperCaseFunction>();
    Add<TStrFormatFunction>();
    // The base class's CreateFunctions runs after the nine string functions are added.
    TUserPackage::CreateFunctions();
}

}  // namespace ie
