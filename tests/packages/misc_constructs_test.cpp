// The miscellaneous package's construct functions through a real engine:
// introspection, removal (also of constructs a firing rule uses), listings
// with their count lines, the agenda and facts, and printed forms that read
// back into the same constructs.
#include <gtest/gtest.h>

#include <algorithm>

#include "packages/MiscPackage.h"
#include "packages/StandardTestEngine.h"

namespace ie {
namespace {

using test::TCase;

std::string NoCr(std::string s) {
    s.erase(std::remove(s.begin(), s.end(), '\r'), s.end());
    return s;
}

// A small expert system with one construct of every kind.
const char kSystem[] =
    "(deftemplate person (slot name) (slot age (type INTEGER) (default 0)))\n"
    "(deffacts people (person (name bob) (age 3)) (person (name al) (age 5)))\n"
    "(deffunction sq (?x) (* ?x ?x))\n"
    "(defglobal ?*limit* = 4)\n"
    "(deftype small extends (type INTEGER) (range 0 10))\n"
    "(defrule b-rule (person (name ?n)) => (printout t ?n crlf))\n"
    "(defrule a-rule (declare (salience 10)) (person (age ?a&:(> ?a 4))) => (printout t \"old \" ?a crlf))\n";

class MiscConstructsTest : public test::StandardEngineTest {
protected:
    MiscConstructsTest() { engine.ParseString(kSystem); }
    // What running the text printed, without the echo of top-level results.
    std::string Printed(const std::string& text) {
        out.clear();
        engine.Eval(text);
        return NoCr(out);
    }
};

TEST_F(MiscConstructsTest, RegistersEveryKeywordWithItsCounts) {
    TMiscPackage package;
    std::string rendered;
    for (const IUserFunction& fn : package.Functions())
        rendered += fn->FunctionName() + " " + std::to_string(fn->MinArgumentCount()) + ".." +
                    (fn->MaxArgumentCount() == TIEUserFunction::kUnbounded ? "*"
                                                                            : std::to_string(fn->MaxArgumentCount())) +
                    "\n";
    EXPECT_EQ(rendered,
              "is-binding 1..1\nis-deftype 1..1\nis-deffunction 1..1\nis-defglobal 1..1\nis-defrule 1..1\n"
              "is-deffacts 1..1\nis-deftemplate 1..1\n"
              "undefrule 1..1\nundeffacts 1..1\nundeffunction 1..1\nundeftemplate 1..1\nundeftype 1..1\n"
              "list-defrules 0..0\nlist-deftemplates 0..0\nlist-deffacts 0..0\nlist-deffunctions 0..1\n"
              "list-deftypes 0..0\nlist-defglobals 0..0\nlist-bindings 0..0\n"
              "agenda 0..0\nfacts 0..3\nrules 0..1\n"
              "ppdeffacts 1..1\nppdeffunction 1..1\nppdeftemplate 1..1\nppdefrule 1..1\nppdeftype 1..1\n"
              "parse 1..1\nguard 1..*\nsetgen 1..1\nset-reset-globals 0..1\n"
              "get-static-constraint-checking 0..0\nget-dynamic-constraint-checking 0..0\n"
              "set-static-constraint-checking 1..1\nset-dynamic-constraint-checking 1..1\n"
              "system-datetime 0..0\nsystem-date 0..0\nsystem-time 0..0\ntime 0..0\n"
              "str-datetime 1..1\nstr-date 1..1\nstr-time 1..1\ndatetime-str 1..1\ndate-str 1..1\ntime-str 1..1\n"
              "datetime-str-format 1..2\n"
              "decode-year 1..1\ndecode-month 1..1\ndecode-day 1..1\ndecode-hour 1..1\ndecode-minute 1..1\n"
              "decode-second 1..1\ndecode-millisecond 1..1\nencode-date 1..3\nencode-time 1..4\n"
              "input-box 0..3\ninput-query 0..3\nmessage-dlg 2..4\nshow-message 1..1\n");
}

TEST_F(MiscConstructsTest, IntrospectionAndRemoval) {
    const TCase cases[] = {
        {"(is-defrule a-rule)", "TRUE"},
        {"(is-defrule nosuchrule)", "FALSE"},
        {"(is-deftemplate person)", "TRUE"},
        {"(is-deffacts people)", "TRUE"},
        {"(is-deffunction sq)", "TRUE"},
        {"(is-deffunction +)", "TRUE"},
        {"(is-defglobal *limit*)", "TRUE"},
        {"(is-defglobal *other*)", "FALSE"},
        {"(is-deftype small)", "TRUE"},
        {"(is-binding x)", "FALSE"},
        {"(undefrule a-rule)", "TRUE"},
        {"(is-defrule a-rule)", "FALSE"},
        {"(undefrule a-rule)", "FALSE"},
        {"(undeffacts people)", "TRUE"},
        {"(is-deffacts people)", "FALSE"},
        {"(undeffunction sq)", "TRUE"},
        {"(is-deffunction sq)", "FALSE"},
        {"(undeftype small)", "TRUE"},
        {"(undeftype small)", "FALSE"},
        // the template takes the rule that uses it along
        {"(undeftemplate person)", "TRUE"},
        {"(is-deftemplate person)", "FALSE"},
        {"(is-defrule b-rule)", "FALSE"},
    };
    for (const TCase& c : cases) EXPECT_EQ(Eval(c.text), c.expected) << c.text;
    // a binding of the calling context
    Run("(deffunction has-x () (bind ?x 1) (is-binding x))");
    EXPECT_EQ(Eval("(has-x)"), "TRUE");
}

TEST_F(MiscConstructsTest, ListingsAreAlphabeticalWithTheirCountLines) {
    const TCase cases[] = {
        {"(list-defrules)", "a-rule\nb-rule\nfor a total of 2 rules.\n"},
        {"(list-deftemplates)", "person\nfor a total of 1 deftemplates.\n"},
        {"(list-deffacts)", "people\nfor a total of 1 deffacts.\n"},
        {"(list-deffunctions)", "sq\nfor a total of 1 deffunctions.\n"},
        {"(list-deftypes)", "small\nfor a total of 1 deftypes.\n"},
        {"(list-defglobals)", "*limit*\nfor a total of 1 bindings.\n"},
    };
    for (const TCase& c : cases) EXPECT_EQ(Printed(c.text), c.expected) << c.text;
    Run("(deffunction cube (?x) (* ?x ?x ?x))");
    EXPECT_EQ(Printed("(list-deffunctions)"), "cube\nsq\nfor a total of 2 deffunctions.\n");
    Run("(clear)");
    EXPECT_EQ(Printed("(list-defrules)"), "for a total of 0 rules.\n");
}

TEST_F(MiscConstructsTest, ListBindingsWalksTheEnclosingContexts) {
    Run("(deffunction show (?p) (bind ?q 2) (list-bindings))");
    // the root context holds the globals
    EXPECT_EQ(Printed("(show 1)"), "*limit*\np\nq\nfor a total of 3 bindings.\n");
}

TEST_F(MiscConstructsTest, AgendaFactsAndRules) {
    Run("(reset)");
    EXPECT_EQ(Printed("(agenda)"),
              "10 a-rule : f-2 (1.0000)\n0 b-rule : f-2 (1.0000)\n0 b-rule : f-1 (1.0000)\n"
              "for a total of 3 activations.\n");
    const TCase facts[] = {
        {"(facts)",
         "f-0 (Initial-Fact)\nf-1 (person (age 3) (name bob))\nf-2 (person (age 5) (name al))\n"
         "For a total of 3 facts.\n"},
        {"(facts 1)", "f-1 (person (age 3) (name bob))\nf-2 (person (age 5) (name al))\nFor a total of 2 facts.\n"},
        {"(facts 0 1)", "f-0 (Initial-Fact)\nf-1 (person (age 3) (name bob))\nFor a total of 2 facts.\n"},
        {"(facts 0 2 1)", "f-0 (Initial-Fact)\nFor a total of 1 facts.\n"},
        {"(facts 5)", "For a total of 0 facts.\n"},
    };
    for (const TCase& c : facts) EXPECT_EQ(Printed(c.text), c.expected) << c.text;
    EXPECT_EQ(Eval("(facts 7)"), "TRUE");
    const std::string rules = Printed("(rules)");
    EXPECT_NE(rules.find("(defrule a-rule"), std::string::npos);
    EXPECT_NE(rules.find("(defrule b-rule"), std::string::npos);
    EXPECT_TRUE(rules.ends_with(")\nFor a total of 2 rules.\n")) << rules;
}

// The lines are sorted as texts: with eleven facts the index width is two
// digits and the order is the index order; each line appears once.
TEST_F(MiscConstructsTest, FactLinesAreSortedAsTexts) {
    Run("(clear)");
    for (int i = 0; i < 11; ++i) Run("(assert (n " + std::to_string(10 - i) + "))");
    const std::string text = Printed("(facts)");
    EXPECT_TRUE(text.starts_with("f-00 (n 10 )\nf-01 (n 9 )\n")) << text;
    EXPECT_TRUE(text.ends_with("f-10 (n 0 )\nFor a total of 11 facts.\n")) << text;
}

// Every kind of construct prints a form that, read back after the construct
// was removed, makes a construct printing the same form.
TEST_F(MiscConstructsTest, PrettyPrintedFormsParseBack) {
    struct TKind {
        const char* print;
        const char* undef;
    };
    const TKind kinds[] = {
        {"(ppdefrule a-rule)", "(undefrule a-rule)"},
        {"(ppdefrule b-rule)", "(undefrule b-rule)"},
        {"(ppdeffacts people)", "(undeffacts people)"},
        {"(ppdeffunction sq)", "(undeffunction sq)"},
        {"(ppdeftype small)", "(undeftype small)"},
        // the template last: removing it removes the rules that use it
        {"(ppdeftemplate person)", "(undeftemplate person)"},
    };
    for (const TKind& k : kinds) {
        SCOPED_TRACE(k.print);
        IIEValue printed = engine.Eval(k.print);
        ASSERT_TRUE(printed->Is(TIEType::dtAtom));
        EXPECT_EQ(Eval(k.undef), "TRUE");
        EXPECT_EQ(Error(printed->Text()), "no error");
        EXPECT_EQ(engine.Eval(k.print)->Text(), printed->Text());
    }
    // The read-back function still computes.
    EXPECT_EQ(Eval("(sq 3)"), "9");
}

TEST_F(MiscConstructsTest, UnknownNamesNameTheirKind) {
    const TCase cases[] = {
        {"(ppdefrule nosuch)", "Unknown rule name: nosuch"},
        {"(ppdeffacts nosuch)", "Unknown fact set name: nosuch"},
        {"(ppdeffunction nosuch)", "Unknown user function name: nosuch"},
        {"(ppdeftemplate nosuch)", "Unknown fact template name: nosuch"},
        {"(ppdeftype nosuch)", "Unknown defined type name: nosuch"},
    };
    for (const TCase& c : cases) EXPECT_EQ(Error(c.text), c.expected) << c.text;
}

// Removing what a firing rule stands on: the rule itself, its template, the
// function it calls; the engine stays whole and the run goes on.
TEST_F(MiscConstructsTest, RemovalFromInsideAFiringRule) {
    Run("(clear)"
        "(deftemplate item (slot n))"
        "(deffunction note (?x) (printout t \"note \" ?x crlf))"
        "(defrule self (item (n ?n)) => (note ?n) (undefrule self) (printout t \"after \" ?n crlf))"
        "(defrule other (declare (salience -1)) (item (n ?n)) => (printout t \"other \" ?n crlf))"
        "(assert (item (n 1)) (item (n 2)))");

    EXPECT_EQ(Printed("(run)"), "note 2\nafter 2\nother 2\nother 1\n");
    EXPECT_EQ(Eval("(is-defrule self)"), "FALSE");

    Run("(defrule drop (item (n ?n)) => (undeftemplate item) (printout t \"dropped \" ?n crlf))"
        "(assert (item (n 3)))");
    EXPECT_EQ(Printed("(run 1)"), "dropped 3\n");
    EXPECT_EQ(Printed("(agenda)"), "for a total of 0 activations.\n");
    EXPECT_EQ(Eval("(is-defrule drop)"), "FALSE");
    EXPECT_EQ(Printed("(facts)"), "For a total of 0 facts.\n");

    // A deffunction that removes itself while it runs.
    Run("(deffunction once (?n) (undeffunction once) (+ ?n 1))");
    EXPECT_EQ(Eval("(once 1)"), "2");
    EXPECT_EQ(Eval("(is-deffunction once)"), "FALSE");
    // A rule that clears the whole engine while firing.
    Run("(defrule wipe => (clear) (printout t \"wiped\" crlf)) (reset)");
    EXPECT_EQ(Printed("(run)"), "wiped\n");
    EXPECT_EQ(Printed("(list-defrules)"), "for a total of 0 rules.\n");
}

}  // namespace
}  // namespace ie
