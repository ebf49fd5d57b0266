// The rule parser: what patterns and tests a rule becomes, its messages,
// and the printed forms of rules and patterns.
#include <gtest/gtest.h>

#include "RuleHarness.h"

namespace ie::test {
namespace {

// Returns the text of the EIEException raised while parsing, or an empty string when parsing
// succeeds; other exception types propagate. Callers search the returned text with find, so a rule
// that parses by mistake fails the message check instead of aborting the test.
std::string ParseError(TRuleHarness& h, const std::string& text) {
    try {
        h.Engine.ParseString(text);
    } catch (const EIEException& e) {
        return e.what();
    }
    return "";
}

// The ordered pattern "(a ?x)" is filed against an implied template. Its one field becomes one
// test on the "__Data" multislot at sub-index 0, and the multislot length recorded for the pattern
// is 1.
TEST(RuleParser, OrderedPatternAndAction) {
    TRuleHarness h;
    TRule& r = h.Defrule("(defrule r (a ?x) => (log ?x))");
    ASSERT_EQ(r.PatternCount(), 1);
    const TIEPattern& p = r.Pattern(0);
    EXPECT_EQ(p.Name(), "a");
    EXPECT_TRUE(p.FactTemplate()->IsImplied());
    const auto& tests = p.SlotTests(p.IndexOfSlot("__Data"));
    ASSERT_EQ(tests.size(), 1u);
    EXPECT_EQ(tests[0]->SlotValue()->PrintForm(), "?x");
    EXPECT_EQ(tests[0]->MultiSlotSubIndex(), 0);
    EXPECT_EQ(p.MultislotLength(p.IndexOfSlot("__Data")), 1);
    EXPECT_EQ(r.ActionCount(), 1);
}

// "~red&~blue" gives two not-equals tests on slot s, the second flagged as a conjunction with the
// first. The fields "1 2" of multislot m give one test each, at sub-indexes 0 and 1, so the
// recorded length is 2.
TEST(RuleParser, ConstraintsBecomeTests) {
    TRuleHarness h;
    h.Deftemplate("p", {"s", "$m"});
    TRule& r = h.Defrule("(defrule r (p (s ~red&~blue) (m 1 2)) => )");
    const TIEPattern& p = r.Pattern(0);
    const auto& s = p.SlotTests(p.IndexOfSlot("s"));
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[0]->SlotTestType(), TSlotTestType::sttNotEquals);
    EXPECT_TRUE(s[1]->Conjunction());
    EXPECT_EQ(s[1]->SlotTestType(), TSlotTestType::sttNotEquals);
    const auto& m = p.SlotTests(p.IndexOfSlot("m"));
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m[0]->MultiSlotSubIndex(), 0);
    EXPECT_EQ(m[1]->MultiSlotSubIndex(), 1);
    EXPECT_EQ(p.MultislotLength(p.IndexOfSlot("m")), 2);

    // "|" is compiled into a variable test and one "or" call.
    TRule& d = h.Defrule("(defrule d (p (s red|blue)) => )");
    const TIEPattern& q = d.Pattern(0);
    const auto& t = q.SlotTests(q.IndexOfSlot("s"));
    ASSERT_EQ(t.size(), 2u);
    EXPECT_TRUE(t[0]->IsVariable());
    // The variable's name is generated and only its "_blank_" prefix is fixed, so the expected
    // "or" call is built from the name read back here.
    const std::string var = t[0]->SlotValue()->Text();
    EXPECT_EQ(var.rfind("_blank_", 0), 0u);
    EXPECT_EQ(t[1]->SlotValue()->PrintForm(), "(or (eq red ?" + var + ") (eq blue ?" + var + "))");

    // "=" binds a fresh variable and tests it with eq*.
    TRule& e = h.Defrule("(defrule e (p (s =(+ 1 2))) => )");
    const TIEPattern& ep = e.Pattern(0);
    const auto& et = ep.SlotTests(ep.IndexOfSlot("s"));
    ASSERT_EQ(et.size(), 2u);
    // As with "|", only the "_eq_" prefix of the generated name is fixed, and the expected eq*
    // call is assembled from the actual name.
    const std::string ev = et[0]->SlotValue()->Text();
    EXPECT_EQ(ev.rfind("_eq_", 0), 0u);
    EXPECT_EQ(et[1]->SlotValue()->PrintForm(), "(eq* ?" + ev + " (+ 1 2))");
}

TEST(RuleParser, DeclareAndWrappers) {
    TRuleHarness h;
    // The nesting not/exists leaves a negated count of 3 on the pattern at index 1.
    TRule& r = h.Defrule("(defrule r (declare (salience 10) (oneshot TRUE)) (not (exists (p))) => )");
    EXPECT_EQ(r.Salience(), 10);
    EXPECT_TRUE(r.OneShot());
    EXPECT_EQ(r.Pattern(1).NegatedCount(), 3);
    // "(oneshot true)" in lower case leaves OneShot false, while "TRUE" set it in rule r. The rule
    // still parses with the arrow written as "= >".
    TRule& d = h.Defrule("(defrule d (declare (enabled FALSE) (oneshot true)) (p) = > )");
    EXPECT_FALSE(d.Enabled());
    EXPECT_FALSE(d.OneShot());
    // The unique and explicit wrappers mark the pattern they enclose, and the patterns keep their
    // source order at indexes 0 and 1.
    TRule& u = h.Defrule("(defrule u (unique (p)) (explicit (q)) => )");
    EXPECT_TRUE(u.Pattern(0).Unique());
    EXPECT_TRUE(u.Pattern(1).Explicit());
}

TEST(RuleParser, Messages) {
    TRuleHarness h;
    h.Deftemplate("p", {"s"});
    // Messages are matched by substring, so the thrown text may carry more context around them.
    // Binding ?f to a not, exists or test CE is refused with the same message.
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {"(defrule r (declare (priority 1)) (a) => )", "Expected rule property, salience, oneshot, or enabled"},
        {"(defrule r (declare (salience abc)) (a) => )", "Expected integer, variable, or function call for salience"},
        {"(defrule r (a) (b) )", "Expected \"=>\""},
        {"(defrule r ?f (a) => )", "Expected \"<-\""},
        {"(defrule r ?f <- (not (a)) => )", "\"not\" and \"test\" CEs cannot be bound to variables"},
        {"(defrule r ?f <- (exists (a)) => )", "\"not\" and \"test\" CEs cannot be bound to variables"},
        {"(defrule r ?f <- (test (> 1 0)) => )", "\"not\" and \"test\" CEs cannot be bound to variables"},
        {"(defrule r (p x) => )", "Expected \")\""},
        {"(defrule r (p (s 1 2)) => )", "Slot \"s\" is not a multislot"},
        {"(defrule r (p (1 2)) => )", "Bad Slot Name: 1"},
        {"(defrule r (a [) => )", "Bad Slot Value: ["},
        {"(defrule r (\"x\") => )", "Expected \"( <atom>\""},
        {"(defrule 5 (a) => )", "Missing name"},
        {"(defrule r (a ~?x) => )", "First Use of Variable is negated, variable name is x"},
        {"(defrule r (a) => (log 1) x)", "Expected \")\""},
    };
    // The parser keeps running after each failure, so all cases share one harness.
    for (const Case& c : cases) {
        const std::string msg = ParseError(h, c.text);
        EXPECT_NE(msg.find(c.message), std::string::npos) << c.text << " -> " << msg;
    }
    // A failed rule leaves nothing behind: no rule, no template.
    EXPECT_TRUE(h.Rules.empty());
    EXPECT_EQ(h.FindTemplate("a"), nullptr);
}

// A "need-x" pattern yields two patterns. The first is bound to a generated name with the
// "__factidx" prefix. The second is named "x", negated once and carries one test.
TEST(RuleParser, NeedPatternGetsItsNegatedTwin) {
    TRuleHarness h;
    TRule& r = h.Defrule("(defrule r (need-x ?y) => )");
    ASSERT_EQ(r.PatternCount(), 2);
    EXPECT_EQ(r.Pattern(0).BoundName().rfind("__factidx", 0), 0u);
    EXPECT_EQ(r.Pattern(1).Name(), "x");
    EXPECT_EQ(r.Pattern(1).NegatedCount(), 1);
    EXPECT_EQ(r.Pattern(1).TestCount(), 1);
}

TEST(RuleParser, PrintedForms) {
    TRuleHarness h;
    h.Deftemplate("p", {"s", "$m"});
    TRule& r = h.Defrule(
        "(defrule r \"a comment\" (declare (salience 5) (oneshot TRUE))\n"
        "   ?f <- (p (s ?x&~red) (m a ?x))\n"
        "   (not (exists (q ?x)))\n"
        "   (test (> ?x 1))\n"
        "   => (log ?x) (log ?f))");
    // The printed rule uses CR LF line ends and a four-space indent. Slots print in the template's
    // slot order, m before s, not in source order, and each slot list ends with a space before
    // ")".
    EXPECT_EQ(h.Engine.Parser().PrintRule(r),
              "(defrule r\r\n"
              "    \"a comment\"\r\n"
              "    (declare (salience 5) (oneshot TRUE))\r\n"
              "    ?f <- (p (m a ?x) (s ?x&~red) )\r\n"
              "    (not (exists (q ?x)))\r\n"
              "    (test (> ?x 1))\r\n"
              "    =>\r\n"
              "    (log ?x)\r\n"
              "    (log ?f)\r\n"
              ")");
    // The printed text reads back into the same text.
    const std::string text = h.Engine.Parser().PrintRule(r);
    // Parsing the printed text appends a second rule to h.Rules, and printing that rule must
    // reproduce the text exactly.
    h.Engine.ParseString(text);
    EXPECT_EQ(h.Engine.Parser().PrintRule(*h.Rules.back()), text);
}

}  // namespace
}  // namespace ie::test
