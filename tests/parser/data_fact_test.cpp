// Facts (ordered and template facts, inside assert, deffacts and fact files)
// and deffacts with its printed form.
#include "functions/FunctionCall.h"
#include "parser/DataParserFixture.h"

using namespace ie;
using namespace ie::test;

namespace {

// Fixture for reading single facts; Fact turns both success and failure into one string, so each
// case table can hold printed forms and error texts in the same column.
class FactTest : public DataParserTest {
protected:
    // Reads one fact; its printed form, or the error.
    std::string Fact(const std::string& text) {
        // Parse errors arrive as exceptions; catching them here lets a failing case be compared by
        // its message instead of aborting the test.
        try {
            return With(text, [](TIEClipsParser& p) { return p.ParseFact()->PrintForm(); });
        } catch (const std::exception& e) {
            return std::string("ERROR: ") + e.what();
        }
    }
};

// An ordered fact whose head names no template creates an implied template for that head, and
// later facts with the same head reuse it.
TEST_F(FactTest, AnOrderedFactCreatesItsImpliedTemplate) {
    // Fields are printed each followed by a blank, hence the " )" ending; variables, the call (+ 1
    // 2) and the bracket pair are kept as written and not evaluated.
    EXPECT_EQ(Fact("(a b 1 \"s\" ?x (+ 1 2) [ ])"), "(a b 1 \"s\" ?x (+ 1 2) [ ] )");
    IFactTemplate a = Template("a");
    ASSERT_TRUE(a);
    EXPECT_TRUE(a->IsImplied());
    EXPECT_EQ(a->Comment(), "(Implied)");
    // A fact with no fields prints without the trailing blank.
    EXPECT_EQ(Fact("(a)"), "(a)");
    // The second read of a finds the template made by the first instead of creating another.
    EXPECT_EQ(Template("a"), a);
}

// Template facts print their slots in name order, not in the order written: age comes before name,
// and tags comes before w.
TEST_F(FactTest, TemplateFactsSetTheirSlots) {
    ASSERT_EQ(Run("(deftemplate person (slot name) (slot age (type INTEGER)) (slot w (type FLOAT)) "
                  "(multislot tags (type SYMBOL)))"),
              "");
    // Each case pairs an input with either its printed form or the full error text, which ends
    // with the tokens echoed up to the failure point.
    struct Case {
        const char* text;
        const char* printed;
    } cases[] = {
        {"(person (name Ann) (age 30))", "(person (age 30) (name Ann))"},
        {"(person (age 2.7) (w 3) (tags a b))", "(person (age 2) (tags a b ) (w 3.0000))"},
        {"(person (age ?x) (tags $?t))", "(person (age ?x) (tags $?t ))"},
        {"(person (tags))", "(person)"},
        {"(person (age =(+ 1 2)))", "(person (age (+ 1 2)))"},
        {"(person (age abc))",
         "ERROR: Parsing Error, Not a INTEGER type.  Value (abc) is a dtAtom type for ParseValue slot in "
         "ParseValue(SlotTypes) at line 1: ( person ( age abc "},
        {"(person (tags a 1))",
         "ERROR: Parsing Error, Not a ATOM, LIST, MULTISLOT type.  Value (a 1 ) is a dtInteger (1) type for tags slot in "
         "ParseValue(Fact Slot) at line 1: ( person ( tags a 1 ) "},
        {"(person (nope 1))",
         "ERROR: Parsing Error, No such slot name: \"nope\" in ParseFactSlot at line 1: ( person ( nope "},
        {"(person (name a b))", "ERROR: Parsing Error, Expected \")\" in ParseFactSlot at line 1: ( person ( name a b "},
        {"(person name)", "ERROR: Parsing Error, Expected \"(\" in ParseFactSlot at line 1: ( person name "},
        {"(person (1 2))", "ERROR: Parsing Error, Bad Slot Name: 1 in ParseFactSlot at line 1: ( person ( 1 "},
        {"(person (name =))",
         "ERROR: Parsing Error, \"=\" cannot appear as an atom within a fact in ParseValue at line 1: ( person ( name "
         "= "},
        {"(person (name [))", "ERROR: Parsing Error, Bad Slot Value: [ in ParseValue at line 1: ( person ( name [ "},
        {"(person (tags a &))", "ERROR: Parsing Error, Bad Slot Value: & in ParseList at line 1: ( person ( tags a & "},
        {"(1 a)", "ERROR: Parsing Error, Expected \"( <atom>\" in ParseFact at line 1: ( 1 "},
        {"a", "ERROR: Parsing Error, Expected \"( <atom>\" in ParseFact at line 1: a "},
        {"(x a", "ERROR: Parsing Error, Expected \")\" in ParseFact at line 1: ( x a EOF "},
    };
    // Streaming the input names the failing case in the test output.
    for (const auto& c : cases) EXPECT_EQ(Fact(c.text), c.printed) << c.text;
}

// With StrictTemplates set, an unknown head is an error instead of creating an implied template,
// and nothing is filed under that name.
TEST_F(FactTest, StrictTemplatesRefuseUnknownNames) {
    engine.Parser().StrictTemplates = true;
    EXPECT_EQ(Fact("(b 1)"), "ERROR: Parsing Error, Unknown fact template: b in ParseFact at line 1: ( b ");
    EXPECT_FALSE(Template("b"));
}

// OnParseFunCall reports each call as it is finished, so a call nested inside a fact is reported
// before the assert that encloses it.
TEST_F(FactTest, AssertTakesFactArguments) {
    std::vector<IFunCall> calls;
    engine.Parser().OnParseFunCall = [&](TIEClipsParser&, const IFunCall& call) { calls.push_back(call); };
    With("(assert (a 1) (b (+ 1 2)))", [](TIEClipsParser& p) { return p.ParseFunCall(); });
    ASSERT_EQ(calls.size(), 2u);  // the (+ 1 2) inside the fact, then assert
    IFunCall assertCall = calls[1];
    EXPECT_EQ(assertCall->FunctionName(), "assert");
    ASSERT_EQ(assertCall->ArgumentCount(), 2);
    // The arguments of assert are read as facts, not as function calls.
    for (int i = 0; i < 2; ++i) EXPECT_TRUE(assertCall->Argument(i)->Is(TIEType::dtFact));
    // The call inside the fact stays unevaluated in the fact's printed form.
    EXPECT_EQ(assertCall->Argument(1)->PrintForm(), "(b (+ 1 2) )");
}

// Each fact is reported as it is read, and its set is reported after all of its facts; an empty
// deffacts is still reported and filed.
TEST_F(FactTest, DeffactsKeepsItsFactsAndPrintsThem) {
    std::vector<std::string> events;
    engine.Parser().OnParseFact = [&](TIEClipsParser&, const TRef<TFact>& f) { events.push_back(f->PrintForm()); };
    engine.Parser().OnParseFactSet = [&](TIEClipsParser&, const TRef<TFactSet>& s) {
        events.push_back(s->FactSetName());
    };
    ASSERT_EQ(Run("(deftemplate p (slot x))"
                  "(deffacts start \"first facts\" (p (x 1)) (a b) (p))"
                  "(deffacts none)"),
              "");
    EXPECT_EQ(events, (std::vector<std::string>{"(p (x 1))", "(a b )", "(p)", "start", "none"}));
    ASSERT_EQ(FactSets().size(), 2u);
    TFactSet& set = *FactSets()[0];
    EXPECT_EQ(set.Comment(), "first facts");
    EXPECT_EQ(set.Count(), 3);
    // The printed set uses CRLF line breaks and a four-space indent per fact, with the comment
    // quoted after the name.
    EXPECT_EQ(set.PrintForm(), "(deffacts start \"first facts\"\r\n    (p (x 1))\r\n    (a b )\r\n    (p)\r\n)");
    EXPECT_EQ(FactSets()[1]->PrintForm(), "(deffacts none\r\n)");
    // a fact set that fails is not filed
    EXPECT_NE(Run("(deffacts bad (p (y 1)))"), "");
    // The failing set leaves the filed count at the two earlier sets.
    EXPECT_EQ(FactSets().size(), 2u);
}

// ParseFacts reads and asserts every fact in the text and returns how many it read.
TEST_F(FactTest, FactFilesAssertEveryFact) {
    ASSERT_EQ(Run("(deftemplate p (slot x) (slot y (default-dynamic (+ 2 3))))"), "");
    int n = With("(a 1)\r\n(p (x (+ 1 2)))\r\n(a 2)\r\n", [](TIEClipsParser& p) { return p.ParseFacts(); });
    EXPECT_EQ(n, 3);
    std::string listed;
    for (const TFact* f : engine.Facts()) listed += f->PrintForm(true) + ";";
    // After assertion, (+ 1 2) has become 3 and the default-dynamic y has been computed as 5;
    // PrintForm(true) adds the fact id, and f-0 is the initial fact that was already present.
    EXPECT_EQ(listed, "f-0 (Initial-Fact);f-1 (a 1 );f-2 (p (x 3) (y 5));f-3 (a 2 );");
}

}  // namespace
