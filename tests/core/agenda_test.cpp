// The agenda: insertion by the binary-search tie-break of both strategies,
// strength clamping, printed form, and re-insertion on a strategy change.
#include <gtest/gtest.h>

#include "RuleHarness.h"

namespace ie::test {
namespace {

// An agenda holding one activation per salience, rules named r0, r1, ...
struct AgendaFixture {
    // Reset in the harness constructor asserts Initial-Fact as Facts[0], which every token made
    // here points at.
    TRuleHarness h;
    std::vector<std::unique_ptr<TRule>> rules;
    TIEAgenda agenda;
    // Clear runs before any member is destroyed, while the rules its activations point at still
    // exist.
    ~AgendaFixture() { agenda.Clear(); }

    // Names follow the count of rules made so far, so the first call gives r0. The activation is
    // not placed on the agenda, and the caller owns it until it is.
    TActivation* Make(int32_t salience, float strength = 1.0f) {
        auto r = std::make_unique<TRule>(&h);
        r->SetRuleName("r" + std::to_string(rules.size()));
        r->SetSalience(salience);
        TTokenRef token(TIEToken::New(h.Facts[0].Get()));
        auto* a = new TActivation(r.get(), strength, nullptr, token);
        rules.push_back(std::move(r));
        return a;
    }
    // Appends in the given order, so the agenda holds exactly the listed saliences whatever the
    // strategy.
    void Fill(const std::vector<int32_t>& saliences, TSearchStrategy s) {
        for (int32_t x : saliences) agenda.InsertAt(-1, Make(x));
        (void)s;
    }
    std::string Names() const {
        std::string out;
        for (int i = 0; i < agenda.Count(); ++i) out += (i ? " " : "") + agenda.ActivationAt(i)->Rule()->RuleName();
        return out;
    }
};

// Expected positions are where the binary search meets an equal salience, not the start or end of
// the run. Depth-first, 5 goes into {10, 5, 5, 5, 5, 0} at index 2. Breadth-first, an equal
// salience can still be appended, as {5, 5, 5} shows.
TEST(Agenda, InsertPositionFollowsTheBinarySearch) {
    struct Case {
        TSearchStrategy strategy;
        std::vector<int32_t> agenda;
        int32_t salience;
        int expected;  // -1: appended
    } cases[] = {
        {TSearchStrategy::ssDepthFirst, {10, 5, 5, 5, 5, 0}, 5, 2},
        {TSearchStrategy::ssDepthFirst, {10, 5, 5, 5, 5, 0}, 10, 0},
        {TSearchStrategy::ssDepthFirst, {10, 5, 5, 5, 5, 0}, -3, -1},
        {TSearchStrategy::ssDepthFirst, {10, 5, 0}, 7, 1},
        {TSearchStrategy::ssDepthFirst, {}, 7, -1},
        {TSearchStrategy::ssBreadthFirst, {5, 5, 5}, 5, -1},
        {TSearchStrategy::ssBreadthFirst, {10, 5, 5, 0}, 5, 1},
        {TSearchStrategy::ssBreadthFirst, {10, 5, 5, 0}, 11, 0},
        {TSearchStrategy::ssBreadthFirst, {10, 5, 5, 0}, 0, -1},
        {TSearchStrategy::ssBreadthFirst, {10, 8, 5, 5, 5, 5, 5, 0}, 5, 3},
    };
    // A fresh fixture for each case, so agendas don't accumulate.
    for (const Case& c : cases) {
        AgendaFixture f;
        f.Fill(c.agenda, c.strategy);
        EXPECT_EQ(f.agenda.InsertPosition(c.salience, c.strategy), c.expected) << c.salience;
    }
}

TEST(Agenda, AddAndRemoveKeepIndicesInStep) {
    AgendaFixture f;
    TActivation* a = f.Make(5);
    TActivation* b = f.Make(5);
    TActivation* c = f.Make(0);
    TActivation* d = f.Make(10);
    // The answer is the index used. b ties with a and goes before it depth-first, c at salience 0
    // goes after both, and d at 10 goes first, giving r3 r1 r0 r2.
    EXPECT_EQ(f.agenda.AddActivation(a, TSearchStrategy::ssDepthFirst), 0);
    EXPECT_EQ(f.agenda.AddActivation(b, TSearchStrategy::ssDepthFirst), 0);
    EXPECT_EQ(f.agenda.AddActivation(c, TSearchStrategy::ssDepthFirst), 2);
    EXPECT_EQ(f.agenda.AddActivation(d, TSearchStrategy::ssDepthFirst), 0);
    EXPECT_EQ(f.Names(), "r3 r1 r0 r2");
    EXPECT_EQ(f.agenda.IndexOf(a), 2);
    // Extraction hands the activation back without freeing it, so the test deletes it; the indexes
    // after it shift down by one.
    TActivation* x = f.agenda.ExtractActivation(1);
    EXPECT_EQ(x, b);
    EXPECT_EQ(f.agenda.IndexOf(b), -1);
    EXPECT_EQ(f.agenda.IndexOf(c), 2);
    delete x;
    // Delete removes r3, and the test does not free it itself.
    f.agenda.Delete(0);
    EXPECT_EQ(f.Names(), "r0 r2");
}

TEST(Agenda, StrategyChangeReinsertsInTheOldOrder) {
    AgendaFixture f;
    // Breadth-first keeps equal saliences in arrival order.
    for (int i = 0; i < 4; ++i) f.agenda.AddActivation(f.Make(0), TSearchStrategy::ssBreadthFirst);
    EXPECT_EQ(f.Names(), "r0 r1 r2 r3");
    // Depth-first re-insertion of equal saliences reverses the order.
    for (TActivation* a : f.agenda.TakeAll()) f.agenda.AddActivation(a, TSearchStrategy::ssDepthFirst);
    EXPECT_EQ(f.Names(), "r3 r2 r1 r0");
}

// Strength is held within 0 to 1, both at construction and by SetStrength. The agenda line shows
// salience, rule, facts and the strength to four decimals.
TEST(Agenda, StrengthIsClampedAndPrinted) {
    AgendaFixture f;
    TActivation* a = f.Make(10, 1.5f);
    EXPECT_EQ(a->Strength(), 1.0f);
    a->SetStrength(-0.2f);
    EXPECT_EQ(a->Strength(), 0.0f);
    a->SetStrength(0.25f);
    f.agenda.AddActivation(a, TSearchStrategy::ssDepthFirst);
    EXPECT_EQ(a->PrintForm(), "10 r0 : f-0 (0.2500)");
}

// Within a salience, the newer fact's activation comes first depth-first, and a higher salience
// comes before a lower one.
TEST(Agenda, RunFiresByDepthFirstWithinSalience) {
    TRuleHarness h;
    h.Defrule("(defrule low (declare (salience -5)) (a ?x) => (log low ?x))");
    h.Defrule("(defrule high (declare (salience 10)) (a ?x) => (log high ?x))");
    h.Assert("(a 1)");
    h.Assert("(a 2)");
    EXPECT_EQ(h.AgendaText(), "10 high f-2 | 10 high f-1 | -5 low f-2 | -5 low f-1");
    // Only later insertions use the new strategy; the four activations already there keep their
    // places.
    h.SearchStrategy = TSearchStrategy::ssBreadthFirst;
    // low's terminal hears first (its rule came first): appended; then the
    // search probes index 2 (-5), then index 0 (10, equal) and stops there.
    h.Assert("(a 3)");
    EXPECT_EQ(h.AgendaText(), "10 high f-3 | 10 high f-2 | 10 high f-1 | -5 low f-2 | -5 low f-1 | -5 low f-3");
}

}  // namespace
}  // namespace ie::test

namespace ie::test {
namespace {

// Long agendas: insertions and removals anywhere keep the order, the
// indexes and the lookups of a plain list, across many blocks.
TEST(Agenda, LongAgendaBehavesAsAPlainList) {
    // model is a plain vector kept in step with the agenda and serves as the expected answer.
    TActivationAgenda agenda;
    std::vector<TActivation*> model;
    uint32_t seed = 12345;
    // Deterministic pseudo-random numbers in [0, n) from a fixed seed, so a failure repeats on
    // every run.
    auto next = [&](uint32_t n) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % n;
    };
    // Checks every position both ways, by index and by IndexOf.
    auto check = [&]() {
        ASSERT_EQ(agenda.Count(), int(model.size()));
        for (size_t i = 0; i < model.size(); ++i) {
            ASSERT_EQ(agenda.ActivationAt(int(i)), model[i]) << i;
            ASSERT_EQ(agenda.IndexOf(model[i]), int(i)) << i;
        }
    };
    for (int round = 0; round < 20000; ++round) {
        // Values 0 to 5 insert: 0 at the head, 1 at the tail, the others anywhere including the
        // end. Value 6 removes the head, and 7 to 9 remove anywhere. An empty model always
        // inserts.
        const uint32_t op = next(10);
        if (op < 6 || model.empty()) {
            // Heads, tails and middles, as both strategies insert.
            const int where = op == 0 ? 0 : op == 1 ? -1 : int(next(uint32_t(model.size()) + 1));
            auto* a = new TActivation(nullptr, 1.0f, nullptr, TTokenRef());
            const int at = agenda.InsertAt(where, a);
            model.insert(model.begin() + (where < 0 ? long(model.size()) : long(where)), a);
            // InsertAt answers the index it used, which for -1 is the last one.
            ASSERT_EQ(at, where < 0 ? int(model.size()) - 1 : where);
        } else {
            const int at = op == 6 ? 0 : int(next(uint32_t(model.size())));
            TActivation* a = agenda.ExtractActivation(at);
            ASSERT_EQ(a, model[size_t(at)]);
            EXPECT_EQ(agenda.IndexOf(a), -1);
            model.erase(model.begin() + at);
            delete a;
        }
        // A full check is linear in the size, so it runs only every 997th round.
        if (round % 997 == 0) check();
    }
    check();
    // Waves as a search makes them: new activations at the head, the oldest
    // removed from the tail, with some tail insertions and removals anywhere
    // (emptied tail blocks are erased in batches).
    for (int wave = 0; wave < 30; ++wave) {
        for (int i = 0; i < 300; ++i) {
            auto* a = new TActivation(nullptr, 1.0f, nullptr, TTokenRef());
            // Every 17th insertion goes to the tail and the rest to the head.
            const int where = i % 17 == 0 ? -1 : 0;
            agenda.InsertAt(where, a);
            model.insert(where < 0 ? model.end() : model.begin(), a);
        }
        const size_t keep = next(40);
        while (model.size() > keep) {
            // Mostly the tail is removed; when the size is a multiple of 13, a random index is
            // removed instead.
            const int at = model.size() % 13 == 0 ? int(next(uint32_t(model.size()))) : int(model.size()) - 1;
            ASSERT_EQ(agenda.ActivationAt(int(model.size()) - 1), model.back());
            TActivation* a = agenda.ExtractActivation(at);
            ASSERT_EQ(a, model[size_t(at)]);
            model.erase(model.begin() + at);
            delete a;
        }
        check();
    }
    // Draining from the head down to empty, then reuse.
    while (!model.empty()) {
        delete agenda.ExtractActivation(0);
        model.erase(model.begin());
    }
    check();
    // Out-of-range access throws EListError, both on an empty agenda and past the end after reuse.
    EXPECT_THROW(agenda.ActivationAt(0), EListError);
    agenda.InsertAt(0, new TActivation(nullptr, 1.0f, nullptr, TTokenRef()));
    EXPECT_EQ(agenda.Count(), 1);
    EXPECT_THROW(agenda.ActivationAt(1), EListError);
}

}  // namespace
}  // namespace ie::test
