// Every message of the data constructs, with its context, line and echo.
#include "parser/DataParserFixture.h"

using namespace ie;
using namespace ie::test;

namespace {

class DataErrorTest : public DataParserTest {
protected:
    // Defines money with range 0..100, which the "default 200" row relies on; the result of this
    // run is not checked.
    DataErrorTest() { Run("(deftype money extends (type NUMBER) (range 0 100))"); }
};

// Fuzzy types need fuzzy variables, which a stand-in engine side gives.
class FuzzyErrorTest : public DataParserTest {
protected:
    // The host is set before temp is defined, so temp's only term is cold and "warm" has no match.
    FuzzyErrorTest() {
        UseFakeHost();
        Run("(deftype temp extends (type FUZZY) (values (term cold ((0 1) (10 0)))))");
    }
};

// Each message names the failing parse routine and line, then echoes the tokens read so far,
// separated by spaces, up to the one that failed.
TEST_F(FuzzyErrorTest, MessagesCarryTheirContext) {
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {"(deftemplate p (slot x (type temp) (range 0 1)))",
         "Parsing Error, Invalid attempt to modify fuzzy type in fact template slot, fuzzy types cannot be modified in ParseFactTemplateSlot at line 1: ( deftemplate p ( slot x ( type temp ) ( range "},
        {"(deftemplate p (slot x (type temp) (allowed-symbols a)))",
         "Parsing Error, Invalid attempt to modify fuzzy type in fact template slot, fuzzy types cannot be modified in ParseFactTemplateSlot at line 1: ( deftemplate p ( slot x ( type temp ) ( allowed-symbols "},
        {"(deftemplate p (slot x (type temp) (default warm)))",
         "Parsing Error, Invalid Fuzzy Expression: warm in ParseValue at line 1: ( deftemplate p ( slot x ( type temp ) ( default warm "},
        {"(deftype t extends (type FUZZY) (range 0 ?x))",
         "Parsing Error, Expected value missing in ParseFuzzyVariable at line 1: ( deftype t extends ( type FUZZY ) ( range 0 ?x "},
        {"(deftype t extends (type FUZZY) (limits 0 1))",
         "Parsing Error, Missing keyword.  Expected \"range, units, or values\" in ParseFuzzyVariable at line 1: ( deftype t extends ( type FUZZY ) ( limits "},
        {"(deftype t extends (type FUZZY) (values (cold 1)))",
         "Parsing Error, Expected \"( term\" in ParseFuzzySet at line 1: ( deftype t extends ( type FUZZY ) ( values ( cold "},
        {"(deftype t extends (type FUZZY) (values (term cold)))",
         "Parsing Error, Expected value missing in ParseFuzzySet at line 1: ( deftype t extends ( type FUZZY ) ( values ( term cold "},
        {"(deftype t extends (type FUZZY) (values (term cold ((0 1)) 2 &)))",
         "Parsing Error, Expected \")\" in ParseFuzzySet at line 1: ( deftype t extends ( type FUZZY ) ( values ( term cold ( ( 0 1 ) ) 2 & "},
        {"(deftype t extends (type FUZZY) (range 0 1 2))",
         "Parsing Error, Expected \")\" in ParseFuzzyVariable at line 1: ( deftype t extends ( type FUZZY ) ( range 0 1 2 "},
    };
    // Run prefixes a failure with "ERROR: ", so that prefix is joined to each expected message.
    for (const auto& c : cases) EXPECT_EQ(Run(c.text), std::string("ERROR: ") + c.message) << c.text;
}


TEST_F(DataErrorTest, MessagesCarryTheirContext) {
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {"(deftemplate)",
         "Parsing Error, Missing name in ParseFactTemplate at line 1: ( deftemplate ) "},
        {"(deftemplate p foo)",
         "Parsing Error, Expected \"(\", \"extends\", or \"is-a\" in ParseFactTemplate at line 1: ( deftemplate p foo "},
        {"(deftemplate p 12)",
         "Parsing Error, Expected \"(\", \"extends\", or \"is-a\" in ParseFactTemplate at line 1: ( deftemplate p 12 "},
        {"(deftemplate p extends 1)",
         "Parsing Error, Missing name of parent template to extend in ParseFactTemplate at line 1: ( deftemplate p extends 1 "},
        {"(deftemplate p is-a \"x\")",
         "Parsing Error, Missing name of type for fact template in ParseFactTemplate at line 1: ( deftemplate p is-a \\\"x\"\\ "},
        {"(deftemplate p is-a nope)",
         "Parsing Error, type name unknown or invalid: nope in ParseFactTemplate at line 1: ( deftemplate p is-a nope "},
        {"(deftemplate a:b)",
         "Parsing Error, a:b contains unexpected character: \":\" in ParseFactTemplate at line 1: ( deftemplate a:b "},
        {"(deftemplate p (slots x))",
         "Parsing Error, Invalid slot type: slots in ParseFactTemplateSlot at line 1: ( deftemplate p ( slots "},
        {"(deftemplate p (slot 1))",
         "Parsing Error, Bad Slot Name: 1 in ParseFactTemplateSlot at line 1: ( deftemplate p ( slot 1 "},
        {"(deftemplate p (slot a:b))",
         "Parsing Error, a:b contains unexpected character: \":\" in ParseFactTemplateSlot at line 1: ( deftemplate p ( slot a:b "},
        {"(deftemplate p (slot x (1)))",
         "Parsing Error, Invalid slot qualifier: 1 in ParseFactTemplateSlot at line 1: ( deftemplate p ( slot x ( 1 "},
        {"(deftemplate p (slot x (colour red)))",
         "Parsing Error, Invalid slot qualifier: colour in ParseFactTemplateSlot at line 1: ( deftemplate p ( slot x ( colour "},
        {"(deftemplate p (slot x (type FUZZY) (units m)))",
         "Parsing Error, Invalid attempt to modify fuzzy type in fact template slot, fuzzy types cannot be modified in ParseFactTemplateSlot at line 1: ( deftemplate p ( slot x ( type FUZZY ) ( units "},
        {"(deftemplate p (slot x (default 1 2)))",
         "Parsing Error, Expected \")\" in ParseFactTemplateSlot at line 1: ( deftemplate p ( slot x ( default 1 2 "},
        {"(deftemplate p (slot x) foo)",
         "Parsing Error, Expected \")\" in ParseFactTemplate at line 1: ( deftemplate p ( slot x ) foo "},
        {"(deftemplate p (slot x foo))",
         "Parsing Error, Expected \")\" in ParseFactTemplate at line 1: ( deftemplate p ( slot x foo "},
        {"(deftemplate p (slot x (Range 0 10)))",
         "Parsing Error, Missing range statement in ParseFactTemplateSlot at line 1: ( deftemplate p ( slot x ( Range "},
        {"(deftemplate p (slot x (range a 1)))",
         "Parsing Error, Expected integer, variable, or function call for range in ParseFactTemplateSlot at line 1: ( deftemplate p ( slot x ( range a "},
        {"(deftemplate p (multislot x (cardinality 1 \"b\")))",
         "Parsing Error, Expected integer, variable, or function call for cardinality in ParseFactTemplateSlot at line 1: ( deftemplate p ( multislot x ( cardinality 1 \\\"b\"\\ "},
        {"(deftemplate p (slot x (range 0 ?*none*)))",
         "Parsing Error, Unknown variable name: *none* in ParseFactTemplateSlot at line 1: ( deftemplate p ( slot x ( range 0 ?*none* "},
        {"(deftemplate p (slot x (allowed-colours red)))",
         "Parsing Error, Expected allowed value argument for deftype, received allowed-colours in ParseFactTemplateSlot at line 1: ( deftemplate p ( slot x ( allowed-colours "},
        {"(deftemplate p (slot x (allowed-integers a)))",
         "Parsing Error, Not a integer type.  Value (a) is a dtAtom type in ParseFactTemplateSlot at line 1: ( deftemplate p ( slot x ( allowed-integers a "},
        {"(deftemplate p (slot x (type SYMBOL) (allowed-symbols a & b)))",
         "Parsing Error, Bad Slot Value: & in ParseFactTemplateSlot at line 1: ( deftemplate p ( slot x ( type SYMBOL ) ( allowed-symbols a & "},
        {"(deftemplate p (slot x (type SYMBOL) (allowed-symbols a b",
         "Parsing Error, Expected \")\" in ParseFactTemplateSlot at line 1: ( deftemplate p ( slot x ( type SYMBOL ) ( allowed-symbols a b EOF "},
        {"(deftemplate p (slot x (type FUZZY) (default cold)))",
         "Parsing Error, Fuzzy Type Definition needed to parse value in ParseValue at line 1: ( deftemplate p ( slot x ( type FUZZY ) ( default "},
        {"(deftemplate p (slot x (type money) (default 200)))",
         "Parsing Error, Value \"200\" is not valid, Range must be between 0.0000 and 100.0000 in ParseValue(SlotTypes) at line 1: ( deftemplate p ( slot x ( type money ) ( default 200 "},
        {"(deftemplate p (slot x (type FLOAT) (default \"a\")))",
         "Parsing Error, Not a FLOAT type.  Value (\"a\") is a dtString type for ParseValue slot in ParseValue(SlotTypes) at line 1: ( deftemplate p ( slot x ( type FLOAT ) ( default \\\"a\"\\ "},
        {"(deftemplate p (slot x (type STRING) (default =)))",
         "Parsing Error, \"=\" cannot appear as an atom within a fact in ParseValue at line 1: ( deftemplate p ( slot x ( type STRING ) ( default = "},
        {"(deffacts)",
         "Parsing Error, Missing name in ParseFactSet at line 1: ( deffacts ) "},
        {"(deffacts f (a) 12)",
         "Parsing Error, Expected \")\" in ParseFactSet at line 1: ( deffacts f ( a ) 12 "},
        {"(deffacts f (1))",
         "Parsing Error, Expected \"( <atom>\" in ParseFact at line 1: ( deffacts f ( 1 "},
        {"(deftype)",
         "Parsing Error, Missing name in ParseDefinedType at line 1: ( deftype ) "},
        {"(deftype t (range 1 2))",
         "Parsing Error, Missing keyword.  Expected \"extends\" in ParseDefinedType at line 1: ( deftype t ( "},
        {"(deftype t extends type)",
         "Parsing Error, Expected \"(\" in ParseDefinedType at line 1: ( deftype t extends type "},
        {"(deftype t extends (kind NUMBER))",
         "Parsing Error, Missing keyword.  Expected \"type\" in ParseDefinedType at line 1: ( deftype t extends ( kind "},
        {"(deftype t extends (type NUMBER)",
         "Parsing Error, Expected \")\" in ParseDefinedType at line 1: ( deftype t extends ( type NUMBER ) EOF "},
        {"(deftype t extends (type NUMBER) (range 1))",
         "Parsing Error, Expected integer, variable, or function call for range in ParseDefinedType at line 1: ( deftype t extends ( type NUMBER ) ( range 1 ) "},
        {"(deftype t extends (type NUMBER) (colour 1))",
         "Parsing Error, Expected allowed value argument for deftype, received colour in ParseDefinedType at line 1: ( deftype t extends ( type NUMBER ) ( colour "},
        {"(deftype t extends (type NUMBER) (allowed-values (+ 1 2) (no-such-function 1)))",
         "Parsing Error, Function is unimplemented or unassigned: no-such-function in ParseDefinedType at line 1: ( deftype t extends ( type NUMBER ) ( allowed-values ( + 1 2 ) ( no-such-function 1 ) "},
        {"(deftype t extends (type SYMBOL) (Range 0 1))",
         "Parsing Error, Expected allowed value argument for deftype, received Range in ParseDefinedType at line 1: ( deftype t extends ( type SYMBOL ) ( Range "},
        {"(deftype t extends (type money money))",
         "Parsing Error, Multiple inheritance is not allowed for deftypes in ParseSlotTypes at line 1: ( deftype t extends ( type money money "},
        {"(deftemplate p\r\n  (slot x (type INTEGER)\r\n  (default a)))",
         "Parsing Error, Not a INTEGER type.  Value (a) is a dtAtom type for ParseValue slot in ParseValue(SlotTypes) at line 3: ( deftemplate p ( slot x ( type INTEGER ) \r\n( default a "},
    };
    // Each row must fail with exactly its message; the row text labels any mismatch.
    for (const auto& c : cases) EXPECT_EQ(Run(c.text), std::string("ERROR: ") + c.message) << c.text;
}

}  // namespace

namespace {

// The operations called on their own check the construct keyword.
TEST_F(DataErrorTest, ConstructOperationsCheckTheirKeyword) {
    // Runs one parser operation over text and answers the parse exception's message, or "no
    // error"; exceptions of other types are not caught here.
    auto error = [&](auto op, const std::string& text) -> std::string {
        try {
            With(text, op);
        } catch (const EIEParseException& e) {
            return e.what();
        }
        return "no error";
    };
    // Each operation is given text opening with a different keyword, or without the opening "(",
    // and must reject it before reading further.
    EXPECT_EQ(error([](TIEClipsParser& p) { return p.ParseFactTemplate(); }, "(deffacts x)"),
              "Parsing Error, Expected \"( deftemplate\" in ParseFactTemplate at line 1: ( deffacts ");
    EXPECT_EQ(error([](TIEClipsParser& p) { return p.ParseFactSet(); }, "deffacts x"),
              "Parsing Error, Expected \"( deffacts\" in ParseFactSet at line 1: deffacts ");
    EXPECT_EQ(error([](TIEClipsParser& p) { return p.ParseDefinedType(); }, "(deftemplate x)"),
              "Parsing Error, Expected \"( deftype\" in ParseDefinedType at line 1: ( deftemplate ");
    EXPECT_EQ(error([](TIEClipsParser& p) { return p.ParseFactTemplateSlot(); }, "slot x"),
              "Parsing Error, Expected \"(\" in ParseFactTemplateSlot at line 1: slot ");
}

TEST_F(DataErrorTest, CollectedErrorsSkipToTheNextConstruct) {
    // With errors collected to the end, parsing resumes after each failed construct and one
    // exception reports them all.
    engine.SetParserErrorHandling(TErrorHandling::ehRaiseAllAtEnd);
    // Template a and fact set f fail, while b, t and g parse, so later constructs are unaffected
    // by earlier failures.
    const std::string r = Run("(deftemplate a (slot x (type NOPE))) (deftemplate b (slot y))"
                              "(deffacts f (b (z 1))) (deftype t extends (type NUMBER)) (deffacts g (b (y 1)))");
    // 29 is the length of "ERROR: Errors parsing stream:", the heading of the collected report.
    EXPECT_EQ(r.substr(0, 29), "ERROR: Errors parsing stream:");
    EXPECT_NE(r.find("Invalid slot type: NOPE in ParseSlotTypes"), std::string::npos) << r;
    EXPECT_NE(r.find("No such slot name: \"z\" in ParseFactSlot"), std::string::npos) << r;
    // A construct that failed is not filed, but the ones parsed after it are.
    EXPECT_FALSE(Template("a"));
    EXPECT_TRUE(Template("b"));
    EXPECT_TRUE(Type("t"));
    // Only g is filed, because f failed on its unknown slot z.
    ASSERT_EQ(FactSets().size(), 1u);
    EXPECT_EQ(FactSets()[0]->FactSetName(), "g");
}

}  // namespace
