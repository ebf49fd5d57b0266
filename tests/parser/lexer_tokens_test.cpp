// Token reading: white space and comments, line counting, strings, word
// ends, number classification, variables, printed forms and lexical errors.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "parser/ClipsLexer.h"
#include "values/Exceptions.h"

namespace ie {
namespace {

// Each call builds a fresh lexer over an in-memory string, so its line count starts at 1, as the
// "EOF@1" for empty input shows.
std::unique_ptr<TIEClipsStream> LexerOver(const std::string& text) {
    return std::make_unique<TIEClipsStream>(std::make_unique<TOXStringStream>(text));
}

// Compact rendering of one token: kind, content and line, e.g. W:abc@1,
// I:31@1, F:0.5000@2, V:x@1, M:x@1, S:text@1, P:(@1, EOF@3.
std::string Render(const TIEStreamToken& t) {
    // Integers and floats use PrintForm, so float content carries four decimals (0.5 renders as
    // F:0.5000). Any kind other than the seven listed falls to "P:", which is where punctuation
    // tokens such as "(" end up.
    std::string s;
    switch (t.DataType()) {
        case tkEOF: s = "EOF"; break;
        case tkWord: s = "W:" + t.Text(); break;
        case tkString: s = "S:" + t.Text(); break;
        case tkInteger: s = "I:" + t.PrintForm(); break;
        case tkFloat: s = "F:" + t.PrintForm(); break;
        case tkVariable: s = "V:" + t.Text(); break;
        case tkMultiVariable: s = "M:" + t.Text(); break;
        default: s = "P:" + t.Text(); break;
    }
    return s + "@" + std::to_string(t.LineNumber());
}

// Every token of the text up to and including the end token, read with ReadToken.
std::string LexAll(const std::string& text) {
    auto lex = LexerOver(text);
    std::string out;
    // The guard caps the loop at 10000 tokens so that a lexer which never reports the end cannot
    // hang a test. Every input here is far shorter than that.
    for (int guard = 0; guard < 10000; ++guard) {
        IStreamToken t = lex->ReadToken();
        if (!out.empty()) out += ' ';
        out += Render(*t);
        if (t->IsEOF()) break;
    }
    return out;
}

// Only the first token is read, which is why the number cases below are each a single word.
IStreamToken FirstToken(const std::string& text) { return LexerOver(text)->ReadToken(); }

TEST(LexerTokens, SplitsTextIntoTokens) {
    struct Case { const char* input; const char* tokens; };
    const Case cases[] = {
        {"a ; comment\r\nb", "W:a@1 W:b@2 EOF@2"},
        {"", "EOF@1"},
        {"  \t ; only a comment", "EOF@1"},
        {"=>", "P:=@1 W:>@1 EOF@1"},
        {"<-", "W:<-@1 EOF@1"},
        {"a(b", "W:a@1 P:(@1 W:b@1 EOF@1"},
        {"a=b", "W:a=b@1 EOF@1"},
        {"a<b", "W:a@1 W:<b@1 EOF@1"},
        {"<=", "W:<=@1 EOF@1"},
        {"(a&b|c~d)", "P:(@1 W:a@1 P:&@1 W:b@1 P:|@1 W:c@1 P:~@1 W:d@1 P:)@1 EOF@1"},
        {"[x]", "P:[@1 W:x@1 P:]@1 EOF@1"},
        {"ab;c\nd", "W:ab@1 W:d@2 EOF@2"},
        {"ab\"s\"", "W:ab@1 S:s@1 EOF@1"},
        {"a\\ b\\(c", "W:a b(c@1 EOF@1"},
        {"\\", "EOF@1"},
        // Line breaks: CR, LF and CR LF count once each.
        {"a\rb\nc\r\nd\n\re", "W:a@1 W:b@2 W:c@3 W:d@4 W:e@6 EOF@6"},
        // Bytes from 128 up belong to words; NUL and other control bytes are blanks.
        {"\xC3\xA9t\xC3\xA9\x01y\xFF", "W:\xC3\xA9t\xC3\xA9@1 W:y\xFF@1 EOF@1"},
    };
    for (const Case& c : cases) EXPECT_EQ(LexAll(c.input), c.tokens) << "input: " << c.input;
}

TEST(LexerTokens, ControlBytesAreWhiteSpace) {
    // The explicit length 7 keeps the embedded NUL inside the string, and the literal is split
    // after \x1F so that "c" is not read as a further hex digit of that escape. DEL (\x7F) is
    // expected to stay inside the word, while NUL, \x01 and \x1F separate words.
    EXPECT_EQ(LexAll(std::string("a\0b\x01\x1F" "c\x7F", 7)), "W:a@1 W:b@1 W:c\x7F@1 EOF@1");
}

TEST(LexerTokens, ClassifiesNumberWords) {
    struct Case { const char* word; const char* token; };
    // Decimal words inside the signed 32-bit range become integers, and 2147483648 or larger
    // becomes a float. The prefixes "$", "x" and "X" mark hex only after a sign, while "0x" and
    // "0X" need none. Hex wraps at 32 bits (0xFFFFFFFF gives -1). More than 32 bits of value
    // leaves a word, but leading zeros don't count. A signed or dotted shape with no digits ("-.",
    // "-e5", ".e5") gives 0.0. Overflow gives INF and underflow gives 0.
    const Case cases[] = {
        {"12", "I:12"},
        {"-12", "I:-12"},
        {"+7", "I:7"},
        {"2147483647", "I:2147483647"},
        {"-2147483648", "I:-2147483648"},
        {"2147483648", "F:2147483648.0000"},
        {"3000000000", "F:3000000000.0000"},
        {"12.5", "F:12.5000"},
        {"1e3", "F:1000.0000"},
        {"1.", "F:1.0000"},
        {".5", "F:0.5000"},
        {"-.5", "F:-0.5000"},
        {"1.e3", "F:1000.0000"},
        {"2.5E-1", "F:0.2500"},
        {"1e+2", "F:100.0000"},
        {"0x1F", "I:31"},
        {"0X1f", "I:31"},
        {"+$1F", "I:31"},
        {"-x10", "I:-16"},
        {"+X10", "I:16"},
        {"0xFFFFFFFF", "I:-1"},
        {"0x80000000", "I:-2147483648"},
        {"-0x80000000", "I:-2147483648"},
        {"0x7fffffff", "I:2147483647"},
        {"0x000000001", "I:1"},
        {"-.", "F:0.0000"},
        {"-e5", "F:0.0000"},
        {"+e", "W:+e"},
        {".e5", "F:0.0000"},
        {"0x100000000", "W:0x100000000"},
        {"0x", "W:0x"},
        {"0xG", "W:0xG"},
        {"$1F", "W:$1F"},
        {"x10", "W:x10"},
        {"-abc", "W:-abc"},
        {"1abc", "W:1abc"},
        {"1e", "W:1e"},
        {"1e+", "W:1e+"},
        {"1.2.3", "W:1.2.3"},
        {"--1", "W:--1"},
        {"+-1", "W:+-1"},
        {"1,5", "W:1,5"},
        {"-", "W:-"},
        {"+", "W:+"},
        {".", "W:."},
        {"1e999", "F:INF"},
        {"-1e999", "F:-INF"},
        {"1e-999", "F:0.0000"},
        {"123456789012345678901234567890", "F:123456789012345677877719597056.0000"},
    };
    for (const Case& c : cases) {
        // Each case gets its own lexer. The "@line" suffix is cut at the last '@', so only the
        // kind and the content are compared.
        IStreamToken t = FirstToken(c.word);
        std::string r = Render(*t);
        EXPECT_EQ(r.substr(0, r.rfind('@')), c.token) << "word: " << c.word;
    }
}

TEST(LexerTokens, HugeNumberWordsDoNotFail) {
    // Oversized inputs must still classify rather than throw. 5000 nines become an infinite float,
    // a fraction with 5000 leading zeros underflows to 0.0, and a 23-digit exponent is again
    // infinite. 3000 hex digits exceed 32 bits, so the result is a word, as with 0x100000000.
    std::string digits(5000, '9');
    IStreamToken t = FirstToken(digits);
    EXPECT_EQ(t->DataType(), tkFloat);
    EXPECT_TRUE(std::isinf(t->Number()));
    t = FirstToken("0." + std::string(5000, '0') + "1");
    EXPECT_EQ(t->DataType(), tkFloat);
    EXPECT_EQ(t->Number(), 0.0);
    t = FirstToken("1e99999999999999999999999");
    EXPECT_EQ(t->DataType(), tkFloat);
    EXPECT_TRUE(std::isinf(t->Number()));
    t = FirstToken("0x" + std::string(3000, 'F'));
    EXPECT_EQ(t->DataType(), tkWord);
}

TEST(LexerTokens, ReadsVariables) {
    // "?$" is a variable named "$", whereas a bare "$" and "$x" are plain words. Only the "$?"
    // pair starts a multifield variable.
    EXPECT_EQ(LexAll("?x $?rest ?$ $ $x"), "V:x@1 M:rest@1 V:$@1 W:$@1 W:$x@1 EOF@1");
    // Each anonymous "?" or "$?" gets a generated name: "_blank_", then "$" for a multifield, then
    // a running number. The number is shared by both kinds, so the third token gets 3.
    auto lex = LexerOver("? ? $?");
    EXPECT_EQ(lex->ReadToken()->Text(), "_blank_1");
    EXPECT_EQ(lex->ReadToken()->Text(), "_blank_2");
    IStreamToken m = lex->ReadToken();
    EXPECT_EQ(m->DataType(), tkMultiVariable);
    EXPECT_EQ(m->Text(), "_blank_$3");
}

TEST(LexerTokens, AnonymousVariablesAreNamedByTheSymbolSource) {
    // Once set, the symbol source names anonymous variables. NewSymbol gets the prefix ("_blank_"
    // or "_blank_$") and its result becomes the name. It is called once per anonymous variable, so
    // three tokens move index from 41 to 44.
    struct Counter : ISymbolSource {
        int index = 41;
        std::string NewSymbol(const std::string& prefix) override { return prefix + std::to_string(index++); }
    } counter;
    auto lex = LexerOver("? $? ?");
    lex->SetSymbolSource(&counter);
    EXPECT_EQ(lex->ReadToken()->Text(), "_blank_41");
    EXPECT_EQ(lex->ReadToken()->Text(), "_blank_$42");
    EXPECT_EQ(lex->ReadToken()->Text(), "_blank_43");
    EXPECT_EQ(counter.index, 44);
}

TEST(LexerTokens, ReadsStringLiterals) {
    struct Case { const char* input; const char* text; int line; int nextLine; };
    const Case cases[] = {
        {"\"abc\" x", "abc", 1, 1},
        {"\"\" x", "", 1, 1},
        {"\"a\\\"b\" x", "a\"b", 1, 1},
        {"\"a\\\\b\" x", "a\\b", 1, 1},
        {"\"a\\nb\" x", "anb", 1, 1},
        {"\"a;b(c)\" x", "a;b(c)", 1, 1},
        {"\"a\r\nb\" x", "a\r\nb", 2, 2},
        {"\"a\rb\nc\" x", "a\rb\nc", 3, 3},
        {"\"a\n\rb\" x", "a\n\rb", 3, 3},
        {"\"a\\\r\nb\" x", "a\r\nb", 2, 2},
    };
    for (const Case& c : cases) {
        auto lex = LexerOver(c.input);
        IStreamToken s = lex->ReadToken();
        EXPECT_EQ(s->DataType(), tkString) << c.input;
        EXPECT_EQ(s->Text(), c.text) << c.input;
        EXPECT_EQ(s->LineNumber(), c.line) << c.input;
        // The following token's line shows that breaks inside the string were counted once, not
        // again when reading on.
        EXPECT_EQ(lex->ReadToken()->LineNumber(), c.nextLine) << c.input;
    }
}

TEST(LexerTokens, UnterminatedStringIsAParseError) {
    // The four inputs are end of input inside a string, an escaped closing quote, a trailing
    // backslash, and a quote followed only by CR LF. Reading up to ten tokens is enough to reach
    // the string after "(a ".
    for (const char* input : {"(a \"abc", "\"abc\\\"", "\"abc\\", "x\r\n\"\r\n"}) {
        auto lex = LexerOver(input);
        try {
            for (int i = 0; i < 10; ++i) lex->ReadToken();
            FAIL() << "no error for " << input;
        } catch (const EIEParseException& e) {
            EXPECT_STREQ(e.what(), "Invalid string value, string was not terminated");
            EXPECT_GE(e.LineNumber(), 1);
        }
    }
}

TEST(LexerTokens, WhiteSpaceBeforeTokens) {
    // Variables and the words + - . leave the pending white space in place,
    // so the token after them receives it again.
    struct Case { const char* input; std::vector<std::string> whiteSpace; };
    // Each list holds the WhiteSpace of successive tokens. After a variable or the words + - .,
    // the next token's white space is the held text plus its own. In the third case b receives the
    // two spaces before "-" followed by the space and tab after it, while after a plain word, as
    // in the second case, "(" gets only its own space.
    const Case cases[] = {
        {"(f ; note\r\n?x (g))", {"", "", " ; note\r\n", " ; note\r\n ", "", "", "", ""}},
        {"(f ; note\r\nabc (g))", {"", "", " ; note\r\n", " ", "", "", "", ""}},
        {" a  - \tb", {" ", "  ", "   \t", ""}},
        {"\n$?m\n.\n+\nc", {"\n", "\n\n", "\n\n\n", "\n\n\n\n"}},
    };
    for (const Case& c : cases) {
        auto lex = LexerOver(c.input);
        for (size_t i = 0; i < c.whiteSpace.size(); ++i)
            EXPECT_EQ(lex->ReadToken()->WhiteSpace(), c.whiteSpace[i]) << c.input << " token " << i;
    }
}

TEST(LexerTokens, WordKeepsTheLineItIsOn) {
    // A word keeps the line it was read on even when line breaks follow it before the next token,
    // and the same holds for a variable.
    EXPECT_EQ(LexAll("abc\r\n\r\n(x)"), "W:abc@1 P:(@3 W:x@3 P:)@3 EOF@3");
    EXPECT_EQ(LexAll("?v\nabc"), "V:v@1 W:abc@2 EOF@2");
}

TEST(LexerTokens, MakeTokenByHint) {
    // MakeToken builds a token from a hint and a text without reading the stream. Under thEOF the
    // text decides the kind: empty gives the end, "12" gives an integer. Under thWord, "?q"
    // becomes a variable. A quote character gives a string, a punctuation character gives that
    // punctuation, and thLineBreak gives the word "CRLF". Any other hint throws a parse error
    // naming it.
    auto lex = LexerOver("");
    EXPECT_EQ(Render(*lex->MakeToken(thEOF, "")), "EOF@1");
    EXPECT_EQ(Render(*lex->MakeToken(thEOF, "12")), "I:12@1");
    EXPECT_EQ(Render(*lex->MakeToken(thWord, "?q")), "V:q@1");
    EXPECT_EQ(Render(*lex->MakeToken('"', "a b")), "S:a b@1");
    EXPECT_EQ(Render(*lex->MakeToken('~', "~")), "P:~@1");
    EXPECT_EQ(Render(*lex->MakeToken(thLineBreak, "")), "W:CRLF@1");
    try {
        lex->MakeToken(7, "x");
        FAIL();
    } catch (const EIEParseException& e) {
        EXPECT_STREQ(e.what(), "Invalid Token hint for parsing token: 7");
    }
}

TEST(LexerTokens, PrintedForms) {
    struct Case { int type; const char* text; double number; const char* form; };
    // Strings print between backslash-quote and quote-backslash. Integers drop their fraction
    // toward zero (-7.9 prints -7). Floats get four decimals, and a tiny negative keeps its sign
    // as "-0.0000". Variables get their "?" or "$?" prefix. Punctuation prints its own character
    // even with empty text.
    const Case cases[] = {
        {tkString, "a b", 0, "\\\"a b\"\\"},
        {tkInteger, "", 42, "42"},
        {tkInteger, "", -7.9, "-7"},
        {tkFloat, "", 2.5, "2.5000"},
        {tkFloat, "", -0.00004, "-0.0000"},
        {tkVariable, "x", 0, "?x"},
        {tkMultiVariable, "y", 0, "$?y"},
        {tkWord, "abc", 0, "abc"},
        {tkEOF, "EOF", 0, "EOF"},
        {'(', "", 0, "("},
        {'=', "=", 0, "="},
    };
    for (const Case& c : cases) {
        TIEStreamToken t(c.type, c.text, c.number, 1);
        EXPECT_EQ(t.PrintForm(), c.form);
    }
}

TEST(LexerTokens, EqualityAndCloning) {
    // Integer tokens that differ only in text compare equal, but a different line number makes
    // them unequal. Clone is expected to copy the tag and the white space too.
    TIEStreamToken a(tkInteger, "", 5, 3), b(tkInteger, "other", 5, 3), c(tkInteger, "", 5, 4);
    EXPECT_TRUE(a.Equals(b));
    EXPECT_FALSE(a.Equals(c));
    a.SetTag(9);
    a.SetWhiteSpace(" ");
    IStreamToken k = a.Clone();
    EXPECT_TRUE(k->Equals(a));
    EXPECT_EQ(k->Tag(), 9);
    EXPECT_EQ(k->WhiteSpace(), " ");
}

TEST(LexerTokens, VeryLongWordsAndBinaryInput) {
    std::string big(100000, 'w');
    // A 100000-byte word comes back whole, so no shorter length limit applies to words.
    EXPECT_EQ(FirstToken(big)->Text(), big);
    // Any byte sequence lexes to an end without crashing, through the
    // construct-wise path as the parser drives it; only string literals can
    // fail, and reading resumes after them.
    uint32_t seed = 12345;
    for (int round = 0; round < 20; ++round) {
        std::string bin;
        for (int i = 0; i < 5000; ++i) {
            seed = seed * 1103515245u + 12345u;
            bin += char(seed >> 16);
            // In odd rounds every seventh byte is followed by one character from the string
            // literal. seed % 14 indexes its 14 bytes, the terminating NUL included.
            if (round % 2 && i % 7 == 0) bin += "(\"\\;\r?$?0x-e."[seed % 14];
        }
        auto lex = LexerOver(bin);
        int tokens = 0, errors = 0;
        // At depth 0 PeekConstructName runs before each token, as when a construct begins. After a
        // parse error SkipConstruct discards the rest of that construct. The cap of 1000 errors
        // ensures the loop ends.
        for (bool done = false; !done && errors < 1000;) {
            try {
                if (lex->Depth() == 0) lex->PeekConstructName();
                done = lex->NextToken()->IsEOF();
                ++tokens;
            } catch (const EIEParseException&) {
                ++errors;
                lex->SkipConstruct();
            }
        }
        EXPECT_GT(tokens, 0);
        EXPECT_LT(errors, 1000);
    }
}

}  // namespace
}  // namespace ie
