/*
 * Turns fuzzy-logic source text into tokens and hands them to a parser one parenthesised construct
 * at a time. ReadToken skips blanks and ';' comments, then cuts out a quoted string, a
 * one-character punctuation token or a word. MakeToken then classifies each word as a variable,
 * integer, float or plain word, and attaches the whitespace that was skipped before it. NextToken
 * fills a look-ahead stack with a whole balanced construct, and PushBack returns tokens to that
 * stack; both keep the nesting depth and an echo of the construct's text in step. A token can also
 * carry an attached interface or object, whose kind decides its DataType and printed form.
 */
#include "fuzzy/FuzzyTokenStream.h"

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "fuzzy/FuzzySet.h"
#include "values/Exceptions.h"
#include "values/Format.h"

namespace ie {

// ---- tokens

void TFuzzyStreamToken::AttachInterface(TRef<TCounted> intf) {
    // Attaching an interface drops any attached object, so a token carries at most one of the two.
    fInterface = std::move(intf);
    fObject = nullptr;
    if (!fInterface) SetDataType(dtEOF);
    else if (dynamic_cast<TFuzzyStreamTokenList*>(fInterface.Get())) SetDataType(dtTokenList);
    else if (dynamic_cast<TFuzzySet*>(fInterface.Get())) SetDataType(dtFuzzySetIntf);
    else SetDataType(dtInterface);
}

void TFuzzyStreamToken::AttachObject(TRef<TCounted> obj) {
    // This mirrors AttachInterface: the interface is dropped, and a token left with no attachment
    // becomes an EOF token.
    fObject = std::move(obj);
    fInterface = nullptr;
    if (!fObject) SetDataType(dtEOF);
    else if (dynamic_cast<TFuzzySet*>(fObject.Get())) SetDataType(dtFuzzySetObject);
    else SetDataType(dtObject);
}

TFuzzyStreamTokenList* TFuzzyStreamToken::List() const {
    // Because DataType is checked first, a token whose kind was later changed with SetDataType
    // returns nullptr even while a list is still attached.
    return DataType() == dtTokenList ? dynamic_cast<TFuzzyStreamTokenList*>(fInterface.Get()) : nullptr;
}

TFuzzySet* TFuzzyStreamToken::FuzzySet() const {
    // A fuzzy set may sit in either slot, and DataType tells which one to look in.
    if (DataType() == dtFuzzySetIntf) return dynamic_cast<TFuzzySet*>(fInterface.Get());
    if (DataType() == dtFuzzySetObject) return dynamic_cast<TFuzzySet*>(fObject.Get());
    return nullptr;
}

std::string TFuzzyStreamToken::PrintForm() const {
    // The kinds this class adds print from their attachment: a set held as an interface prints its
    // term text, and a set held as an object prints its expression text. Every other kind, words
    // included, prints as the base token does.
    switch (DataType()) {
        case dtEOF: return "EOF";
        case dtInterface: return "<interface>";
        case dtTokenList: {
            auto* l = List();
            return l ? l->PrintForm() : std::string();
        }
        case dtFuzzySetIntf: {
            auto* s = FuzzySet();
            return s ? s->TermText() : std::string();
        }
        case dtObject: return "<object>";
        case dtFuzzySetObject: {
            auto* s = FuzzySet();
            return s ? s->ExpressionText() : std::string();
        }
        default: return TBaseStreamToken::PrintForm();
    }
}

TRef<TBaseStreamToken> TFuzzyStreamToken::Clone() const {
    auto r = MakeRef<TFuzzyStreamToken>();
    r->Assign(*this);
    return r;
}

void TFuzzyStreamToken::Assign(const TBaseStreamToken& source) {
    TBaseStreamToken::Assign(source);
    // Attachments are copied only from another fuzzy token; from a plain base token only the base
    // fields are taken.
    if (auto* f = dynamic_cast<const TFuzzyStreamToken*>(&source)) {
        fInterface = f->fInterface;
        fObject = f->fObject;
    }
}

TRef<TBaseStreamTokenList> TFuzzyStreamTokenList::NewInstance() const {
    return MakeRef<TFuzzyStreamTokenList>();
}

// ---- number reading

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A 32-bit integer: optional sign, then decimal digits (in range) or a hex
// prefix ("$", "x", "X", "0x", "0X") and up to 32 bits of hex digits.
bool ReadInt32(const std::string& s, int32_t& out) {
    size_t i = 0;
    bool neg = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
    if (i >= s.size()) return false;
    // In hex, "$1F", "x1F" and "0x1F" all read 31.
    size_t hexStart = std::string::npos;
    if (s[i] == '$' || s[i] == 'x' || s[i] == 'X') hexStart = i + 1;
    else if (s[i] == '0' && i + 1 < s.size() && (s[i + 1] == 'x' || s[i + 1] == 'X')) hexStart = i + 2;
    if (hexStart != std::string::npos) {
        if (hexStart >= s.size()) return false;
        uint64_t v = 0;
        for (size_t k = hexStart; k < s.size(); ++k) {
            const int d = HexDigit(s[k]);
            if (d < 0) return false;
            v = v * 16 + uint64_t(d);
            // This is checked after every digit, so at most 32 bits are accepted and v itself
            // never overflows.
            if (v > 0xFFFFFFFFull) return false;
        }
        // The 32 bits are taken as a two's-complement pattern, so "$FFFFFFFF" reads -1. Negating
        // in unsigned arithmetic makes "-$80000000" read INT32_MIN without signed overflow.
        int32_t r = static_cast<int32_t>(static_cast<uint32_t>(v));
        out = neg ? int32_t(0u - uint32_t(r)) : r;
        return true;
    }
    int64_t v = 0;
    for (size_t k = i; k < s.size(); ++k) {
        if (s[k] < '0' || s[k] > '9') return false;
        v = v * 10 + (s[k] - '0');
        // The bound is 2^31 rather than INT32_MAX so that "-2147483648" can be read; an unsigned
        // "2147483648" is refused by the range check below.
        if (v > 2147483648LL) return false;
    }
    if (neg) v = -v;
    if (v > INT32_MAX || v < INT32_MIN) return false;
    out = int32_t(v);
    return true;
}

// A float: optional sign, then at least one character of digits, an
// optional "." and digits, and an optional exponent; "." is the only
// decimal separator. A mantissa without digits reads 0.
bool ReadFloat(const std::string& s, double& out) {
    size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    if (i >= s.size()) return false;
    size_t digits = 0;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++digits;
    }
    const size_t mantEnd = i;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        size_t ed = 0;
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++ed;
        // An exponent needs at least one digit, so "1e" and "1e+" fail.
        if (ed == 0) return false;
    }
    // Any character left over, such as a second ".", fails the whole text instead of reading a
    // prefix.
    if (i != s.size()) return false;
    // For example "-." or ".e5" read 0 here without calling strtod.
    if (digits == 0) {
        out = 0;
        return true;
    }
    (void)mantEnd;
    errno = 0;
    // By this point the whole text matches the grammar checked above, so strtod reads all of it
    // and no end pointer is needed.
    out = std::strtod(s.c_str(), nullptr);
    return true;
}

// Each of these characters always forms a one-character token whose DataType is its own character
// code.
bool IsPunctuation(int c) {
    return c == '&' || c == '(' || c == ')' || c == '=' || c == '[' || c == ']' || c == '|' || c == '~';
}

// Bytes that end a word (and start the next token).
bool EndsWord(int c) {
    // '=' is punctuation only at the start of a token, so "a=b" stays one word. '<' ends a word
    // but is not punctuation, so it begins a new word such as "<=". ';' and '"' end a word because
    // they open a comment and a string.
    return c == '"' || c == '&' || c == '(' || c == ')' || c == ';' || c == '<' || c == '[' || c == ']' ||
           c == '|' || c == '~';
}

}  // namespace

// ---- lexer

TFuzzyLogicTokenStream::TFuzzyLogicTokenStream(std::string text) : fText(std::move(text)) {}

// Every skipped byte, comment text included, is collected in fPending so that MakeToken can hand
// it to the next token as its whitespace.
void TFuzzyLogicTokenStream::SkipWhiteSpace() {
    while (!AtEnd()) {
        const int c = Peek();
        if (c < 33) {
            ++fPos;
            fPending += char(c);
            // A CR LF pair counts as one line, and a lone CR or LF counts as one line each.
            if (c == '\r') {
                if (Peek() == '\n') {
                    ++fPos;
                    fPending += '\n';
                }
                ++fLine;
            } else if (c == '\n') {
                ++fLine;
            }
        } else if (c == ';') {
            while (!AtEnd() && Peek() != '\r' && Peek() != '\n') fPending += fText[fPos++];
            // The comment's line break is consumed and counted here; at the end of the text there
            // is no break to count.
            if (!AtEnd()) {
                const int b = Peek();
                fPending += fText[fPos++];
                if (b == '\r' && Peek() == '\n') fPending += fText[fPos++];
                ++fLine;
            }
        } else {
            break;
        }
    }
}

TFuzzyTokenRef TFuzzyLogicTokenStream::ReadToken() {
    SkipWhiteSpace();
    if (AtEnd()) return MakeToken(hintEOF, std::string());
    const int c = Peek();
    if (c == '"') {
        ++fPos;
        std::string s;
        for (;;) {
            // The error carries the line reached, which may be past the line where the string
            // opened.
            if (AtEnd()) throw EFzyParseException("Invalid string value, string was not terminated", fLine);
            const char ch = fText[fPos++];
            // A backslash takes the next byte literally, so \" puts a quote in the string. An
            // escaped CR LF counts its line only once, when the LF is read below as an ordinary
            // byte.
            if (ch == '\\') {
                if (AtEnd()) throw EFzyParseException("Invalid string value, string was not terminated", fLine);
                const char lit = fText[fPos++];
                if (lit == '\n' || (lit == '\r' && Peek() != '\n')) ++fLine;
                s += lit;
                continue;
            }
            if (ch == '"') break;
            s += ch;
            if (ch == '\r') {
                if (Peek() == '\n') s += fText[fPos++];
                ++fLine;
            } else if (ch == '\n') {
                ++fLine;
            }
        }
        return MakeToken(hintString, s);
    }
    if (IsPunctuation(c)) {
        ++fPos;
        // Punctuation goes straight to MakeToken with its character code as the hint.
        return MakeToken(c, std::string(1, char(c)));
    }
    std::string w;
    w += fText[fPos++];
    // A leading backslash is dropped and the next byte kept, so "\(" becomes the word "(" rather
    // than punctuation. A backslash at the very end of the text stays as it is.
    if (w[0] == '\\' && !AtEnd()) w.back() = fText[fPos++];
    while (!AtEnd()) {
        const int b = Peek();
        if (b < 33 || EndsWord(b)) break;  // left for the next token
        ++fPos;
        // Inside a word a backslash likewise escapes the next byte, even a blank or a '('.
        if (b == '\\' && !AtEnd()) w += fText[fPos++];
        else w += char(b);
    }
    return MakeToken(hintWord, w);
}

TFuzzyTokenRef TFuzzyLogicTokenStream::MakeToken(int hint, const std::string& text) {
    auto t = MakeRef<TFuzzyStreamToken>();
    t->SetLineNumber(fLine);
    bool keepPending = false;
    // Only an EOF hint with empty text means end of input; an EOF hint that has text is read as a
    // word.
    if (hint == hintEOF && text.empty()) {
        t->SetDataType(TFuzzyStreamToken::dtEOF);
        t->SetText("EOF");
    } else if (hint == hintEOF || hint == hintWord || hint == hintLineBreak) {
        const std::string w = hint == hintLineBreak ? std::string("CRLF") : text;
        int32_t iv;
        double fv;
        const char c0 = w.empty() ? '\0' : w[0];
        // For example "?x" gives the variable "x". Variables and the lone "+", "-" and "." keep
        // fPending, so the same whitespace is also handed to the token that follows them.
        if (c0 == '?') {
            t->SetDataType(TFuzzyStreamToken::dtVariable);
            t->SetText(w.substr(1));
            keepPending = true;
        } else if (w == "+" || w == "-" || w == ".") {
            t->SetDataType(TFuzzyStreamToken::dtWord);
            t->SetText(w);
            keepPending = true;
        } else if ((std::isdigit(static_cast<unsigned char>(c0)) || c0 == '+' || c0 == '-' || c0 == '.') &&
                   ReadInt32(w, iv)) {
            t->SetDataType(TFuzzyStreamToken::dtInteger);
            t->SetNumber(iv);
        } else if ((std::isdigit(static_cast<unsigned char>(c0)) || c0 == '+' || c0 == '-' || c0 == '.') &&
                   ReadFloat(w, fv)) {
            t->SetDataType(TFuzzyStreamToken::dtFloat);
            t->SetNumber(fv);
        } else {
            t->SetDataType(TFuzzyStreamToken::dtWord);
            t->SetText(w);
        }
    } else if (hint == hintString) {
        t->SetDataType(TFuzzyStreamToken::dtString);
        t->SetText(text);
    } else if (hint < 256 && IsPunctuation(hint)) {
        t->SetDataType(hint);
        t->SetText(std::string(1, char(hint)));
    } else {
        throw EFzyParseException(Format("Invalid Token hint for parsing token: %s", std::to_string(hint)), fLine);
    }
    t->SetWhiteSpace(fPending);
    if (!keepPending) fPending.clear();
    return t;
}

TFuzzyTokenRef TFuzzyLogicTokenStream::NextToken() {
    // The echo restarts with each construct read from the text, not when pushed-back tokens are
    // served.
    if (fLookAhead.empty()) {
        // Read one whole construct ahead.
        fEcho.clear();
        std::vector<TFuzzyTokenRef> construct;
        TFuzzyTokenRef t = ReadToken();
        construct.push_back(t);
        // A '(' pulls in every token up to its matching ')', counting nested parentheses; EOF ends
        // an unbalanced construct early. For example "(a (b) c)" is read as seven tokens at once.
        if (t->IsChar('(')) {
            int count = 1;
            while (count > 0) {
                t = ReadToken();
                construct.push_back(t);
                if (t->IsEOF()) break;
                if (t->IsChar('(')) ++count;
                else if (t->IsChar(')')) --count;
            }
        }
        // The tokens are stored in reverse so the construct's first token is served first.
        for (auto it = construct.rbegin(); it != construct.rend(); ++it) fLookAhead.push_back(*it);
    }
    TFuzzyTokenRef t = fLookAhead.back();
    fLookAhead.pop_back();
    // A token from a later line than the previous one starts a new line in the echo.
    if (fLast && t->LineNumber() > fLast->LineNumber() && !fEcho.empty()) fEcho += "\r\n";
    fEcho += t->PrintForm();
    fEcho += ' ';
    fLast = t;
    // fDepth counts the parentheses delivered, not those read ahead.
    if (t->IsChar('(')) ++fDepth;
    else if (t->IsChar(')')) --fDepth;
    return t;
}

void TFuzzyLogicTokenStream::PushBack(const TFuzzyTokenRef& token) {
    if (!token) return;
    fLookAhead.push_back(token);
    while (!fEcho.empty() && fEcho.back() == ' ') fEcho.pop_back();
    const std::string pf = token->PrintForm();
    if (fEcho.size() >= pf.size() && fEcho.compare(fEcho.size() - pf.size(), pf.size(), pf) == 0)
        fEcho.erase(fEcho.size() - pf.size());
    while (!fEcho.empty() && fEcho.back() == ' ') fEcho.pop_back();
    if (!fEcho.empty()) fEcho += ' ';
    // The pushed-back token becomes the current token, and its effect on the depth is undone.
    fLast = token;
    if (token->IsChar('(')) --fDepth;
    else if (token->IsChar(')')) ++fDepth;
}

TFuzzyTokenRef TFuzzyLogicTokenStream::CurrentToken() {
    // Before any token has been delivered, this delivers one and so advances the stream.
    if (!fLast) NextToken();
    return fLast;
}

void TFuzzyLogicTokenStream::Reset() {
    // Only the read-ahead tokens and the echo are dropped; position, line, depth and the last
    // token stay.
    fLookAhead.clear();
    fEcho.clear();
}

// This moves over raw text without making tokens or counting lines. The line break itself is left
// for SkipWhiteSpace to count, and tokens already read ahead are untouched.
void TFuzzyLogicTokenStream::SkipLine() {
    while (!AtEnd() && Peek() != '\r' && Peek() != '\n') ++fPos;
}

// Called just after a construct's '(' (depth 1), it stops after the matching ')'. Called at depth
// 0, it consumes one whole construct, either a lone token or a parenthesised group.
void TFuzzyLogicTokenStream::SkipConstruct() {
    for (;;) {
        TFuzzyTokenRef t = NextToken();
        if (t->IsEOF() || fDepth <= 0) return;
    }
}

std::string TFuzzyLogicTokenStream::PeekConstructName() {
    TFuzzyTokenRef t = NextToken();
    // The construct already sits in the look-ahead, so its second token can be seen without
    // consuming it. The '(' is pushed back so the construct is delivered again from its start. For
    // example "(deffuzzy ...)" gives "deffuzzy" and "(?v ...)" gives "v".
    if (t->IsChar('(') && !fLookAhead.empty()) {
        TFuzzyTokenRef name = fLookAhead.back();
        PushBack(t);
        if (name->DataType() == TFuzzyStreamToken::dtWord || name->DataType() == TFuzzyStreamToken::dtVariable)
            return name->Text().empty() ? name->PrintForm() : name->Text();
        if (name->IsChar('=')) return "=";
        return std::string();
    }
    return std::string();
}

}  // namespace ie
