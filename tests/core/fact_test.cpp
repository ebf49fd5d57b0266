/*
 * Tests TFact and its helpers against a FakeEngine, using a person template whose name slot
 * defaults to nil and age to 0. It covers printed forms with and without the "f-N" prefix, slot
 * reads and writes and their error messages, the type coercion and checks applied when
 * DynamicChecks is on, fuzzy slots, hashing and equality, and facts following later changes to
 * their template. Copying, Assign across engines and resolving variables are tested as well.
 * TSlotRef reads by slot name across template layouts, and TFactHashIndex is compared with a
 * std::multimap.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "core/Fact.h"
#include "core/FactBase.h"
#include "support/FakeEngine.h"

using namespace ie;
using ie::test::FakeEngine;
using ie::test::FakeFuzzyVariable;

namespace {

// Wraps the given values in a new TValueVector and returns them as one list value.
IIEValue List(std::vector<IIEValue> items) { return MakeList(IValueVector(new TValueVector(std::move(items)))); }

template <class F>
std::string MessageOf(F&& f) {
    try {
        f();
    } catch (const EIEException& e) {
        return e.what();
    }
    return "<no exception>";
}

class FactTest : public ::testing::Test {
protected:
    FakeEngine engine;
    IFactTemplate person;

    // A fresh template for each test, registered with the engine so the engine can find "person"
    // by name.
    void SetUp() override {
        person = IFactTemplate(new TFactTemplate(&engine, "person"));
        person->AddSlot("name", NilValue());
        person->AddSlot("age", MakeInteger(0));
        engine.AddTemplate(person);
    }

    IFactRef Person(const std::string& name, int age) {
        IFactRef f = person->CreateFact();
        f->SetSlotValue("name", MakeAtom(name));
        f->SetSlotValue("age", MakeInteger(age));
        return f;
    }
};

}  // namespace

TEST_F(FactTest, PrintedForms) {
    IFactRef ordered = engine.ParseFact("(a b 1)");
    EXPECT_EQ(ordered->PrintForm(), "(a b 1 )");
    EXPECT_EQ(engine.ParseFact("(a)")->PrintForm(), "(a)");
    // Slots print in alphabetical order of their names, not the order they were added: age before
    // name here, and the same in every expected string below.
    EXPECT_EQ(Person("Ann", 30)->PrintForm(), "(person (age 30) (name Ann))");
    // The nil default of name is left out, while the integer default of age is printed.
    EXPECT_EQ(person->CreateFact()->PrintForm(), "(person (age 0))") << "empty values are left out";

    struct Case {
        int32_t next, index;
        const char* text;
    };
    // The zero padding follows engine.NextIndex: 12 pads to two digits and 100 to three, 5 and 0
    // give no padding, and -1 with NextIndex 10 prints as "f--01".
    for (const Case& c : {Case{12, 0, "f-00 (a b 1 )"}, Case{5, 3, "f-3 (a b 1 )"}, Case{100, 7, "f-007 (a b 1 )"},
                          Case{0, 0, "f-0 (a b 1 )"}, Case{10, -1, "f--01 (a b 1 )"}}) {
        engine.NextIndex = c.next;
        ordered->SetFactIndex(c.index);
        EXPECT_EQ(ordered->PrintForm(true), c.text);
    }
    // A fact whose template has no engine still prints its index, without padding.
    IFactRef loose = TFact::New(TFactTemplate::CreateImplied(nullptr, "x"));
    loose->SetFactIndex(4);
    EXPECT_EQ(loose->PrintForm(true), "f-4 (x)");
}

TEST_F(FactTest, ReadingAnUnsetSlotStoresACopyOfTheDefault) {
    IFactRef f = TFact::New(person);
    // The first read stores the default in the fact. Changing the template default afterwards
    // leaves this fact at 0, while new facts read 99.
    const IIEValue& age = f->GetSlotValue("age");
    EXPECT_EQ(age->PrintForm(), "0");
    // A copy of its own, or the one shared value of a small integer (never changed in place).
    EXPECT_TRUE(age.Get() != person->SlotByName("age")->SlotDefault().Get() || IsSharedConstant(age.Get()));
    person->SlotByName("age")->SetSlotDefault(MakeInteger(99));
    EXPECT_EQ(f->GetSlotValue("age")->PrintForm(), "0");
    EXPECT_EQ(TFact::New(person)->GetSlotValue("age")->PrintForm(), "99");
}

TEST_F(FactTest, SlotAccessErrors) {
    // A fact without a template throws on Get and Set, yet SlotValueByName just returns null; an
    // unknown slot behaves the same way on a real template.
    IFactRef none = TFact::New();
    EXPECT_EQ(MessageOf([&] { none->GetSlotValue("a"); }), "Fact Template is missing");
    EXPECT_EQ(MessageOf([&] { none->SetSlotValue("a", MakeInteger(1)); }), "Fact Template is missing");
    EXPECT_EQ(none->SlotValueByName("a"), nullptr);
    IFactRef f = person->CreateFact();
    EXPECT_EQ(MessageOf([&] { f->GetSlotValue("zz"); }), "No such slot name: \"zz\"");
    EXPECT_EQ(MessageOf([&] { f->SetSlotValue("zz", MakeInteger(1)); }), "No such slot name: \"zz\"");
    EXPECT_EQ(f->FindSlotValue("zz"), nullptr);
    EXPECT_EQ(f->SlotValueByName("zz"), nullptr);
    // Storing null is read back as the nil value.
    f->SetSlotValue("name", nullptr);
    EXPECT_EQ(f->GetSlotValue("name"), NilValue());
}

TEST_F(FactTest, DynamicChecksOnSlotValues) {
    IFactTemplate t(new TFactTemplate(&engine, "m"));
    t->AddSlot("f", MakeFloat(0))->SetSlotType({TIEType::dtFloat});
    t->AddSlot("i", MakeInteger(0))->SetSlotType({TIEType::dtInteger});
    IFactRef f = t->CreateFact();

    // With DynamicChecks off, declared slot types are not enforced: an integer stays in the float
    // slot and an atom stays in the integer slot.
    f->SetSlotValue("f", MakeInteger(2));
    EXPECT_TRUE(f->GetSlotValue("f")->Is(TIEType::dtInteger)) << "static checks only: stored unchanged";
    f->SetSlotValue("i", MakeAtom("x"));
    EXPECT_EQ(f->GetSlotValue("i")->PrintForm(), "x");

    // Once DynamicChecks is on, an integer going into a float slot is converted to 2.0000. An atom
    // going into an integer slot throws, and the old value x stays in place.
    engine.DynamicChecks = true;
    f->SetSlotValue("f", MakeInteger(2));
    EXPECT_TRUE(f->GetSlotValue("f")->Is(TIEType::dtFloat));
    EXPECT_EQ(f->GetSlotValue("f")->PrintForm(), "2.0000");
    EXPECT_EQ(MessageOf([&] { f->SetSlotValue("i", MakeAtom("y")); }),
              "Not a INTEGER type.  Value (y) is a dtAtom type for i slot");
    EXPECT_EQ(f->GetSlotValue("i")->PrintForm(), "x");
}

TEST_F(FactTest, TextIntoAFuzzySlotBecomesAFuzzyValue) {
    // A defined type that carries a fuzzy variable with the single term hot makes slot v fuzzy
    // once it is set as the slot's extended type.
    IIEDefinedType temp(new TIEDefinedType(&engine));
    temp->SetName("temp");
    TRef<FakeFuzzyVariable> var(new FakeFuzzyVariable("temp"));
    var->AddTerm("hot");
    temp->SetFuzzyVariable(var);
    IFactTemplate t(new TFactTemplate(&engine, "reading"));
    t->AddSlot("v", NilValue())->SetExtendedTypeInfo(temp);
    t->AddSlot("id", MakeInteger(0));
    ASSERT_TRUE(t->HasFuzzySlots());
    engine.DynamicChecks = true;

    IFactRef a = t->CreateFact();
    // With DynamicChecks on, an atom naming a known term is stored as a fuzzy value, and an
    // unknown term throws.
    a->SetSlotValue("v", MakeAtom("hot"));
    EXPECT_TRUE(a->GetSlotValue("v")->Is(TIEType::dtFuzzy));
    EXPECT_EQ(MessageOf([&] { a->SetSlotValue("v", MakeAtom("tepid")); }), "Invalid Fuzzy Expression: tepid");

    // Facts that differ only in fuzzy slots are equal.
    IFactRef b = t->CreateFact();
    // a holds a fuzzy v and b does not, yet they are equal because fuzzy slots take no part in the
    // comparison; only id separates them.
    EXPECT_TRUE(a->Equals(b.Get()));
    b->SetSlotValue("id", MakeInteger(1));
    EXPECT_FALSE(a->Equals(b.Get()));
}

TEST_F(FactTest, HashAndEquality) {
    IFactTemplate ab(new TFactTemplate(&engine, "ab"));
    ab->AddSlot("a", NilValue());
    ab->AddSlot("b", NilValue());
    auto make = [&](const char* a, const char* b) {
        IFactRef f = ab->CreateFact();
        f->SetSlotValue("a", MakeAtom(a));
        f->SetSlotValue("b", MakeAtom(b));
        return f;
    };
    // "x" with "yz" and "xy" with "z" join into the same text, so their hashes collide while
    // equality still tells them apart.
    IFactRef x = make("x", "yz"), y = make("xy", "z");
    EXPECT_EQ(x->HashCode(), y->HashCode()) << "values are hashed as one text";
    EXPECT_FALSE(x->Equals(y.Get()));

    IFactRef x2 = make("x", "yz");
    EXPECT_EQ(x->HashCode(), x2->HashCode());
    EXPECT_TRUE(x->Equals(x2.Get()));
    EXPECT_TRUE(x->FactEquals(*x2));

    // Same printed values under another template object: not equal.
    IFactTemplate other(new TFactTemplate(&engine, "ab"));
    other->AddSlot("a", NilValue());
    other->AddSlot("b", NilValue());
    // Same name, slots and values as x, but a different template object.
    IFactRef z = other->CreateFact();
    z->SetSlotValue("a", MakeAtom("x"));
    z->SetSlotValue("b", MakeAtom("yz"));
    EXPECT_EQ(z->HashCode(), x->HashCode());
    EXPECT_FALSE(z->Equals(x.Get()));

    // The cached hash follows changes.
    const uint32_t before = x2->HashCode();
    // The hash is computed again after a slot changes, so a stale cached value cannot make x2 look
    // equal to x.
    x2->SetSlotValue("b", MakeAtom("q"));
    EXPECT_NE(x2->HashCode(), before);
    EXPECT_FALSE(x->Equals(x2.Get()));
}

TEST_F(FactTest, ChangingTheTemplateKeepsSharedSlots) {
    IFactRef f = Person("Ann", 30);
    IFactTemplate employee(new TFactTemplate(&engine, "employee"));
    employee->AddSlot("name", NilValue());
    employee->AddSlot("salary", MakeInteger(100));
    // The shared slot name keeps Ann, age is dropped, and salary takes its default of 100; a null
    // template then leaves no slots.
    f->SetTemplate(employee);
    EXPECT_EQ(f->PrintForm(), "(employee (name Ann) (salary 100))");
    f->SetTemplate(nullptr);
    EXPECT_EQ(f->SlotCount(), 0);
}

// A fact's values live in its own block, sized by its template when it is
// made: wide templates, a template growing past that room and shrinking
// back, and copies of each keep every value.
TEST_F(FactTest, ValuesOfWideAndGrowingTemplatesAreKept) {
    IFactTemplate wide(new TFactTemplate(&engine, "wide"));
    for (int i = 0; i < 20; ++i) wide->AddSlot("s" + std::to_string(i), MakeInteger(i));
    IFactRef f = wide->CreateFact();
    f->SetSlotValue("s19", MakeAtom("last"));
    // The clone keeps all 20 values, including the changed last one.
    IFactRef copy = f->Clone();
    EXPECT_EQ(copy->GetSlotValue("s19")->PrintForm(), "last");
    EXPECT_EQ(copy->GetSlotValue("s0")->PrintForm(), "0");

    IFactRef g = Person("Ann", 30);
    // person grows to seven slots after g was made, beyond the room g's block was sized for; the
    // new slots read as their defaults and the old values are kept.
    for (int i = 0; i < 5; ++i) person->AddSlot("extra" + std::to_string(i), MakeInteger(i));
    EXPECT_EQ(g->GetSlotValue("extra4")->PrintForm(), "4");
    EXPECT_EQ(g->SlotCount(), 7);
    EXPECT_EQ(g->GetSlotValue("name")->PrintForm(), "Ann");
    EXPECT_TRUE(g->ShallowCopy()->Equals(g.Get()));
    // Removing the extra slots again brings back the original printed form.
    for (int i = 0; i < 5; ++i) person->RemoveSlot("extra" + std::to_string(i));
    EXPECT_EQ(g->PrintForm(), "(person (age 30) (name Ann))");
    // wide shares no slot names with person, so all 20 slots take wide's defaults, such as 7 for
    // s7.
    g->SetTemplate(wide);
    EXPECT_EQ(g->SlotCount(), 20);
    EXPECT_EQ(g->GetSlotValue("s7")->PrintForm(), "7");
}

TEST_F(FactTest, FactsFollowSlotChangesOfTheirTemplate) {
    IFactRef f = Person("Ann", 30);
    // Existing facts see a new slot with its default, a renamed slot keeps its value under the new
    // name, and a removed slot disappears from them.
    person->AddSlot("city", MakeAtom("Oslo"));
    EXPECT_EQ(f->PrintForm(), "(person (age 30) (city Oslo) (name Ann))");
    person->SlotByName("age")->SetName("years");
    EXPECT_EQ(f->GetSlotValue("years")->PrintForm(), "30");
    person->RemoveSlot("city");
    EXPECT_EQ(f->PrintForm(), "(person (name Ann) (years 30))");
}

TEST_F(FactTest, CopyingFacts) {
    IFactTemplate t(new TFactTemplate(&engine, "t"));
    t->AddMultiSlot("m", EmptyListValue());
    IFactRef f = t->CreateFact();
    f->SetSlotValue("m", List({MakeAtom("a")}));
    f->SetFactIndex(3);
    f->SetTag(8);
    // A clone keeps the fact index and tag and gets its own copy of the multifield list, so adding
    // b to the original list leaves the clone printing "(m a )".
    IFactRef c = f->Clone();
    EXPECT_TRUE(c->Equals(f.Get()));
    EXPECT_EQ(c->FactIndex(), 3);
    EXPECT_EQ(c->Tag(), 8);
    f->GetSlotValue("m")->RawList()->Add(MakeAtom("b"));
    EXPECT_EQ(c->PrintForm(), "(t (m a ))") << "a clone's multifields are its own";

    IFactRef other = person->CreateFact();
    // AssignValues needs both facts to share one template, and the target must have a template at
    // all.
    EXPECT_EQ(MessageOf([&] { other->AssignValues(*f); }),
              "Unable to assign slot values, fact templates are different: person and t");
    IFactRef none = TFact::New();
    EXPECT_EQ(MessageOf([&] { none->AssignValues(*f); }), "Fact Template is missing");
    IFactRef g = t->CreateFact();
    g->AssignValues(*f);
    EXPECT_TRUE(g->Equals(f.Get()));
}

TEST_F(FactTest, AssigningAFactOfAnotherEngineReadsItThere) {
    FakeEngine target;
    IFactRef source = Person("Bob", 41);
    source->SetFactIndex(5);
    // A fact of the target engine to assign into.
    IFactRef f = target.ParseFact("(x)");
    // Assigning a fact from another engine copies its template into the target engine, then its
    // values and its fact index 5.
    f->Assign(*source);
    ASSERT_TRUE(target.FindTemplate("person")) << "the template was copied into the target";
    EXPECT_EQ(f->Template(), target.FindTemplate("person"));
    EXPECT_EQ(f->PrintForm(), "(person (age 41) (name Bob))");
    EXPECT_EQ(f->FactIndex(), 5);
}

TEST_F(FactTest, ResolvingValues) {
    engine.Root.SetGlobal("x", MakeAtom("red"));
    engine.Root.SetGlobal("m", List({MakeInteger(1), MakeInteger(2)}));
    IFactTemplate t = TFactTemplate::CreateImplied(&engine, "r");
    IFactRef f = t->CreateFact();
    // __Data is the implied template's slot for the ordered values; it holds a plain atom, a
    // single-value variable x and a multivariable m.
    f->SetSlotValue("__Data", List({MakeAtom("a"), IIEValue(new TIEValue("x", TIEType::dtVariable)),
                                    IIEValue(new TIEValue("m", TIEType::dtMultiVariable))}));
    // ?x becomes red and $?m is spliced in as its two elements, so the list grows from three items
    // to four.
    f->ResolveValues(engine.OwnerContext());
    EXPECT_EQ(f->PrintForm(), "(r a red 1 2 )");
}

// v sits first in a and second in b; reading each fact twice checks that whatever position the
// reference remembers is correct for each layout.
TEST(FactSlotRef, ReadsByPositionPerLayout) {
    IFactTemplate a(new TFactTemplate(nullptr, "a")), b(new TFactTemplate(nullptr, "b"));
    a->AddSlot("v", MakeInteger(1));
    b->AddSlot("a-first", MakeInteger(0));
    b->AddSlot("v", MakeInteger(2));
    TSlotRef ref("v");
    IFactRef fa = a->CreateFact(), fb = b->CreateFact();
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(ref.Read(*fa)->PrintForm(), "1");
        EXPECT_EQ(ref.Read(*fb)->PrintForm(), "2");
    }
    // Adding u changes a's layout, and v must still read 1 afterwards.
    a->AddSlot("u", MakeInteger(9));  // new layout: the position is looked up again
    EXPECT_EQ(ref.Read(*fa)->PrintForm(), "1");
    // A name no template has gives null rather than throwing.
    EXPECT_EQ(TSlotRef("missing").Read(*fa), nullptr);
    // A fact still ordered by a replaced layout is brought up to date before
    // it is read: a removed slot is gone, not read at its old position.
    TSlotRef u("u");
    EXPECT_EQ(u.Read(*fa)->PrintForm(), "9");
    a->RemoveSlot("u");
    EXPECT_EQ(u.Read(*fa), nullptr);
    EXPECT_EQ(ref.Read(*fa)->PrintForm(), "1");
}

// The fact base's flat hash index against a reference multimap: crowded
// hash codes (long probe runs that wrap around the array), removals from
// the middle of runs, growth, and removal of an entry filed under a hash
// code the fact no longer has.
TEST(FactHashIndex, AgreesWithAReferenceUnderInsertAndErase) {
    std::vector<TRef<TFact>> facts;
    for (int i = 0; i < 600; ++i) facts.emplace_back(TFact::New());
    TFactHashIndex index;
    std::multimap<uint32_t, TFact*> reference;
    uint32_t seed = 7;
    // A linear congruential generator with a fixed seed, so the sequence of inserts and erases is
    // the same on every run.
    auto next = [&] { return seed = seed * 1103515245u + 12345u; };
    // Every third i hashes to i % 5, crowding about 200 facts onto codes 0 to 4 into long probe
    // runs; the other facts are spread by a multiplicative hash.
    auto hashOf = [](int i) { return i % 3 == 0 ? uint32_t(i % 5) : uint32_t(i) * 2654435761u; };
    auto check = [&](uint32_t h) {
        std::multiset<TFact*> got, want;
        index.ForEach(h, [&](TFact* f) { got.insert(f); });
        auto range = reference.equal_range(h);
        for (auto it = range.first; it != range.second; ++it) want.insert(it->second);
        EXPECT_EQ(got, want) << "hash " << h;
    };
    std::vector<int> filed;
    for (int round = 0; round < 3000; ++round) {
        // Inserts whenever nothing is filed and otherwise about two times in three; the remaining
        // rounds erase a random filed fact.
        if (filed.empty() || next() % 3 != 0) {
            const int i = int(next() % facts.size());
            // Each fact is filed at most once, so erasing by pointer removes exactly one entry
            // from both the index and the reference.
            if (std::find(filed.begin(), filed.end(), i) != filed.end()) continue;
            index.Insert(hashOf(i), facts[size_t(i)].Get());
            reference.emplace(hashOf(i), facts[size_t(i)].Get());
            filed.push_back(i);
        } else {
            const size_t k = next() % filed.size();
            const int i = filed[k];
            filed.erase(filed.begin() + long(k));
            // Facts whose i is a multiple of 7 are erased without a hash code, which must find the
            // entry wherever it was filed.
            if (i % 7 == 0) EXPECT_TRUE(index.EraseAnywhere(facts[size_t(i)].Get()));
            else EXPECT_TRUE(index.Erase(hashOf(i), facts[size_t(i)].Get()));
            // Drops this fact's single entry from the reference multimap.
            for (auto it = reference.begin(); it != reference.end(); ++it)
                if (it->second == facts[size_t(i)].Get()) {
                    reference.erase(it);
                    break;
                }
            // A second erase of the same fact must fail, so nothing is left behind under its code.
            EXPECT_FALSE(index.Erase(hashOf(i), facts[size_t(i)].Get()));
        }
        // Every 50 rounds, the five crowded codes are compared with the reference.
        if (round % 50 == 0)
            for (uint32_t h = 0; h < 5; ++h) check(h);
        if (round % 97 == 0 && !filed.empty()) check(hashOf(filed.front()));
    }
    // After all rounds the entry counts must match, and every fact still filed must be found under
    // its own code.
    EXPECT_EQ(index.Count(), int(reference.size()));
    for (int i : filed) check(hashOf(i));
}
