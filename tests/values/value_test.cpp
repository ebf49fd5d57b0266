// Values: conversions, printed forms, equalities, hashing and copying.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "values/Exceptions.h"
#include "values/RareEvent.h"
#include "values/Value.h"
#include "values/ValueVector.h"

using namespace ie;

namespace {

IIEValue Text(const std::string& s, TIEType k) { return IIEValue(new TIEValue(s, k)); }

// Runs f and returns the message of any EIEException it throws, or the marker "(no error)" when f
// returns normally, so refusals can be compared as plain strings; other exception types pass
// straight through to the test.
std::string ErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const EIEException& e) {
        return e.what();
    }
    return "(no error)";
}

}  // namespace

// AsString formats numbers itself, integers plainly and floats with four decimals, while a fact id
// is refused with a message naming its printed form and its kind.
TEST(Value, TextGettersConvertNumbersAndRefuseOtherKinds) {
    EXPECT_EQ(MakeInteger(-12)->AsString(), "-12");
    EXPECT_EQ(MakeFloat(1.5)->AsString(), "1.5000");
    IIEValue id(new TIEValue(3, TIEType::dtFactId));
    EXPECT_EQ(ErrorOf([&] { id->AsString(); }), "Not a string type.  Value (<Fact-3>) is a dtFactId type");
}

// Atoms and strings are parsed when read as numbers, in decimal or hexadecimal: "7.9" gives 7 and
// "0x1F" gives 31, and float -2.7 is truncated toward zero to -2. Nil reads as 0.0, but an empty
// atom is refused.
TEST(Value, NumericReadings) {
    EXPECT_EQ(MakeAtom("7.9")->AsInteger(), 7);
    EXPECT_EQ(MakeAtom("0x1F")->AsInteger(), 31);
    EXPECT_EQ(MakeFloat(-2.7)->AsInteger(), -2);
    EXPECT_EQ(ErrorOf([] { MakeString("abc")->AsInteger(); }),
              "Not a integer type.  Value (\"abc\") is a dtString type");
    EXPECT_EQ(NilValue()->AsNumeric(), 0.0);
    EXPECT_EQ(ErrorOf([] { MakeAtom("")->AsNumeric(); }), "Not a numeric type.  Value () is a dtAtom type");
    EXPECT_EQ(MakeString("2.5")->AsNumeric(), 2.5);
    // A float too large for 32 bits is refused rather than wrapped.
    EXPECT_NE(ErrorOf([] { MakeFloat(1e20)->AsInteger(); }), "(no error)");
}

// Strings print quoted with inner quotes and backslashes escaped, and variables take a "?" or "$?"
// prefix. Fact ids print as <Fact-n> and a descriptor prints <UNKNOWN>. An unset value and the
// empty list both print as nothing.
TEST(Value, PrintedForms) {
    struct Case {
        IIEValue value;
        std::string printed;
    } cases[] = {
        {Text("a\"b\\c", TIEType::dtString), "\"a\\\"b\\\\c\""},
        {Text("x", TIEType::dtVariable), "?x"},
        {Text("x", TIEType::dtMultiVariable), "$?x"},
        {IIEValue(new TIEValue(5, TIEType::dtFactId)), "<Fact-5>"},
        {IIEValue(new TIEValue(5, TIEType::dtDescriptor)), "<UNKNOWN>"},
        {MakeFloat(2), "2.0000"},
        {MakeInteger(-4), "-4"},
        {IIEValue(new TIEValue()), ""},
        {EmptyListValue(), ""},
    };
    for (const auto& c : cases) EXPECT_EQ(c.value->PrintForm(), c.printed);

    // A list prints each item's form followed by one space, so three items end with a trailing
    // space.
    IValueVector v(new TValueVector());
    v->Add(MakeAtom("a"));
    v->Add(MakeInteger(1));
    v->Add(MakeString("x"));
    EXPECT_EQ(MakeList(v)->PrintForm(), "a 1 \"x\" ");
}

// Equals needs the same kind and content, so 3 and 3.0 differ. ValueEquals reads the second value
// in the first one's kind, so integer 3 matches float 3.5 read as 3, but float 3.5 does not match
// integer 3. Text comparison is case-sensitive.
TEST(Value, StrictAndValueEquality) {
    struct Case {
        IIEValue a, b;
        bool equals, valueEquals;
    } cases[] = {
        {MakeInteger(3), MakeFloat(3.0), false, true},
        {MakeAtom("abc"), MakeString("abc"), false, true},
        {MakeInteger(3), MakeFloat(3.5), false, true},  // 3.5 read as an integer
        {MakeFloat(3.5), MakeInteger(3), false, false},
        {MakeAtom("abc"), MakeAtom("abc"), true, true},
        {MakeAtom("abc"), MakeAtom("ABC"), false, false},
        {MakeInteger(1), MakeAtom("x"), false, false},  // unreadable: unequal, no error
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.a->Equals(c.b.Get()), c.equals) << c.a->PrintForm() << " " << c.b->PrintForm();
        EXPECT_EQ(c.a->ValueEquals(c.b.Get()), c.valueEquals) << c.a->PrintForm() << " " << c.b->PrintForm();
    }
    // A null argument compares unequal instead of failing.
    EXPECT_FALSE(MakeInteger(1)->Equals(nullptr));
}

// The 15-character text hashes every byte, multiplying by 31 from zero. The 16-character text
// hashes only bytes 0, 2, ..., 14, eight bytes in all.
TEST(Value, StringHashSamplesLongTexts) {
    std::string s15 = "abcdefghijklmno";
    uint32_t h = 0;
    for (char c : s15) h = h * 31 + uint8_t(c);
    EXPECT_EQ(StringHash(s15), h);
    std::string s16 = "abcdefghijklmnop";  // step 2: positions 1, 3, ..., 15
    h = 0;
    for (size_t i = 0; i < 16; i += 2) h = h * 31 + uint8_t(s16[i]);
    EXPECT_EQ(StringHash(s16), h);
    // The kind is not mixed into the hash, so an atom and a string with one text collide, as
    // ValueEquals treats them as equal.
    EXPECT_EQ(MakeAtom("abc")->HashCode(), MakeString("abc")->HashCode());
}

// Cloning a list value shares its vector. Cloning the vector makes new item objects that still
// compare equal.
TEST(Value, CloningSharesOrCopiesMultifields) {
    IValueVector v(new TValueVector());
    v->Add(MakeInteger(1));
    IIEValue list = MakeList(v);
    IIEValue clone = list->Clone();
    EXPECT_EQ(clone->RawList(), v.Get());  // a value's clone shares the vector
    IValueVector copy = v->Clone();
    EXPECT_NE(copy->Item(0).Get(), v->Item(0).Get());  // the vector's clone copies the items
    EXPECT_TRUE(copy->Equals(*v));

    // Unlike Clone, AssignValue gives the target its own vector with equal contents.
    IIEValue assigned(new TIEValue());
    assigned->AssignValue(*list);
    EXPECT_NE(assigned->RawList(), v.Get());
    EXPECT_TRUE(assigned->Equals(list.Get()));
}

// A constructor given a number for a text kind, or text for a number kind, throws instead of
// building the value.
TEST(Value, ConstructorsCheckTheKind) {
    EXPECT_EQ(ErrorOf([] { TIEValue v(1, TIEType::dtAtom); }), "Value and type mismatch");
    EXPECT_EQ(ErrorOf([] { TIEValue v("x", TIEType::dtInteger); }), "Value and type mismatch");
}

namespace {
// A component that counts its live instances, so tests can see exactly when values free or forget
// it.
struct TWidget : TIEObject {
    static int alive;
    TWidget() { ++alive; }
    ~TWidget() override { --alive; }
    std::string ClassName() const override { return "TWidget"; }
    bool IsComponent() const override { return true; }
};
int TWidget::alive = 0;
}  // namespace

TEST(Value, OwnedObjectsAreFreedOnceAndWatched) {
    {
        IIEValue v(new TIEValue());
        v->SetAsOwnedObject(new TWidget());
        EXPECT_TRUE(v->IsOwned());
        EXPECT_EQ(v->PrintForm(), "<Object: TWidget>");
        v->Clear();
        EXPECT_EQ(TWidget::alive, 0);
    }
    IIEValue v(new TIEValue());
    auto* w = new TWidget();
    v->SetAsOwnedObject(w);
    delete w;  // destroyed elsewhere: the value lets go without a second free
    // After the outside delete the value has been reset to dtNone, so its later teardown does not
    // free the widget again.
    EXPECT_EQ(v->DType(), TIEType::dtNone);
    // A value reset this way clones without error, and setting a null owned object on the clone is
    // accepted too.
    EXPECT_EQ(ErrorOf([&] { v->Clone()->SetAsOwnedObject(nullptr); }), "(no error)");
    IIEValue u(new TIEValue());
    u->SetAsOwnedObject(new TWidget());
    // A value that still owns an object refuses to be cloned, and the message names the object's
    // class.
    EXPECT_EQ(ErrorOf([&] { u->Clone(); }), "Uncloneable value.  Value owned an object of TWidget class type");
}

// A component watched by several values: each value that lets go stops
// watching, and the rest still hear of its end.
TEST(Value, EveryRemainingWatcherHearsOfAComponentsEnd) {
    // SetAsObject makes each value watch the widget, and the test itself deletes it later.
    auto* w = new TWidget();
    std::vector<IIEValue> values;
    for (int i = 0; i < 4; ++i) {
        values.push_back(IIEValue(new TIEValue()));
        values.back()->SetAsObject(w);
    }
    values[0]->Clear();  // the first watcher leaves
    values[2]->Clear();  // and one from the middle
    // Deleting the widget notifies only the values still watching.
    delete w;
    for (int i : {1, 3}) EXPECT_EQ(values[size_t(i)]->DType(), TIEType::dtNone) << i;
    // Values that stopped watching are left as they were.
    values[0]->SetAsInteger(1);
    EXPECT_EQ(values[0]->AsInteger(), 1);
    // The single delete above brought the count to zero, so no value freed the widget.
    EXPECT_EQ(TWidget::alive, 0);
}

// The handler runs once per set, two times here, and Clear does not fire it.
TEST(Value, ChangeEventFiresOnSetButNotOnClear) {
    IIEValue v(new TIEValue());
    int changes = 0;
    v->SetOnChange([&](const IIEValue&) { ++changes; });
    v->SetAsInteger(3);
    v->SetAsAtom("x");
    v->Clear();
    EXPECT_EQ(changes, 2);
}

// An empty vector throws EListError for index 0. KindSetText joins kind names without their "dt"
// prefix using the separator, and with the true flag here the result is wrapped in brackets.
TEST(ValueVector, IndexErrorsAndKindSetText) {
    TValueVector v;
    EXPECT_THROW(v.Item(0), EListError);
    EXPECT_EQ(KindSetText({TIEType::dtAtom, TIEType::dtMultiSlot}, ", ", true), "[Atom, MultiSlot]");
}

// The fact hash runs over printed forms; the text-free hash must give the
// number the printed text gives, for every kind and continued from any seed.
TEST(Value, PrintFormHashMatchesTheHashOfThePrintedText) {
    // Reference hash: each byte is added after multiplying by 31, continuing from seed h.
    auto textHash = [](const std::string& s, uint32_t h) {
        for (unsigned char c : s) h = h * 31u + c;
        return h;
    };
    // The inner list holds a negative integer and a string that needs escaping. The outer list
    // adds a default-constructed entry and a float, so nesting and empty items are covered.
    IValueVector inner(new TValueVector());
    inner->Add(MakeInteger(-5));
    inner->Add(MakeString("q\"\\"));
    IValueVector outer(new TValueVector());
    outer->Add(MakeAtom("a"));
    outer->Add(IIEValue());
    outer->Add(MakeList(inner));
    outer->Add(MakeFloat(2.5));
    // The cases cover both 32-bit integer limits, empty and escaped strings, every variable
    // prefix, a fact id and the empty list.
    const IIEValue cases[] = {
        MakeAtom("abc"), NilValue(), MakeString(""), MakeString("say \"hi\" \\ back"),
        MakeInteger(0), MakeInteger(-7), MakeInteger(2147483647), MakeInteger(int32_t(-2147483647 - 1)),
        MakeFloat(-3.25), Text("x", TIEType::dtVariable), Text("rest", TIEType::dtMultiVariable),
        IIEValue(new TIEValue(12, TIEType::dtFactId)), MakeList(outer), EmptyListValue(),
        IIEValue(new TIEValue()),
    };
    // Each case is checked from seed 0 and from a nonzero seed, so the hash must continue a
    // running value rather than restart.
    for (const IIEValue& v : cases)
        for (uint32_t seed : {0u, 12345u})
            EXPECT_EQ(HashPrintForm(*v, seed), textHash(v->PrintForm(), seed)) << v->PrintForm();
}

// Sharing replaces the object only for integers within kSharedIntegerMin..kSharedIntegerMax, for
// short atoms and for variables. Strings, floats, integers past the range and a 100-character atom
// keep their own objects.
TEST(Value, StoredSmallIntegersSymbolsAndVariablesAreShared) {
    struct Case {
        IIEValue a, b;
        bool shared;
    } cases[] = {
        {MakeInteger(7), MakeInteger(7), true},
        {MakeInteger(kSharedIntegerMin), MakeInteger(kSharedIntegerMin), true},
        {MakeInteger(kSharedIntegerMax + 1), MakeInteger(kSharedIntegerMax + 1), false},
        {MakeAtom("red"), MakeAtom("red"), true},
        {Text("x", TIEType::dtVariable), Text("x", TIEType::dtVariable), true},
        {MakeString("red"), MakeString("red"), false},
        {MakeFloat(1.5), MakeFloat(1.5), false},
        {MakeAtom(std::string(100, 'a')), MakeAtom(std::string(100, 'a')), false},
    };
    for (Case& c : cases) {
        // Text and kind are read before sharing so the checks below show that the swap keeps both.
        const std::string text = c.a->PrintForm();
        const TIEType kind = c.a->DType();
        ShareStored(c.a);
        ShareStored(c.b);
        // Sharing is judged by pointer identity after both sides pass through ShareStored.
        EXPECT_EQ(c.a.Get() == c.b.Get(), c.shared) << text;
        EXPECT_EQ(c.a->PrintForm(), text);
        EXPECT_EQ(c.a->DType(), kind) << text;
    }

    // A symbol and a variable of one text stay apart; a tagged value is the caller's own.
    IIEValue atom = MakeAtom("x"), var = Text("x", TIEType::dtVariable);
    // Sharing keys on kind as well as text.
    ShareStored(atom);
    ShareStored(var);
    EXPECT_NE(atom.Get(), var.Get());
    IIEValue tagged = MakeInteger(5);
    tagged->SetTag(1);
    TIEValue* before = tagged.Get();
    ShareStored(tagged);
    EXPECT_EQ(tagged.Get(), before);
}

// A shared value belongs to every fact and engine holding it: changing it
// in place is refused and leaves it as it was.
TEST(Value, SharedValuesRefuseChanges) {
    IIEValue five = MakeInteger(5), red = MakeAtom("red");
    ShareStored(five);
    ShareStored(red);
    // NilValue is checked along with the values just shared.
    for (const IIEValue& v : {five, red, NilValue()}) {
        const std::string before = v->PrintForm();
        EXPECT_THROW(v->SetAsInteger(6), EIEException) << before;
        EXPECT_THROW(v->SetAsAtom("blue"), EIEException) << before;
        EXPECT_THROW(v->SetTag(1), EIEException) << before;
        EXPECT_THROW(v->Clear(), EIEException) << before;
        EXPECT_THROW(v->SetOnChange([](IIEValue) {}), EIEException) << before;
        // After the loop of refusals, the printed form and the zero tag show no partial change
        // stayed.
        EXPECT_EQ(v->PrintForm(), before);
        EXPECT_EQ(v->Tag(), 0);
    }
    try {
        five->SetAsInteger(6);
    } catch (const EIEException& e) {
        // The message names the value by its printed form.
        EXPECT_STREQ(e.what(), "Shared value 5 cannot be changed");
    }
}

// Threads sharing the same symbol texts at once must all end with the identical instance for each
// text.
TEST(Value, SharedSymbolsAreOneValueAcrossThreads) {
    constexpr int kThreads = 4, kSymbols = 200;
    std::vector<std::vector<TIEValue*>> got(kThreads, std::vector<TIEValue*>(kSymbols));
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&got, t] {
            for (int i = 0; i < kSymbols; ++i) {
                IIEValue v = MakeAtom("thread-symbol-" + std::to_string(i));
                ShareStored(v);
                got[size_t(t)][size_t(i)] = v.Get();
            }
        });
    for (std::thread& th : threads) th.join();
    // Each thread's list of pointers must match thread 0's entry for entry.
    for (int t = 1; t < kThreads; ++t) EXPECT_EQ(got[size_t(t)], got[0]);
    EXPECT_EQ(got[0][3]->Text(), "thread-symbol-3");
}

// A rare event behaves as the std::function it replaces: copies keep their
// own handler, an empty function clears it, and a call without one throws.
TEST(Value, RareEventActsAsAFunction) {
    // A default event is empty, and calling it throws std::bad_function_call.
    TRareEvent<int(int)> e;
    EXPECT_FALSE(e);
    EXPECT_THROW(e(1), std::bad_function_call);
    e = [](int x) { return x + 1; };
    ASSERT_TRUE(e);
    EXPECT_EQ(e(1), 2);
    // The copy keeps its own handler after the original is emptied by assigning an empty
    // std::function.
    TRareEvent<int(int)> copy = e;
    e = std::function<int(int)>();
    EXPECT_FALSE(e);
    EXPECT_EQ(copy(2), 3);
    // Assigning nullptr also clears the handler.
    copy = nullptr;
    EXPECT_THROW(copy(2), std::bad_function_call);
}
