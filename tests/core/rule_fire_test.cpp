// Rules at work: bindings during a firing, return, one-shot rules, salience
// expressions, fuzzy pattern strength and backward chaining.
#include <gtest/gtest.h>

#include "RuleHarness.h"

namespace ie::test {
namespace {

// (not (b ?x)) holds because no b fact exists. (return) ends the action list, so (log never) must
// never appear. ?rest prints as the multifield (u v), and ?__RULE prints as the quoted rule name.
TEST(RuleFire, BindingsRuleNameAndReturn) {
    TRuleHarness h;
    h.Defrule("(defrule r ?f <- (a ?x) (not (b ?x)) (c $?rest) => (log ?f ?x ?rest ?__RULE) (return) (log never))");
    h.Assert("(a 1)");
    h.Assert("(c u v)");
    EXPECT_EQ(h.Run(), 1);
    EXPECT_EQ(h.Printed, (std::vector<std::string>{"<Fact-1> 1 (u v) \"r\""}));
    // The next firing starts with a clear return state.
    h.Printed.clear();
    // (a 2) joins the (c u v) fact that is still present, so exactly one more firing runs; after
    // it the root context's return flag must be false.
    h.Assert("(a 2)");
    EXPECT_EQ(h.Run(), 1);
    EXPECT_EQ(h.Printed.size(), 1u);
    EXPECT_FALSE(h.Engine.RootContext().ReturnFlag());
}

TEST(RuleFire, OneShotFiresOnceUntilReset) {
    TRuleHarness h;
    // A oneshot rule stops activating after its firing, so (a 2) leaves the agenda empty; Reset
    // lets (a 3) activate it again.
    h.Defrule("(defrule r (declare (oneshot TRUE)) (a ?x) => )");
    h.Assert("(a 1)");
    EXPECT_EQ(h.Run(), 1);
    h.Assert("(a 2)");
    EXPECT_EQ(h.AgendaText(), "");
    h.Reset();
    h.Assert("(a 3)");
    EXPECT_EQ(h.Run(), 1);
}

TEST(RuleFire, SalienceExpressionIsEvaluatedPerActivation) {
    TRuleHarness h;
    h.Engine.AddGlobalVariable("*s*", MakeInteger(3));
    TRule& r = h.Defrule("(defrule r (declare (salience ?*s*)) (a ?x) => )");
    h.Assert("(a 1)");
    EXPECT_EQ(r.Salience(), 3);
    // Raising the global to 7 only affects activations made afterwards: f-1's activation still
    // prints with salience 3, while the f-2 activation is listed ahead of it.
    h.Engine.RootContext().SetGlobal("*s*", MakeInteger(7));
    h.Assert("(a 2)");
    EXPECT_EQ(h.AgendaText(), "7 r f-2 | 7 r f-1");
    EXPECT_EQ(h.Agenda.ActivationAt(1)->PrintForm(), "3 r : f-1 (1.0000)");
}

TEST(RuleFire, ActionsAssertingAndRetractingDuringTheRun) {
    TRuleHarness h;
    // The retract removes (n 3), so step fires once and end fires once, giving 2 firings.
    h.Defrule("(defrule step ?f <- (n ?x&:(> ?x 0)) => (retract ?f) (assert-text \"(done)\"))");
    h.Defrule("(defrule end (done) => (log end))");
    h.Assert("(n 3)");
    EXPECT_EQ(h.Run(), 2);
    EXPECT_EQ(h.Printed, (std::vector<std::string>{"end"}));
}

// A fuzzy set whose match strength against anything equal is fixed.
class TFixedFuzzy : public IFuzzySet {
public:
    // Equals matches only the atom w, and MatchStrength returns the fixed degree whatever value it
    // is given.
    explicit TFixedFuzzy(double degree) : fDegree(degree) {}
    std::string PrintForm() const override { return "warm"; }
    uint32_t HashCode() const override { return 1; }
    bool Equals(const TIEValue& other) const override { return other.Is(TIEType::dtAtom) && other.Text() == "w"; }
    bool ValueEquals(const TIEValue& other) const override { return Equals(other); }
    double Defuzzify() override { return 0; }
    TRef<IFuzzySet> CloneSet() const override { return TRef<IFuzzySet>(new TFixedFuzzy(fDegree)); }
    double MatchStrength(const TIEValue&) const override { return fDegree; }

private:
    double fDegree;
};

TEST(RuleFire, FuzzyPatternStrength) {
    // With threshold 0.5, which is above the strength 0.4, no activation is made; with 0.3 there
    // is one activation, carrying strength 0.4.
    for (float threshold : {0.5f, 0.3f}) {
        TRuleHarness h;
        h.Net->SetMinActivationStrength(threshold);
        auto rule = std::make_unique<TRule>(&h);
        rule->SetRuleName("f");
        IFactTemplate t = h.Deftemplate("t", {"v"});
        auto p = std::make_unique<TIEPattern>(nullptr, t, 0);
        p->AddTest("v", std::make_unique<TIEPatternMatchTest>(IIEValue(new TIEValue(TRef<IFuzzySet>(new TFixedFuzzy(0.4))))));
        rule->AddPattern(std::move(p));
        h.File(std::move(rule));
        h.Assert("(t (v w))");
        if (threshold > 0.4f) {
            EXPECT_EQ(h.Agenda.Count(), 0);
        } else {
            ASSERT_EQ(h.Agenda.Count(), 1);
            EXPECT_FLOAT_EQ(h.Agenda.ActivationAt(0)->Strength(), 0.4f);
        }
    }
}

TEST(RuleFire, BackwardChainingQueuesNeedFacts) {
    TRuleHarness h;
    IFactTemplate b = h.Deftemplate("b", {"k", "v"});
    // Because b is backward chaining, matching (a 1) in r asserts (need-b (k 1)); answer then
    // asserts the b fact that completes r.
    b->SetBackwardChaining(true);
    h.Deftemplate("need-b", {"k", "v"});
    h.Defrule("(defrule r (a ?x) (b (k ?x) (v ?y)) => (log ?y))");
    h.Defrule("(defrule answer ?n <- (need-b (k ?k)) => (assert-text \"(b (k 1) (v found))\"))");
    h.Assert("(a 1)");
    bool asked = false;
    // Only the last need-b fact in the list decides asked.
    for (auto& f : h.Facts)
        if (f->Template()->Name() == "need-b") asked = f->PrintForm() == "(need-b (k 1))";
    EXPECT_TRUE(asked);
    h.Run();
    EXPECT_EQ(h.Printed, (std::vector<std::string>{"found"}));
}

TEST(RuleFire, UnknownVariableInACall) {
    TRuleHarness h;
    try {
        h.Engine.ParseString("(defrule r (a ?x&:(> ?nope 1)) => )");
        FAIL();
    } catch (const EIEException& e) {
        EXPECT_NE(std::string(e.what()).find("Unknown variable name: nope"), std::string::npos) << e.what();
    }
    // The failed parse of the rule must leave no nodes in the network.
    EXPECT_EQ(h.Net->NodeCount(), 0);
}

}  // namespace
}  // namespace ie::test
