// The fuzzy text lexer and the generic stream tokens it builds on.
#include <gtest/gtest.h>

#include "fuzzy/FuzzySet.h"
#include "fuzzy/FuzzyTokenStream.h"
#include "values/Exceptions.h"

using namespace ie;

namespace {

std::vector<TFuzzyTokenRef> All(const std::string& text) {
    TFuzzyLogicTokenStream lx(text);
    std::vector<TFuzzyTokenRef> r;
    for (;;) {
        auto t = lx.NextToken();
        r.push_back(t);
        if (t->IsEOF()) return r;
    }
}

}  // namespace

TEST(FuzzyLexer, TokenKinds) {
    struct Case { const char* text; int type; double number; const char* textOut; };
    const Case cases[] = {
        {"12", 3, 12, ""}, {"12.5", 4, 12.5, ""}, {"1e3", 4, 1000, ""}, {"3000000000", 4, 3e9, ""},
        {"0x1F", 3, 31, ""}, {"+$1F", 3, 31, ""}, {"-x10", 3, -16, ""}, {"0xFFFFFFFF", 3, -1, ""},
        {"1.", 4, 1, ""}, {".5", 4, 0.5, ""}, {"-e5", 4, 0, ""},
        {"-abc", 1, 0, "-abc"}, {"1abc", 1, 0, "1abc"}, {"1e", 1, 0, "1e"}, {"-", 1, 0, "-"},
        {"?x", 5, 0, "x"}, {"?", 5, 0, ""}, {"<=", 1, 0, "<="}, {"<-", 1, 0, "<-"}, {"a=b", 1, 0, "a=b"},
        {"\"a\\\"b\\\\\"", 2, 0, "a\"b\\"}, {"[", '[', 0, "["}, {"~", '~', 0, "~"},
    };
    for (const auto& c : cases) {
        auto t = All(c.text);
        ASSERT_EQ(t.size(), 2u) << c.text;
        EXPECT_EQ(t[0]->DataType(), c.type) << c.text;
        EXPECT_EQ(t[0]->Number(), c.number) << c.text;
        if (c.type != 3 && c.type != 4) {
            EXPECT_EQ(t[0]->Text(), c.textOut) << c.text;
        }
        EXPECT_TRUE(t[1]->IsEOF());
        EXPECT_EQ(t[1]->Text(), "EOF");
    }
    auto arrow = All("=>");
    EXPECT_TRUE(arrow[0]->IsChar('='));
    EXPECT_TRUE(arrow[1]->IsWord(">"));
    auto ab = All("a(b");
    EXPECT_TRUE(ab[0]->IsWord("a"));
    EXPECT_TRUE(ab[1]->IsChar('('));
}

TEST(FuzzyLexer, LinesCommentsAndWhiteSpace) {
    auto t = All("a ; note\r\nb");
    EXPECT_EQ(t[0]->LineNumber(), 1);
    EXPECT_TRUE(t[1]->IsWord("b"));
    EXPECT_EQ(t[1]->LineNumber(), 2);
    EXPECT_EQ(t[1]->WhiteSpace(), " ; note\r\n");

    // A variable leaves the pending white space for the next token too.
    auto v = All("(f ; note\r\n?x (g))");
    EXPECT_EQ(v[2]->WhiteSpace(), " ; note\r\n");
    EXPECT_EQ(v[3]->WhiteSpace(), " ; note\r\n ");
    auto w = All("(f ; note\r\nabc (g))");
    EXPECT_EQ(w[2]->WhiteSpace(), " ; note\r\n");
    EXPECT_EQ(w[3]->WhiteSpace(), " ");

    auto s = All("\"x\r\ny\" z");
    EXPECT_EQ(s[0]->Text(), "x\r\ny");
    EXPECT_EQ(s[1]->LineNumber(), 2);

    // The construct is read ahead whole, so its first token already fails.
    TFuzzyLogicTokenStream lx("(a \"open");
    try {
        lx.NextToken();
        FAIL();
    } catch (const EFzyParseException& e) {
        EXPECT_STREQ(e.what(), "Invalid string value, string was not terminated");
    }
    try {
        lx.MakeToken(99, "x");
        FAIL();
    } catch (const EFzyParseException& e) {
        EXPECT_STREQ(e.what(), "Invalid Token hint for parsing token: 99");
    }
    EXPECT_TRUE(lx.MakeToken(TFuzzyLogicTokenStream::hintLineBreak, "")->IsWord("CRLF"));
}

TEST(FuzzyLexer, LookAheadEchoAndPushBack) {
    TFuzzyLogicTokenStream lx("(a (b)\n c) (d)");
    EXPECT_TRUE(lx.CurrentToken()->IsChar('('));  // reads the first token
    lx.NextToken();
    auto open = lx.NextToken();
    EXPECT_EQ(lx.Depth(), 2);
    lx.PushBack(open);
    EXPECT_EQ(lx.Depth(), 1);
    EXPECT_EQ(lx.EchoText(), "( a ");
    EXPECT_EQ(lx.CurrentToken().Get(), open.Get());
    lx.NextToken();
    lx.NextToken();
    lx.NextToken();
    lx.NextToken();  // c, on the next line
    EXPECT_EQ(lx.EchoText(), "( a ( b ) \r\nc ");
    lx.SkipConstruct();
    EXPECT_EQ(lx.Depth(), 0);
    EXPECT_EQ(lx.PeekConstructName(), "d");
    EXPECT_TRUE(lx.NextToken()->IsChar('('));
    EXPECT_EQ(lx.EchoText(), "( ");  // a new construct restarts the echo
}

TEST(StreamTokens, PrintFormsListsAndAttachments) {
    struct Case { int type; const char* text; double number; const char* printed; };
    const Case cases[] = {
        {2, "hi", 0, "\\\"hi\\\""}, {3, "", 12.9, "12"}, {4, "", 2.5, "2.5000"}, {5, "x", 0, "?x"},
        {1, "word", 0, "word"}, {'(', "", 0, "("},
    };
    for (const auto& c : cases) EXPECT_EQ(TBaseStreamToken(c.type, c.text, c.number).PrintForm(), c.printed);

    auto list = MakeRef<TFuzzyStreamTokenList>();
    list->Add(MakeRef<TFuzzyStreamToken>(1, "a"));
    list->Add(MakeRef<TFuzzyStreamToken>(3, "", 7));
    list->SetTag(4);
    EXPECT_EQ(list->PrintForm(), "a 7 ");
    TRef<TBaseStreamTokenList> copy = list->Clone();
    EXPECT_NE(dynamic_cast<TFuzzyStreamTokenList*>(copy.Get()), nullptr);
    EXPECT_EQ(copy->Tag(), 4);
    EXPECT_NE(copy->Item(0).Get(), list->Item(0).Get());  // tokens are cloned
    EXPECT_TRUE(copy->Item(1)->Equals(*list->Item(1)));
    try {
        copy->Assign(*MakeRef<TFuzzySet>());
        FAIL();
    } catch (const EListError& e) {
        EXPECT_STREQ(e.what(), "Error assigning list");
    }

    TFuzzyStreamToken t(40, "(");
    t.AttachInterface(TRef<TCounted>(list.Get()));
    EXPECT_EQ(t.DataType(), 7);
    EXPECT_EQ(t.PrintForm(), "a 7 ");
    auto set = MakeRef<TFuzzySet>();
    set->SetName("s");
    set->SetExpressionText("very s");
    t.AttachInterface(TRef<TCounted>(set.Get()));
    EXPECT_EQ(t.DataType(), 8);
    EXPECT_EQ(t.PrintForm(), "(s )");
    t.AttachObject(TRef<TCounted>(set.Get()));
    EXPECT_EQ(t.DataType(), 10);
    EXPECT_EQ(t.PrintForm(), "very s");
    t.AttachObject(TRef<TCounted>(MakeRef<TBaseStreamToken>().Get()));
    EXPECT_EQ(t.PrintForm(), "<object>");
    t.AttachInterface(TRef<TCounted>(MakeRef<TBaseStreamToken>().Get()));
    EXPECT_EQ(t.PrintForm(), "<interface>");
    t.AttachInterface(nullptr);
    EXPECT_EQ(t.DataType(), 0);
}
