// The fact list (TFacts): removals anywhere leave the listing in index
// order with positions, lookups and iteration agreeing with a plain model.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "core/FactBase.h"
#include "core/FactTemplate.h"
#include "core/InferenceEngine.h"

using namespace ie;

namespace {

// Keeps a TFacts list next to a plain vector model of what it should hold; Fill and Remove change
// both in step, and Check compares every view of the list with the model, so any drift shows at
// the next Check.
class FactBase : public ::testing::Test {
protected:
    // Appends facts with indexes 0..n-1 to the list and the model.
    void Fill(int n) {
        // Each fact comes from the implied template "n", holds a one-element list with i and gets
        // fact index i; the model keeps the same references, so Check can compare raw pointers.
        IFactTemplate t = engine.ImpliedTemplate("n");
        for (int i = 0; i < n; ++i) {
            TRef<TFact> f = t->CreateFact();
            f->SetValueAt(0, MakeList(IValueVector(new TValueVector(std::vector<IIEValue>{MakeInteger(i)}))));
            f->SetFactIndex(i);
            facts.Append(f);
            model.push_back(f);
        }
    }
    void Remove(int32_t index) {
        auto it = std::find_if(model.begin(), model.end(), [&](const TRef<TFact>& f) { return f->FactIndex() == index; });
        ASSERT_NE(it, model.end());
        // The first removal must succeed and the second must report false, so every call also
        // tests removing a fact that is already gone.
        EXPECT_TRUE(facts.Remove(**it));
        EXPECT_FALSE(facts.Remove(**it));
        model.erase(it);
    }
    // Every view of the list against the model.
    void Check() {
        ASSERT_EQ(facts.Count(), int(model.size()));
        std::vector<TFact*> listed(facts.begin(), facts.end());
        std::vector<TFact*> expected;
        for (auto& f : model) expected.push_back(f.Get());
        EXPECT_EQ(listed, expected);
        // Lookups are sampled at positions 0, 7, 14 and so on to keep the cost down over 400
        // facts; the full iteration comparison above still covers every fact.
        for (size_t i = 0; i < model.size(); i += 7) {
            EXPECT_EQ(facts.FindIndex(model[i]->FactIndex()), model[i].Get());
            EXPECT_EQ(facts.PositionOfIndex(model[i]->FactIndex()), int(i));
            EXPECT_EQ(facts.At(int(i)), model[i].Get());
        }
    }

    TInferenceEngine engine;
    TFacts facts;
    std::vector<TRef<TFact>> model;
};

TEST_F(FactBase, RemovalsAnywhereKeepTheListingInIndexOrder) {
    struct TOrder {
        const char* name;
        std::vector<int32_t> indexes;
    };
    std::vector<int32_t> all(400), shuffled;
    for (int i = 0; i < 400; ++i) all[size_t(i)] = i;
    shuffled = all;
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(7));
    std::vector<int32_t> middleOut;
    // Even i gives 200 - i/2 and odd i gives 200 + i/2 + 1: i = 0, 1, 2, 3 yield 200, 201, 199,
    // 202, so 200 removals spread outward over indexes 101 to 300.
    for (int i = 0; i < 200; ++i) middleOut.push_back(200 + (i % 2 ? i / 2 + 1 : -i / 2));
    const std::vector<TOrder> orders = {
        {"oldest first", all},
        {"newest first", std::vector<int32_t>(all.rbegin(), all.rend())},
        {"every other", [] { std::vector<int32_t> v; for (int i = 1; i < 400; i += 2) v.push_back(i); return v; }()},
        {"from the middle out", middleOut},
        {"random", shuffled},
    };
    for (const TOrder& o : orders) {
        SCOPED_TRACE(o.name);
        facts.Clear();
        model.clear();
        Fill(400);
        for (size_t k = 0; k < o.indexes.size(); ++k) {
            Remove(o.indexes[k]);
            // Checks after removals 0, 37, 74 and so on, plus once more after the last one.
            if (k % 37 == 0) Check();
        }
        Check();
        // Appending after removals keeps the order too.
        IFactTemplate t = engine.ImpliedTemplate("n");
        TRef<TFact> f = t->CreateFact();
        // Index 1000 is above every filled index, so pushing it at the end of the model keeps the
        // model in index order.
        f->SetFactIndex(1000);
        facts.Append(f);
        model.push_back(f);
        Check();
    }
}

TEST_F(FactBase, PositionsAndDeleteAfterHoles) {
    Fill(10);
    Remove(3);
    Remove(5);
    EXPECT_EQ(facts.PositionOfIndex(3), -1);
    EXPECT_EQ(facts.FindIndex(5), nullptr);
    // After 3 and 5 are gone, the indexes left are 0, 1, 2, 4, 6, ..., so index 6 sits at position
    // 4.
    EXPECT_EQ(facts.PositionOfIndex(6), 4);
    // Delete takes a position, not a fact index, so the model is erased at the same position.
    facts.Delete(4);  // the fact of index 6
    model.erase(model.begin() + 4);
    Check();
    facts.Clear();
    model.clear();
    Check();
    EXPECT_EQ(facts.FindIndex(0), nullptr);
}

}  // namespace
