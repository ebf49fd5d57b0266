// Matching: joins, negation, multifield splits, tests, priming and removal,
// driven through the rule parser and the network.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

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

namespace ie::test {
namespace {

TEST(ReteNegation, NotSequences) {
    TRuleHarness h;
    h.Defrule("(defrule r (a) (not (b)) => )");
    h.LogText();
    h.Assert("(a)");
    IFactRef b = h.Assert("(b)");
    h.Retract(b);
    EXPECT_EQ(h.LogText(), "==> r f-1,* | <== r f-1,* | ==> r f-1,*");

    TRuleHarness g;
    g.Defrule("(defrule r (a) (not (b)) => )");
    g.LogText();
    IFactRef b2 = g.Assert("(b)");
    g.Assert("(a)");
    EXPECT_EQ(g.LogText(), "");
    g.Retract(b2);
    EXPECT_EQ(g.LogText(), "==> r f-2,*");
}

// A left token stays held back while any blocker remains, whichever of
// them goes first; keyed and call-tested negations alike.
TEST(ReteNegation, HeldBackUntilTheLastBlockerGoes) {
    for (const char* rule : {"(defrule r (a ?x) (not (b ?x)) => )",
                             "(defrule r (a ?x) (not (b ?y&:(>= ?y ?x))) => )"}) {
        SCOPED_TRACE(rule);
        TRuleHarness h;
        h.Defrule(rule);
        h.Assert("(a 1)");
        h.Assert("(a 5)");
        IFactRef b1 = h.Assert("(b 5)");
        IFactRef b2 = h.Assert("(b 5)");
        IFactRef b3 = h.Assert("(b 1)");
        EXPECT_EQ(h.AgendaText(), "");
        h.Retract(b1);  // the first blocker found goes, another one holds
        EXPECT_EQ(h.AgendaText(), "");
        h.Retract(b2);
        EXPECT_EQ(h.AgendaText(), "0 r f-2,*");
        h.Retract(b3);
        EXPECT_EQ(h.AgendaText(), "0 r f-1,* | 0 r f-2,*");
    }
}

TEST(ReteNegation, FirstPatternNegatedStartsWithInitialFact) {
    TRuleHarness h;
    TRule& r = h.Defrule("(defrule r (not (a)) => (log fired))");
    ASSERT_EQ(r.PatternCount(), 2);
    EXPECT_EQ(r.Pattern(0).Name(), "Initial-Fact");
    EXPECT_EQ(h.AgendaText(), "0 r f-0,*");
    IFactRef a = h.Assert("(a)");
    EXPECT_EQ(h.AgendaText(), "");
    h.Retract(a);
    EXPECT_EQ(h.Run(), 1);
}

TEST(ReteNegation, ExistsMatchesOnceAndNestedNotsCount) {
    TRuleHarness h;
    h.Defrule("(defrule e (a ?x) (exists (b ?x)) => )");
    h.Defrule("(defrule ne (a ?x) (not (exists (b ?x))) => )");
    h.Assert("(a 1)");
    EXPECT_EQ(h.AgendaText(), "0 ne f-1,*");
    IFactRef b1 = h.Assert("(b 1)");
    IFactRef b2 = h.Assert("(b 1)");
    h.Assert("(b 2)");
    EXPECT_EQ(h.AgendaText(), "0 e f-1,*");
    h.Retract(b1);
    EXPECT_EQ(h.AgendaText(), "0 e f-1,*");
    h.Retract(b2);
    EXPECT_EQ(h.AgendaText(), "0 ne f-1,*");
    h.Assert("(a 2)");
    EXPECT_EQ(h.AgendaText(), "0 e f-5,* | 0 ne f-1,*");
}

TEST(ReteAlpha, RepeatedVariablesInOnePattern) {
    TRuleHarness h;
    h.Deftemplate("t", {"a", "b"});
    h.Defrule("(defrule same (t (a ?x) (b ?x)) => )");
    h.Defrule("(defrule differ (t (a ?x) (b ~?x)) => )");
    h.Defrule("(defrule fields (p ?x ?x) => )");
    h.Assert("(t (a 1) (b 1))");
    h.Assert("(t (a 1) (b 2))");
    h.Assert("(p 3 3)");
    h.Assert("(p 3 4)");
    EXPECT_EQ(h.AgendaText(), "0 fields f-3 | 0 differ f-2 | 0 same f-1");
}

TEST(ReteAlpha, ConstantsDisjunctionsAndPredicates) {
    TRuleHarness h;
    h.Defrule("(defrule color (p red|blue) => )");
    h.Defrule("(defrule nocolor (p ~red&~blue) => )");
    h.Defrule("(defrule big (n ?x&:(> ?x 10)) => )");
    h.Defrule("(defrule eq (n =(+ 1 2)) => )");
    h.Assert("(p red)");
    h.Assert("(p green)");
    h.Assert("(p blue)");
    h.Assert("(n 11)");
    h.Assert("(n 3)");
    h.Assert("(n 10)");
    EXPECT_EQ(h.AgendaText(), "0 eq f-5 | 0 big f-4 | 0 color f-3 | 0 nocolor f-2 | 0 color f-1");
}

TEST(ReteAlpha, MultifieldSplits) {
    TRuleHarness h;
    h.Defrule("(defrule mid (p $?x c ?y) => (log ?x ?y))");
    h.Defrule("(defrule all (q $?a ?b $?c) => (log ?a ?b ?c))");
    h.Defrule("(defrule short (s ?a ?b ?c) => )");
    h.Assert("(p a b c d)");
    h.Assert("(q 1 2 3)");
    h.Assert("(s 1 2)");
    // Every split of (q 1 2 3) is a token of its own.
    EXPECT_EQ(h.AgendaText(), "0 all f-2 | 0 all f-2 | 0 all f-2 | 0 mid f-1");
    h.Run();
    EXPECT_EQ(h.Printed, (std::vector<std::string>{"() 1 (2 3)", "(1) 2 (3)", "(1 2) 3 ()", "(a b) d"}));
}

TEST(ReteAlpha, SplitTokensAllReachTheJoins) {
    TRuleHarness h;
    h.Defrule("(defrule r (q $?a ?b $?c) (go) => )");
    IFactRef q = h.Assert("(q 1 2 3)");
    h.Assert("(go)");
    EXPECT_EQ(h.AgendaText(), "0 r f-1,f-2 | 0 r f-1,f-2 | 0 r f-1,f-2");
    h.Retract(q);
    EXPECT_EQ(h.AgendaText(), "");
}

TEST(ReteJoin, TestPatternKeepsLaterPositions) {
    TRuleHarness h;
    h.Defrule("(defrule r (a ?x) (test (> ?x 1)) ?f <- (b ?y) => (log ?x ?y ?f))");
    h.Assert("(a 1)");
    h.Assert("(a 5)");
    h.Assert("(b 7)");
    EXPECT_EQ(h.AgendaText(), "0 r f-2,*,f-3");
    h.Run();
    EXPECT_EQ(h.Printed, (std::vector<std::string>{"5 7 <Fact-3>"}));
}

TEST(ReteJoin, UnhashedJoinVisitsBucketsInOrder) {
    TRuleHarness h;
    h.Defrule("(defrule r (a) (b ?y) => )");
    h.Assert("(b 1)");
    h.Assert("(b 2)");
    h.Assert("(b 3)");
    h.LogText();
    h.Assert("(a)");
    EXPECT_EQ(h.LogText(), "==> r f-4,f-1 | ==> r f-4,f-2 | ==> r f-4,f-3");
}

// A keyed memory holds one key's tokens in arrival order while it grows
// under many other keys and loses some of that key's tokens: the partner
// that arrives last pairs with them oldest first, on either side.
TEST(ReteJoin, KeyedMemoriesKeepArrivalOrderThroughGrowth) {
    for (const bool leftSide : {true, false}) {
        SCOPED_TRACE(leftSide ? "left memory" : "right memory");
        TRuleHarness h;
        h.Defrule("(defrule r (a ?x) (b ?x ?n) => )");
        const char* many = leftSide ? "(a k%d)" : "(b k%d 0)";
        const char* hot = leftSide ? "(a hot)" : "(b hot %d)";
        std::vector<IFactRef> hotFacts, others;
        for (int i = 0; i < 300; ++i) {
            char text[32];
            std::snprintf(text, sizeof text, i % 7 == 0 ? hot : many, i);
            IFactRef f = h.Assert(text);
            (i % 7 == 0 ? hotFacts : others).push_back(f);
        }
        // Other keys leave too, so the hot tokens share buckets with churn.
        for (size_t i = 0; i < others.size(); i += 5) h.Retract(others[i]);
        // Every third hot token leaves again.
        std::string expected;
        for (size_t i = 0; i < hotFacts.size(); ++i) {
            if (i % 3 == 1) {
                h.Retract(hotFacts[i]);
                continue;
            }
            if (!expected.empty()) expected += " | ";
            const int32_t index = hotFacts[i]->FactIndex();
            expected += leftSide ? "==> r f-" + std::to_string(index) + ",f-301"
                                 : "==> r f-301,f-" + std::to_string(index);
        }
        h.LogText();
        h.Assert(leftSide ? "(b hot 1)" : "(a hot)");
        EXPECT_EQ(h.LogText(), expected);
    }
}

TEST(ReteJoin, JoinNodeRefusesASingleCall) {
    TRuleHarness h;
    TRule& r = h.Defrule("(defrule r (a ?x) (b ?x) => )");
    const auto* nodes = h.Net->RuleNodes(r);
    ASSERT_NE(nodes, nullptr);
    TJoinNode* join = nullptr;
    for (TReteNode* n : *nodes)
        if (auto* j = dynamic_cast<TJoinNode*>(n)) join = j;
    ASSERT_NE(join, nullptr);
    TTokenRef t(TIEToken::New(h.Facts[0].Get()));
    try {
        join->Receive(t.Get(), TTokenAction::taAdd, TCallType::ctSingle);
        FAIL();
    } catch (const EIEException& e) {
        EXPECT_STREQ(e.what(), "Invalid Call Type: ctSingle");
    }
}

TEST(ReteNetwork, SharingAndBuildTraces) {
    TRuleHarness h;
    TRule& r1 = h.Defrule("(defrule r1 (a ?x) (b ?x) => )");
    TRule& r2 = h.Defrule("(defrule r2 (a ?x) (b ?x) (c) => )");
    EXPECT_EQ(r1.BuildTrace, "r1: +1+1+1+1+2+t");
    EXPECT_EQ(r2.BuildTrace, "r2: =1=1=1=1=2+1+1+2+t");
    const auto* nodes = h.Net->RuleNodes(r2);
    ASSERT_NE(nodes, nullptr);
    EXPECT_EQ((*nodes)[0]->RuleUseCount, 2);
    EXPECT_EQ((*nodes)[4]->RuleUseCount, 2);
    EXPECT_EQ((*nodes)[5]->RuleUseCount, 1);
    const int before = h.Net->NodeCount();
    h.RemoveRule("r1");
    EXPECT_EQ((*h.Net->RuleNodes(r2))[0]->RuleUseCount, 1);
    EXPECT_EQ(h.Net->NodeCount(), before - 1);
    h.Assert("(a 1)");
    h.Assert("(b 1)");
    h.Assert("(c)");
    EXPECT_EQ(h.AgendaText(), "0 r2 f-1,f-2,f-3");
}

// Alpha tests with calls share a node when their compiled forms are equal
// (the variable's place, not its name, counts); differing calls do not.
TEST(ReteNetwork, EqualCallTestsShareAlphaNodes) {
    TRuleHarness h;
    TRule& r1 = h.Defrule("(defrule r1 (a ?x&:(> ?x 0)) => )");
    TRule& r2 = h.Defrule("(defrule r2 (a ?y&:(> ?y 0)) => )");
    TRule& r3 = h.Defrule("(defrule r3 (a ?y&:(> ?y 1)) => )");
    TRule& r4 = h.Defrule("(defrule r4 (a ?y&:(> ?y 0.0)) => )");
    EXPECT_EQ(r1.BuildTrace, "r1: +1+1+1+t");
    EXPECT_EQ(r2.BuildTrace, "r2: =1=1=1+t");
    EXPECT_EQ(r3.BuildTrace, "r3: =1=1+1+t");
    EXPECT_EQ(r4.BuildTrace, "r4: =1=1+1+t");
    h.Assert("(a 1)");
    h.Assert("(a 5)");
    EXPECT_EQ(h.AgendaText(), "0 r4 f-2 | 0 r3 f-2 | 0 r2 f-2 | 0 r1 f-2 | 0 r4 f-1 | 0 r2 f-1 | 0 r1 f-1");
    h.RemoveRule("r1");
    h.Assert("(a 7)");
    EXPECT_EQ(h.AgendaText(), "0 r4 f-3 | 0 r3 f-3 | 0 r2 f-3 | 0 r4 f-2 | 0 r3 f-2 | 0 r2 f-2 | 0 r4 f-1 | 0 r2 f-1");
}

// Many constant tests on one slot are looked up by the fact's value: the
// same rules fire, in the same order, as when every test is tried.
TEST(ReteNetwork, ConstantTestsIndexedByValueKeepOrder) {
    TRuleHarness h;
    h.Deftemplate("e", {"code", "v"});
    for (int k = 0; k < 40; ++k) {
        const std::string c = k % 4 == 0 ? std::to_string(k / 4) : k % 4 == 1 ? "s" + std::to_string(k / 4)
                                                             : k % 4 == 2 ? std::to_string(k / 4) + ".5"
                                                                          : "\"s" + std::to_string(k / 4) + "\"";
        h.Defrule("(defrule r" + std::to_string(k) + " (e (code " + c + ") (v ?v)) => )");
    }
    h.Defrule("(defrule any (e (code ?c) (v 1)) => )");
    h.Defrule("(defrule not3 (e (code ~3)) => )");
    h.Defrule("(defrule again (e (code 3) (v ?v)) => )");
    h.Assert("(e (code 3) (v 1))");
    h.Assert("(e (code s3) (v 2))");
    h.Assert("(e (code \"s3\") (v 2))");
    h.Assert("(e (code 3.0) (v 2))");
    h.Assert("(e (code 2.5) (v 2))");
    EXPECT_EQ(h.AgendaText(),
              "0 not3 f-5 | 0 r10 f-5 | 0 not3 f-4 | 0 not3 f-3 | 0 r15 f-3 | 0 not3 f-2 | 0 r13 f-2 | "
              "0 any f-1 | 0 again f-1 | 0 r12 f-1");
}

// An alpha node files its children by value only once it has enough
// constant tests; the children connected before then (a plain test, the
// first constants) keep their place in edge order.
TEST(ReteNetwork, ValueIndexBuiltLateKeepsEdgeOrder) {
    TRuleHarness h;
    h.Deftemplate("e", {"code", "v"});
    h.Defrule("(defrule first (e (code ~9)) => )");
    for (int k = 0; k < 12; ++k)
        h.Defrule("(defrule c" + std::to_string(k) + " (e (code " + std::to_string(k % 6) + ") (v ?v)) => )");
    h.Defrule("(defrule last (e (code ~8)) => )");
    h.Assert("(e (code 1) (v 1))");
    EXPECT_EQ(h.AgendaText(), "0 last f-1 | 0 c7 f-1 | 0 c1 f-1 | 0 first f-1");
}

// The last join node of a rule.
const TJoinNode* LastJoin(TRuleHarness& h, const TRule& rule) {
    const TJoinNode* last = nullptr;
    for (const TReteNode* n : *h.Net->RuleNodes(rule))
        if (auto* j = dynamic_cast<const TJoinNode*>(n)) last = j;
    return last;
}

// Joins of one alpha node with one right key keep the right tokens once,
// unless one join feeds the other; matches and removals stay exact.
// A fact's token is held by the first memory that stores it; the others
// keep copies and find them again by identity when the fact leaves. Long
// runs of assertions and retractions in scattered order must leave every
// memory exact (the identity table reuses the places of removed tokens).
TEST(ReteNetwork, CopiesInOtherMemoriesFoundThroughChurn) {
    TRuleHarness h;
    TRule& keyed = h.Defrule("(defrule keyed (x ?v) (b ?v) => )");
    TRule& open = h.Defrule("(defrule open (y) (b ?w&:(> ?w 0)) => )");
    TRule& shared = h.Defrule("(defrule shared (z) (b ?w&:(> ?w 0)) => )");
    ASSERT_EQ(&LastJoin(h, open)->RightMemory(), &LastJoin(h, shared)->RightMemory());
    h.Assert("(y)");
    h.Assert("(z)");
    std::vector<IFactRef> b;
    auto retractEvery = [&](size_t from, size_t step) {
        std::vector<IFactRef> kept;
        for (size_t i = 0; i < b.size(); ++i) {
            if (i >= from && (i - from) % step == 0) h.Retract(b[i]);
            else kept.push_back(b[i]);
        }
        b.swap(kept);
    };
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 200; ++i) b.push_back(h.Assert("(b " + std::to_string(i + 1) + ")"));
        retractEvery(b.size() - 200, 2);  // every other one of the newest
        retractEvery(1, 3);               // then a scattered third of all
        EXPECT_EQ(LastJoin(h, keyed)->RightMemory().Count(), int(b.size()));
        EXPECT_EQ(LastJoin(h, open)->RightMemory().Count(), int(b.size()));
        EXPECT_EQ(h.Agenda.Count(), 2 * int(b.size()));
    }
    for (IFactRef& f : b) h.Retract(f);
    EXPECT_EQ(LastJoin(h, keyed)->RightMemory().Count(), 0);
    EXPECT_EQ(LastJoin(h, open)->RightMemory().Count(), 0);
    EXPECT_EQ(h.Agenda.Count(), 0);
}

// The first successor of a join stores the join's outputs themselves and
// later ones store copies; both must drop exactly what leaves, also after
// the first rule is removed and another one shares the join again.
TEST(ReteNetwork, FirstAndLaterSuccessorsOfASharedJoin) {
    TRuleHarness h;
    TRule& first = h.Defrule("(defrule first (a ?x) (b ?x) (c) => )");
    TRule& second = h.Defrule("(defrule second (a ?x) (b ?x) (d) => )");
    h.Assert("(c)");
    h.Assert("(d)");
    h.Assert("(e)");
    std::vector<IFactRef> a;
    for (int i = 0; i < 60; ++i) {
        a.push_back(h.Assert("(a " + std::to_string(i) + ")"));
        h.Assert("(b " + std::to_string(i) + ")");
    }
    EXPECT_EQ(h.Agenda.Count(), 120);
    for (size_t i = 0; i < a.size(); i += 3) h.Retract(a[i]);
    EXPECT_EQ(LastJoin(h, first)->LeftMemory().Count(), 40);
    EXPECT_EQ(LastJoin(h, second)->LeftMemory().Count(), 40);
    EXPECT_EQ(h.Agenda.Count(), 80);
    h.RemoveRule("first");
    TRule& third = h.Defrule("(defrule third (a ?x) (b ?x) (e) => )");
    EXPECT_EQ(h.Agenda.Count(), 80);
    for (size_t i = 1; i < a.size(); i += 3) h.Retract(a[i]);
    EXPECT_EQ(LastJoin(h, second)->LeftMemory().Count(), 20);
    EXPECT_EQ(LastJoin(h, third)->LeftMemory().Count(), 20);
    EXPECT_EQ(h.Agenda.Count(), 40);
    for (size_t i = 2; i < a.size(); i += 3) h.Retract(a[i]);
    EXPECT_EQ(LastJoin(h, second)->LeftMemory().Count(), 0);
    EXPECT_EQ(LastJoin(h, third)->LeftMemory().Count(), 0);
    EXPECT_EQ(h.Agenda.Count(), 0);
}

// A join keyed only on facts of its left tokens' parents keeps its key in
// the parent (when the join before files its tokens unkeyed): the parents
// are rejoined with every new (b), and each successor must still find its
// own partners, also one added after another left.
TEST(ReteNetwork, KeysKeptInParentTokensServeOneSuccessor) {
    TRuleHarness h;
    TRule& first = h.Defrule("(defrule first (a ?x ?y) (b) (c ?x) => )");
    TRule& second = h.Defrule("(defrule second (a ?x ?y) (b) (c ?y) => )");
    for (int i = 0; i < 20; ++i) h.Assert("(a " + std::to_string(i) + " " + std::to_string(100 + i) + ")");
    for (int i = 0; i < 20; i += 2) h.Assert("(c " + std::to_string(i) + ")");
    for (int i = 100; i < 120; i += 4) h.Assert("(c " + std::to_string(i) + ")");
    auto count = [&](TRule& r) {
        int n = 0;
        for (int i = 0; i < h.Agenda.Count(); ++i) n += h.Agenda.ActivationAt(i)->Rule() == &r;
        return n;
    };
    for (int round = 0; round < 3; ++round) {
        IFactRef b = h.Assert("(b)");
        EXPECT_EQ(count(first), 10);
        EXPECT_EQ(count(second), 5);
        h.Retract(b);
        EXPECT_EQ(h.Agenda.Count(), 0);
    }
    h.RemoveRule("first");
    TRule& third = h.Defrule("(defrule third (a ?x ?y) (b) (c ?x&:(< ?x 10)) => )");
    for (int round = 0; round < 2; ++round) {
        IFactRef b = h.Assert("(b)");
        EXPECT_EQ(count(second), 5);
        EXPECT_EQ(count(third), 5);
        h.Retract(b);
    }
    (void)first;
}

// A join keyed on some of the same slots as the join before it hashes
// those first and goes on from the key its left tokens' parents are filed
// under; a removal arriving after the parent has left works the whole key
// out again (here in two walks: the input's part reads an older fact than
// the next part). The rules share the join before, so the second rule's
// join stores copies and finds them again on removal by that key.
TEST(ReteNetwork, KeysGoOnFromTheInputsKey) {
    TRuleHarness h;
    TRule& neg = h.Defrule("(defrule neg (p ?x ?z) (q ?y) (r ?x) (not (d ?x ?y ?z)) => )");
    TRule& pos = h.Defrule("(defrule pos (p ?x ?z) (q ?y) (r ?x) (d2 ?z ?y ?x) => )");
    std::vector<IFactRef> p, q, r(4);
    for (int x = 0; x < 4; ++x)
        for (int z = 0; z < 2; ++z) p.push_back(h.Assert("(p " + std::to_string(x) + " " + std::to_string(z) + ")"));
    for (int y = 0; y < 3; ++y) q.push_back(h.Assert("(q " + std::to_string(y) + ")"));
    for (int x = 0; x < 4; ++x) r[size_t(x)] = h.Assert("(r " + std::to_string(x) + ")");
    // d blocks (x y z) with x + y + z even; d2 matches (z y x) with y <= x.
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 3; ++y)
            for (int z = 0; z < 2; ++z) {
                const std::string xyz = std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(z);
                const std::string zyx = std::to_string(z) + " " + std::to_string(y) + " " + std::to_string(x);
                if ((x + y + z) % 2 == 0) h.Assert("(d " + xyz + ")");
                if (y <= x) h.Assert("(d2 " + zyx + ")");
            }
    auto count = [&](TRule& rule) {
        int n = 0;
        for (int i = 0; i < h.Agenda.Count(); ++i) n += h.Agenda.ActivationAt(i)->Rule() == &rule;
        return n;
    };
    // Without (r x) for the x in `gone`, and without the p facts of x < `px`.
    auto expect = [&](const std::vector<int>& gone, int px) {
        int n = 0, m = 0;
        for (int x = px; x < 4; ++x) {
            if (std::find(gone.begin(), gone.end(), x) != gone.end()) continue;
            for (int y = 0; y < 3; ++y)
                for (int z = 0; z < 2; ++z) {
                    n += (x + y + z) % 2 != 0;
                    m += y <= x;
                }
        }
        EXPECT_EQ(count(neg), n);
        EXPECT_EQ(count(pos), m);
    };
    expect({}, 0);
    for (int round = 0; round < 2; ++round) {
        h.Retract(r[1]);
        h.Retract(r[2]);
        expect({1, 2}, 0);
        r[2] = h.Assert("(r 2)");
        expect({1}, 0);
        r[1] = h.Assert("(r 1)");
        expect({}, 0);
    }
    for (int i = 0; i < 4; ++i) h.Retract(p[size_t(i)]);  // x = 0 and 1
    expect({}, 2);
    for (const IFactRef& f : q) h.Retract(f);
    EXPECT_EQ(h.Agenda.Count(), 0);
    EXPECT_EQ(LastJoin(h, neg)->LeftMemory().Count(), 0);
    EXPECT_EQ(LastJoin(h, pos)->LeftMemory().Count(), 0);
}

TEST(ReteNetwork, RightMemoriesSharedBetweenIndependentJoins) {
    TRuleHarness h;
    TRule& p = h.Defrule("(defrule p (a ?x) (b ?x) => )");
    h.Defrule("(defrule q (c ?x) (b ?x) => )");
    TRule& n = h.Defrule("(defrule n (c ?x) (not (b ?x)) => )");
    TRule& twice = h.Defrule("(defrule twice (a ?x) (b ?x) (b ?x) => )");
    EXPECT_EQ(LastJoin(h, p)->RightSharers(), 3);
    EXPECT_EQ(&LastJoin(h, p)->RightMemory(), &LastJoin(h, n)->RightMemory());
    EXPECT_EQ(LastJoin(h, twice)->RightSharers(), 1);  // fed by p's join: its own memory

    h.Assert("(a 1)");
    h.Assert("(c 1)");
    EXPECT_EQ(h.AgendaText(), "0 n f-2,*");
    IFactRef b = h.Assert("(b 1)");
    EXPECT_EQ(h.AgendaText(), "0 twice f-1,f-3,f-3 | 0 q f-2,f-3 | 0 p f-1,f-3");
    EXPECT_EQ(LastJoin(h, p)->RightMemory().Count(), 1);
    h.Retract(b);
    EXPECT_EQ(h.AgendaText(), "0 n f-2,*");
    EXPECT_EQ(LastJoin(h, p)->RightMemory().Count(), 0);
    IFactRef b2 = h.Assert("(b 1)");
    h.RemoveRule("q");
    EXPECT_EQ(LastJoin(h, p)->RightSharers(), 2);
    h.Retract(b2);
    EXPECT_EQ(h.AgendaText(), "0 n f-2,*");
    EXPECT_EQ(LastJoin(h, n)->RightMemory().Count(), 0);

}

// With one sharer holding left tokens, every output listed under a right
// token is its own; with two they are told apart by their left token.
TEST(ReteNetwork, SharedRightMemoryRemovesEachSharersOutputs) {
    TRuleHarness h;
    TRule& p = h.Defrule("(defrule p (a ?x) (b ?x) => )");
    TRule& q = h.Defrule("(defrule q (c ?x) (b ?x) => )");
    ASSERT_EQ(&LastJoin(h, p)->RightMemory(), &LastJoin(h, q)->RightMemory());
    h.Assert("(a 1)");
    IFactRef b = h.Assert("(b 1)");
    EXPECT_EQ(h.AgendaText(), "0 p f-1,f-2");
    h.Retract(b);
    EXPECT_EQ(h.AgendaText(), "");
    b = h.Assert("(b 1)");
    IFactRef c = h.Assert("(c 1)");
    EXPECT_EQ(h.AgendaText(), "0 q f-4,f-3 | 0 p f-1,f-3");
    h.Retract(b);
    EXPECT_EQ(h.AgendaText(), "");
    h.Retract(c);
    b = h.Assert("(b 1)");
    EXPECT_EQ(h.AgendaText(), "0 p f-1,f-5");
    h.Retract(b);
    EXPECT_EQ(h.AgendaText(), "");
    EXPECT_EQ(LastJoin(h, p)->RightMemory().Count(), 0);
}

TEST(ReteNetwork, TreeShowsRootsAndEdges) {
    TRuleHarness h;
    h.Defrule("(defrule r (a) => )");
    auto tree = h.Net->Tree();
    ASSERT_EQ(tree.size(), 1u);
    EXPECT_EQ(tree[0].Text, "TPatternMatchNode1 In/Out#: 0/1 RuleUse: 1 Value: a Test: pmtTestClassType Args: (0, 0)");
    ASSERT_EQ(tree[0].Children.size(), 1u);
    EXPECT_EQ(tree[0].Children[0].Text,
              "ctSingle TPatternMatchNode2 In/Out#: 1/1 RuleUse: 1 Test: pmtTestMultiSlotLength Args: (__Data, 0)");
    ASSERT_EQ(tree[0].Children[0].Children.size(), 1u);
    EXPECT_EQ(tree[0].Children[0].Children[0].Text,
              "ctActivate TPatternMatchTerminalNode3 In/Out#: 1/0 RuleUse: 1 Rule: r");
}

TEST(ReteNetwork, PrimingCreatesOnlyTheNewRulesActivations) {
    TRuleHarness h;
    h.Defrule("(defrule old (a ?x) (b ?x) => )");
    h.Assert("(a 1)");
    h.Assert("(b 1)");
    h.Assert("(a 2)");
    h.Assert("(b 2)");
    h.LogText();
    h.Defrule("(defrule new (a ?x) (b ?x) (c) => )");
    EXPECT_EQ(h.LogText(), "");
    h.Assert("(c)");
    EXPECT_EQ(h.LogText(), "==> new f-1,f-2,f-5 | ==> new f-3,f-4,f-5");
    h.Defrule("(defrule third (b ?x) => )");
    EXPECT_EQ(h.LogText(), "==> third f-2 | ==> third f-4");
}

TEST(ReteNetwork, ClearingAndRuleRemovalDropActivations) {
    TRuleHarness h;
    h.Defrule("(defrule r (a ?x) => )");
    h.Assert("(a 1)");
    h.Assert("(a 2)");
    h.LogText();
    h.Net->ClearFacts();
    EXPECT_EQ(h.LogText(), "<== r f-2 | <== r f-1");
    h.Reset();
    h.Assert("(a 3)");
    h.LogText();
    h.RemoveRule("r");
    EXPECT_EQ(h.LogText(), "<== r f-1");
    EXPECT_EQ(h.Agenda.Count(), 0);
}

TEST(ReteNetwork, DisabledNetworkIgnoresRulesAndFacts) {
    TRuleHarness h;
    h.Defrule("(defrule r (a) => )");
    h.Net->SetEnabled(false);
    EXPECT_EQ(h.Net->NodeCount(), 0);
    h.Defrule("(defrule s (a) => )");
    h.Assert("(a)");
    EXPECT_EQ(h.AgendaText(), "");
}

}  // namespace
}  // namespace ie::test
