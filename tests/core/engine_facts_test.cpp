// The engine's fact base through its C++ interface: assertion, retraction,
// duplicates, events, watch lines, reset and clear, templates and types.
#include <gtest/gtest.h>

#include "core/FactTemplate.h"
#include "core/InferenceEngine.h"
#include "values/Exceptions.h"

using namespace ie;

namespace {

// Each event is logged as "+n " or "-n ", with "?" added when the engine cannot find the fact by
// its index at that moment. The log thus shows whether the fact is in the base when the event
// fires.
class EngineFacts : public ::testing::Test {
protected:
    EngineFacts() {
        engine.OnPrintOut = [this](TInferenceEngine&, const std::string&, const std::string& t) { out += t; };
        engine.OnAssertion = [this](TInferenceEngine&, const TRef<TFact>& f) {
            events += "+" + std::to_string(f->FactIndex()) + (engine.FactByIndex(f->FactIndex()) ? "" : "?") + " ";
        };
        engine.OnRetraction = [this](TInferenceEngine&, const TRef<TFact>& f) {
            events += "-" + std::to_string(f->FactIndex()) + (engine.FactByIndex(f->FactIndex()) ? "" : "?") + " ";
        };
    }

    // Builds an unasserted fact of the implied template for name, with fields as its single list
    // value.
    TRef<TFact> Ordered(const std::string& name, std::vector<IIEValue> fields) {
        IFactTemplate t = engine.ImpliedTemplate(name);
        TRef<TFact> f = t->CreateFact();
        f->SetValueAt(0, MakeList(IValueVector(new TValueVector(std::move(fields)))));
        return f;
    }

    // PrintForm(true) includes the "f-n" prefix.
    std::string Listing() {
        std::string s;
        for (const auto& f : engine.Facts()) s += f->PrintForm(true) + " | ";
        return s;
    }

    TInferenceEngine engine;
    std::string out, events;
};

TEST_F(EngineFacts, NewEngineHoldsInitialFactAndResetRestoresIt) {
    EXPECT_EQ(Listing(), "f-0 (Initial-Fact) | ");
    // Clear removes Initial-Fact as well. Reset asserts it again as f-0, so the next fact gets 1.
    engine.Clear();
    EXPECT_EQ(engine.Facts().Count(), 0);
    engine.Reset();
    EXPECT_EQ(Listing(), "f-0 (Initial-Fact) | ");
    EXPECT_EQ(engine.Assert(Ordered("a", {MakeInteger(1)})), 1);
}

TEST_F(EngineFacts, DuplicatesAreRefusedUnlessAllowed) {
    EXPECT_EQ(engine.Assert(Ordered("a", {MakeInteger(1)})), 1);
    // A refused duplicate answers -1 and raises no assertion event.
    EXPECT_EQ(engine.Assert(Ordered("a", {MakeInteger(1)})), -1);
    EXPECT_EQ(events, "+1 ");
    engine.SetFactDuplication(true);
    EXPECT_EQ(engine.Assert(Ordered("a", {MakeInteger(1)})), 2);
    engine.SetFactDuplication(false);
    EXPECT_EQ(engine.Assert(Ordered("a", {MakeInteger(1)})), -1);
}

TEST_F(EngineFacts, RetractionSeesTheFactStillPresentAndWatchLinesFollow) {
    engine.SetWatch(TConstructWatches{TConstructWatch::cwFact});
    engine.Assert(Ordered("a", {MakeInteger(1), MakeAtom("x")}));
    engine.Assert(Ordered("b", {}));
    // Retraction finds the fact by equality, since Ordered builds a new fact object. "-1" without
    // "?" shows the fact is still in the base during the event.
    engine.RetractFact(*Ordered("a", {MakeInteger(1), MakeAtom("x")}));
    EXPECT_EQ(events, "+1 +2 -1 ");
    EXPECT_EQ(out, " ==> f-1 (a 1 x )\r\n ==> f-2 (b)\r\n <== f-1 (a 1 x )\r\n");
    EXPECT_EQ(Listing(), "f-0 (Initial-Fact) | f-2 (b) | ");
    engine.RetractFact(*Ordered("zzz", {}));  // nothing equal: nothing happens
    EXPECT_EQ(engine.Facts().Count(), 2);
}

TEST_F(EngineFacts, LookupByIndexAfterGaps) {
    for (int i = 0; i < 10; ++i) engine.Assert(Ordered("n", {MakeInteger(i)}));
    // Facts n 0 to n 9 got indexes 1 to 10. This loop removes n 0, n 2, ..., n 8, which hold
    // indexes 1, 3, 5, 7 and 9.
    for (int i = 1; i <= 10; i += 2) engine.RetractFact(*Ordered("n", {MakeInteger(i - 1)}));
    EXPECT_EQ(engine.FactByIndex(1), nullptr);
    ASSERT_NE(engine.FactByIndex(10), nullptr);
    EXPECT_EQ(engine.FactByIndex(10)->PrintForm(false), "(n 9 )");
    EXPECT_EQ(engine.FactByIndex(99), nullptr);
}

TEST_F(EngineFacts, TemplatesFollowDuplicateConstructs) {
    IFactTemplate first(new TFactTemplate(&engine, "p"));
    first->AddSlot("a", MakeInteger(1));
    IFactTemplate second(new TFactTemplate(&engine, "p"));
    second->AddSlot("b", MakeInteger(2));
    EXPECT_TRUE(engine.AddFactTemplate(first));
    // Under dcIgnore the second template is refused and the first stays; under dcError the same
    // call throws.
    engine.SetDuplicateConstructs(TDuplicateConstructs::dcIgnore);
    EXPECT_FALSE(engine.AddFactTemplate(second));
    EXPECT_EQ(engine.FindTemplate("p"), first);
    engine.SetDuplicateConstructs(TDuplicateConstructs::dcError);
    try {
        engine.AddFactTemplate(second);
        FAIL();
    } catch (const EIEException& e) {
        EXPECT_STREQ(e.what(), "Fact Template Name already exists: \"p\"");
    }
    // A template without slots becomes implied.
    IFactTemplate empty(new TFactTemplate(&engine, "q"));
    engine.AddFactTemplate(empty);
    EXPECT_EQ(empty->SlotCount(), 1);
    EXPECT_EQ(empty->Slot(0)->Name(), "__Data");
}

TEST_F(EngineFacts, SymbolIndexOnlyGrows) {
    EXPECT_EQ(engine.GenSym("gen"), "gen1");
    engine.SetSymbolIndex(100);
    EXPECT_EQ(engine.GenSym("gen"), "gen100");
    // Setting 100 gave gen100 and left the index at 101. The lower value is ignored, and the index
    // still steps by one, to 102.
    engine.SetSymbolIndex(5);  // smaller: only increments
    EXPECT_EQ(engine.SymbolIndex(), 102);
}

TEST_F(EngineFacts, FactWithoutTemplateIsRefused) {
    TRef<TFact> f = TFact::New();
    try {
        engine.Assert(f);
        FAIL();
    } catch (const EIEException& e) {
        EXPECT_STREQ(e.what(), "Fact Template is missing");
    }
}

// A fact read from text is a value only: parsed against the engine's
// templates, neither resolved nor asserted.
TEST_F(EngineFacts, ValueFromTextReadsOneFactWithoutAssertingIt) {
    // age defaults to 0, which the second case relies on.
    engine.ParseString("(deftemplate person (slot name) (slot age (default 0)))");
    const std::string before = Listing();
    events.clear();
    const struct {
        const char* text;
        const char* printed;
    } cases[] = {
        {"(person (name \"x\") (age 3))", "(person (age 3) (name \"x\"))"},
        {"(person (name y))", "(person (age 0) (name y))"},
        {"(a 1 b)", "(a 1 b )"},
        {"(person (name ?n))", "(person (age 0) (name ?n))"},
    };
    // Each text gives a fact value with index -1, that is, never asserted; the printed forms list
    // age before name.
    for (const auto& c : cases) {
        IIEValue v = engine.ValueFromText(c.text, TIEType::dtFact);
        ASSERT_TRUE(v && v->Is(TIEType::dtFact) && v->RawFact()) << c.text;
        EXPECT_EQ(v->RawFact()->PrintForm(), c.printed) << c.text;
        EXPECT_EQ(v->RawFact()->FactIndex(), -1) << c.text;
    }
    // Empty text, a bare name, unclosed text, an unknown slot and a number as the name all throw
    // EIEParseException.
    for (const char* bad : {"", "person", "(person (name", "(person (height 3))", "(1 2)"})
        EXPECT_THROW(engine.ValueFromText(bad, TIEType::dtFact), EIEParseException) << bad;
    try {
        engine.ValueFromText("person", TIEType::dtFact);
        FAIL();
    } catch (const EIEParseException& e) {
        EXPECT_STREQ(e.what(), "Parsing Error, Expected \"( <atom>\" in ParseFact at line 1: person ");
    }
    // The fact base and the event log are unchanged.
    EXPECT_EQ(Listing(), before);
    EXPECT_EQ(events, "");
}

}  // namespace
