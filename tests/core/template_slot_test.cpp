/*
 * Unit tests for TFactTemplate and TFactSlot covering names, slot shapes and order, implied
 * templates, slot kinds and validity texts, defaults, hashing, equality, cloning, printed forms
 * and filling a fact's defaults. Templates are built either standalone with a null engine or on
 * FakeEngine. The engine's Renames counter, DynamicChecks flag and Root globals let a test observe
 * or steer what the template asks of it. Failures are checked by comparing the full EIEException
 * text that MessageOf captures.
 */
#include <gtest/gtest.h>

#include "core/Fact.h"
#include "core/FactTemplate.h"
#include "support/FakeEngine.h"

using namespace ie;
using ie::test::FakeEngine;

namespace {

// Wraps a vector of values in a list value. It serves as a multislot default and as a test value.
IIEValue List(std::vector<IIEValue> items) { return MakeList(IValueVector(new TValueVector(std::move(items)))); }

// Returns e.what() when f throws EIEException, or "<no exception>" so that comparing against an
// expected message fails visibly when nothing is thrown.
template <class F>
std::string MessageOf(F&& f) {
    try {
        f();
    } catch (const EIEException& e) {
        return e.what();
    }
    return "<no exception>";
}

// Reads the slots by index, so the result shows the template's stored slot order.
std::vector<std::string> SlotNames(const TFactTemplate& t) {
    std::vector<std::string> names;
    for (int i = 0; i < t.SlotCount(); ++i) names.push_back(t.Slot(i)->Name());
    return names;
}

// A single-kind set. Multislot tests widen it with "+ MultifieldKinds".
const TIETypes kInteger{TIEType::dtInteger};

}  // namespace

// Space, "?", "$" and "(" are each refused the same way by slot renaming, template renaming and
// slot adding. The failed renames leave "ok-name" and "t" in place.
TEST(TemplateSlot, NamesWithReservedCharactersAreRefused) {
    TFactTemplate t(nullptr, "t");
    IFactSlot s = t.AddSlot("ok-name", NilValue());
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"a b", "a b contains unexpected character: \" \""},
        {"x?", "x? contains unexpected character: \"?\""},
        {"$y", "$y contains unexpected character: \"$\""},
        {"p(q)", "p(q) contains unexpected character: \"(\""},
    };
    for (const auto& c : cases) {
        const auto& name = c.first;
        const auto& msg = c.second;
        EXPECT_EQ(MessageOf([&] { s->SetName(name); }), msg);
        EXPECT_EQ(MessageOf([&] { t.SetName(name); }), msg);
        EXPECT_EQ(MessageOf([&] { t.AddSlot(name, NilValue()); }), msg);
    }
    EXPECT_EQ(s->Name(), "ok-name");
    EXPECT_EQ(t.Name(), "t");
}

// Eight failed additions are covered: a null default, a default of the wrong shape, a blank or
// empty name, and an existing name given the other shape. None of them adds a slot, so the count
// stays at 2.
TEST(TemplateSlot, AddingSlotsOfTheWrongShape) {
    TFactTemplate t(nullptr, "t");
    t.AddSlot("s", MakeInteger(1));
    t.AddMultiSlot("m", List({MakeAtom("a")}));
    const std::vector<std::pair<std::function<void()>, std::string>> cases = {
        {[&] { t.AddMultiSlot("x", nullptr); }, "Bad Slot Type"},
        {[&] { t.AddSlot("x", nullptr); }, "Bad Slot Type"},
        {[&] { t.AddMultiSlot("x", MakeAtom("a")); }, "Invalid default value for a multislot, must be a multifield: a"},
        {[&] { t.AddSlot("x", List({MakeAtom("a")})); }, "Invalid default slot value: a "},
        {[&] { t.AddMultiSlot("  ", List({})); }, "Bad Slot Name:   "},
        {[&] { t.AddSlot("", MakeInteger(1)); }, "Bad Slot Name: "},
        {[&] { t.AddMultiSlot("s", List({})); }, "Invalid value for existing slot, slot is not multislot"},
        {[&] { t.AddSlot("m", MakeInteger(2)); }, "Invalid value for existing slot, multislot is not slot"},
    };
    for (const auto& [call, msg] : cases) EXPECT_EQ(MessageOf(call), msg);
    EXPECT_EQ(t.SlotCount(), 2);

    // Re-adding with the right shape replaces the default only.
    IFactSlot s = t.AddSlot("s", MakeInteger(5));
    // Re-adding "s" as a plain slot returns a slot whose default is now 5, and the slot count is
    // unchanged.
    EXPECT_EQ(s->SlotDefault()->PrintForm(), "5");
    EXPECT_EQ(t.SlotCount(), 2);
    // Slots added without an explicit type get the broad kind sets: AnyMultislotKinds for a
    // multislot and SingleFieldKinds for a slot.
    EXPECT_EQ(t.SlotByName("m")->SlotType(), AnyMultislotKinds);
    EXPECT_EQ(s->SlotType(), SingleFieldKinds);
}

// After inserting "b", "A", "c", "__x", "a", the slots sit in the order shown. SlotIndex("b") is
// 3, its sorted position, while "B" finds nothing, because ordering ignores case but lookup does
// not. An unknown name makes RemoveSlot and SlotByName throw, while FindSlot returns null.
TEST(TemplateSlot, SlotOrderIsAscendingIgnoringCase) {
    TFactTemplate t(nullptr, "t");
    for (const char* n : {"b", "A", "c", "__x", "a"}) t.AddSlot(n, NilValue());
    EXPECT_EQ(SlotNames(t), (std::vector<std::string>{"__x", "A", "a", "b", "c"}));
    EXPECT_EQ(t.SlotIndex("b"), 3);
    EXPECT_EQ(t.SlotIndex("B"), -1) << "lookup is exact";
    t.RemoveSlot("A");
    EXPECT_EQ(SlotNames(t), (std::vector<std::string>{"__x", "a", "b", "c"}));
    EXPECT_EQ(MessageOf([&] { t.RemoveSlot("q"); }), "No such slot name: \"q\"");
    EXPECT_EQ(MessageOf([&] { t.SlotByName("q"); }), "No such slot name: \"q\"");
    EXPECT_EQ(t.FindSlot("q"), nullptr);
}

// CreateImplied gives the comment "(Implied)" and a "__Data" multislot. For a plain template the
// flag follows its slots: adding a "__Data" multislot to an empty template sets it, and adding a
// further slot clears it.
TEST(TemplateSlot, ImpliedFlag) {
    FakeEngine e;
    IFactTemplate implied = TFactTemplate::CreateImplied(&e, "a");
    EXPECT_TRUE(implied->IsImplied());
    EXPECT_EQ(implied->Comment(), "(Implied)");
    EXPECT_TRUE(implied->SlotByName("__Data")->IsMultislot());

    TFactTemplate t(nullptr, "t");
    EXPECT_FALSE(t.IsImplied());
    t.AddMultiSlot("__Data", EmptyListValue());
    EXPECT_TRUE(t.IsImplied());
    t.AddSlot("x", NilValue());
    EXPECT_FALSE(t.IsImplied());
}

// Renaming a slot through the slot moves it to its new sorted place (m, then z), and lookup by the
// old name fails. RefileSlot with a name that differs from the slot's current name throws.
TEST(TemplateSlot, RenamingASlotRefilesIt) {
    TFactTemplate t(nullptr, "t");
    IFactSlot a = t.AddSlot("a", MakeInteger(1));
    t.AddSlot("m", MakeInteger(2));
    a->SetName("z");
    EXPECT_EQ(SlotNames(t), (std::vector<std::string>{"m", "z"}));
    EXPECT_EQ(t.FindSlot("z"), a.Get());
    EXPECT_EQ(t.FindSlot("a"), nullptr);
    EXPECT_EQ(MessageOf([&] { t.RefileSlot("y", *a); }), "Index does not match fact slot name: y and z");
}

// Setting the name the template already has is not reported to the engine. A new name raises
// Renames to 1 and changes the hash code, which depends on the name.
TEST(TemplateSlot, RenamingATemplateTellsItsEngineFirst) {
    FakeEngine e;
    TFactTemplate t(&e, "t");
    uint32_t before = t.HashCode();
    t.SetName("t");
    EXPECT_EQ(e.Renames, 0);
    t.SetName("u");
    EXPECT_EQ(e.Renames, 1);
    EXPECT_NE(t.HashCode(), before);
}

// Mixing fuzzy with another primitive kind is refused, and the slot keeps its previous kinds.
// Switching to atom discards the integer default 5 for an atom that prints empty. Fuzzy together
// with the list and multislot kinds is accepted, and the owning template then reports fuzzy slots.
TEST(TemplateSlot, SlotTypeChanges) {
    TFactTemplate t(nullptr, "t");
    IFactSlot s = t.AddSlot("s", MakeInteger(5));
    EXPECT_EQ(MessageOf([&] { s->SetSlotType({TIEType::dtFuzzy, TIEType::dtInteger}); }),
              "Cannot mix fuzzy type with other primitive types");
    EXPECT_EQ(s->SlotType(), SingleFieldKinds);
    s->SetSlotType({TIEType::dtAtom});
    EXPECT_TRUE(s->SlotDefault()->Is(TIEType::dtAtom)) << "an invalid default is replaced";
    EXPECT_EQ(s->SlotDefault()->PrintForm(), "");
    s->SetSlotType({TIEType::dtFuzzy, TIEType::dtList, TIEType::dtMultiSlot});
    EXPECT_TRUE(s->IsFuzzy());
    EXPECT_TRUE(t.HasFuzzySlots());
}

// Attaching a defined type sets a slot's kinds to the type's base types, here FLOAT only. A
// multislot stays a multislot, and the type's own base types are not altered. On an implied
// template's "__Data" slot, the kinds are the base types plus MultifieldKinds.
TEST(TemplateSlot, DefinedTypeSetsTheKinds) {
    TFactTemplate t(nullptr, "t");
    IIEDefinedType money(new TIEDefinedType());
    money->SetName("money");
    money->SetBaseTypes({TIEType::dtFloat});
    IFactSlot s = t.AddSlot("s", NilValue());
    s->SetExtendedTypeInfo(money);
    EXPECT_EQ(s->SlotType(), (TIETypes{TIEType::dtFloat}));
    IFactSlot m = t.AddMultiSlot("m", EmptyListValue());
    m->SetExtendedTypeInfo(money);
    EXPECT_TRUE(m->IsMultislot()) << "a multislot keeps its shape";
    EXPECT_EQ(money->BaseTypes(), (TIETypes{TIEType::dtFloat})) << "the named type is not widened";

    IFactTemplate q = TFactTemplate::CreateImplied(nullptr, "q");
    q->SlotByName("__Data")->SetExtendedTypeInfo(money);
    EXPECT_EQ(q->SlotByName("__Data")->SlotType(), (TIETypes{TIEType::dtFloat} + MultifieldKinds));
}

TEST(TemplateSlot, ValidityAndErrorTexts) {
    TFactTemplate t(nullptr, "t");
    IFactSlot s = t.AddSlot("s", NilValue());
    s->SetSlotType(kInteger);
    IFactSlot m = t.AddMultiSlot("m", EmptyListValue());
    m->SetSlotType(kInteger + MultifieldKinds);
    IFactSlot typed = t.AddSlot("d", NilValue());
    IIEDefinedType range(new TIEDefinedType());
    range->SetBaseTypes(kInteger);
    range->SetRangeLimited(true);
    range->SetMaxRange(10);
    typed->SetExtendedTypeInfo(range);

    // Each case checks IsValidValue and TypeErrorText together; a valid value must give empty
    // text.
    struct Case {
        IFactSlot slot;
        IIEValue value;
        bool valid;
        std::string text;
    };
    // On the integer slot, nil and a variable value pass. A list fails if any element has the
    // wrong kind, and the text names that element. The range type sets only a maximum, so 11 fails
    // against 10, the lower bound prints as -2147483648.0000, and nil still passes.
    const std::vector<Case> cases = {
        {s, MakeInteger(3), true, ""},
        {s, NilValue(), true, ""},
        {s, IIEValue(new TIEValue("x", TIEType::dtVariable)), true, ""},
        {s, MakeAtom("abc"), false, "Not a INTEGER type.  Value (abc) is a dtAtom type for s slot"},
        {m, EmptyListValue(), true, ""},
        {m, List({MakeInteger(1), MakeInteger(2)}), true, ""},
        {m, List({MakeInteger(1), MakeAtom("a")}), false,
         "Not a INTEGER, LIST, MULTISLOT type.  Value (1 a ) is a dtAtom (a) type for m slot"},
        {typed, MakeInteger(11), false,
         "Value \"11\" is not valid, Range must be between -2147483648.0000 and 10.0000 for d slot"},
        {typed, NilValue(), true, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.slot->IsValidValue(c.value), c.valid) << c.value->PrintForm();
        EXPECT_EQ(c.slot->TypeErrorText(c.value), c.text) << c.value->PrintForm();
    }
}

// With FakeEngine's DynamicChecks off, an invalid default is stored as given. With checks on,
// SetSlotDefault throws and keeps "abc", and CheckValue rejects a non-integer while accepting 2.
TEST(TemplateSlot, DynamicChecksGuardDefaults) {
    FakeEngine e;
    TFactTemplate t(&e, "t");
    IFactSlot s = t.AddSlot("s", MakeInteger(1));
    s->SetSlotType(kInteger);
    s->SetSlotDefault(MakeAtom("abc"));  // checks off: stored
    EXPECT_EQ(s->SlotDefault()->PrintForm(), "abc");
    e.DynamicChecks = true;
    EXPECT_EQ(MessageOf([&] { s->SetSlotDefault(MakeAtom("xyz")); }), "Invalid default slot value: xyz");
    EXPECT_EQ(s->SlotDefault()->PrintForm(), "abc");
    EXPECT_EQ(MessageOf([&] { s->CheckValue(MakeAtom("q")); }), "Value \"q\" is not valid, s");
    EXPECT_NO_THROW(s->CheckValue(MakeInteger(2)));

    IIEValue d = MakeInteger(4);
    s->SetSlotDefault(d);
    // SetSlotDefault stores a copy, not the object passed in.
    EXPECT_NE(s->SlotDefault().Get(), d.Get()) << "the default is a private copy";
}

TEST(TemplateSlot, DefaultsByKind) {
    // In each case the default matches the first kind of the set. For example, {dtString,
    // dtInteger} gives an empty string, while {dtInteger, dtFloat} gives 0.
    const std::vector<std::pair<TIETypes, std::string>> cases = {
        {{TIEType::dtString, TIEType::dtInteger}, "\"\""},
        {{TIEType::dtInteger, TIEType::dtFloat}, "0"},
        {{TIEType::dtFloat}, "0.0000"},
        {{TIEType::dtFactId}, "<Fact-0>"},
        {{TIEType::dtFuzzy}, ""},
    };
    for (const auto& [kinds, print] : cases) {
        TFactSlot s;
        s.SetSlotType(kinds);
        EXPECT_EQ(s.CreateDefaultValue(false)->PrintForm(), print);
    }
    TFactSlot s;
    // Asked for a multislot default, a slot with no kinds set yields a list.
    EXPECT_TRUE(s.CreateDefaultValue(true)->Is(TIEType::dtList));
}

// Two templates named "t" with slot "x" hash alike despite different defaults, so defaults do not
// enter the hash. An extra slot "y" changes it.
TEST(TemplateSlot, HashCodeFollowsNameAndSlots) {
    TFactTemplate a(nullptr, "t"), b(nullptr, "t");
    a.AddSlot("x", MakeInteger(1));
    b.AddSlot("x", MakeAtom("other default"));
    EXPECT_EQ(a.HashCode(), b.HashCode());
    b.AddSlot("y", NilValue());
    EXPECT_NE(a.HashCode(), b.HashCode());
}

// Equals compares defaults as well: default 1 against 2 is unequal. An extra slot makes the
// comparison false in both directions.
TEST(TemplateSlot, Equality) {
    auto make = [](int def) {
        IFactTemplate t(new TFactTemplate(nullptr, "t"));
        t->AddSlot("x", MakeInteger(def));
        return t;
    };
    IFactTemplate a = make(1), b = make(1);
    EXPECT_TRUE(a->Equals(b.Get()));
    EXPECT_FALSE(a->Equals(make(2).Get()));
    b->AddSlot("y", NilValue());
    EXPECT_FALSE(a->Equals(b.Get()));
    EXPECT_FALSE(b->Equals(a.Get()));
}

// The clone keeps the name and the parent and is Equal to its source. Its slots are new objects
// owned by the clone. Assigning into a template of another engine leaves Parent empty.
TEST(TemplateSlot, CloneCopiesSlotsUnderTheSameName) {
    FakeEngine e;
    IFactTemplate parent(new TFactTemplate(&e, "base"));
    IFactTemplate t(new TFactTemplate(&e, "t"));
    t->SetParent(parent);
    t->SetComment("c");
    t->AddSlot("x", MakeInteger(1));
    IFactTemplate c = t->Clone();
    EXPECT_EQ(c->Name(), "t");
    EXPECT_EQ(c->Parent(), parent);
    EXPECT_TRUE(c->Equals(t.Get()));
    EXPECT_NE(c->Slot(0).Get(), t->Slot(0).Get());
    EXPECT_EQ(c->Slot(0)->OwnerTemplate(), c.Get());

    FakeEngine other;
    IFactTemplate foreign(new TFactTemplate(&other, "t"));
    foreign->Assign(*t);
    EXPECT_FALSE(foreign->Parent()) << "a parent of another engine is not carried over";
}

TEST(TemplateSlot, PrintedForms) {
    FakeEngine e;
    IFactTemplate t(new TFactTemplate(&e, "person"));
    t->SetComment("people");
    t->AddSlot("name", NilValue());
    IFactSlot age = t->AddSlot("age", MakeInteger(0));
    age->SetSlotType(kInteger);
    age->SetSlotDefault(MakeInteger(5));
    t->AddMultiSlot("tags", List({MakeAtom("a"), MakeAtom("b")}));
    // Slots print in sorted order (age, name, tags) with CR LF line ends. A type and a default
    // each print on their own clause, and the default goes on a line indented twelve spaces. A
    // slot with neither prints as "(slot name )".
    EXPECT_EQ(t->PrintForm(),
              "(deftemplate person \"people\"\r\n"
              "    (slot age (type INTEGER)\r\n            (default 5) )\r\n"
              "    (slot name )\r\n"
              "    (multislot tags (default a b ) )\r\n"
              ")");

    IFactTemplate child(new TFactTemplate(&e, "child"));
    child->SetParent(t);
    IFactSlot m = child->AddMultiSlot("m", EmptyListValue());
    m->SetSlotType(kInteger + MultifieldKinds);
    m->SetDefaultDynamic(true);
    m->SetSlotDefault(List({MakeInteger(1)}));
    // A child prints "extends person" under its name. A dynamic default is written as
    // default-dynamic.
    EXPECT_EQ(child->PrintForm(),
              "(deftemplate child\r\n    extends person\r\n"
              "    (multislot m (type INTEGER) \r\n            (default-dynamic 1 ) )\r\n)");

    // An implied template prints on one line. With a named defined type on "__Data" it prints
    // "is-a money". Once that type is implicit, the "__Data" multislot is written out with its
    // base type instead.
    EXPECT_EQ(TFactTemplate::CreateImplied(&e, "a")->PrintForm(), "(deftemplate a \"(Implied)\")");
    IFactTemplate q = TFactTemplate::CreateImplied(&e, "q");
    IIEDefinedType money(new TIEDefinedType());
    money->SetName("money");
    money->SetBaseTypes({TIEType::dtFloat});
    q->SlotByName("__Data")->SetExtendedTypeInfo(money);
    EXPECT_EQ(q->PrintForm(), "(deftemplate q \"(Implied)\" is-a money)");
    money->SetImplicit(true);
    EXPECT_EQ(q->PrintForm(), "(deftemplate q \"(Implied)\" (multislot __Data (type FLOAT)\r\n))");
}

// CreateFact fills each slot's default. The dynamic default ?g is evaluated against the engine
// global g, giving 7. The plain default stays the variable ?g.
TEST(TemplateSlot, FillDefaults) {
    FakeEngine e;
    e.Root.SetGlobal("g", MakeInteger(7));
    IFactTemplate t(new TFactTemplate(&e, "t"));
    IFactSlot dyn = t->AddSlot("d", IIEValue(new TIEValue("g", TIEType::dtVariable)));
    dyn->SetDefaultDynamic(true);
    t->AddSlot("s", IIEValue(new TIEValue("g", TIEType::dtVariable)));
    IFactRef f = t->CreateFact();
    EXPECT_EQ(f->GetSlotValue("d")->PrintForm(), "7") << "a dynamic default is evaluated";
    EXPECT_EQ(f->GetSlotValue("s")->PrintForm(), "?g") << "a plain default is copied";

    IFactTemplate other(new TFactTemplate(&e, "o"));
    IFactRef loose = TFact::New(other);
    // FillDefaults throws for a fact built on another template and for a fact with no template at
    // all.
    EXPECT_EQ(MessageOf([&] { t->FillDefaults(*loose); }),
              "Unable to assign slot values, fact templates are different: o and t");
    IFactRef none = TFact::New();
    EXPECT_EQ(MessageOf([&] { t->FillDefaults(*none); }), "Fact Template is missing");
}
