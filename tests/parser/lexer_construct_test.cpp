// Construct-wise delivery: look-ahead, echo text, push-back, parenthesis
// depth, skipping and peeking at construct names.
#include <gtest/gtest.h>

#include <string>

#include "parser/ClipsLexer.h"
#include "values/Exceptions.h"

namespace ie {
namespace {

class LexerConstruct : public ::testing::Test {
protected:
    void Open(const std::string& text) {
        lex = std::make_unique<TIEClipsStream>(std::make_unique<TOXStringStream>(text));
    }
    // Delivers n tokens and answers their printed forms separated by blanks.
    std::string Take(int n) {
        std::string out;
        for (int i = 0; i < n; ++i) {
            if (i) out += ' ';
            out += lex->NextToken()->PrintForm();
        }
        return out;
    }
    std::unique_ptr<TIEClipsStream> lex;
};

TEST_F(LexerConstruct, DepthFollowsDeliveredTokens) {
    Open("(a (b) c) d");
    const int depths[] = {1, 1, 2, 2, 1, 1, 0};
    for (int d : depths) {
        lex->NextToken();
        EXPECT_EQ(lex->Depth(), d);
    }
    EXPECT_EQ(lex->NextToken()->Text(), "d");
    EXPECT_TRUE(lex->NextToken()->IsEOF());
    EXPECT_TRUE(lex->NextToken()->IsEOF());
}

TEST_F(LexerConstruct, ReadsOneConstructAhead) {
    // The string error lies in the second construct: the first one is
    // delivered completely before it is met.
    Open("(a (b) c) (d \"open");
    EXPECT_EQ(Take(7), "( a ( b ) c )");
    EXPECT_EQ(lex->LineNumber(), 1);
    EXPECT_THROW(lex->NextToken(), EIEParseException);
}

TEST_F(LexerConstruct, SkipConstructConsumesToTheClosingParenthesis) {
    Open("(a (b x y) c) (next)");
    Take(4);  // ( a ( b
    lex->SkipConstruct();
    EXPECT_EQ(lex->Depth(), 0);
    EXPECT_EQ(lex->CurrentToken()->PrintForm(), ")");
    EXPECT_EQ(Take(3), "( next )");

    Open("(a (b");
    Take(2);
    lex->SkipConstruct();
    EXPECT_TRUE(lex->CurrentToken()->IsEOF());

    Open("x (y)");
    lex->SkipConstruct();  // depth 0: nothing to skip
    EXPECT_EQ(Take(1), "x");
}

TEST_F(LexerConstruct, EchoTextOfTheCurrentConstruct) {
    Open("(deffacts f\r\n  (a \"s\" 1.5 ?x $?y 3))\r\n(next)");
    Take(4);
    EXPECT_EQ(lex->EchoText(), "( deffacts f \r\n( ");
    Take(8);
    EXPECT_EQ(lex->EchoText(), "( deffacts f \r\n( a \\\"s\"\\ 1.5000 ?x $?y 3 ) ) ");
    // A new construct starts a new echo; it lies on a later line than the
    // last token delivered.
    Take(1);
    EXPECT_EQ(lex->EchoText(), "\r\n( ");
}

TEST_F(LexerConstruct, PushBackRedeliversAndUndoesEcho) {
    Open("(a (b) c)");
    Take(3);  // ( a (
    IStreamToken open = lex->CurrentToken();
    EXPECT_EQ(lex->Depth(), 2);
    lex->PushBack(open);
    EXPECT_EQ(lex->Depth(), 1);
    EXPECT_EQ(lex->EchoText(), "( a ");
    EXPECT_EQ(lex->CurrentToken().Get(), open.Get());
    EXPECT_EQ(lex->NextToken().Get(), open.Get());
    EXPECT_EQ(lex->EchoText(), "( a ( ");
    EXPECT_EQ(lex->Depth(), 2);
    // Tokens pushed back are delivered last in, first out.
    IStreamToken b = lex->NextToken();
    IStreamToken close = lex->NextToken();
    lex->PushBack(close);
    lex->PushBack(b);
    EXPECT_EQ(lex->Depth(), 2);
    EXPECT_EQ(Take(4), "b ) c )");
    EXPECT_EQ(lex->Depth(), 0);
}

TEST_F(LexerConstruct, PeekConstructName) {
    struct Case { const char* input; const char* name; const char* next; };
    const Case cases[] = {
        {"(defrule r)", "defrule", "("},
        {"(= 1 2)", "=", "("},
        {"(?x)", "x", "("},
        {"($?x)", "x", "("},
        {"(\"s\")", "", "("},
        {"(12)", "", "("},
        {"()", "", "("},
        {"word (x)", "", "("},  // the word stays consumed
        {"", "", "EOF"},
    };
    for (const Case& c : cases) {
        Open(c.input);
        EXPECT_EQ(lex->PeekConstructName(), c.name) << c.input;
        EXPECT_EQ(lex->NextToken()->PrintForm(), c.next) << c.input;
    }
}

TEST_F(LexerConstruct, CurrentTokenReadsTheFirstTokenWhenNoneWasDelivered) {
    Open("alpha beta");
    EXPECT_EQ(lex->CurrentToken()->Text(), "alpha");
    EXPECT_EQ(lex->CurrentToken()->Text(), "alpha");
    EXPECT_EQ(lex->NextToken()->Text(), "beta");
}

TEST_F(LexerConstruct, ResetAndSkipLine) {
    Open("(a b) rest of line\r\nnext (x)");
    Take(2);
    lex->Reset();
    EXPECT_EQ(lex->EchoText(), "");
    // The look-ahead held the rest of the first construct; after Reset the
    // characters that follow it are read.
    EXPECT_EQ(Take(1), "rest");
    lex->SkipLine();
    EXPECT_EQ(lex->LineNumber(), 2);
    EXPECT_EQ(Take(4), "next ( x )");
}

TEST_F(LexerConstruct, ReadsALargeInput) {
    std::string text;
    for (int i = 0; i < 20000; ++i) text += "(fact-" + std::to_string(i) + " ?x \"s\" 1.5 -3)\n";
    Open(text);
    int tokens = 0, constructs = 0;
    for (IStreamToken t = lex->NextToken(); !t->IsEOF(); t = lex->NextToken()) {
        ++tokens;
        if (t->IsChar(')') && lex->Depth() == 0) ++constructs;
    }
    EXPECT_EQ(tokens, 20000 * 7);
    EXPECT_EQ(constructs, 20000);
    EXPECT_EQ(lex->LineNumber(), 20001);
}

}  // namespace
}  // namespace ie
