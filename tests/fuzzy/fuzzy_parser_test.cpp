// The deffuzzy text: reading, expressions, shape functions, errors and the
// writer's round trip.
#include <gtest/gtest.h>

#include <stdexcept>

#include "fuzzy/FuzzyParser.h"
#include "values/Exceptions.h"

using namespace ie;

namespace {

// One variable over 0..100 in kmh with a z, an s and a pi term. In "(pi 20 50)" the 20 is a range
// around centre 50, so "mid" spans 30 to 70 in 7 points, with mean of maxima 50.
const char* const kSpeed =
    "(deffuzzy speed (range 0 100) (units kmh) (values (term slow (z 20 50)) (term fast (s 50 80)) "
    "(term mid (pi 20 50))))";

// Links the logic and the parser in both directions. AutoTerms is off, so a variable holds only
// the terms read.
struct ParserFixture : ::testing::Test {
    TFuzzyLogic logic;
    TOXFuzzyLogicParser parser;
    void SetUp() override {
        parser.SetFuzzyLogic(&logic);
        logic.SetParser(&parser);
        logic.SetAutoTerms(false);
    }
    TFuzzyVariable* Speed() { return logic.Items().Find("speed"); }
    // Reads a variable with the terms slow, fast and mid, then the given term,
    // all on line 1.
    TFuzzyVariable* WithTerm(const std::string& term) {
        parser.ParseFuzzyLogic(
            "(deffuzzy v (range 0 100) (values (term slow (z 20 50)) (term fast (s 50 80)) (term mid (pi 20 50)) " +
            term + "))");
        return logic.Items().Find("v");
    }
    // Returns the text of an EFzyParseException, or "<no exception>". Other exception types
    // propagate, which ParseErrorsWithContext relies on to tell a plain error from a parsing
    // error.
    std::string ErrorOf(const std::string& term) {
        try {
            WithTerm(term);
        } catch (const EFzyParseException& e) {
            return e.what();
        }
        return "<no exception>";
    }
};

// Prints a set's points for failure messages.
std::string Points(const TFuzzySet& s) { return s.ValuesText(); }

}  // namespace

TEST_F(ParserFixture, SpeedExample) {
    // The text is read both with and without a trailing CR LF. The items are cleared before each
    // pass so each reading starts from an empty logic.
    for (const char* tail : {"\r\n", ""}) {
        logic.Items().Clear();
        parser.ParseFuzzyLogic(std::string(kSpeed) + tail);
        ASSERT_EQ(logic.Items().Count(), 1);
        TFuzzyVariable* v = Speed();
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->Minimum(), 0);
        EXPECT_EQ(v->Maximum(), 100);
        EXPECT_EQ(v->Units(), "kmh");
        ASSERT_EQ(v->Items().Count(), 3);
        for (int i = 0; i < 3; ++i) EXPECT_TRUE(v->Items()[i]->Defined());
        TFuzzySet* mid = v->Items().Find("mid");
        ASSERT_NE(mid, nullptr);
        EXPECT_EQ(mid->SetType(), TFuzzySetType::fstPICurve);
        ASSERT_EQ(mid->Values().Count(), 7);
        EXPECT_EQ(mid->Values().X(0), 30);
        EXPECT_EQ(mid->Values().X(6), 70);
        EXPECT_EQ(mid->MeanOfMaxima(), 50);
        EXPECT_EQ(v->Items().Find("slow")->SetType(), TFuzzySetType::fstDeclineCurve);
    }
    // With AutoTerms the automatic terms follow the three read.
    logic.Items().Clear();
    logic.SetAutoTerms(true);
    parser.ParseFuzzyLogic(kSpeed);
    TFuzzyVariable* v = Speed();
    // Reading three terms with AutoTerms on yields six. The automatic low, medium and high follow
    // the terms in reading order.
    ASSERT_EQ(v->Items().Count(), 6);
    const char* names[] = {"slow", "fast", "mid", "low", "medium", "high"};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(v->Items()[i]->Name(), names[i]);
}

TEST_F(ParserFixture, WriterRoundTrip) {
    parser.ParseFuzzyLogic(kSpeed);
    TFuzzyVariable* v = Speed();
    v->SetComment("how \"fast\"");
    v->Items().Find("fast")->SetComment("quick");
    // A point-list term and an expression term write their points.
    TRef<TFuzzySet> pts = parser.ParseFuzzySet(*v, "(term pts ((10 0) (20.5 1) (30 0)))");
    pts->SetDefined(true);
    TRef<TFuzzySet> expr = parser.ParseFuzzySet(*v, "(term vslow very slow)");
    expr->SetDefined(true);
    auto* beta = v->AddSet("b");
    // The written form "(beta 10 50 5 2)" leaves out the first argument 7. Likewise PICurve(7, 10,
    // 70, 30) writes as "(pi 10 70 30)".
    beta->BetaCurve(7, 10, 50, 5, 2);
    beta->SetDefined(true);
    auto* skew = v->AddSet("p");
    skew->PICurve(7, 10, 70, 30);
    skew->SetDefined(true);
    v->SetUnits("km h");

    const std::string text = parser.FuzzyVariableText(*v);
    // Numbers are written with four decimals and lines end in CR LF. A comment's quotes are
    // escaped with backslashes, and units containing a space are quoted.
    EXPECT_NE(text.find("\r\n        (term mid (pi 20.0000 50.0000))\r\n"), std::string::npos) << text;
    EXPECT_EQ(text.rfind("(deffuzzy speed \r\n    \"how \\\"fast\\\"\"\r\n    (range", 0), 0u) << text;
    EXPECT_NE(text.find("    (range 0.0000 100.0000)\r\n    (units \"km h\")\r\n    (values \r\n"), std::string::npos);
    EXPECT_NE(text.find("(term fast \"quick\" (s 50.0000 80.0000))"), std::string::npos) << text;
    EXPECT_NE(text.find("(term pts ((10.0000 0.0000) (20.5000 1.0000) (30.0000 0.0000) ))"), std::string::npos);
    EXPECT_NE(text.find("(term b (beta 10.0000 50.0000 5.0000 2.0000))"), std::string::npos) << text;
    EXPECT_NE(text.find("(term p (pi 10.0000 70.0000 30.0000))"), std::string::npos) << text;
    EXPECT_EQ(text.substr(text.size() - 8), "    )\r\n)");

    // A separate logic with AutoTerms off reads the text back. It must hold exactly the Defined
    // terms with the same points, types and comments, and writing it again must give identical
    // text.
    TFuzzyLogic other;
    TOXFuzzyLogicParser p2;
    p2.SetFuzzyLogic(&other);
    other.SetAutoTerms(false);
    p2.ParseFuzzyLogic(text);
    TFuzzyVariable* w = other.Items().Find("speed");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Comment(), v->Comment());
    EXPECT_EQ(w->Units(), "km h");
    int defined = 0;
    for (const auto& t : v->Items()) {
        if (!t->Defined()) continue;
        ++defined;
        TFuzzySet* u = w->Items().Find(t->Name());
        ASSERT_NE(u, nullptr) << t->Name();
        EXPECT_TRUE(u->SamePoints(*t)) << t->Name() << " " << Points(*t) << " vs " << Points(*u);
        EXPECT_EQ(u->SetType(), t->SetType()) << t->Name();
        EXPECT_EQ(u->Comment(), t->Comment());
    }
    EXPECT_EQ(w->Items().Count(), defined);
    EXPECT_EQ(parser.FuzzyVariableText(*w), text);
}

TEST_F(ParserFixture, TermDefinitions) {
    // A term that names another term gets a copy of its points in a new set. The original keeps
    // its identity and name.
    TFuzzyVariable* v = WithTerm("(term mid2 mid)");
    TFuzzySet* mid = v->Items().Find("mid");
    TFuzzySet* mid2 = v->Items().Find("mid2");
    ASSERT_NE(mid2, nullptr);
    EXPECT_NE(mid, mid2);
    EXPECT_EQ(mid->Name(), "mid");
    EXPECT_TRUE(mid2->SamePoints(*mid));

    logic.Items().Clear();
    v = WithTerm("(term t very slow)");
    TFuzzySet* slow = v->Items().Find("slow");
    TFuzzySet* t = v->Items().Find("t");
    EXPECT_EQ(slow->Values().Count(), 7);
    EXPECT_EQ(slow->SetType(), TFuzzySetType::fstDeclineCurve);
    // "very" squares membership, so t at 35 equals slow at 35 squared.
    EXPECT_NEAR(t->Membership(35), std::pow(slow->Membership(35), 2), 1e-12);
    EXPECT_EQ(t->Name(), "t");

    logic.Items().Clear();
    v = WithTerm("(term t slow fast)");  // the last group wins
    EXPECT_TRUE(v->Items().Find("t")->SamePoints(*v->Items().Find("fast")));
    EXPECT_NE(v->Items().Find("t"), v->Items().Find("fast"));

    logic.Items().Clear();
    logic.Variables() = {"x=slow"};
    // "?x" is resolved through logic.Variables, where "x=slow" makes t a copy of slow.
    v = WithTerm("(term t ?x)");
    EXPECT_TRUE(v->Items().Find("t")->SamePoints(*v->Items().Find("slow")));
    EXPECT_EQ(v->Items().Find("slow")->Name(), "slow");

    logic.Items().Clear();
    // A point list gives a user-defined set and is stored as written.
    v = WithTerm("(term t ((1 0) (2 1) (3 0)))");
    EXPECT_EQ(v->Items().Find("t")->ValuesText(), "((1.0000 0.0000) (2.0000 1.0000) (3.0000 0.0000) )");
    EXPECT_EQ(v->Items().Find("t")->SetType(), TFuzzySetType::fstUserDefined);

    // Hedges bind tighter than operators; brackets group; groups are calls
    // or point lists inside expressions.
    logic.Items().Clear();
    v = WithTerm("(term t very [slow or fast] and (tri 40 50 60)) (term u slow or ((0 1) (100 1)))");
    TFuzzySet* tt = v->Items().Find("t");
    // At 50 both slow (z 20 50) and fast (s 50 80) are 0, so the hedged "or" is 0 and the "and" is
    // 0. At 45, (tri 40 50 60) gives 0.5, and "and" takes the minimum of that and the squared
    // maximum of slow and fast.
    EXPECT_NEAR(tt->Membership(50), 0, 1e-12);
    EXPECT_NEAR(tt->Membership(45), std::min(0.5, std::pow(std::max(v->Items().Find("slow")->Membership(45), v->Items().Find("fast")->Membership(45)), 2)), 1e-12);
    // The flat line at 1 "or"-ed with slow gives 1 everywhere, for example at 60.
    EXPECT_NEAR(v->Items().Find("u")->Membership(60), 1, 1e-12);

    // Arithmetic takes the right operand's mean of maxima.
    logic.Items().Clear();
    v = WithTerm("(term t fast +X 10)");
    // The right operand 10 has mean of maxima 10, so "+X 10" shifts fast right by 10: t at 65
    // equals fast at 55.
    EXPECT_NEAR(v->Items().Find("t")->Membership(65), v->Items().Find("fast")->Membership(55), 1e-12);
}

TEST_F(ParserFixture, ParseErrorsWithContext) {
    // The echo lists the tokens read so far, each followed by a space, up to the point of failure.
    const std::string echo = "( deffuzzy v ( range 0 100 ) ( values ( term slow ( z 20 50 ) ) ( term fast ( s 50 80 ) ) "
                             "( term mid ( pi 20 50 ) ) ( term t ";
    EXPECT_EQ(ErrorOf("(term t (foo 1 2))"),
              "Parsing Error, Unknown function name: \"foo\" in CalcFuzzyFunction at line 1: \"" + echo +
                  "( foo 1 2 \"");
    struct Case { const char* term; const char* message; };
    const Case cases[] = {
        {"(term t (pi 1 x))", "Data Types of arguments for function, pi, incorrect.  Expected numeric in CalcFuzzyFunction"},
        {"(term t (pi 1 2 3 4))",
         "Number of arguments for function, pi, incorrect.  Expected \"\"Left Right Center\" or \"Range Center\"\" in CalcFuzzyFunction"},
        {"(term t (tri 1 2))", "Expected \"\"Left Middle Right\"\""},
        {"(term t (s 1))", "Expected \"\"Left Right Inflection_Point\"\""},
        {"(term t (beta 1 2))", "Expected \"\"Range Center Inflection_Point\" or \"Range Center Inflection_Point Weight\"\""},
        {"(term t slow or)", "Missing fuzzy operand to be modified by hedge: or in EvalFuzzyExpression"},
        {"(term t very)", "Missing fuzzy operand to be modified by hedge: very in EvalFuzzyExpression"},
        {"(term t ((1 0) (2 x)))", "Expected number in ParseFuzzyValuePairs"},
        {"(term t nosuch)", "Invalid item in fuzzy expression: nosuch in EvalFuzzyExpression"},
        {"(term t slow or ((1 0) (2)))", "Invalid X/Y value pair: 2  in ConvertListToValues"},
        {"(term t slow or ((1 0) (2 y)))", "Expected number in ConvertListToValues"},
        {"(term t slow or ())", "Invalid item in fuzzy expression:  in EvalFuzzyExpression"},
        {"(term t (pi 20 50) or slow)", "Expected \")\" in ParseFuzzySet"},
        {"(tern t slow)", "Expected \"( term\" in ParseFuzzySet"},
        {"(term 5 slow)", "Missing name in ParseFuzzySet"},
        {"(term t (5 1))", "Missing name in ParseFuzzyFunction"},
    };
    // Each message must start with "Parsing Error, " and contain the expected text followed by the
    // routine that raised it.
    for (const auto& c : cases) {
        logic.Items().Clear();
        const std::string msg = ErrorOf(c.term);
        EXPECT_NE(msg.find(c.message), std::string::npos) << c.term << "\n" << msg;
        EXPECT_EQ(msg.rfind("Parsing Error, ", 0), 0u) << msg;
    }
    // A bracket left open is a plain error, not a parsing error.
    logic.Items().Clear();
    // The EFzyParseException handler comes first, so a parse exception fails the test even where
    // that type would also match std::runtime_error.
    try {
        WithTerm("(term t [slow or fast)");
        FAIL();
    } catch (const EFzyParseException&) {
        FAIL() << "parsing error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Missing close parenthesis");
    }
    // A reserved name is a model error.
    logic.Items().Clear();
    // "very" is a hedge word and cannot name a term. It raises EFzyException rather than a parse
    // error.
    EXPECT_THROW(WithTerm("(term very slow)"), EFzyException);
}

TEST_F(ParserFixture, VariableErrorsKeepWhatWasRead) {
    try {
        parser.ParseFuzzyLogic("(deffuzzy v (rang 0 1))");
        FAIL();
    } catch (const EFzyParseException& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Parsing Error, Missing keyword.  Expected \"range, units, or values\" in ParseFuzzyVariable at "
                  "line 1: \"( deffuzzy v ( rang \"");
        EXPECT_EQ(e.LineNumber(), 1);
    }
    // The variable v is kept even though its keyword was misspelt.
    ASSERT_NE(logic.Items().Find("v"), nullptr);

    // Terms read before the error stay; the failed point list goes; the
    // automatic terms are added also after a failure.
    logic.Items().Clear();
    logic.SetAutoTerms(true);
    EXPECT_THROW(parser.ParseFuzzyLogic("(deffuzzy w (values (term a (tri 1 2 3))\n (term b ((1 0) (2 x)))))"),
                 EFzyParseException);
    TFuzzyVariable* w = logic.Items().Find("w");
    ASSERT_NE(w, nullptr);
    // The count is 4: term a, read before the failing point list, plus the three automatic terms.
    // The failed term b is not kept.
    EXPECT_EQ(w->Items().Count(), 4);
    EXPECT_EQ(w->Items()[0]->Name(), "a");

    struct Case { const char* text; const char* message; };
    const Case cases[] = {
        {"(deffuzzy x (range 0 a))", "Expected number in ParseFuzzyVariable"},
        {"(deffuzzy x (range 0 1 2))", "Expected \")\" in ParseFuzzyVariable"},
        {"(deffuzzy x range)", "Expected \"(\" in ParseFuzzyVariable"},
        {"(defuzzy x)", "Expected \"( deffuzzy\" in ParseFuzzyVariable"},
        {"(deffuzzy \"x\")", "Missing name in ParseFuzzyVariable"},
        {"deffuzzy", "Unexpected token: \"deffuzzy\" in ParseFuzzyLogic"},
    };
    // Each text must throw EFzyParseException. ADD_FAILURE lets the remaining cases run when one
    // parses by mistake.
    for (const auto& c : cases) {
        try {
            parser.ParseFuzzyLogic(c.text);
            ADD_FAILURE() << c.text;
        } catch (const EFzyParseException& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

TEST_F(ParserFixture, LinesAndLongEchoes) {
    // A string literal holding CR LF advances the line by one.
    try {
        parser.ParseFuzzyLogic("(deffuzzy v \"two\r\nlines\"\r\n (rang 0 1))");
        FAIL();
    } catch (const EFzyParseException& e) {
        EXPECT_EQ(e.LineNumber(), 3);
    }
    // An echo of 300 characters shows its first and last 128.
    std::string term = "(term t ((0 0)";
    while (term.size() < 270) term += " (1 1)";
    // The term is padded past 270 characters, so the echo exceeds 256 and is cut to its first 128
    // and last 128 characters around "... \r\n", 262 in all.
    term += " (2 x)))";
    try {
        WithTerm(term);
        FAIL();
    } catch (const EFzyParseException& e) {
        const std::string m = e.what();
        const std::string head = "Parsing Error, Expected number in ParseFuzzyValuePairs at line 1: \"";
        ASSERT_EQ(m.rfind(head, 0), 0u);
        // Strips the fixed head and the closing quote, leaving only the echo.
        const std::string echo = m.substr(head.size(), m.size() - head.size() - 1);
        ASSERT_EQ(echo.size(), 128u + 6 + 128u);
        EXPECT_EQ(echo.substr(0, 12), "( deffuzzy v");
        EXPECT_EQ(echo.substr(128, 6), "... \r\n");
        EXPECT_EQ(echo.substr(echo.size() - 6), "( 2 x ");
    }
}

TEST_F(ParserFixture, ComponentStringsAndSettings) {
    // SetStrings parses at once through the linked parser. Strings returns the three lines as
    // given while TextCurrent holds.
    logic.SetStrings({"(deffuzzy a (range 0 10)", "  (values (term t (tri 0 5 10))))", "(deffuzzy b)"});
    EXPECT_EQ(logic.Items().Count(), 2);
    EXPECT_TRUE(logic.TextCurrent());
    EXPECT_EQ(logic.Strings().size(), 3u);  // the lines as given
    logic.Items()[0]->Items()[0]->Values().SetY(1, 0.5);
    // Changing a point clears TextCurrent. Strings is then rebuilt from the model as one text per
    // variable. Variable b, read without a range, is written with 0..100.
    EXPECT_FALSE(logic.TextCurrent());
    const auto& rebuilt = logic.Strings();
    ASSERT_EQ(rebuilt.size(), 2u);
    EXPECT_EQ(rebuilt[1], "(deffuzzy b \r\n    (range 0.0000 100.0000)\r\n    (values \r\n    )\r\n)");
    EXPECT_NE(rebuilt[0].find("(term t ((0.0000 0.0000) (5.0000 0.5000) (10.0000 0.0000) ))"), std::string::npos);

    // With a parser a set's term text is its name.
    EXPECT_EQ(logic.Items()[0]->Items()[0]->TermText(), "t");

    // The component's function count shapes the functions.
    logic.SetNumFunctionValues(5);
    // With 5 function values, the s term gets 5 points instead of the 7 seen in SpeedExample.
    logic.SetStrings({"(deffuzzy c (values (term s (s 0 100))))"});
    EXPECT_EQ(logic.Items()[0]->Items().Find("s")->Values().Count(), 5);

    // A logic with no parser throws EFzyException from SetStrings. A parser with no logic throws
    // EFzyParseException.
    TFuzzyLogic bare;
    EXPECT_EQ([&] {
        try {
            bare.SetStrings({"(deffuzzy x)"});
        } catch (const EFzyException& e) {
            return std::string(e.what());
        }
        return std::string();
    }(), "Parser not assigned.  Cannot parse");

    TOXFuzzyLogicParser lone;
    EXPECT_THROW(lone.ParseFuzzyLogic("(deffuzzy x)"), EFzyParseException);
    // Destroying either side clears the other's link.
    {
        TFuzzyLogic temp;
        lone.SetFuzzyLogic(&temp);
        temp.SetParser(&lone);
    }
    EXPECT_EQ(lone.FuzzyLogic(), nullptr);
}

TEST_F(ParserFixture, EventsAndExpressionValues) {
    // OnParseFuzzySet fires for each term in order, and OnParseFuzzyVariable fires after all of
    // that variable's terms.
    std::vector<std::string> log;
    parser.OnParseFuzzySet = [&](void*, TFuzzySet* s) { log.push_back("set " + s->Name()); };
    parser.OnParseFuzzyVariable = [&](void*, TFuzzyVariable* v) { log.push_back("var " + v->Name()); };
    // An unknown function "flat" is handled by the hook, which fills the result with a flat line
    // at its argument. Setting handled accepts the result, so term a has membership 0.5 at 20.
    parser.OnCalcFuzzyFunction = [&](TCustomFuzzyLogicParser*, const std::string& name, TFuzzyStreamTokenList& args,
                                     TRef<TFuzzySet>& result, bool& handled) {
        if (name != "flat") return;
        result->Values().Add(0, args.Token(0)->Number());
        result->Values().Add(100, args.Token(0)->Number());
        handled = true;
    };
    parser.ParseFuzzyLogic("(deffuzzy e (values (term a (flat 0.5)) (term b (tri 0 50 100))))");
    EXPECT_EQ(log, (std::vector<std::string>{"set a", "set b", "var e"}));
    TFuzzyVariable* e = logic.Items().Find("e");
    EXPECT_NEAR(e->Items().Find("a")->Membership(20), 0.5, 1e-12);

    std::string seen;
    parser.OnEvalExpression = [&](TCustomFuzzyLogicParser*, TFuzzyVariable*, const std::string& expr,
                                  TRef<TFuzzySet>&) { seen = expr; };
    // The hook receives the expression in postfix order, each item followed by a space: "very a or
    // b" arrives as "a very b or ". The symmetric (tri 0 50 100) gives 50 under the default method
    // and exactly 50 under mean of maxima.
    EXPECT_NEAR(parser.EvalFuzzyValue(*e, "b"), 50, 1e-9);
    EXPECT_EQ(seen, "b ");
    parser.EvalFuzzyExpression(*e, "very a or b");
    EXPECT_EQ(seen, "a very b or ");
    // An empty expression yields a set named "__Empty" that writes as "()". A bare number yields a
    // set named after it.
    EXPECT_EQ(parser.EvalFuzzyExpression(*e, "")->Name(), "__Empty");
    logic.SetDefuzzificationMethod(TDefuzzificationMethod::dmMeanOfMaxima);
    EXPECT_EQ(parser.EvalFuzzyValue(*e, "b"), 50);
    EXPECT_EQ(parser.EvalFuzzyExpression(*e, "20")->Name(), "20");
    EXPECT_EQ(parser.FuzzySetText(*parser.EvalFuzzyExpression(*e, ""), true), "()");
}

TEST_F(ParserFixture, ReferenceCountedFamily) {
    TRef<TIFuzzyVariable> v = MakeRef<TIFuzzyVariable>();
    v->SetName("temp");
    v->SetParser(&parser);
    // ParseFuzzySet returns the set without adding it to v. The test adds it itself, so v holds
    // exactly one item.
    TRef<TIFuzzySet> hot = parser.ParseFuzzySet(*v, "(term hot (s 50 80))");
    ASSERT_TRUE(hot);
    hot->SetDefined(true);
    v->Items().Add(hot);
    // The result refers to v and is named after the expression text. It is not added to v, and hot
    // keeps its name.
    TRef<TIFuzzySet> r = parser.EvalFuzzyExpression(*v, "very hot");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->IVariable(), v.Get());
    EXPECT_EQ(r->Name(), "very hot");
    EXPECT_EQ(hot->Name(), "hot");
    EXPECT_EQ(v->Items().Count(), 1);
    EXPECT_EQ(r->PrintForm(), "very hot");  // the parser writes the name
    EXPECT_NEAR(parser.EvalFuzzyValue(*v, "hot"), hot->CenterOfGravity(), 1e-12);
    EXPECT_NE(parser.FuzzyVariableText(*v).find("(term hot (s 50.0000 80.0000))"), std::string::npos);
    // The fixture's parser is linked to a plain TFuzzyLogic, so ParseFuzzyVariable here is refused
    // with the type message.
    try {
        parser.ParseFuzzyVariable("(deffuzzy x)");
        FAIL();
    } catch (const EFzyParseException& e) {
        EXPECT_STREQ(e.what(), "FuzzyLogic property must be of type TIFuzzyLogic or descendant");
    }
    v->SetParser(nullptr);
}
