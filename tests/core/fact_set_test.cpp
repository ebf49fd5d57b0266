/*
 * Tests TFactSet against a FakeEngine. A set registers with the engine it is given and leaves it
 * when moved to another engine or freed. Its fact text is parsed only once an engine is set, and
 * an engine is needed before facts can be read back. AssertAll hands the engine resolved copies
 * and keeps its own facts unchanged. Printing as a deffacts form and Assign between sets,
 * including into a set of another engine, are checked too.
 */
#include <gtest/gtest.h>

#include "core/FactSet.h"
#include "support/FakeEngine.h"

using namespace ie;
using ie::test::FakeEngine;

namespace {
// PrintForm(true) includes the "f-N" index prefix, which is how the asserted copies are told apart
// below.
std::vector<std::string> Printed(const std::vector<IFactRef>& facts) {
    std::vector<std::string> out;
    for (const auto& f : facts) out.push_back(f->PrintForm(true));
    return out;
}
}  // namespace

TEST(FactSet, JoinsAndLeavesItsEngine) {
    FakeEngine a, b;
    {
        // The inner scope holds the only reference to the set, so leaving it frees the set, and
        // the check after the scope sees that release.
        TRef<TFactSet> set(new TFactSet());
        EXPECT_EQ(set->FactSetName(), "FactSet");
        set->SetEngine(&a);
        EXPECT_EQ(a.FactSets.size(), 1u);
        set->SetEngine(&b);
        EXPECT_TRUE(a.FactSets.empty());
        EXPECT_EQ(b.FactSets.size(), 1u);
    }
    EXPECT_TRUE(b.FactSets.empty()) << "a freed set leaves its engine";
}

TEST(FactSet, AssertAllAssertsResolvedCopiesAndSkipsBadLines) {
    FakeEngine e;
    e.Root.SetGlobal("c", MakeAtom("red"));
    TRef<TFactSet> set(new TFactSet());
    set->SetEngine(&e);
    // Five CRLF-ended lines with one empty line give four facts: the empty line is skipped.
    set->SetFactsText("(color ?c)\r\n(size 1)\r\n\r\n(color ?unbound)\r\n(point 1.5 2)\r\n");
    ASSERT_EQ(set->Count(), 4);
    EXPECT_EQ(set->FactAt(0)->PrintForm(), "(color ?c )") << "the stored fact keeps its variable";

    // ?c resolves to the global red, while the ?unbound line is not asserted, so the engine gets
    // three copies numbered f-0 to f-2.
    set->AssertAll();
    EXPECT_EQ(Printed(e.Asserted),
              (std::vector<std::string>{"f-0 (color red )", "f-1 (size 1 )", "f-2 (point 1.5000 2 )"}));
    EXPECT_EQ(set->FactAt(0)->PrintForm(), "(color ?c )");
    EXPECT_EQ(set->FactAt(0)->FactIndex(), -1) << "the set's own fact is never asserted";
}

TEST(FactSet, TextIsParsedWhenAssigned) {
    FakeEngine e;
    TRef<TFactSet> set(new TFactSet());
    set->SetFacts({"(a 1)"});
    // Without an engine the text is only stored, and FactAt(0) holds no fact.
    EXPECT_FALSE(set->FactAt(0)) << "without an engine nothing is parsed";
    set->SetEngine(&e);
    EXPECT_EQ(set->FactAt(0)->PrintForm(), "(a 1 )") << "parsed on demand";
    // With an engine set, assigning text parses it at once, so the malformed second line throws
    // here.
    EXPECT_THROW(set->SetFacts({"(a 1)", "a 2)"}), EIEParseException);
}

TEST(FactSet, AddFactPrintAndAssign) {
    FakeEngine e;
    TRef<TFactSet> set(new TFactSet());
    set->SetFactSetName("startup");
    set->SetComment("initial facts");
    set->AddFact(e.ParseFact("(a 1)"));
    set->AddFact(e.ParseFact("(b)"));
    EXPECT_EQ(set->Facts(), (std::vector<std::string>{"(a 1 )", "(b)"}));
    // Lines are joined with CRLF and each fact is indented by four spaces inside the deffacts
    // form.
    EXPECT_EQ(set->PrintForm(), "(deffacts startup \"initial facts\"\r\n    (a 1 )\r\n    (b)\r\n)");

    TRef<TFactSet> copy(new TFactSet());
    copy->Assign(*set);
    EXPECT_EQ(copy->FactSetName(), "startup");
    EXPECT_EQ(copy->Comment(), "initial facts");
    ASSERT_EQ(copy->Count(), 2);
    // Assign gives the copy facts of its own: separate objects with equal content.
    EXPECT_NE(copy->FactAt(0).Get(), set->FactAt(0).Get());
    EXPECT_TRUE(copy->FactAt(0)->Equals(set->FactAt(0).Get()));

    FakeEngine other;
    TRef<TFactSet> there(new TFactSet());
    there->SetEngine(&other);
    // Assigning into a set that has an engine parses the facts again in that engine, so they use
    // that engine's own templates.
    there->Assign(*set);
    EXPECT_EQ(there->FactAt(1)->Template(), other.FindTemplate("b")) << "re-read in the target engine";
}
