/*
 * Tests of patterns and their slot and join tests, built on a "point" template registered with a
 * FakeEngine. A pattern keeps one entry per template slot, here in the order tags, x, y, while its
 * tests share one list and are read back per slot. Pattern match tests are checked for evaluation,
 * printing, equality and copying of their value. Join tests compare a slot or element of the
 * context's fact with one of a token's fact. Cloning into another engine is checked to copy the
 * template there once.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "core/Pattern.h"
#include "core/rete/Token.h"
#include "support/FakeEngine.h"

using namespace ie;
using ie::test::FakeEngine;

namespace {

IIEValue List(std::vector<IIEValue> items) { return MakeList(IValueVector(new TValueVector(std::move(items)))); }
IIEValue Var(const char* name) { return IIEValue(new TIEValue(name, TIEType::dtVariable)); }

// Returns the text of an EIEException thrown by f; other exceptions propagate, and a call that
// throws nothing gives "<no exception>", so any expected message then fails to match.
template <class F>
std::string MessageOf(F&& f) {
    try {
        f();
    } catch (const EIEException& e) {
        return e.what();
    }
    return "<no exception>";
}

class PatternTest : public ::testing::Test {
protected:
    FakeEngine engine;
    IFactTemplate point;

    // The slots are added as y, x, tags, yet the pattern reports tags at index 0, x at 1 and y at
    // 2, so the tests below use those indexes.
    void SetUp() override {
        point = IFactTemplate(new TFactTemplate(&engine, "point"));
        point->AddSlot("y", MakeInteger(0));
        point->AddSlot("x", MakeInteger(0));
        point->AddMultiSlot("tags", EmptyListValue());
        engine.AddTemplate(point);
    }

    // Tags default to an empty list, so every fact made here has all three slots set.
    IFactRef Point(int x, int y, std::vector<IIEValue> tags = {}) {
        IFactRef f = point->CreateFact();
        f->SetSlotValue("x", MakeInteger(x));
        f->SetSlotValue("y", MakeInteger(y));
        f->SetSlotValue("tags", List(std::move(tags)));
        return f;
    }
};

}  // namespace

TEST_F(PatternTest, OneEntryPerTemplateSlotInTemplateOrder) {
    TIEPattern p(nullptr, point, 0);
    EXPECT_EQ(p.Name(), "point");
    ASSERT_EQ(p.SlotCount(), 3);
    EXPECT_EQ(p.SlotName(0), "tags");
    EXPECT_EQ(p.SlotName(1), "x");
    // -1 means no length has been set for the multislot.
    EXPECT_EQ(p.MultislotLength(0), -1);

    // The returned reference is the stored test, with its pattern and slot name already filled in
    // by AddTest.
    TIEPatternMatchTest& t = p.AddTest("x", std::make_unique<TIEPatternMatchTest>(MakeInteger(1)));
    EXPECT_EQ(t.Pattern(), &p);
    EXPECT_EQ(t.SlotName(), "x");
    p.AddTest("tags", std::make_unique<TIEPatternMatchTest>(Var("a"), 0));
    p.AddTest("tags", std::make_unique<TIEPatternMatchTest>(Var("b"), 1, false));
    // The length is set on the slot separately from its tests: tags then has two tests and length
    // 2.
    p.SetMultislotLength(0, 2);
    EXPECT_EQ(p.SlotTests(0).size(), 2u);
    EXPECT_EQ(p.MultislotLength(0), 2);
    // Counted over all slots: one test on x plus two on tags gives 3.
    EXPECT_EQ(p.TestCount(), 3);
    // Slots without tests answer as empty entries; positions out of range raise.
    EXPECT_TRUE(p.SlotTests(2).empty());
    EXPECT_EQ(p.MultislotLength(2), -1);
    EXPECT_EQ(p.SlotName(2), "y");
    EXPECT_EQ(p.IndexOfSlot("y"), 2);
    // Index 3 equals the slot count, so it is out of range, as is -1.
    EXPECT_THROW(p.SlotTests(3), std::out_of_range);
    EXPECT_THROW(p.SlotName(-1), std::out_of_range);
    EXPECT_EQ(MessageOf([&] { p.AddTest("z", std::make_unique<TIEPatternMatchTest>(MakeInteger(1))); }),
              "No such slot name: \"z\"");
}

// The tests of all slots share one list: tests added to slots in any
// order stay with their slot, in the order added, through clearing a slot
// and copying the pattern.
TEST_F(PatternTest, TestsStayWithTheirSlotInTheOrderAdded) {
    TIEPattern p(nullptr, point, 0);
    // Each test's integer value marks it, so the lists read back show which tests a slot holds and
    // in what order.
    auto add = [&](const char* slot, int value) {
        p.AddTest(slot, std::make_unique<TIEPatternMatchTest>(MakeInteger(value)));
    };
    add("y", 1);
    add("tags", 2);
    add("y", 3);
    add("x", 4);
    add("tags", 5);
    add("x", 6);
    auto values = [](const TIEPattern& q, int slot) {
        std::vector<int> out;
        for (const auto& t : q.SlotTests(slot)) {
            out.push_back(t->SlotValue()->AsInteger());
            EXPECT_EQ(t->SlotName(), q.SlotName(slot));
            EXPECT_EQ(t->Pattern(), &q);
        }
        return out;
    };
    EXPECT_EQ(values(p, 0), (std::vector<int>{2, 5}));
    EXPECT_EQ(values(p, 1), (std::vector<int>{4, 6}));
    EXPECT_EQ(values(p, 2), (std::vector<int>{1, 3}));
    EXPECT_EQ(p.TestCount(), 6);

    // Only x loses its tests; the two added next join the end of their slots' lists, after tests
    // left in the other slots.
    p.ClearSlotTests(1);
    EXPECT_TRUE(p.SlotTests(1).empty());
    add("x", 7);
    add("tags", 8);
    EXPECT_EQ(values(p, 0), (std::vector<int>{2, 5, 8}));
    EXPECT_EQ(values(p, 1), (std::vector<int>{7}));
    EXPECT_EQ(values(p, 2), (std::vector<int>{1, 3}));

    // The lambda also checks that each copied test points at the copy, not at p.
    std::unique_ptr<TIEPattern> copy = p.CloneFor(&engine, nullptr);
    for (int s = 0; s < 3; ++s) EXPECT_EQ(values(*copy, s), values(p, s)) << s;
}

TEST_F(PatternTest, BindingAndChangeNotification) {
    TIEPattern p(nullptr, point, 0);
    int changes = 0;
    p.OnChange = [&](TIEPattern* sender) {
        EXPECT_EQ(sender, &p);
        ++changes;
    };
    p.SetBoundName("f");
    p.SetExplicit(true);
    // Each setter called outside an update notifies once.
    EXPECT_EQ(changes, 2);
    p.BeginUpdate();
    // A count of 2 reads as not negated and a count of 1 as negated, as the checks below show.
    p.SetNegatedCount(2);  // exists: not negated
    p.SetBoundName("g");
    EXPECT_EQ(changes, 2) << "nested updates hold the notification back";
    p.EndUpdate();
    // EndUpdate sends a single notification for both held-back changes.
    EXPECT_EQ(changes, 3);
    EXPECT_FALSE(p.IsNegated());

    p.SetNegatedCount(1);
    EXPECT_TRUE(p.IsNegated());
    // The failed binding leaves the earlier name "g" in place; clearing the name is still allowed
    // while negated.
    EXPECT_EQ(MessageOf([&] { p.SetBoundName("h"); }), "Cannot bind a negated pattern to a variable");
    EXPECT_EQ(p.BoundName(), "g");
    EXPECT_NO_THROW(p.SetBoundName(""));
}

TEST_F(PatternTest, PatternMatchTestEvaluation) {
    TIEContext ctx(nullptr);
    struct Case {
        IIEValue value;
        TSlotTestType type;
        bool pass;
    };
    const std::vector<Case> cases = {
        {TrueValue(), TSlotTestType::sttEquals, true},
        {FalseValue(), TSlotTestType::sttEquals, false},
        {FalseValue(), TSlotTestType::sttNotEquals, true},
        {MakeAtom("false"), TSlotTestType::sttEquals, true},
        {Var("v"), TSlotTestType::sttEquals, false},
    };
    // The variable v is bound to FALSE before the cases run; no fact is set in the context.
    ctx.AddVariable("v", FalseValue());
    for (const auto& c : cases) {
        TIEPatternMatchTest t(c.value, -1, true, c.type);
        EXPECT_EQ(t.Evaluate(&ctx), c.pass) << c.value->PrintForm();
    }

    IIEValue v = MakeAtom("red");
    // The test keeps its own copy, so changing v afterwards leaves the test's value at "red".
    TIEPatternMatchTest t(v);
    v->SetAsAtom("blue");
    EXPECT_EQ(t.SlotValue()->PrintForm(), "red") << "the test keeps a private copy";
}

TEST_F(PatternTest, PrintedFormsAndEquality) {
    TIEPatternMatchTest a(MakeAtom("red"));
    TIEPatternMatchTest b(Var("x"), 2, true, TSlotTestType::sttNotEquals);
    // The form is the operator, the sub-index (-1 for the whole slot) and the value.
    EXPECT_EQ(a.PrintForm(), "= SubIdx: -1 Slot: red");
    EXPECT_EQ(b.PrintForm(), "<> SubIdx: 2 Slot: ?x");
    EXPECT_TRUE(a.Equals(*a.Clone()));
    EXPECT_FALSE(a.Equals(TIEPatternMatchTest(MakeAtom("red"), -1, false)));
    EXPECT_FALSE(a.Equals(TIEPatternMatchTest(MakeAtom("blue"))));

    // Arguments are the comparison, token index, left slot and element, right slot and element; a
    // -1 element prints as tstSlot.
    TIEJoinTest whole(TSlotTestType::sttEquals, 0, "a", -1, "b", -1);
    TIEJoinTest elems(TSlotTestType::sttNotEquals, 1, "m", 0, "n", 2);
    EXPECT_EQ(whole.PrintForm(), "= tstSlot TokenIdx: 0 Left: a Right: b");
    EXPECT_EQ(elems.PrintForm(), "<> tstMultiSlot TokenIdx: 1 Left: m 0 Right: n 2");
    EXPECT_TRUE(whole.Equals(*whole.Clone()));
    EXPECT_FALSE(whole.Equals(elems));
    EXPECT_FALSE(whole.Equals(a)) << "tests of different classes";
}

TEST_F(PatternTest, JoinTests) {
    IFactRef p12 = Point(1, 2, {MakeAtom("a"), MakeAtom("b")});
    IFactRef p21 = Point(2, 1, {MakeAtom("b")});
    struct Case {
        const char* what;
        TIEJoinTest test;
        // Left names the slot of the token's fact p12, right the slot of the context's fact p21: y
        // of p12 is 2 and x of p21 is 2, so the first case passes.
        bool pass;  // newest p21, earlier p12
    };
    const std::vector<Case> cases = {
        {"x of newest = y of earlier", TIEJoinTest(TSlotTestType::sttEquals, 0, "y", -1, "x", -1), true},
        {"x = x", TIEJoinTest(TSlotTestType::sttEquals, 0, "x", -1, "x", -1), false},
        {"x <> x", TIEJoinTest(TSlotTestType::sttNotEquals, 0, "x", -1, "x", -1), true},
        {"tags[0] = tags[1]", TIEJoinTest(TSlotTestType::sttEquals, 0, "tags", 1, "tags", 0), true},
        {"tags[0] = tags[0]", TIEJoinTest(TSlotTestType::sttEquals, 0, "tags", 0, "tags", 0), false},
        {"element past the end", TIEJoinTest(TSlotTestType::sttEquals, 0, "tags", 5, "tags", 0), false},
        {"no fact at the token index", TIEJoinTest(TSlotTestType::sttNotEquals, 3, "x", -1, "x", -1), true},
    };
    // The token holds only p12, so token index 3 finds no fact and the not-equals case passes.
    TTokenRef token(TIEToken::New(p12.Get()));
    TIEContext ctx(nullptr);
    ctx.SetToken(token.Get());
    ctx.SetFact(p21.Get());
    for (auto c : cases) {
        EXPECT_EQ(c.test.Evaluate(&ctx), c.pass) << c.what;
        // Test takes the two facts directly and must agree with Evaluate; null stands for the
        // absent fact at index 3.
        EXPECT_EQ(c.test.Test(p21.Get(), c.test.TokenIndex() == 0 ? p12.Get() : nullptr), c.pass) << c.what;
    }
}

TEST_F(PatternTest, CloneForAnotherEngineCopiesTheTemplateThere) {
    TIEPattern p(nullptr, point, 0);
    p.SetBoundName("f");
    p.SetUnique(true);
    p.AddTest("x", std::make_unique<TIEPatternMatchTest>(MakeInteger(3)));
    p.SetMultislotLength(0, 1);

    FakeEngine other;
    // The clone registers a copy of the template in the other engine and uses it, so its template
    // is owned by that engine.
    auto copy = p.CloneFor(&other, nullptr);
    ASSERT_TRUE(other.FindTemplate("point"));
    EXPECT_EQ(copy->FactTemplate(), other.FindTemplate("point"));
    EXPECT_EQ(copy->FactTemplate()->Owner(), &other);
    EXPECT_EQ(copy->BoundName(), "f");
    EXPECT_TRUE(copy->Unique());
    EXPECT_EQ(copy->MultislotLength(0), 1);
    ASSERT_EQ(copy->SlotTests(1).size(), 1u);
    EXPECT_EQ(copy->SlotTests(1)[0]->Pattern(), copy.get());
    EXPECT_TRUE(copy->SlotTests(1)[0]->Equals(*p.SlotTests(1)[0]));

    // A second clone finds the template already there and reuses it.
    auto again = p.CloneFor(&other, nullptr);
    EXPECT_EQ(again->FactTemplate(), copy->FactTemplate()) << "an existing template is reused";
}
