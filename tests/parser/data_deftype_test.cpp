// deftype: kinds, parents, constraint clauses, fuzzy types with their
// variables and terms, fuzzy slots, and the printed form read back.
#include "parser/DataParserFixture.h"

using namespace ie;
using namespace ie::test;

namespace {

// Adds a helper that turns a deftype's text into its printed form.
class DefTypeTest : public DataParserTest {
protected:
    // Any print-out or error from the run is answered as is. Only a silent run reaches the printed
    // form, and "no type" marks a run that defined nothing under the name.
    std::string Printed(const std::string& text, const std::string& name) {
        std::string r = Run(text);
        if (!r.empty()) return r;
        return Type(name) ? Type(name)->PrintForm() : "no type";
    }
};

// NUMBER prints as INTEGER FLOAT, and ?VARIABLE as a type expands to the full list of kinds. Range
// bounds of a numeric type print as whole numbers (0.5 1.5 becomes 0 1). Allowed symbols print as
// quoted strings, and units print before cardinality whatever order they were written in.
TEST_F(DefTypeTest, PrintsBackItsClauses) {
    struct Case {
        const char* text;
        const char* printed;
    } cases[] = {
        {"(deftype t extends (type NUMBER) (range 0 10))",
         "(deftype t extends (type INTEGER FLOAT)\r\n    (range 0 10) \r\n)"},
        {"(deftype t extends (type NUMBER) (range 0.5 1.5))",
         "(deftype t extends (type INTEGER FLOAT)\r\n    (range 0 1) \r\n)"},
        {"(deftype t extends (type FLOAT) (range ?VARIABLE 3))",
         "(deftype t extends (type FLOAT)\r\n    (range ?VARIABLE 3) \r\n)"},
        {"(deftype t \"a note\" extends (type STRING) (units \"m s\") (allowed-strings a b))",
         "(deftype t \r\n    \"a note\"\r\n    extends (type STRING)\r\n    (units \"m s\")\r\n"
         "    (allowed-strings \"a\" \"b\" )\r\n)"},
        {"(deftype t extends (type ?VARIABLE) (cardinality 1 ?VARIABLE) (units kg))",
         "(deftype t extends (type ATOM STRING INTEGER FACTID FLOAT FACT DESCRIPTOR OBJECT CLASS EXTERNALADDRESS)"
         "\r\n    (units kg)\r\n    (cardinality 1 ?VARIABLE) \r\n)"},
        {"(deftype t extends (type))", "(deftype t extends (type )\r\n)"},
    };
    // Each deftype text must print exactly as given; the text labels a mismatch.
    for (const auto& c : cases) EXPECT_EQ(Printed(c.text, "t"), c.printed) << c.text;
}

// Round trip: the printed form, parsed again, replaces "t" with a new object that Equals the first
// and prints the same text, so printing loses none of these clauses.
TEST_F(DefTypeTest, PrintedTypesReadBackEqual) {
    const char* texts[] = {
        "(deftype t extends (type NUMBER) (range -5 10) (allowed-numbers 1 2.5))",
        "(deftype t \"c\" extends (type LEXEME) (allowed-values a \"b\" 1 2.0) (cardinality 0 3) (units u))",
        "(deftype t extends (type SYMBOL) (allowed-symbols x) (allowed-integers 4))",
    };
    for (const char* text : texts) {
        ASSERT_EQ(Run(text), "") << text;
        IIEDefinedType first = Type("t");
        const std::string printed = first->PrintForm();
        ASSERT_EQ(Run(printed), "") << printed;
        // Re-running the printed text registers a new type object under the same name.
        EXPECT_NE(Type("t"), first);
        EXPECT_TRUE(Type("t")->Equals(first.Get())) << printed;
        EXPECT_EQ(Type("t")->PrintForm(), printed);
    }
}

// A parent named in the type list passes on its kinds (INTEGER FLOAT after the child's own
// STRING), its range and its units, but not its comment.
TEST_F(DefTypeTest, AParentGivesItsConstraintsAndKinds) {
    ASSERT_EQ(Run("(deftype money \"cash\" extends (type NUMBER) (range 0 100) (units EUR))"
                  "(deftype label extends (type money STRING) (cardinality 1 2))"),
              "");
    IIEDefinedType label = Type("label");
    EXPECT_EQ(label->Ancestor(), Type("money"));
    EXPECT_EQ(label->Name(), "label");
    EXPECT_EQ(label->Comment(), "");
    EXPECT_EQ(label->BaseTypes(), (TIETypes{TIEType::dtString, TIEType::dtInteger, TIEType::dtFloat}));
    EXPECT_TRUE(label->RangeLimited());
    EXPECT_EQ(label->MaxRange(), 100.0);
    EXPECT_EQ(label->Units(), "EUR");
    // clauses the parent states already are not repeated
    EXPECT_EQ(label->PrintForm(), "(deftype label extends (type money STRING)\r\n    (cardinality 1 2) \r\n)");
}

TEST_F(DefTypeTest, BoundsComeFromGlobalsAndCalls) {
    // Range bounds are evaluated while parsing: (- 0 5) gives -5, and the global gives 50.
    ASSERT_EQ(Run("(defglobal ?*hi* = 50)(deftype t extends (type INTEGER) (range (- 0 5) ?*hi*))"), "");
    EXPECT_EQ(Type("t")->MinRange(), -5.0);
    EXPECT_EQ(Type("t")->MaxRange(), 50.0);
}

// The parse event fires once for each deftype in text order, and each type is owned by the engine
// that parsed it.
TEST_F(DefTypeTest, EventsFireOncePerType) {
    std::vector<std::string> seen;
    engine.Parser().OnParseDefinedType = [&](TIEClipsParser&, const IIEDefinedType& t) { seen.push_back(t->Name()); };
    ASSERT_EQ(Run("(deftype a extends (type INTEGER)) (deftype b extends (type a))"), "");
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(Type("a")->Owner(), &engine);
}

// The engine has no fuzzy variables yet: a stand-in engine side gives them.
class FuzzyTypeTest : public DefTypeTest {
protected:
    // The host is switched before any text runs, so temp and its terms are filed with the host
    // rather than the engine.
    FuzzyTypeTest() { UseFakeHost(); }
    // A fuzzy type over 0..40 with two terms, cold and hot, shared by the fuzzy tests.
    const char* kTemp =
        "(deftype temp \"air\" extends (type FUZZY) (range 0 40) (units \"deg C\")"
        " (values (term cold ((0 1) (10 0))) (term hot ((30 0) (40 1)))))";
};

TEST_F(FuzzyTypeTest, ReadsTheVariableAndItsTerms) {
    std::vector<std::string> events;
    // The events show each term's set reported as it is read, and the variable only after its
    // whole values clause.
    engine.Parser().OnParseFuzzySet = [&](TIEClipsParser&, const TRef<IFuzzySet>& s) {
        events.push_back("set " + s->PrintForm());
    };
    engine.Parser().OnParseFuzzyVariable = [&](TIEClipsParser&, const IFuzzyVariableRef& v) {
        events.push_back("variable " + v->Name());
    };
    ASSERT_EQ(Run(kTemp), "");
    EXPECT_EQ(events, (std::vector<std::string>{"set cold", "set hot", "variable temp"}));
    IIEDefinedType temp = Type("temp");
    ASSERT_TRUE(temp->FuzzyVariable());
    EXPECT_EQ(temp->BaseTypes(), TIETypes{TIEType::dtFuzzy});
    EXPECT_EQ(temp->FuzzyVariable()->Name(), "temp");
    EXPECT_EQ(temp->FuzzyVariable()->Minimum(), 0.0);
    EXPECT_EQ(temp->FuzzyVariable()->Maximum(), 40.0);
    EXPECT_EQ(temp->Units(), "deg C");
    // The range prints with four decimals here, unlike the whole-number bounds of non-fuzzy types.
    EXPECT_EQ(temp->PrintForm(),
              "(deftype temp \r\n    \"air\"\r\n    extends (type FUZZY)\r\n    (range 0.0000 40.0000)\r\n"
              "    (units \"deg C\")\r\n    (values \r\n        (term cold (tri 0.0000 1.0000 2.0000))\r\n"
              "        (term hot (tri 0.0000 1.0000 2.0000))\r\n    ))");
}

TEST_F(FuzzyTypeTest, FuzzySlotsReadTermsIntoFuzzyValues) {
    ASSERT_EQ(Run(kTemp), "");
    ASSERT_EQ(Run("(deftemplate w (slot t (type temp) (default cold)) (multislot ts (type temp)))"), "");
    // A term name given as a slot default becomes a fuzzy value whose set belongs to temp's
    // variable.
    const IIEValue& def = Slot("w", "t")->SlotDefault();
    ASSERT_TRUE(def->Is(TIEType::dtFuzzy));
    EXPECT_TRUE(Type("temp")->FuzzyVariable()->OwnsSet(*def->AsFuzzy()));
    EXPECT_EQ(def->PrintForm(), "cold");

    // Parses one fact through the parser and answers the kind and print form of t, then the print
    // form of ts, or the exception text on failure.
    auto fact = [&](const std::string& text) -> std::string {
        try {
            IFactRef f = With(text, [](TIEClipsParser& p) { return p.ParseFact(); });
            const IIEValue& t = f->GetSlotValue("t");
            const IIEValue& ts = f->GetSlotValue("ts");
            return std::string(KindName(t->DType())) + " " + t->PrintForm() + " | " + ts->PrintForm();
        } catch (const std::exception& e) {
            return e.what();
        }
    };
    EXPECT_EQ(fact("(w (t hot))"), "dtFuzzy hot | ");
    // A variable in a fuzzy slot stays a dtVariable; it is not read as a term.
    EXPECT_EQ(fact("(w (t ?x) (ts hot))"), "dtVariable ?x | hot ");
    EXPECT_EQ(fact("(w (t warm))"),
              "Parsing Error, Invalid Fuzzy Expression: warm in ParseValue at line 1: ( w ( t warm ");
    // a cardinality is the one constraint a fuzzy slot takes
    ASSERT_EQ(Run("(deftemplate v (multislot ts (type temp) (cardinality 1 2)))"), "");
    // The slot gets its own type information holding the cardinality instead of sharing temp's
    // type object.
    EXPECT_EQ(Slot("v", "ts")->ExtendedTypeInfo()->MaxCardinality(), 2);
    EXPECT_NE(Slot("v", "ts")->ExtendedTypeInfo(), Type("temp"));
}

}  // namespace
