// The construct-language lexer.
#include "parser/ClipsLexer.h"

#include <algorithm>
#include <array>

#include "values/NumberText.h"
#include "values/Exceptions.h"
#include "values/Format.h"

namespace ie {
namespace {

// Byte classes, looked up once per byte on the reading path.
enum : uint8_t {
    ccWhite = 1,    // codes below 33, including NUL
    ccWordEnd = 2,  // ends a word and starts the next token
};

// Built at compile time. Bytes 0 to 32 are white, the listed characters end a word, and all others
// belong to words. '=' is punctuation at the start of a token but does not end a word, so a=b
// stays one word, while '<' ends a word without being punctuation, so a<b gives the words a and
// <b.
constexpr std::array<uint8_t, 256> MakeClasses() {
    std::array<uint8_t, 256> t{};
    for (int c = 0; c < 33; ++c) t[c] = ccWhite;
    for (unsigned char c : std::string_view("\"&();<[]|~")) t[c] = ccWordEnd;
    return t;
}
constexpr std::array<uint8_t, 256> kClasses = MakeClasses();

inline bool IsPunctuation(int c) {
    switch (c) {
        case '&': case '(': case ')': case '=': case '[': case ']': case '|': case '~': return true;
        default: return false;
    }
}

// Strips trailing bytes up to and including the blank, which covers tabs, control bytes and line
// breaks.
void TrimRight(std::string& s) {
    size_t n = s.size();
    while (n > 0 && static_cast<unsigned char>(s[n - 1]) <= ' ') --n;
    s.resize(n);
}

}  // namespace

TIEClipsStream::TIEClipsStream(TStream* stream) : TIETokenizerStream(stream) {}

TIEClipsStream::TIEClipsStream(std::unique_ptr<TStream> stream) : TIETokenizerStream(std::move(stream)) {}

TIEClipsStream::TIEClipsStream(const std::string& fileName, int mode) : TIETokenizerStream(fileName, mode) {}

// ---------------------------------------------------------------- characters

void TIEClipsStream::TakeLineBreak(int c, std::string& dest) {
    // A carriage return followed by a line feed is one line break; the byte after a lone carriage
    // return is put back.
    dest += char(c);
    if (c == '\r') {
        int d = GetChar();
        if (d == '\n') dest += '\n';
        else UngetChar(d);
    }
    ++fLineNumber;
}

// Returns the first byte that starts a token, or -1 at the end; everything skipped, comments
// included, gathers in fPendingWhiteSpace for the next token Emit makes.
int TIEClipsStream::SkipWhiteSpace() {
    for (;;) {
        int c = GetChar();
        if (c < 0) return -1;
        if (c == '\r' || c == '\n') {
            TakeLineBreak(c, fPendingWhiteSpace);
        } else if (c < 33) {
            fPendingWhiteSpace += char(c);
        } else if (c == ';') {
            // A comment runs to the end of the line; it and its line break
            // become pending white space.
            fPendingWhiteSpace += ';';
            for (c = GetChar(); c >= 0 && c != '\r' && c != '\n'; c = GetChar()) fPendingWhiteSpace += char(c);
            if (c >= 0) TakeLineBreak(c, fPendingWhiteSpace);
        } else {
            return c;
        }
    }
}

// ---------------------------------------------------------------- tokens

IStreamToken TIEClipsStream::Emit(int dataType, std::string text, double number, bool keep) {
    // With keep, the pending white space is copied and stays pending, so it is attached to the
    // following token as well; otherwise it is moved and cleared.
    IStreamToken t(new TIEStreamToken(dataType, std::move(text), number, fLineNumber));
    if (keep) {
        t->SetWhiteSpace(fPendingWhiteSpace);
    } else {
        t->SetWhiteSpace(std::move(fPendingWhiteSpace));
        // A moved-from string is valid but unspecified, so it is cleared explicitly.
        fPendingWhiteSpace.clear();
    }
    return t;
}

IStreamToken TIEClipsStream::ReadToken() {
    int c = SkipWhiteSpace();
    if (c < 0) return MakeToken(thEOF, std::string());
    if (c == '"') return ReadString();
    // A punctuation token's kind code is the character itself.
    if (IsPunctuation(c)) return MakeToken(c, std::string(1, char(c)));
    return ReadWordToken(c);
}

IStreamToken TIEClipsStream::ReadString() {
    fTokenText.clear();
    for (;;) {
        int c = GetChar();
        // A backslash makes the next byte literal, quote or backslash included: the source "a\"b"
        // reads as a"b. Line breaks inside a string are kept and counted.
        if (c == '\\') c = GetChar();  // the next byte is taken literally
        else if (c == '"') break;
        if (c < 0) throw EIEParseException("Invalid string value, string was not terminated", fLineNumber);
        if (c == '\r' || c == '\n') TakeLineBreak(c, fTokenText);
        else fTokenText += char(c);
    }
    return MakeToken(thString, fTokenText);
}

IStreamToken TIEClipsStream::ReadWordToken(int c) {
    fTokenText.clear();
    for (;;) {
        if (c == '\\') {
            c = GetChar();
            if (c < 0) break;
        }
        fTokenText += char(c);
        c = GetChar();
        if (c < 0) break;
        // GetChar yields 0 to 255 here, so the byte indexes the table directly.
        uint8_t cls = kClasses[c];
        if (cls & ccWhite) {
            // The white space ending the word belongs to the next token; its
            // line break is counted after the word is made, so the word keeps
            // the line it is on.
            IStreamToken t = MakeToken(thWord, fTokenText);
            if (c == '\r' || c == '\n') TakeLineBreak(c, fPendingWhiteSpace);
            else fPendingWhiteSpace += char(c);
            return t;
        }
        if (cls & ccWordEnd) {
            // The word-end byte is put back for the next ReadToken, so abc) gives the word abc and
            // then ')'.
            UngetChar(c);
            break;
        }
    }
    // Reached at the end of input or on a word end; the text is empty only if the input ended
    // right after a backslash, which then gives an EOF token.
    return MakeToken(fTokenText.empty() ? thEOF : thWord, fTokenText);
}

// Without a shared symbol source, names come from a counter kept per stream: _blank_0, _blank_1
// and so on.
std::string TIEClipsStream::NewAnonymousName(const std::string& prefix) {
    if (fSymbolSource) return fSymbolSource->NewSymbol(prefix);
    return prefix + std::to_string(fOwnSymbolIndex++);
}

IStreamToken TIEClipsStream::ClassifyWord(const std::string& text) {
    const size_t n = text.size();
    const char first = n ? text[0] : '\0';
    if (first == '?') {
        // A lone ? is an anonymous variable with a fresh name; ?x is the variable x.
        std::string name = n == 1 ? NewAnonymousName("_blank_") : text.substr(1);
        return Emit(tkVariable, std::move(name), 0.0, true);
    }
    if (first == '$' && n > 1 && text[1] == '?') {
        std::string name = n == 2 ? NewAnonymousName("_blank_$") : text.substr(2);
        return Emit(tkMultiVariable, std::move(name), 0.0, true);
    }
    // A lone sign or dot is a word, not a number.
    if (n == 1 && (first == '+' || first == '-' || first == '.')) return Emit(tkWord, text, 0.0, true);
    if ((first >= '0' && first <= '9') || first == '+' || first == '-' || first == '.') {
        int32_t i;
        // A 32-bit integer is tried before a float, so 12 is an integer and 1.5 a float; text
        // neither parse accepts stays a word. Numbers carry empty text and their value in the
        // number field.
        if (TryTextToInteger(text, i)) return Emit(tkInteger, std::string(), double(i), false);
        double d;
        if (TryTextToFloat(text, d)) return Emit(tkFloat, std::string(), d, false);
    }
    return Emit(tkWord, text, 0.0, false);
}

IStreamToken TIEClipsStream::MakeToken(int hint, const std::string& text) {
    switch (hint) {
        case thEOF:
            // Text gathered up to the end of input is still classified as a word; only empty text
            // becomes the EOF token.
            if (!text.empty()) return ClassifyWord(text);
            return Emit(tkEOF, "EOF", 0.0, false);
        case thWord: return ClassifyWord(text);
        case thString: return Emit(tkString, text, 0.0, false);
        case '&': case '(': case ')': case '=': case '[': case ']': case '|': case '~':
            return Emit(hint, std::string(1, char(hint)), 0.0, false);
        case thLineBreak:
        // Line-break hints become the word CRLF.
        case '\n': return Emit(tkWord, "CRLF", 0.0, false);
        default:
            throw EIEParseException(Format("Invalid Token hint for parsing token: %s", std::to_string(hint)),
                                    fLineNumber);
    }
}

// ---------------------------------------------------------------- look-ahead

void TIEClipsStream::ReadConstruct() {
    // Reads a whole construct, meaning tokens up to the ')' that brings the depth back to zero, or
    // a single token when the first is not '('. They are stored reversed so that back() is always
    // the next token.
    fEcho.Clear();
    fReadAhead.clear();
    int depth = 0;
    do {
        IStreamToken t = ReadToken();
        const int type = t->DataType();
        fReadAhead.push_back(std::move(t));
        if (type == tkEOF) break;
        if (type == '(') ++depth;
        else if (type == ')') --depth;
    } while (depth > 0);
    fLookAhead.assign(fReadAhead.rbegin(), fReadAhead.rend());
    fReadAhead.clear();
}

void TIEClipsStream::Deliver(const IStreamToken& t) {
    std::string& echo = fEcho.Text();
    // A token on a later line than the last one delivered starts a new echo line.
    if (fLastToken && t->LineNumber() > fLastToken->LineNumber()) echo += "\r\n";
    echo += t->PrintForm();
    echo += ' ';
    fEcho.ClampPosition();
    fLastToken = t;
    if (t->DataType() == '(') ++fDepth;
    else if (t->DataType() == ')') --fDepth;
}

IStreamToken TIEClipsStream::NextToken() {
    if (fLookAhead.empty()) ReadConstruct();
    IStreamToken t = std::move(fLookAhead.back());
    fLookAhead.pop_back();
    Deliver(t);
    return t;
}

// Undoes Deliver: the token returns to the front of the look-ahead, its printed form is cut off
// the end of the echo when it is there, and the depth change is reversed. fLastToken becomes the
// pushed token, so CurrentToken answers it.
void TIEClipsStream::PushBack(const IStreamToken& token) {
    if (!token) return;
    fLookAhead.push_back(token);
    std::string& echo = fEcho.Text();
    TrimRight(echo);
    const std::string form = token->PrintForm();
    // For example, the echo "(defrule foo " with foo pushed back becomes "(defrule ".
    if (echo.size() >= form.size() && echo.compare(echo.size() - form.size(), form.size(), form) == 0) {
        echo.resize(echo.size() - form.size());
        TrimRight(echo);
    }
    if (!echo.empty()) echo += ' ';
    fEcho.ClampPosition();
    fLastToken = token;
    if (token->DataType() == '(') --fDepth;
    else if (token->DataType() == ')') ++fDepth;
}

IStreamToken TIEClipsStream::CurrentToken() {
    if (!fLastToken) NextToken();
    return fLastToken;
}

// Reads the next token; when it is '(' the construct's name is peeked from the look-ahead without
// being taken and the '(' is put back, so (deffacts x) answers deffacts.
std::string TIEClipsStream::PeekConstructName() {
    IStreamToken t = NextToken();
    if (!t->IsChar('(') || fLookAhead.empty()) return std::string();
    IStreamToken name = fLookAhead.back();
    PushBack(t);
    // Names may be words, '=' or variables; any other kind answers an empty string.
    switch (name->DataType()) {
        case tkWord: return name->Text().empty() ? name->PrintForm() : name->Text();
        case '=': return "=";
        case tkVariable:
        case tkMultiVariable: return name->Text();
        default: return std::string();
    }
}

// ---------------------------------------------------------------- skipping

void TIEClipsStream::Reset() {
    // Only the look-ahead and the echo are dropped; pending white space, the last token and the
    // depth count are kept.
    fLookAhead.clear();
    fEcho.Clear();
}

// Works on raw bytes, bypassing the look-ahead, and counts the line break it stops at.
void TIEClipsStream::SkipLine() {
    for (int c = GetChar(); c >= 0; c = GetChar()) {
        if (c == '\r' || c == '\n') {
            std::string dummy;
            TakeLineBreak(c, dummy);
            return;
        }
    }
}

void TIEClipsStream::SkipConstruct() {
    // Stops once the tokens delivered bring the depth back to zero, or at the end of input.
    while (fDepth > 0) {
        if (NextToken()->IsEOF()) break;
    }
}

}  // namespace ie
