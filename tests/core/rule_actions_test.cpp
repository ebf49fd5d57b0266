// Rule actions reading their variables: pattern variables are read from
// the firing's context by position, and must behave exactly as the lookup
// by name does (bind, rebinding, deffunctions seeing and setting them,
// nested firings, fact addresses, multifields, globals, errors).
#include <gtest/gtest.h>

#include <string>

#include "EngineTextFixture.h"

namespace ie::test {
namespace {

// The top level echoes each result: "<Fact-0>" for an assertion, the
// firing count of a run.
class RuleActions : public TEngineTextTest {};

TEST_F(RuleActions, ReadEveryKindOfVariable) {
    const struct {
        const char* program;
        const char* printed;
    } cases[] = {
        // Fact address, single field, multifield and the element after it.
        {"(defrule r ?f <- (a ?x $?m ?y) => (printout t ?f \" \" ?x \" \" ?m \" \" ?y \" \" $?m crlf))"
         "(assert (a 1 2 3 4)) (run)",
         "<Fact-0>\n<Fact-0> 1 (2 3 ) 4 (2 3 )\n1\n"},
        // A variable the actions bind afresh, inside a nested call too.
        {"(defrule r (a ?x) => (bind ?z (+ ?x 1)) (printout t ?z \" \" (* ?z (+ ?x 2)) crlf))"
         "(assert (a 1)) (run)",
         "<Fact-0>\n2 6\n1\n"},
        // Rebinding a pattern variable lasts until the firing ends.
        {"(defrule r (a ?x) => (printout t ?x) (bind ?x (+ ?x 10)) (printout t \" \" ?x crlf))"
         "(assert (a 1)) (assert (a 2)) (run)",
         "<Fact-0>\n<Fact-1>\n2 12\n1 11\n2\n"},
        // modify's slot pairs hold calls reading the variables.
        {"(deftemplate c (slot n)) (defrule r ?c <- (c (n ?n&:(> ?n 0))) => (modify ?c (n (- ?n 1))))"
         "(defrule e (c (n 0)) => (printout t done crlf))"
         "(assert (c (n 5))) (printout t (run) crlf)",
         "<Fact-0>\ndone\n6\n"},
        // Globals are found by name, read and set.
        {"(defglobal ?*g* = 5) (defrule r (a ?x) => (bind ?*g* (+ ?*g* ?x)) (printout t ?*g* crlf))"
         "(assert (a 2)) (run)",
         "<Fact-0>\n7\n1\n"},
        // A deffunction's parameter hides the rule's variable of that name;
        // its body sees the caller's variables and may set them.
        {"(deffunction twice (?x) (* ?x 2)) (deffunction setx () (bind ?x 99))"
         "(defrule r (a ?x) => (printout t (twice 5) \" \" ?x) (setx) (printout t \" \" ?x crlf))"
         "(assert (a 1)) (run)",
         "<Fact-0>\n10 1 99\n1\n"},
        // The rule's name.
        {"(defrule r (a ?x) => (printout t ?__RULE crlf)) (assert (a 1)) (run)", "<Fact-0>\nr\n1\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program);
        Run("(clear)");
        EXPECT_EQ(Run(c.program), c.printed);
    }
}

TEST_F(RuleActions, NestedFiringOfTheSameRuleHasItsOwnVariables) {
    // The inner firing (run from the action) binds ?x afresh; the outer
    // firing's ?x and ?z are untouched when it resumes.
    Run("(defrule r ?f <- (a ?x) => (retract ?f) (bind ?z (* ?x 10))"
        " (if (> ?x 0) then (assert (a (- ?x 1))) (run 1)) (printout t ?x \"/\" ?z \" \"))");
    EXPECT_EQ(Run("(assert (a 2)) (run 1) (printout t crlf)"), "<Fact-1>\n0/0 1/10 2/20 1\n\n");
}

TEST_F(RuleActions, MoreRulesThanKeptContextsFireAlike) {
    // 100 rules fire in two rounds, more than the engine keeps firing
    // contexts for: a rule whose context went to others makes a new one and
    // reads its variables as the first time.
    std::string program = "(defglobal ?*sum* = 0)";
    std::string round1, round2;
    for (int i = 0; i < 100; ++i) {
        const std::string n = std::to_string(i);
        program += "(defrule r" + n + " (n " + n + " ?k) => (bind ?*sum* (+ ?*sum* ?k " + n + ")))";
        round1 += "(assert (n " + n + " 1))";
        round2 += "(assert (n " + n + " 2))";
    }
    Run(program);
    Run(round1 + "(run)" + round2 + "(run)");
    // 100 * 1 + 100 * 2 + 2 * (0 + ... + 99)
    EXPECT_EQ(Run("(printout t ?*sum* crlf)"), "10200\n");
}

TEST_F(RuleActions, VariableOfANegatedPatternIsNotBound) {
    Run("(defrule r (a ?x) (not (b ?y)) => (printout t ?x crlf) (printout t ?y crlf))");
    const std::string printed = Run("(assert (a 1)) (run)");
    EXPECT_EQ(printed.rfind("<Fact-1>\n1\n", 0), 0u) << printed;
    EXPECT_NE(printed.find("Corrupted Binding, variable not found: y"), std::string::npos) << printed;
}

TEST_F(RuleActions, FiringLeavesThePrintedRuleAsWritten) {
    Run("(deftemplate p (slot x) (multislot m))"
        "(defrule r ?f <- (p (x ?x) (m $?m)) => (bind ?y (+ ?x 1)) (modify ?f (x ?y) (m (create$ ?y ?m))))");
    const std::string before = Run("(ppdefrule r)");
    EXPECT_EQ(Run("(assert (p (x 1) (m 2))) (printout t (run 1) crlf)"), "<Fact-1>\n1\n");
    EXPECT_EQ(Run("(ppdefrule r)"), before);
    EXPECT_NE(before.find("(bind ?y (+ ?x 1))"), std::string::npos) << before;
}

}  // namespace
}  // namespace ie::test
