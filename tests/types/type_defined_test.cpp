/*
 * Exercises TIEDefinedType through its public setters and queries: defaults and bound clamping,
 * change notification, fuzzy base types, validity with error texts, default values, ancestry,
 * equality and Assign, allowed-value lists, printed forms and the description tree. Most tests
 * build a named explicit type with NewType, some with a FakeEngine as owner so a fuzzy variable
 * can be created through it. Validity and default-value checks are table-driven: each row builds a
 * fresh type, applies its setup lambda and compares the results. MessageOf turns an expected
 * EIEException into its text so the exact message can be compared.
 */
#include <gtest/gtest.h>

#include "support/FakeEngine.h"
#include "types/DefinedType.h"
#include "values/Exceptions.h"
#include "values/ValueVector.h"

using namespace ie;
using ie::test::FakeEngine;
using ie::test::FakeFuzzyVariable;

namespace {

// Marks the type explicit so PrintForm produces a full "(deftype ...)" form; the owner is optional
// and stays null unless a test needs engine services.
IIEDefinedType NewType(const std::string& name, TIETypes kinds, IDefinedTypeOwner* owner = nullptr) {
    IIEDefinedType t(new TIEDefinedType(owner));
    t->SetName(name);
    t->SetBaseTypes(kinds);
    t->SetImplicit(false);
    return t;
}

// Wraps the values in a new TValueVector and makes a list value of it, used for multislot cases.
IIEValue List(std::vector<IIEValue> items) { return MakeList(IValueVector(new TValueVector(std::move(items)))); }

// Only EIEException is caught; any other exception propagates and fails the test, and a missing
// throw returns "<no exception>", which then mismatches the expected text.
template <class F>
std::string MessageOf(F&& f) {
    try {
        f();
    } catch (const EIEException& e) {
        return e.what();
    }
    return "<no exception>";
}

const TIETypes kInteger{TIEType::dtInteger};
// Printed by PrintForm as "(type INTEGER FLOAT)".
const TIETypes kNumber{TIEType::dtInteger, TIEType::dtFloat};

}  // namespace

// A default-constructed type spans the whole int32 range and a cardinality of 0 to 2147483647,
// with no limit flags set.
TEST(DefinedType, NewTypeHasDocumentedDefaults) {
    TIEDefinedType t;
    EXPECT_EQ(t.Name(), "implicit");
    EXPECT_EQ(t.BaseTypes(), SingleFieldKinds);
    EXPECT_EQ(t.MinRange(), -2147483648.0);
    EXPECT_EQ(t.MaxRange(), 2147483647.0);
    EXPECT_EQ(t.MinCardinality(), 0);
    EXPECT_EQ(t.MaxCardinality(), 2147483647);
    EXPECT_TRUE(t.Constraints().Empty());
    EXPECT_FALSE(t.RangeLimited() || t.CardinalityLimited() || t.Implicit());
}

// Moving one bound past the other drags the other along: max 5 below min 10 pulls min to 5, and
// min 7 then pushes max to 7. Cardinality is also clamped at 0, so -3 becomes 0, and a max of -1
// becomes 0 with min following.
TEST(DefinedType, BoundSettersKeepMinimumBelowMaximum) {
    TIEDefinedType t;
    t.SetMinRange(10);
    t.SetMaxRange(5);
    EXPECT_EQ(t.MinRange(), 5);
    EXPECT_EQ(t.MaxRange(), 5);
    t.SetMinRange(7);
    EXPECT_EQ(t.MaxRange(), 7);

    t.SetMinCardinality(-3);
    EXPECT_EQ(t.MinCardinality(), 0);
    t.SetMinCardinality(4);
    t.SetMaxCardinality(2);
    EXPECT_EQ(t.MinCardinality(), 2);
    t.SetMaxCardinality(-1);
    EXPECT_EQ(t.MaxCardinality(), 0);
    EXPECT_EQ(t.MinCardinality(), 0);
}

// A setter that changes a value notifies even between BeginUpdate and EndUpdate, and EndUpdate
// adds one more: 1 for the name, 2 more inside, 4 after EndUpdate. SetImplicit and SetAncestor
// leave the count at 4.
TEST(DefinedType, ChangeNotificationPerSetterAndOnceMoreAtEndOfUpdate) {
    TIEDefinedType t;
    int changes = 0;
    t.OnChange = [&](TIEDefinedType* sender) {
        EXPECT_EQ(sender, &t);
        ++changes;
    };
    t.SetName("x");
    t.SetName("x");  // unchanged: no notification
    EXPECT_EQ(changes, 1);
    t.BeginUpdate();
    t.SetUnits("kg");
    t.SetRangeLimited(true);
    EXPECT_EQ(changes, 3);
    t.EndUpdate();
    EXPECT_EQ(changes, 4);
    t.SetImplicit(true);
    IIEDefinedType other(new TIEDefinedType());
    t.SetAncestor(other);
    EXPECT_EQ(changes, 4);
    EXPECT_FALSE(t.Implicit()) << "a type with an ancestor is not implicit";
}

// Fuzzy cannot be combined with other kinds, and a refused change leaves the base types as they
// were. Switching to fuzzy alone creates a variable through the owner carrying the type's name,
// range, units and the owner's parser; later range edits are forwarded, and leaving fuzzy drops
// the variable.
TEST(DefinedType, FuzzyBaseTypes) {
    FakeEngine owner;
    IIEDefinedType t = NewType("temp", kNumber, &owner);
    t->SetUnits("C");
    t->SetRangeLimited(true);
    t->SetMinRange(-10);
    t->SetMaxRange(50);

    EXPECT_EQ(MessageOf([&] { t->SetBaseTypes({TIEType::dtFuzzy, TIEType::dtAtom}); }),
              "Cannot mix fuzzy type with other primitive types");
    EXPECT_EQ(t->BaseTypes(), kNumber);

    t->SetBaseTypes({TIEType::dtFuzzy});
    auto* var = dynamic_cast<FakeFuzzyVariable*>(t->FuzzyVariable().Get());
    ASSERT_NE(var, nullptr);
    EXPECT_EQ(var->Name(), "temp");
    EXPECT_EQ(var->Minimum(), -10);
    EXPECT_EQ(var->Maximum(), 50);
    EXPECT_EQ(var->Units(), "C");
    EXPECT_EQ(var->Parser, owner.Parser);
    t->SetMaxRange(40);
    EXPECT_EQ(var->Maximum(), 40);

    // Holds the variable so var still refers to a live object after the type lets go of it.
    IFuzzyVariableRef keep = t->FuzzyVariable();
    t->SetBaseTypes(kInteger);
    EXPECT_FALSE(t->FuzzyVariable());
    EXPECT_EQ(var->Parser, nullptr) << "a dropped variable forgets its parser";
}

// Attaching a variable replaces the base types with fuzzy alone and copies its range and units
// into the type; no owner is needed.
TEST(DefinedType, AttachingAVariableMakesTheTypeFuzzy) {
    IIEDefinedType t = NewType("speed", kNumber);
    TRef<FakeFuzzyVariable> var(new FakeFuzzyVariable("speed"));
    var->SetMinimum(0);
    var->SetMaximum(120);
    var->SetUnits("km/h");
    t->SetFuzzyVariable(var);
    EXPECT_EQ(t->BaseTypes(), (TIETypes{TIEType::dtFuzzy}));
    EXPECT_EQ(t->MinRange(), 0);
    EXPECT_EQ(t->MaxRange(), 120);
    EXPECT_EQ(t->Units(), "km/h");
}

// ---------------------------------------------------------------- validity

struct ValidityCase {
    const char* what;
    std::function<void(TIEDefinedType&)> setup;
    IIEValue value;
    bool valid;
    // Empty when the value is valid.
    const char* text;  // TypeErrorText
};

// Each case starts from a fresh type named "t" so setups cannot leak into each other, and checks
// both IsValidValue and TypeErrorText.
TEST(DefinedType, Validity) {
    // Integer constraint with allowed 1, 2, 3: the integral float 3.0 matches 3, while 3.5 and 4
    // are rejected.
    auto allowedInts = [](TIEDefinedType& t) {
        t.SetBaseTypes({TIEType::dtInteger, TIEType::dtFloat});
        t.SetConstraints({TValueConstraint::vcInteger});
        for (int i : {1, 2, 3}) t.AddAllowedValue(MakeInteger(i));
    };
    // Float constraint with 2.0 allowed: integer 2 matches it, 3 does not.
    auto allowedFloat = [](TIEDefinedType& t) {
        t.SetBaseTypes({TIEType::dtInteger, TIEType::dtFloat});
        t.SetConstraints({TValueConstraint::vcFloat});
        t.AddAllowedValue(MakeFloat(2.0));
    };
    // Bounds are inclusive, so 10.0 passes and 11 fails; a string is not subject to the range.
    auto range = [](TIEDefinedType& t) {
        t.SetRangeLimited(true);
        t.SetMinRange(0);
        t.SetMaxRange(10);
    };
    auto integers = [](TIEDefinedType& t) { t.SetBaseTypes({TIEType::dtInteger}); };
    // Cardinality 2 to 3 applies to lists, and each element is also checked against the base type,
    // its message nested in the list's message. Lists print with a trailing space, as in "1 ".
    auto card = [](TIEDefinedType& t) {
        t.SetCardinalityLimited(true);
        t.SetMinCardinality(2);
        t.SetMaxCardinality(3);
        t.SetBaseTypes({TIEType::dtInteger});
    };
    const std::vector<ValidityCase> cases = {
        {"allowed ints: float 3.0", allowedInts, MakeFloat(3.0), true, ""},
        {"allowed ints: float 3.5", allowedInts, MakeFloat(3.5), false,
         "Value \"3.5000\" is not valid, Not in allowed values"},
        {"allowed ints: 4", allowedInts, MakeInteger(4), false, "Value \"4\" is not valid, Not in allowed values"},
        {"allowed float 2.0: integer 2", allowedFloat, MakeInteger(2), true, ""},
        {"allowed float 2.0: integer 3", allowedFloat, MakeInteger(3), false,
         "Value \"3\" is not valid, Not in allowed values"},
        {"range: 11", range, MakeInteger(11), false,
         "Value \"11\" is not valid, Range must be between 0.0000 and 10.0000"},
        {"range: 10.0", range, MakeFloat(10.0), true, ""},
        {"range: a string is not ranged", range, MakeString("x"), true, ""},
        {"integer type: atom", integers, MakeAtom("abc"), false,
         "Value \"abc\" is not valid, Not a INTEGER type.  Value (abc) is a dtAtom type"},
        {"integer type: variable", integers, IIEValue(new TIEValue("x", TIEType::dtVariable)), true, ""},
        {"cardinality: one element", card, List({MakeInteger(1)}), false,
         "Value \"1 \" is not valid, Multislot must have between 2 and 3 elements"},
        {"cardinality: two elements", card, List({MakeInteger(1), MakeInteger(2)}), true, ""},
        {"cardinality: bad second element", card, List({MakeInteger(1), MakeAtom("b")}), false,
         "Value \"1 b \" is not valid, Value \"b\" is not valid, Not a INTEGER type.  Value (b) is a dtAtom type"},
        {"no constraints: absent value", [](TIEDefinedType&) {}, nullptr, true, ""},
    };
    for (const auto& c : cases) {
        TIEDefinedType t;
        t.SetName("t");
        c.setup(t);
        EXPECT_EQ(t.IsValidValue(c.value), c.valid) << c.what;
        EXPECT_EQ(t.TypeErrorText(c.value), c.text) << c.what;
    }
}

// Sets of the type's own variable pass; an atom passes as text still to be resolved; a same-named
// set from another variable and a fact value fail.
TEST(DefinedType, FuzzyValidity) {
    IIEDefinedType t = NewType("temp", {TIEType::dtFuzzy});
    TRef<FakeFuzzyVariable> var(new FakeFuzzyVariable("temp"));
    t->SetFuzzyVariable(var);
    TRef<FakeFuzzyVariable> other(new FakeFuzzyVariable("other"));
    IIEValue own(new TIEValue(TRef<IFuzzySet>(var->AddTerm("hot").Get())));
    IIEValue foreign(new TIEValue(TRef<IFuzzySet>(other->AddTerm("hot").Get())));
    EXPECT_TRUE(t->IsValidValue(own));
    EXPECT_TRUE(t->IsValidValue(MakeAtom("hot"))) << "texts are resolved into fuzzy values later";
    EXPECT_FALSE(t->IsValidValue(foreign));
    EXPECT_EQ(t->TypeErrorText(foreign), "Value \"hot\" is not valid, invalid fuzzy value");
    IIEValue fact(new TIEValue(TRef<IFact>()));
    EXPECT_FALSE(t->IsValidValue(fact));
}

// ---------------------------------------------------------------- defaults

TEST(DefinedType, DefaultValues) {
    // Expected kind and printed form of each single-field default value.
    struct Case {
        const char* what;
        std::function<void(TIEDefinedType&)> setup;
        TIEType kind;
        std::string print;
    };
    // Expected values: an integer range with min 5.7 gives 5, max 9.2 with the default min gives
    // 9, the flag alone gives 0, and a float keeps 5.7000. An allowed value is preferred over the
    // range (7, not 5). A plain type gives an empty atom, a fact id gives "<Fact-0>", and fuzzy
    // without a variable falls back to an empty atom.
    const std::vector<Case> cases = {
        {"integer, range min 5.7",
         [](TIEDefinedType& t) {
             t.SetBaseTypes({TIEType::dtInteger});
             t.SetRangeLimited(true);
             t.SetMinRange(5.7);
         },
         TIEType::dtInteger, "5"},
        {"integer, range max 9.2",
         [](TIEDefinedType& t) {
             t.SetBaseTypes({TIEType::dtInteger});
             t.SetRangeLimited(true);
             t.SetMaxRange(9.2);
         },
         TIEType::dtInteger, "9"},
        {"integer, range flag only",
         [](TIEDefinedType& t) {
             t.SetBaseTypes({TIEType::dtInteger});
             t.SetRangeLimited(true);
         },
         TIEType::dtInteger, "0"},
        {"float, range min 5.7",
         [](TIEDefinedType& t) {
             t.SetBaseTypes({TIEType::dtFloat});
             t.SetRangeLimited(true);
             t.SetMinRange(5.7);
         },
         TIEType::dtFloat, "5.7000"},
        {"allowed symbols",
         [](TIEDefinedType& t) {
             t.SetConstraints({TValueConstraint::vcAtom});
             t.AddAllowedValue(MakeAtom("red"));
         },
         TIEType::dtAtom, "red"},
        {"plain atom type", [](TIEDefinedType&) {}, TIEType::dtAtom, ""},
        {"string with allowed strings",
         [](TIEDefinedType& t) {
             t.SetBaseTypes({TIEType::dtString});
             t.SetConstraints({TValueConstraint::vcString});
             t.AddAllowedValue(MakeString("a b"));
         },
         TIEType::dtString, "\"a b\""},
        {"allowed integers beat the range",
         [](TIEDefinedType& t) {
             t.SetBaseTypes({TIEType::dtInteger});
             t.SetRangeLimited(true);
             t.SetMinRange(5);
             t.SetConstraints({TValueConstraint::vcInteger});
             t.AddAllowedValue(MakeInteger(7));
         },
         TIEType::dtInteger, "7"},
        {"fact id", [](TIEDefinedType& t) { t.SetBaseTypes({TIEType::dtFactId}); }, TIEType::dtFactId, "<Fact-0>"},
        {"fuzzy without variable", [](TIEDefinedType& t) { t.SetBaseTypes({TIEType::dtFuzzy}); }, TIEType::dtAtom,
         ""},
    };
    // CreateDefaultValue(false) asks for a single-field value; each case uses a fresh type.
    for (const auto& c : cases) {
        TIEDefinedType t;
        c.setup(t);
        IIEValue v = t.CreateDefaultValue(false);
        ASSERT_TRUE(v) << c.what;
        EXPECT_EQ(v->DType(), c.kind) << c.what;
        EXPECT_EQ(v->PrintForm(), c.print) << c.what;
    }
}

// Without a cardinality limit the multislot default is an empty list; with a minimum of 2 it holds
// two integer defaults, "0 0 ", which passes the type's own check.
TEST(DefinedType, MultislotDefaultHasMinimumCardinalityElements) {
    TIEDefinedType t;
    t.SetBaseTypes({TIEType::dtInteger});
    EXPECT_EQ(t.CreateDefaultValue(true)->RawList()->Count(), 0);
    t.SetCardinalityLimited(true);
    t.SetMinCardinality(2);
    t.SetMaxCardinality(3);
    IIEValue v = t.CreateDefaultValue(true);
    EXPECT_EQ(v->PrintForm(), "0 0 ");
    EXPECT_TRUE(t.IsValidValue(v));
}

// The default is the variable's "__Empty" term, created on the first request and reused on the
// second, so Terms stays at one entry.
TEST(DefinedType, FuzzyDefaultIsTheEmptyTermCreatedOnDemand) {
    IIEDefinedType t = NewType("temp", {TIEType::dtFuzzy});
    TRef<FakeFuzzyVariable> var(new FakeFuzzyVariable("temp"));
    t->SetFuzzyVariable(var);
    IIEValue v = t->CreateDefaultValue(false);
    EXPECT_TRUE(v->Is(TIEType::dtFuzzy));
    EXPECT_EQ(v->PrintForm(), "__Empty");
    EXPECT_EQ(var->Terms.size(), 1u);
    t->CreateDefaultValue(false);
    EXPECT_EQ(var->Terms.size(), 1u);
}

// ---------------------------------------------------------------- ancestors, equality, copies

TEST(DefinedType, AncestorLoopIsRefused) {
    // With B extending A, making A extend B would close a loop; the call is refused and A keeps no
    // ancestor. A type naming itself gets the same message.
    IIEDefinedType a = NewType("A", kInteger), b = NewType("B", kInteger);
    b->SetAncestor(a);
    EXPECT_EQ(MessageOf([&] { a->SetAncestor(b); }),
              "Type inheritance loop detected, A type cannot be an ancestor of itself");
    EXPECT_FALSE(a->Ancestor());
    EXPECT_EQ(MessageOf([&] { a->SetAncestor(a); }),
              "Type inheritance loop detected, A type cannot be an ancestor of itself");
    b->SetAncestor(nullptr);  // let the references go
}

// Allowed floats 1.00001 and 1.00002 differ by 0.00001, inside the 0.0001 tolerance, so the types
// are equal; 1.1 is not. Name and range flag count; comment and units do not.
TEST(DefinedType, Equality) {
    auto make = [](double f) {
        IIEDefinedType t = NewType("t", kNumber);
        t->SetConstraints({TValueConstraint::vcFloat});
        t->AddAllowedValue(MakeFloat(f));
        return t;
    };
    IIEDefinedType a = make(1.00001), b = make(1.00002);
    b->SetComment("different");
    b->SetUnits("m");
    EXPECT_TRUE(a->Equals(b.Get())) << "comment and units take no part; floats within 0.0001";
    b->SetRangeLimited(true);
    EXPECT_FALSE(a->Equals(b.Get()));
    EXPECT_FALSE(a->Equals(make(1.1).Get()));
    IIEDefinedType c = make(1.00001);
    c->SetName("u");
    EXPECT_FALSE(a->Equals(c.Get()));

    IIEDefinedType f1 = NewType("f", {TIEType::dtFuzzy}), f2 = NewType("f", {TIEType::dtFuzzy});
    // Two fuzzy types without variables are unequal; once both have variables, VariableEquals
    // decides by name and bounds.
    EXPECT_FALSE(f1->Equals(f2.Get())) << "fuzzy types need variables on both sides";
    f1->SetFuzzyVariable(IFuzzyVariableRef(new FakeFuzzyVariable("f")));
    f2->SetFuzzyVariable(IFuzzyVariableRef(new FakeFuzzyVariable("f")));
    EXPECT_TRUE(f1->Equals(f2.Get()));
}

// Assign keeps the ancestor only when source and target share an owner (e1); under e2 it is
// dropped. Allowed lists are deep-copied and the tag goes along.
TEST(DefinedType, AssignCopiesListsAndKeepsAncestorOnlyWithinOneOwner) {
    FakeEngine e1, e2;
    IIEDefinedType parent = NewType("p", kNumber, &e1);
    IIEDefinedType src = NewType("s", kNumber, &e1);
    src->SetAncestor(parent);
    src->SetConstraints({TValueConstraint::vcInteger, TValueConstraint::vcFloat});
    src->AddAllowedValue(MakeInteger(1));
    src->AddAllowedValue(MakeFloat(2.5));
    src->SetTag(9);

    IIEDefinedType same(new TIEDefinedType(&e1));
    same->Assign(*src);
    EXPECT_EQ(same->Ancestor(), parent);
    EXPECT_TRUE(same->Equals(src.Get()));
    EXPECT_EQ(same->Tag(), 9);

    IIEDefinedType other(new TIEDefinedType(&e2));
    other->Assign(*src);
    EXPECT_FALSE(other->Ancestor());
    // The float 2.5 reached the copy's float list.
    EXPECT_EQ(other->AllowedFloat(0), 2.5);
    src->ClearAllowedValues();
    EXPECT_EQ(other->AllowedIntegerCount(), 1) << "lists are copied, not shared";
}

// ---------------------------------------------------------------- allowed values

TEST(DefinedType, AllowedValueErrors) {
    // With only the integer constraint, adding an atom or a list throws naming the kind, and
    // reading or deleting from an absent list throws "does not have". AllowedFloatCount on an
    // absent list returns 0 without throwing, and deleting index 0 from the empty integer list
    // throws EListError.
    IIEDefinedType t = NewType("t", SingleFieldKinds);
    t->SetConstraints({TValueConstraint::vcInteger});
    EXPECT_EQ(MessageOf([&] { t->AddAllowedValue(MakeAtom("x")); }),
              "Defined Type t cannot contain Atom constraint types");
    EXPECT_EQ(MessageOf([&] { t->AddAllowedValue(List({})); }),
              "Defined Type t cannot contain List constraint types");
    EXPECT_EQ(MessageOf([&] { t->DeleteAllowedValue(TValueConstraint::vcFloat, 0); }),
              "Defined Type t does not have Float constraints");
    EXPECT_EQ(MessageOf([&] { (void)t->AllowedSymbol(0); }), "Defined Type t does not have Atom constraints");
    EXPECT_EQ(t->AllowedFloatCount(), 0);
    EXPECT_THROW(t->DeleteAllowedValue(TValueConstraint::vcInteger, 0), EListError);
}

// Changes counted: SetConstraints 1, atom "a" 1, duplicate "a" 0, integer 1, float 2.0 stored as
// integer 2 1, totalling 4.
TEST(DefinedType, AllowedValueListsFollowTheConstraints) {
    IIEDefinedType t = NewType("t", SingleFieldKinds);
    int changes = 0;
    t->OnChange = [&](TIEDefinedType*) { ++changes; };
    t->SetConstraints({TValueConstraint::vcAtom, TValueConstraint::vcInteger});
    t->AddAllowedValue(MakeAtom("a"));
    t->AddAllowedValue(MakeAtom("a"));  // already there: nothing happens
    t->AddAllowedValue(MakeInteger(1));
    t->AddAllowedValue(MakeFloat(2.0));  // an integral float joins the integers
    EXPECT_EQ(t->AllowedSymbolCount(), 1);
    EXPECT_EQ(t->AllowedIntegerCount(), 2);
    EXPECT_EQ(changes, 4);

    // Removes the 2 that the float 2.0 became.
    t->RemoveAllowedValue(MakeInteger(2));
    EXPECT_EQ(t->AllowedIntegerCount(), 1);
    t->RemoveAllowedValue(MakeString("a"));  // no string list: ignored
    EXPECT_EQ(t->AllowedSymbolCount(), 1);

    // Dropping a constraint discards its list, so re-adding the constraint starts with an empty
    // one; the integer list keeps its value.
    t->SetConstraints({TValueConstraint::vcInteger});
    t->SetConstraints({TValueConstraint::vcInteger, TValueConstraint::vcAtom});
    EXPECT_EQ(t->AllowedSymbolCount(), 0) << "a discarded list comes back empty";
    EXPECT_EQ(t->AllowedIntegerCount(), 1);

    // Clearing by kind also removes those constraints, leaving only the atom one.
    t->ClearAllowedValues({TValueConstraint::vcInteger});
    EXPECT_EQ(t->Constraints(), (TValueConstraints{TValueConstraint::vcAtom}));
}

// With some kinds, each list gets its own line, integers before symbols and floats before strings,
// joined by " \r\n". With all four kinds, one "allowed-values" line lists atoms, strings,
// integers, then floats, floats with four decimals.
TEST(DefinedType, AllowedValuesText) {
    IIEDefinedType t = NewType("t", SingleFieldKinds);
    t->SetConstraints({TValueConstraint::vcAtom, TValueConstraint::vcInteger});
    for (auto v : {MakeAtom("a"), MakeAtom("b"), MakeInteger(1), MakeInteger(2)}) t->AddAllowedValue(v);
    EXPECT_EQ(t->AllowedValuesText(), "    (allowed-integers 1 2 ) \r\n    (allowed-symbols a b )\r\n");

    t->SetConstraints({TValueConstraint::vcAtom, TValueConstraint::vcString, TValueConstraint::vcInteger,
                       TValueConstraint::vcFloat});
    t->AddAllowedValue(MakeString("s t"));
    t->AddAllowedValue(MakeFloat(1.5));
    EXPECT_EQ(t->AllowedValuesText(), "    (allowed-values a b \"s t\" 1 2 1.5000 )\r\n");

    t->SetConstraints({TValueConstraint::vcString, TValueConstraint::vcFloat});
    EXPECT_EQ(t->AllowedValuesText(), "    (allowed-floats 1.5000 ) \r\n    (allowed-strings \"s t\" )\r\n");
}

// ---------------------------------------------------------------- printed forms and tree

TEST(DefinedType, PrintedForms) {
    // Range bounds print as whole numbers: 0.5 to 1.5 prints as "0 1".
    IIEDefinedType t = NewType("t", kNumber);
    t->SetRangeLimited(true);
    t->SetMinRange(0);
    t->SetMaxRange(10);
    EXPECT_EQ(t->PrintForm(), "(deftype t extends (type INTEGER FLOAT)\r\n    (range 0 10) \r\n)");
    t->SetMinRange(0.5);
    t->SetMaxRange(1.5);
    EXPECT_EQ(t->PrintForm(), "(deftype t extends (type INTEGER FLOAT)\r\n    (range 0 1) \r\n)");

    IIEDefinedType c = NewType("c", {TIEType::dtAtom});
    c->SetComment("a comment");
    c->SetUnits("metric tons");
    c->SetCardinalityLimited(true);
    c->SetMinCardinality(1);
    c->SetRangeLimited(true);
    c->SetMinRange(3);
    // An unset bound prints as ?VARIABLE, the comment is quoted, and units are quoted here where
    // they contain a space but bare for "m" below.
    EXPECT_EQ(c->PrintForm(),
              "(deftype c \r\n    \"a comment\"\r\n    extends (type ATOM)\r\n    (range 3 ?VARIABLE) \r\n"
              "    (units \"metric tons\")\r\n    (cardinality 1 ?VARIABLE) \r\n)");

    // A child repeats only what differs from its parent.
    IIEDefinedType child = NewType("child", {TIEType::dtInteger, TIEType::dtFloat, TIEType::dtAtom});
    child->SetAncestor(t);
    child->SetRangeLimited(true);
    child->SetMinRange(0.5);
    child->SetMaxRange(1.5);
    child->SetUnits("m");
    // The child's type list names the parent plus its own extra ATOM; its range equals the
    // parent's and is left out, while its units differ and are printed.
    EXPECT_EQ(child->PrintForm(), "(deftype child extends (type t ATOM)\r\n    (units m)\r\n)");

    IIEDefinedType inl(new TIEDefinedType());
    inl->SetImplicit(true);
    inl->SetBaseTypes(kInteger);
    inl->SetRangeLimited(true);
    inl->SetMaxRange(9);
    // An implicit type prints only its body, without the deftype wrapper; PrintLines splits on
    // "\r\n" and drops the trailing empty piece.
    EXPECT_EQ(inl->PrintForm(), "(type INTEGER)\r\n    (range ?VARIABLE 9) \r\n");
    EXPECT_EQ(inl->PrintLines(), (std::vector<std::string>{"(type INTEGER)", "    (range ?VARIABLE 9) "}));
}

// The range comes from the variable, printed with four decimals, and the terms from
// DefinedTermTexts inside a values block.
TEST(DefinedType, FuzzyPrintedForm) {
    IIEDefinedType t = NewType("temp", {TIEType::dtFuzzy});
    TRef<FakeFuzzyVariable> var(new FakeFuzzyVariable("temp"));
    var->AddTerm("cold");
    var->SetUnits("C");
    t->SetFuzzyVariable(var);
    EXPECT_EQ(t->PrintForm(),
              "(deftype temp extends (type FUZZY)\r\n    (range 0.0000 100.0000)\r\n    (units C)\r\n"
              "    (values \r\n        (term cold (tri 0.0000 1.0000 2.0000))\r\n    ))");
}

// One root node named after the type, with children for ancestor, primitive types, units and
// range, each carrying the type as Data. UpdateCount returning to 0 means every BeginUpdate was
// matched.
TEST(DefinedType, DescriptionTree) {
    IIEDefinedType parent = NewType("base", kNumber);
    IIEDefinedType t = NewType("t", kInteger);
    t->SetAncestor(parent);
    t->SetUnits("kg");
    t->SetRangeLimited(true);
    t->SetMinRange(0);
    t->SetMaxRange(5);
    TTreeNodes nodes;
    t->AssignToTree(nodes);
    ASSERT_EQ(nodes.Count(), 1);
    TTreeNode& root = nodes.Item(0);
    EXPECT_EQ(root.Text, "t");
    std::vector<std::string> children;
    for (int i = 0; i < root.Count(); ++i) {
        children.push_back(root.Item(i).Text);
        EXPECT_EQ(root.Item(i).Data, t.Get());
    }
    EXPECT_EQ(children, (std::vector<std::string>{"Ancestor Type: base", "Primitive Types: Integer", "Units: kg",
                                                  "Range: 0.0000-5.0000"}));
    EXPECT_EQ(nodes.UpdateCount(), 0);

    TTreeNode node("Type: ");
    // AssignToNode appends the type's name to the node's existing text.
    t->AssignToNode(node);
    EXPECT_EQ(node.Text, "Type: t");
}
