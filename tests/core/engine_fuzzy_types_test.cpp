// Fuzzy deftypes on the real engine: the engine's fuzzy variables, terms of
// every kind, the printed form read back, automatic terms, fuzzy slot
// defaults, the engine as fuzzy parser, and the errors of term definitions.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

#include "core/EngineFuzzy.h"
#include "core/FactTemplate.h"
#include "core/InferenceEngine.h"
#include "fuzzy/FuzzyTypeVariable.h"
#include "values/Exceptions.h"

using namespace ie;
using ::testing::HasSubstr;

namespace {

// Each term uses a different form: a point list, z, pi, tri, s, a hedge applied to another term, a
// bare number and beta. Auto terms are switched off wherever this exact text is compared, so that
// no extra terms appear in the output.
const char* const kTemp =
    "(deftype temp \"air\" extends (type FUZZY) (range 0 40) (units C)"
    " (values (term cold ((0 1) (10 0)))"
    "         (term cool (z 5 15))"
    "         (term mild (pi 20 5))"
    "         (term warm (tri 15 25 35))"
    "         (term hot (s 25 35))"
    "         (term nice very warm)"
    "         (term five 5)"
    "         (term bell (beta 20 10 4 2))))";

// The expected printed form of kTemp. Numbers carry four decimals, lines end in CRLF, and a point
// list keeps a space before its closing paren. The bare number 5 comes back as the triangle (tri 5
// 5 5), while the hedged term keeps its source text.
const char* const kTempPrinted =
    "(deftype temp \r\n    \"air\"\r\n    extends (type FUZZY)\r\n"
    "    (range 0.0000 40.0000)\r\n"
    "    (units C)\r\n"
    "    (values \r\n"
    "        (term cold ((0.0000 1.0000) (10.0000 0.0000) ))\r\n"
    "        (term cool (z 5.0000 15.0000))\r\n"
    "        (term mild (pi 20.0000 5.0000))\r\n"
    "        (term warm (tri 15.0000 25.0000 35.0000))\r\n"
    "        (term hot (s 25.0000 35.0000))\r\n"
    "        (term nice very warm)\r\n"
    "        (term five (tri 5.0000 5.0000 5.0000))\r\n"
    "        (term bell (beta 20.0000 10.0000 4.0000 2.0000))\r\n"
    "    ))";

class EngineFuzzyTypes : public ::testing::Test {
protected:
    // Runs text; answers "" or the error message.
    std::string Run(const std::string& text) {
        try {
            engine.ParseString(text);
        } catch (const std::exception& e) {
            return e.what();
        }
        return "";
    }

    TIFuzzyVariable& Variable(const std::string& type) {
        IIEDefinedType t = engine.FindDefinedType(type);
        EXPECT_TRUE(t);
        // TFuzzyTypeVariable::Of converts the type's generic fuzzy variable into the concrete
        // variable that owns the terms and the parser.
        TIFuzzyVariable* v = TFuzzyTypeVariable::Of(t->FuzzyVariable().Get());
        EXPECT_NE(v, nullptr);
        return *v;
    }

    TFuzzySet& Term(const std::string& type, const std::string& name) {
        TFuzzySet* s = Variable(type).Items().Find(name);
        // Streaming the name into the failure message shows which lookup failed.
        EXPECT_NE(s, nullptr) << name;
        return *s;
    }

    TInferenceEngine engine;
};

TEST_F(EngineFuzzyTypes, TermsOfEveryKindPrintBackExactlyAndReadBackTheSame) {
    // Without this, automatic terms would be added to temp, and the printed form would no longer
    // equal kTempPrinted.
    engine.SetFuzzyAutoTerms(false);
    ASSERT_EQ(Run(kTemp), "");
    IIEDefinedType temp = engine.FindDefinedType("temp");
    EXPECT_EQ(temp->BaseTypes(), TIETypes{TIEType::dtFuzzy});
    EXPECT_EQ(temp->Units(), "C");
    EXPECT_EQ(temp->PrintForm(), kTempPrinted);

    // The sets behind the texts.
    EXPECT_DOUBLE_EQ(Term("temp", "cold").Membership(5), 0.5);
    // cool is (z 5 15), so membership has fallen to 0 at its right end, 15.
    EXPECT_DOUBLE_EQ(Term("temp", "cool").Membership(15), 0.0);
    EXPECT_DOUBLE_EQ(Term("temp", "mild").Membership(20), 1.0);
    // warm is (tri 15 25 35). At 30 it is halfway down the right side: (35 - 30) / (35 - 25) =
    // 0.5.
    EXPECT_DOUBLE_EQ(Term("temp", "warm").Membership(30), 0.5);
    // At 25 + 10/3, warm is (35 - 28.33) / 10 = 2/3, and squaring gives 4/9. The point is not
    // exact in floating point, hence EXPECT_NEAR.
    EXPECT_NEAR(Term("temp", "nice").Membership(25 + 10.0 / 3), 4.0 / 9, 1e-9);  // very: squared
    EXPECT_DOUBLE_EQ(Term("temp", "warm").Membership(30), 0.5);   // the term itself is untouched
    // The bare number stands for a set that is fully true at exactly 5.
    EXPECT_DOUBLE_EQ(Term("temp", "five").Membership(5), 1.0);
    EXPECT_DOUBLE_EQ(Term("temp", "bell").Membership(20), 1.0);
    // Every term, whatever its form, must end up with a defined set.
    for (const auto& t : Variable("temp").Items()) EXPECT_TRUE(t->Defined()) << t->Name();

    // The printed form is construct text that gives the same type again.
    TInferenceEngine other;
    // The second engine also needs auto terms off, so that reading the text back cannot add terms
    // the first type lacks.
    other.SetFuzzyAutoTerms(false);
    other.ParseString(temp->PrintForm());
    IIEDefinedType again = other.FindDefinedType("temp");
    ASSERT_TRUE(again);
    EXPECT_EQ(again->PrintForm(), kTempPrinted);
    // Equals compares the rebuilt type with the first one, beyond matching the printed text.
    EXPECT_TRUE(again->Equals(temp.Get()));
}

TEST_F(EngineFuzzyTypes, TermValuesMayBeExpressionsGlobalsAndCalls) {
    engine.SetFuzzyAutoTerms(false);
    // ?*mid* is 20, so a's middle point is (20 1) and b is (tri 10 20 30). The hedged forms are
    // parsed both as bare words and inside a quoted string with brackets.
    ASSERT_EQ(Run("(defglobal ?*mid* = 20)"
                  "(deftype t extends (type FUZZY) (range 0 40)"
                  " (values (term a ((0 0) (?*mid* 1) (40 0)))"
                  "         (term b (tri (- ?*mid* 10) ?*mid* (+ ?*mid* 10)))"
                  "         (term c extremely a or b)"
                  "         (term d \"very [ a and b ]\")))"),
              "");
    EXPECT_DOUBLE_EQ(Term("t", "a").Membership(20), 1.0);
    // b at 15: (15 - 10) / (20 - 10) = 0.5.
    EXPECT_DOUBLE_EQ(Term("t", "b").Membership(15), 0.5);
    // At 15, a is 15/20 = 0.75. A result of 0.5 shows the hedge binds to a alone and lowers it
    // below b, rather than hedging the whole union.
    EXPECT_NEAR(Term("t", "c").Membership(15), 0.5, 1e-9);  // the union's larger side is b
    // At 20 both a and b are 1, so their intersection is 1, and a hedge leaves 1 unchanged.
    EXPECT_DOUBLE_EQ(Term("t", "d").Membership(20), 1.0);
    EXPECT_GT(Term("t", "d").Membership(15), 0.0);
    // At 15 the intersection is min(0.75, 0.5) = 0.5. very squares this to 0.25, which lies
    // strictly between 0 and 0.5.
    EXPECT_LT(Term("t", "d").Membership(15), 0.5);  // below b: very of the intersection
    // A point list holding a global is written as its points.
    EXPECT_EQ(FuzzyTermText(Term("t", "a")), "(term a ((0.0000 0.0000) (20.0000 1.0000) (40.0000 0.0000) ))");
    // An expression term is written back as its source words, not as points.
    EXPECT_EQ(FuzzyTermText(Term("t", "c")), "(term c extremely a or b)");
}

TEST_F(EngineFuzzyTypes, FiledTypesGetTheThresholdAndTheMissingAutomaticTerms) {
    // The threshold is set before the deftype, so the new variable picks it up when it is created.
    engine.SetFuzzyEqualsThreshold(0.25);
    ASSERT_EQ(Run("(deftype t extends (type FUZZY) (range 0 10) (values (term low ((0 0) (10 1)))))"), "");
    TIFuzzyVariable& v = Variable("t");
    EXPECT_DOUBLE_EQ(v.Threshold(), 0.25);
    // With auto terms on, the written term low plus two added terms gives three.
    ASSERT_EQ(v.Items().Count(), 3);
    // A term of an automatic name is kept; the others are added after it.
    EXPECT_DOUBLE_EQ(Term("t", "low").Membership(10), 1.0);
    EXPECT_EQ(engine.FindDefinedType("t")->PrintForm(),
              "(deftype t extends (type FUZZY)\r\n    (range 0.0000 10.0000)\r\n    (values \r\n"
              "        (term low ((0.0000 0.0000) (10.0000 1.0000) ))\r\n"
              "        (term medium (tri 0.0000 5.0000 10.0000))\r\n"
              "        (term high ((0.0000 0.0000) (10.0000 1.0000) ))\r\n    ))");

    // From here on, new types get only the terms they write.
    engine.SetFuzzyAutoTerms(false);
    ASSERT_EQ(Run("(deftype u extends (type FUZZY) (range 0 10) (values (term x 5)))"), "");
    EXPECT_EQ(Variable("u").Items().Count(), 1);
}

TEST_F(EngineFuzzyTypes, FuzzySlotsTakeTermsAndExpressionsAsDefaults) {
    // kTemp is parsed with auto terms on here, which is why the default "medium" further down can
    // be found.
    ASSERT_EQ(Run(kTemp), "");
    ASSERT_EQ(Run("(deftemplate w (slot a (type temp) (default cold)) (slot b (type temp) (default very hot))"
                  " (slot c (type temp)) (slot d (type temp) (default medium)))"),
              "");
    IFactTemplate w = engine.FindTemplate("w");
    ASSERT_TRUE(w);
    // Each call looks up the slot by name again and returns its default value.
    auto def = [&](const char* slot) { return w->SlotByName(slot)->SlotDefault(); };
    ASSERT_TRUE(def("a")->Is(TIEType::dtFuzzy));
    EXPECT_EQ(def("a")->PrintForm(), "cold");
    // Pointer equality shows that a named default refers to the term's own set.
    EXPECT_EQ(def("a")->AsFuzzy().Get(), static_cast<IFuzzySet*>(&Term("temp", "cold")));
    EXPECT_EQ(def("b")->PrintForm(), "very hot");
    // hot is (s 25 35), which is 0.5 at 30 (checked next). very squares that to 0.25.
    EXPECT_DOUBLE_EQ(static_cast<TFuzzySet*>(def("b")->AsFuzzy().Get())->Membership(30), 0.25);
    EXPECT_DOUBLE_EQ(Term("temp", "hot").Membership(30), 0.5);
    EXPECT_EQ(def("d")->PrintForm(), "medium");  // an automatic term
    // The type's default value is the empty term, printed without a name.
    IIEValue c = engine.FindDefinedType("temp")->CreateDefaultValue(false);
    ASSERT_TRUE(c->Is(TIEType::dtFuzzy));
    EXPECT_EQ(c->PrintForm(), "");
    // The empty default is the variable's own term named __Empty.
    EXPECT_EQ(c->AsFuzzy().Get(), static_cast<IFuzzySet*>(&Term("temp", "__Empty")));
    // A hedged expression, not only a plain term name, counts as a valid value of the type.
    EXPECT_TRUE(engine.FindDefinedType("temp")->IsValidValue(def("b")));

    EXPECT_THAT(Run("(deftemplate v (slot a (type temp) (default warmish)))"),
                HasSubstr("Invalid Fuzzy Expression: warmish"));
}

TEST_F(EngineFuzzyTypes, BadTermDefinitionsRaiseParseErrors) {
    // Each case adds one more term after a, and the appended "))" closes the values list and the
    // deftype.
    const std::string head = "(deftype t extends (type FUZZY) (range 0 10) (values (term a ((0 0) (10 1))) ";
    struct Case {
        const char* terms;
        const char* message;
    } cases[] = {
        {"(term b warmish)", "Invalid item in fuzzy expression: warmish in ParseFuzzySet"},
        {"(term b very)", "Missing fuzzy operand to be modified by hedge: very in ParseFuzzySet"},
        {"(term b very [ a)", "Missing Fuzzy Close Bracket in expression in ParseFuzzySet"},
        {"(term b a a)", "Invalid item in fuzzy expression: a in ParseFuzzySet"},
        {"(term very ((0 1)))", "Invalid fuzzy set name, \"very\" is a reserved word in ParseFuzzySet"},
        // The fuzzy package's tri checks its own argument count.
        {"(term b (tri 1 2))", "Too few arguments for tri"},
        {"(term b (z 8 2))", "Invalid range arguments.  Left (8.0000) is greater than right (2.0000)"},
        {"(trem b 1)", "Expected \"( term\""},
        {"(term b 1 ", "Expected \")\""},
    };
    // After each error no type t may be registered, so the next case can define t again from
    // scratch.
    for (const Case& c : cases) {
        EXPECT_THAT(Run(head + c.terms + "))"), HasSubstr(c.message)) << c.terms;
        EXPECT_FALSE(engine.FindDefinedType("t")) << c.terms;
    }
}

TEST_F(EngineFuzzyTypes, TheEngineIsTheFuzzyParserOfItsVariables) {
    ASSERT_EQ(Run(kTemp), "");
    TIFuzzyVariable& v = Variable("temp");
    // The variable's parser is the engine's own fuzzy parser object.
    ASSERT_EQ(v.Parser(), engine.FuzzyParser());
    IFuzzyParser& p = *v.Parser();

    TRef<TIFuzzySet> set;
    // warm is (tri 15 25 35) and evaluates to 25. The out-parameter receives the term itself.
    EXPECT_NEAR(p.EvalFuzzyValue(v, "warm", &set), 25.0, 1e-9);
    EXPECT_EQ(set.Get(), &Term("temp", "warm"));
    // At 20, cold (0 beyond 10) and hot (0 below 25) are both 0, so their union is 0 and its
    // complement is 1.
    TRef<TIFuzzySet> e = p.EvalFuzzyExpression(v, "not [ cold or hot ]");
    EXPECT_DOUBLE_EQ(e->Membership(20), 1.0);
    EXPECT_EQ(e->Variable(), &v);
    // A stray close bracket is rejected with EOXException.
    EXPECT_THROW(p.EvalFuzzyExpression(v, "cold ) hot"), EOXException);

    // A term text gives a named set of the variable that is not a term.
    TRef<TIFuzzySet> t = p.ParseFuzzySet(v, "(term tepid (tri 10 20 30))");
    // Passing true gives the full term text; passing false gives only the name.
    EXPECT_EQ(p.FuzzySetText(*t, true), "(term tepid (tri 10.0000 20.0000 30.0000))");
    EXPECT_EQ(p.FuzzySetText(*t, false), "tepid");
    EXPECT_FALSE(t->IsTerm());
    // Parsing a term text does not add it to the variable's items.
    EXPECT_FALSE(v.Items().Find("tepid"));

    // ParseFuzzyVariable reads only the range and values clauses, and its text omits the deftype
    // head.
    TRef<TIFuzzyVariable> parsed = p.ParseFuzzyVariable("(range 0 10) (values (term x (s 2 8)))");
    EXPECT_EQ(p.FuzzyVariableText(*parsed),
              "    (range 0.0000 10.0000)\r\n    (values \r\n        (term x (s 2.0000 8.0000))\r\n    )");
}

TEST_F(EngineFuzzyTypes, VariablesForgetTheParserOfAnEngineThatIsGone) {
    // Declared outside the block so they outlive the engine that created them.
    IIEDefinedType kept;
    IIEValue value;
    {
        // Holding the engine in a unique_ptr destroys it at the end of the block.
        auto e = std::make_unique<TInferenceEngine>();
        e->ParseString(kTemp);
        kept = e->FindDefinedType("temp");
        value = IIEValue(new TIEValue(kept->FuzzyVariable()->EvalExpression("cold")));
        // While the engine exists, the value prints through its parser as just the term name.
        EXPECT_EQ(value->PrintForm(), "cold");
    }
    // The printed value no longer asks the parser; it writes its definition.
    EXPECT_EQ(value->PrintForm(), "(cold (0.0000 1.0000) (10.0000 0.0000) )");
    // Destroying the engine cleared the parser pointer held by the surviving variable.
    EXPECT_EQ(TFuzzyTypeVariable::Of(kept->FuzzyVariable().Get())->Parser(), nullptr);
}

}  // namespace
