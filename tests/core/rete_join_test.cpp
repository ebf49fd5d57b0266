// Matching: joins, negation, multifield splits, tests, priming and removal,
// driven through the rule parser and the network.
#include <gtest/gtest.h>

#include "RuleHarness.h"

namespace ie::test {
namespace {

TEST(ReteJoin, TwoPatternJoinActivatesAndRetracts) {
    TRuleHarness h;
    h.Defrule("(defrule r (a ?x) (b ?x) => (log ?x))");
    h.Assert("(a 1)");
    h.Assert("(b 2)");
    EXPECT_EQ(h.AgendaText(), "");
    IFactRef b1 = h.Assert("(b 1)");
    EXPECT_EQ(h.AgendaText(), "0 r f-1,f-3");
    h.Retract(b1);
    EXPECT_EQ(h.AgendaText(), "");
    h.Assert("(b 1)");
    EXPECT_EQ(h.Run(), 1);
    ASSERT_EQ(h.Printed.size(), 1u);
    EXPECT_EQ(h.Printed[0], "1");
}

}  // namespace
}  // namespace ie::test
