// Rules in their engine's rule base: renaming a filed rule, the rule's
// text (what stored forms carry) and assigning rules across engines.
#include <gtest/gtest.h>

#include "core/InferenceEngine.h"
#include "parser/ClipsParser.h"
#include "values/Exceptions.h"

using namespace ie;

namespace {

const char* kPeople =
    "(deftemplate person (slot name) (slot age))"
    "(defrule greet \"says hello\" (declare (salience 7))"
    "  (person (name ?n) (age ?a&:(> ?a 2))) (not (quiet ?n))"
    "  => (printout t \"hi \" ?n \" \" ?a crlf))"
    "(defrule other (person (name ?n)) => (printout t \"other \" ?n crlf))";

class RuleBase : public ::testing::Test {
protected:
    RuleBase() { Capture(engine, out); }
    static void Capture(TInferenceEngine& e, std::string& into) {
        e.OnPrintOut = [&into](TInferenceEngine&, const std::string&, const std::string& t) {
            for (char c : t)
                if (c != '\r') into += c;
        };
    }
    std::string Names() const {
        std::string s;
        for (TRule* r : engine.Rules()) s += r->RuleName() + " ";
        return s;
    }
    std::string AgendaNames() const {
        std::string s;
        for (int i = 0; i < engine.Agenda().Count(); ++i) s += engine.Agenda().ActivationAt(i)->Rule()->RuleName() + " ";
        return s;
    }
    TInferenceEngine engine;
    std::string out;
};

TEST_F(RuleBase, RenamingAFiledRuleRefilesIt) {
    engine.ParseString(kPeople);
    engine.ParseString("(reset) (assert (person (name bo) (age 5)))");
    TRule* greet = engine.FindRule("greet");
    ASSERT_TRUE(greet);
    EXPECT_EQ(AgendaNames(), "greet other ");

    greet->SetRuleName("welcome");
    EXPECT_EQ(greet->RuleName(), "welcome");
    EXPECT_EQ(engine.FindRule("greet"), nullptr);
    EXPECT_EQ(engine.FindRule("welcome"), greet);
    EXPECT_EQ(engine.RuleCount(), 2);
    EXPECT_NE(Names().find("welcome "), std::string::npos) << Names();
    EXPECT_EQ(Names().find("greet "), std::string::npos) << Names();
    EXPECT_NE(engine.SaveToString().find("(defrule welcome"), std::string::npos);
    // The network and the agenda keep the rule: it fires under its new name.
    EXPECT_EQ(AgendaNames(), "welcome other ");
    engine.ParseString("(watch rules)");
    out.clear();
    engine.Run();
    EXPECT_EQ(out, "FIRE 0 welcome f-1, f--1\nhi bo 5\nFIRE 1 other f-1\nother bo\n");
    // It still matches new facts, and the rule base removes it by its new name.
    engine.ParseString("(assert (person (name al) (age 9)))");
    EXPECT_EQ(AgendaNames(), "welcome other ");
    engine.RemoveRule("greet");
    EXPECT_EQ(engine.RuleCount(), 2);
    engine.RemoveRule("welcome");
    EXPECT_EQ(engine.RuleCount(), 1);
    EXPECT_EQ(AgendaNames(), "other ");
}

TEST_F(RuleBase, RenamingRefusals) {
    engine.ParseString(kPeople);
    TRule* greet = engine.FindRule("greet");
    TRule* other = engine.FindRule("other");
    ASSERT_TRUE(greet && other);
    try {
        greet->SetRuleName("other");
        FAIL() << "duplicate name accepted";
    } catch (const EIEException& e) {
        EXPECT_STREQ(e.what(), "Duplicate Rules defined with same name: \"other\"");
    }
    EXPECT_EQ(greet->RuleName(), "greet");
    EXPECT_EQ(engine.FindRule("greet"), greet);
    EXPECT_EQ(engine.FindRule("other"), other);
    EXPECT_EQ(engine.RuleCount(), 2);

    // The name check comes first and also changes nothing.
    EXPECT_THROW(greet->SetRuleName("bad(name"), EIEException);
    EXPECT_EQ(engine.FindRule("greet"), greet);

    // The own name is no change, whatever the duplicate handling.
    engine.SetDuplicateConstructs(TDuplicateConstructs::dcError);
    EXPECT_NO_THROW(greet->SetRuleName("greet"));
    EXPECT_EQ(engine.FindRule("greet"), greet);

    // A rule that is not filed takes any name; filing it applies the
    // rule base's duplicate handling.
    auto loose = std::make_unique<TRule>(&engine);
    EXPECT_NO_THROW(loose->SetRuleName("other"));
    EXPECT_EQ(engine.FindRule("other"), other);
    EXPECT_THROW(engine.AddRule(std::move(loose)), EIEException);
}

TEST_F(RuleBase, TextRoundTrip) {
    engine.ParseString(kPeople);
    TRule* greet = engine.FindRule("greet");
    const std::string text = greet->Text();
    EXPECT_EQ(text, engine.Parser().PrintRule(*greet));
    EXPECT_EQ(text.compare(0, 14, "(defrule greet"), 0) << text;

    // A fresh rule given the text becomes the same rule; reading the text
    // files nothing.
    auto fresh = std::make_unique<TRule>(&engine);
    EXPECT_EQ(fresh->Text(), "");  // no patterns, no actions
    fresh->SetText(text);
    fresh->Loaded();
    EXPECT_EQ(engine.RuleCount(), 2);
    EXPECT_EQ(fresh->RuleName(), "greet");
    EXPECT_EQ(fresh->Comment(), "says hello");
    EXPECT_EQ(fresh->Text(), text);
    EXPECT_EQ(fresh->PatternCount(), greet->PatternCount());

    // Filed in place of the original, it fires the same.
    auto firings = [&] {
        out.clear();
        engine.ParseString("(reset) (assert (person (name bo) (age 5)) (person (name cy) (age 1)) (quiet cy)"
                           " (person (name di) (age 4)) (quiet di))");
        engine.Run();
        return out;
    };
    const std::string before = firings();
    EXPECT_NE(before.find("hi bo 5"), std::string::npos) << before;
    engine.RemoveRule("greet");
    engine.AddRule(std::move(fresh));
    EXPECT_EQ(firings(), before);

    // The kept text is used once.
    TRule* filed = engine.FindRule("greet");
    filed->Loaded();
    EXPECT_EQ(filed->Text(), text);
    // Without an engine there is nothing to print.
    TRule alone(nullptr);
    EXPECT_EQ(alone.Text(), "");
}

TEST_F(RuleBase, LoadingAFiledRuleRefilesAndRecompilesIt) {
    engine.ParseString(kPeople);
    engine.ParseString("(reset) (assert (person (name bo) (age 5)))");
    TRule* other = engine.FindRule("other");
    other->SetText("(defrule third (person (name ?n) (age 5)) => (printout t \"third \" ?n crlf))");
    other->Loaded();
    EXPECT_EQ(engine.FindRule("other"), nullptr);
    EXPECT_EQ(engine.FindRule("third"), other);
    EXPECT_EQ(engine.RuleCount(), 2);
    out.clear();
    engine.Run();
    EXPECT_EQ(out, "hi bo 5\nthird bo\n");

    // A text that names another filed rule is refused and the rule stays.
    other->SetText("(defrule greet (person) =>)");
    EXPECT_THROW(other->Loaded(), EIEException);
    EXPECT_EQ(engine.FindRule("third"), other);
    EXPECT_EQ(other->RuleName(), "third");
    // A text that does not read leaves the rule too, and is not kept.
    other->SetText("(defrule broken (person");
    EXPECT_THROW(other->Loaded(), EIEParseException);
    EXPECT_EQ(engine.FindRule("third"), other);
    EXPECT_EQ(engine.RuleCount(), 2);
    EXPECT_NO_THROW(other->Loaded());
}

TEST_F(RuleBase, AssignFromAnotherEngineReadsItsText) {
    engine.ParseString(kPeople);
    TInferenceEngine second;
    std::string secondOut;
    Capture(second, secondOut);
    second.ParseString("(deftemplate person (slot name) (slot age))");
    auto copy = std::make_unique<TRule>(&second);
    copy->Assign(*engine.FindRule("greet"));
    EXPECT_EQ(copy->Text(), engine.FindRule("greet")->Text());
    EXPECT_EQ(second.RuleCount(), 0);
    // Its patterns use the second engine's templates: it runs there.
    second.AddRule(std::move(copy));
    second.ParseString("(reset) (assert (person (name ed) (age 3)))");
    secondOut.clear();
    second.Run();
    EXPECT_EQ(secondOut, "hi ed 3\n");

    TRule alone(nullptr);
    EXPECT_THROW(alone.Assign(*engine.FindRule("greet")), EIEException);
}

}  // namespace
