// The fact functions of the standard package through a real engine: assert,
// assert-string, retract, retract-string, modify, duplicate, get-slot-value,
// the fact duplication flag and backward chaining.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/InferenceEngine.h"
#include "packages/StandardTestEngine.h"

namespace ie {
namespace {

using test::TCase;

class StandardFactsTest : public test::StandardEngineTest {
protected:
    StandardFactsTest() {
        engine.ParseString("(deftemplate person (slot name) (slot age (default 0)) (multislot tags))");
    }
    // The facts of the fact base, printed with their prefix, one a line.
    std::string Facts() {
        std::string s;
        for (const auto& f : engine.Facts()) s += f->PrintForm(true) + "\n";
        return s;
    }
    // Records the fact events as "+f-N" / "-f-N" with the fact's printed form.
    void RecordEvents() {
        engine.OnAssertion = [this](TInferenceEngine&, const TRef<TFact>& f) { events.push_back("+" + f->PrintForm(true)); };
        engine.OnRetraction = [this](TInferenceEngine&, const TRef<TFact>& f) { events.push_back("-" + f->PrintForm(true)); };
    }
    std::vector<std::string> events;
};

TEST_F(StandardFactsTest, AssertReturnsTheLastIdentifierOrFalse) {
    const TCase cases[] = {
        {"(assert (person (name ann)))", "<Fact-1>"},
        {"(assert (person (name bob)) (person (name cy)))", "<Fact-3>"},
        // a duplicate is refused while duplicates are ignored
        {"(assert (person (name ann)))", "FALSE"},
        {"(assert (person (name dee)) (person (name ann)))", "FALSE"},
        {"(assert)", "FALSE"},
        {"(assert-string \"(person (name eve))\" \"(color red)\")", "<Fact-6>"},
        {"(assert-string \"(color red)\")", "FALSE"},
    };
    for (const TCase& c : cases) EXPECT_EQ(Eval(c.text), c.expected) << c.text;
    EXPECT_EQ(engine.Facts().Count(), 7);
}

TEST_F(StandardFactsTest, AssertResolvesVariablesAndCallsInTheContext) {
    Run("(bind ?n zed) (assert (person (name ?n) (age (+ 40 2)) (tags (create$ a b) c)))");
    EXPECT_EQ(engine.FactByIndex(1)->PrintForm(false), "(person (age 42) (name zed) (tags a b c ))");
    // the same text asserted again gives a fresh copy, not the stored fact
    Run("(bind ?n amy) (assert (person (name ?n)))");
    EXPECT_EQ(engine.FactByIndex(2)->PrintForm(false), "(person (age 0) (name amy))");
}

TEST_F(StandardFactsTest, AssertOfANonFactIsAKindError) {
    EXPECT_NE(Error("(assert 5)"), "no error");
}

TEST_F(StandardFactsTest, RetractByIndexSkipsMissingOnesAndStarClearsAll) {
    Run("(assert (person (name a)) (person (name b)) (person (name c)))");
    EXPECT_EQ(Eval("(retract 2 99 (+ 1 2))"), "TRUE");
    EXPECT_EQ(Facts(), "f-0 (Initial-Fact)\nf-1 (person (age 0) (name a))\n");
    RecordEvents();
    bool cleared = false;
    engine.OnClearFacts = [&](TInferenceEngine&) { cleared = true; };
    EXPECT_EQ(Eval("(retract *)"), "TRUE");
    EXPECT_EQ(engine.Facts().Count(), 0);
    // the fact base's own clearing: no retraction events
    EXPECT_TRUE(cleared);
    EXPECT_TRUE(events.empty());
}

TEST_F(StandardFactsTest, RetractStringRemovesTheEqualFact) {
    Run("(assert (color red) (color blue))");
    EXPECT_EQ(Eval("(retract-string \"(color red)\" \"(color green)\")"), "TRUE");
    EXPECT_EQ(Facts(), "f-0 (Initial-Fact)\nf-2 (color blue )\n");
}

TEST_F(StandardFactsTest, ModifyChangesTheFactInPlaceKeepingItsIndex) {
    Run("(assert (person (name ann) (age 3)))");
    const TFact* before = engine.FactByIndex(1);
    const TCase cases[] = {
        {"(modify 1 (age 4))", "<Fact-1>"},
        {"(modify 1 (tags x y z))", "<Fact-1>"},
        // a multifield value stays one list
        {"(modify 1 (tags (create$ p q)))", "<Fact-1>"},
        // a single value for a multislot becomes a one-item list
        {"(modify 1 (tags solo) (name (sym-cat a nn)))", "<Fact-1>"},
    };
    for (const TCase& c : cases) EXPECT_EQ(Eval(c.text), c.expected) << c.text;
    EXPECT_EQ(engine.FactByIndex(1), before);
    EXPECT_EQ(Facts(), "f-0 (Initial-Fact)\nf-1 (person (age 4) (name ann) (tags solo ))\n");
}

TEST_F(StandardFactsTest, ModifyIsARetractionThenAnAssertionForEventsAndWatches) {
    Run("(assert (person (name ann) (age 3)))");
    RecordEvents();
    Run("(watch facts)");
    out.clear();
    Eval("(modify 1 (age 4))");
    EXPECT_EQ(out, " <== f-1 (person (age 3) (name ann))\r\n ==> f-1 (person (age 4) (name ann))\r\n");
    EXPECT_EQ(events, (std::vector<std::string>{"-f-1 (person (age 3) (name ann))", "+f-1 (person (age 4) (name ann))"}));
}

TEST_F(StandardFactsTest, ModifiedFactIsFoundByItsNewValues) {
    Run("(assert (person (name ann) (age 3)))");
    Run("(modify 1 (age 4))");
    // duplicate refusal and retraction by value look at the new values only
    EXPECT_EQ(Eval("(assert (person (name ann) (age 4)))"), "FALSE");
    EXPECT_EQ(Eval("(assert (person (name ann) (age 3)))"), "<Fact-2>");
    Run("(retract-string \"(person (name ann) (age 4))\")");
    EXPECT_EQ(Facts(), "f-0 (Initial-Fact)\nf-2 (person (age 3) (name ann))\n");
}

TEST_F(StandardFactsTest, ModifyFailingMidwayPutsTheFactBack) {
    Run("(assert (person (name ann) (age 3)))");
    RecordEvents();
    const TCase cases[] = {
        {"(modify 1 (age 5) (nosuch 1))", "No such slot name: \"nosuch\""},
        {"(modify 1 (age (div 1 0)))", ""},
        {"(modify 99 (age 1))", "No Such Fact with ID=99 exists"},
    };
    for (const TCase& c : cases) {
        const std::string e = Error(c.text);
        EXPECT_NE(e, "no error") << c.text;
        EXPECT_NE(e.find(c.expected), std::string::npos) << c.text << ": " << e;
    }
    // every removal was followed by the fact coming back
    ASSERT_GE(events.size(), 4u);
    for (size_t i = 0; i + 1 < events.size(); i += 2) {
        EXPECT_EQ(events[i][0], '-');
        EXPECT_EQ(events[i + 1][0], '+');
    }
    // the value set before the failure stays; the fact is still indexed
    EXPECT_EQ(engine.FactByIndex(1)->PrintForm(false), "(person (age 5) (name ann))");
    EXPECT_EQ(Eval("(assert (person (name ann) (age 5)))"), "FALSE");
}

TEST_F(StandardFactsTest, ModifyWhoseArgumentsChangeTheFactBaseStaysConsistent) {
    Run("(assert (person (name ann) (age 3)))");
    RecordEvents();
    // a modify nested in a modify of the same fact: one removal, one return
    EXPECT_EQ(Eval("(modify 1 (age (+ 1 (get-slot-value (modify 1 (name bea)) age))))"), "<Fact-1>");
    EXPECT_EQ(events, (std::vector<std::string>{"-f-1 (person (age 3) (name ann))", "+f-1 (person (age 4) (name bea))"}));
    // the duplicate index is switched off and rebuilt in the middle of a modify
    Eval("(modify 1 (age (set-fact-duplication FALSE)) (name (set-fact-duplication TRUE)) (name cy) (age 6))");
    EXPECT_EQ(Eval("(assert (person (name cy) (age 6)))"), "FALSE");
    Run("(retract 1)");
    // nothing of the retracted fact stays indexed, under its old values or its new ones
    EXPECT_EQ(Eval("(assert (person (name bea) (age TRUE)))"), "<Fact-2>");
    Run("(retract 2)");
    EXPECT_EQ(Eval("(assert (person (name cy) (age 6)))"), "<Fact-3>");
    // the fact retracted by its own modify is not put back
    EXPECT_EQ(Eval("(modify 3 (age (retract 3)))"), "<Fact-3>");
    EXPECT_EQ(engine.FactByIndex(3), nullptr);
    EXPECT_EQ(Eval("(assert (person (name cy) (age 6)))"), "<Fact-4>");
}

TEST_F(StandardFactsTest, DuplicateAssertsAChangedCopy) {
    Run("(assert (person (name ann) (age 3) (tags a)))");
    EXPECT_EQ(Eval("(duplicate 1 (name bob))"), "<Fact-2>");
    // an unchanged copy is a duplicate
    EXPECT_EQ(Eval("(duplicate 1 (age 3))"), "FALSE");
    Run("(bind ?t (create$ x y))");
    EXPECT_EQ(Eval("(duplicate 2 (tags ?t))"), "<Fact-3>");
    EXPECT_EQ(Facts(),
              "f-0 (Initial-Fact)\nf-1 (person (age 3) (name ann) (tags a ))\n"
              "f-2 (person (age 3) (name bob) (tags a ))\nf-3 (person (age 3) (name bob) (tags x y ))\n");
    EXPECT_NE(Error("(duplicate 42 (name x))").find("No Such Fact with ID=42 exists"), std::string::npos);
}

TEST_F(StandardFactsTest, GetSlotValue) {
    Run("(assert (person (name ann) (age 3) (tags a b)) (color red green))");
    const TCase cases[] = {
        {"(get-slot-value 1 age)", "3"},
        {"(get-slot-value 1 tags)", "a b "},
        {"(get-slot-value 2)", "red green "},
        {"(get-slot-value (assert (person (name cy) (age 9))) name)", "cy"},
    };
    for (const TCase& c : cases) EXPECT_EQ(Eval(c.text), c.expected) << c.text;
    // a fact value is read directly, without the fact base
    TRef<TFact> loose = engine.ParseFact("(person (name dan) (age 77))");
    engine.RootContext().SetVariable("loose", IIEValue(new TIEValue(TRef<IFact>(loose.Get()))));
    EXPECT_EQ(Eval("(get-slot-value ?loose age)"), "77");
    const TCase errors[] = {
        {"(get-slot-value 7 age)", "No Such Fact with ID=7 exists"},
        {"(get-slot-value abc age)", "Invalid argument type for deffunction: \"dtAtom\".  Expected FactId, Fact"},
        {"(get-slot-value 1 weight)", "No such slot name: \"weight\""},
    };
    for (const TCase& c : errors) EXPECT_NE(Error(c.text).find(c.expected), std::string::npos) << c.text;
}

TEST_F(StandardFactsTest, FactDuplicationFlagIsTheNegatedProperty) {
    const TCase cases[] = {
        {"(get-fact-duplication)", "TRUE"},
        {"(set-fact-duplication FALSE)", "TRUE"},
        {"(get-fact-duplication)", "FALSE"},
        {"(assert (color red))", "<Fact-1>"},
        {"(assert (color red))", "<Fact-2>"},
        // any value other than FALSE refuses duplicates again
        {"(set-fact-duplication 0)", "FALSE"},
        {"(assert (color red))", "FALSE"},
    };
    for (const TCase& c : cases) EXPECT_EQ(Eval(c.text), c.expected) << c.text;
    EXPECT_FALSE(engine.FactDuplication());
}

TEST_F(StandardFactsTest, DoBackwardChainingCreatesGoalTemplates) {
    EXPECT_EQ(Eval("(do-backward-chaining person weather)"), "TRUE");
    IFactTemplate person = engine.FindTemplate("person");
    IFactTemplate weather = engine.FindTemplate("weather");
    ASSERT_TRUE(person && weather);
    EXPECT_TRUE(person->BackwardChaining());
    EXPECT_TRUE(weather->BackwardChaining());
    EXPECT_TRUE(weather->IsImplied());
    IFactTemplate goal = engine.FindTemplate("need-person");
    ASSERT_TRUE(goal);
    EXPECT_EQ(goal->Comment(), "Goal seeker for person");
    EXPECT_EQ(goal->Parent(), person);
    EXPECT_TRUE(goal->HasSlot("age"));
    IFactTemplate weatherGoal = engine.FindTemplate("need-weather");
    ASSERT_TRUE(weatherGoal);
    EXPECT_TRUE(weatherGoal->IsImplied());
    const TCase errors[] = {
        {"(do-backward-chaining test)", "Cannot backchain on special CEs: test"},
        {"(do-backward-chaining not)", "Cannot backchain on special CEs: not"},
    };
    for (const TCase& c : errors) EXPECT_NE(Error(c.text).find(c.expected), std::string::npos) << c.text;
}

}  // namespace
}  // namespace ie
