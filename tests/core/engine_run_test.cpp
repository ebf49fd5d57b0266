// The engine's run loop through the language: watch lines and their order,
// limits, halt, statistics, events, rule base duplicates and `matches`.
#include <gtest/gtest.h>

#include "EngineTextFixture.h"
#include "core/InferenceEngine.h"
#include "packages/MatchesFunction.h"
#include "values/Exceptions.h"

using namespace ie;

namespace {

class EngineRun : public ie::test::TEngineTextTest {};

const char* kRules =
    "(deftemplate n (slot v))"
    "(defrule count (declare (salience 5)) ?f <- (n (v ?v&:(< ?v 3))) => (modify ?f (v (+ ?v 1))))"
    "(defrule done (n (v 3)) => (printout t \"done\" crlf))";

TEST_F(EngineRun, WatchLinesFollowTheFiringOrder) {
    Run(kRules);
    Run("(watch rules) (watch activations) (reset) (assert (n (v 2)))");
    EXPECT_EQ(out, "TRUE\nTRUE\nTRUE\n==> Activation: count : f-1\n<Fact-1>\n");
    EXPECT_EQ(Run("(run)"),
              "FIRE 0 count f-1\n<== Activation: count : f-1\n==> Activation: done : f-1\n"
              "FIRE 1 done f-1\ndone\n<== Activation: done : f-1\n2\n");
}

TEST_F(EngineRun, LimitsHaltAndStatistics) {
    Run(kRules);
    Run("(reset) (assert (n (v 0)))");
    EXPECT_EQ(Run("(run 1)"), "1\n");
    EXPECT_EQ(Run("(run 0)"), "0\n");
    Run("(watch statistics)");
    std::string r = Run("(run)");
    EXPECT_NE(r.find("3 rules fired.     Run time is "), std::string::npos) << r;
    EXPECT_NE(r.find(" mean number of activations ("), std::string::npos) << r;
    // A run that fires nothing writes no statistics.
    EXPECT_EQ(Run("(run)"), "0\n");
    // halt stops after the firing rule's own actions; the count includes it.
    Run("(defrule stop (declare (salience 100)) (n (v 1)) => (halt))");
    Run("(reset) (assert (n (v 0)))");
    EXPECT_EQ(Run("(unwatch statistics) (run)"), "TRUE\n2\n");
}

// A run started by a rule's actions goes on with the activations after the
// one firing (which stays on the agenda while it fires) and never fires it
// again; one that removes the firing activation's match leaves it to the
// outer loop to free.
TEST_F(EngineRun, ARunInsideActionsSkipsTheActivationsFiring) {
    Run("(defrule outer (declare (salience 10)) ?g <- (go) => (printout t outer crlf)"
        " (printout t (run) crlf) (retract ?g) (printout t back crlf))"
        "(defrule inner (go) (step ?n) => (printout t inner \" \" ?n crlf))"
        "(defrule later (step ?n) => (printout t later \" \" ?n crlf))");
    Run("(reset) (assert (step 1) (go))");
    EXPECT_EQ(Run("(run)"), "outer\ninner 1\nlater 1\n2\nback\n1\n");
    Run("(defrule self (again) => (printout t self crlf) (printout t (run) crlf))");
    Run("(assert (again))");
    EXPECT_EQ(Run("(run)"), "self\n0\n1\n");
    EXPECT_EQ(Run("(run)"), "0\n");
}

TEST_F(EngineRun, EventsAndOneShot) {
    std::string log;
    engine.OnStartInference = [&](TInferenceEngine&) { log += "start "; };
    engine.OnEndInference = [&](TInferenceEngine&, int n) { log += "end" + std::to_string(n) + " "; };
    engine.OnRuleFired = [&](TInferenceEngine&, TRule& r) { log += r.RuleName() + " "; };
    EXPECT_EQ(engine.Run(), 0);
    EXPECT_EQ(log, "start end0 ");
    Run("(defrule once (declare (salience 1)) (x ?) =>)");
    engine.FindRule("once")->SetOneShot(true);
    Run("(reset) (assert (x 1) (x 2))");
    log.clear();
    EXPECT_EQ(engine.Run(), 1);
    EXPECT_EQ(log, "start once end1 ");
}

TEST_F(EngineRun, RuleDuplicatesAndFailedRulesLeaveNothing) {
    Run("(defrule r (a) =>) (defrule r (b) =>)");
    EXPECT_EQ(engine.RuleCount(), 1);
    engine.SetDuplicateConstructs(TDuplicateConstructs::dcError);
    EXPECT_EQ(Run("(defrule r (c) =>)"), "ERROR: Duplicate Rules defined with same name: \"r\"");
    Run("(defrule bad (a ?x) => (");
    EXPECT_EQ(engine.FindRule("bad"), nullptr);
}

TEST_F(EngineRun, ReplacingATemplateKeepsItsFactsAndRulesSilently) {
    Run("(deftemplate p (slot a (default 1))) (assert (p (a 5))) (defrule r (p (a ?x)) => (printout t \"a=\" ?x crlf))");
    EXPECT_EQ(Run("(deftemplate p (slot a) (slot b (default 7)))"), "");
    ASSERT_NE(engine.FactByIndex(2), nullptr);
    EXPECT_EQ(engine.FactByIndex(2)->PrintForm(false), "(p (a 5) (b 7))");
    EXPECT_EQ(Run("(run)"), "a=5\n1\n");
}

TEST_F(EngineRun, MatchesShowsMemoriesAndActivations) {
    IUserFunction(new TMatchesFunction(engine))->AddReasoner(&engine);
    Run("(deftemplate a (slot x)) (deftemplate b (slot x)) (defrule r (a (x ?x)) (b (x ?x)) =>)");
    Run("(assert (a (x 1)) (b (x 1)) (a (x 2)))");
    EXPECT_EQ(Run("(matches r)"),
              "Matches for Pattern\n(f-1)\n(f-3)\nMatches for Pattern\n(f-2)\n"
              "Partial Matches for ALL CEs (only shows matches that still have activations)\n"
              "f-1, f-2 (1.0000)\nActivations\nf-1, f-2\n");
    EXPECT_EQ(Run("(matches zz)").find("No Rule exists with name: zz") != std::string::npos, true);
}

}  // namespace

namespace {

// A retraction removes what the assertion matched even when a pattern's
// call would answer differently now.
TEST_F(EngineRun, RetractionDropsMatchesOfCallsThatChangedTheirAnswer) {
    Run("(defglobal ?*t* = 0)"
        "(defrule big (a ?x&:(> ?x ?*t*)) => )"
        "(defrule pair (b) (a ?y&:(> ?y ?*t*)) => )"
        "(defrule link (c ?x) (a ?y&:(> ?y (+ ?x ?*t*))) => )");
    Run("(reset) (assert (b)) (assert (c 0)) (assert (a 1)) (bind ?*t* 5)");
    EXPECT_EQ(engine.Agenda().Count(), 3);
    Run("(retract 3)");  // the join's call now answers FALSE
    EXPECT_EQ(engine.Agenda().Count(), 0);
}

}  // namespace

namespace {

// An event handler that throws while a retraction removes several matches
// leaves a consistent network: the error surfaces, nothing is freed twice,
// and the engine resets and runs afterwards.
TEST_F(EngineRun, HandlerThrowingDuringRemovalLeavesTheNetworkUsable) {
    Run("(defrule r (b) (a ?x) => )");
    Run("(reset) (assert (b)) (assert (a 1)) (assert (a 2)) (assert (a 3))");
    EXPECT_EQ(engine.Agenda().Count(), 3);
    engine.OnRemoveActivation = [](TInferenceEngine&, int, TActivation&) { throw EIEException("stop"); };
    EXPECT_NE(Run("(retract 1)").find("stop"), std::string::npos);
    engine.OnRemoveActivation = nullptr;
    EXPECT_EQ(engine.Agenda().Count(), 2);  // the one whose event threw has left too
    Run("(reset) (assert (b)) (assert (a 1))");
    EXPECT_EQ(engine.Agenda().Count(), 1);
    EXPECT_EQ(Run("(run)"), "1\n");
}

}  // namespace

namespace {

// A join's numeric comparison reads its variables straight from the facts;
// integers, floats, numeric strings (which take the general path) and the
// order of the arguments all give the general call's answers.
TEST_F(EngineRun, JoinComparisonsAgreeWithTheGeneralCall) {
    const struct {
        const char* op;
        int matches;  // pairs (?b, ?a) with (op ?b ?a), ?a in {1, 2.5}, ?b in {1, 2, 3.0, "2"}
    } cases[] = {{">", 4}, {">=", 5}, {"<", 3}, {"<=", 4}, {"=", 1}, {"<>", 7}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.op);
        Run("(clear)");
        Run(std::string("(defrule r (p ?a) (q ?b&:(") + c.op + " ?b ?a)) => )");
        Run("(reset) (assert (p 1)) (assert (p 2.5)) (assert (q 1)) (assert (q 2)) (assert (q 3.0)) (assert (q \"2\"))");
        EXPECT_EQ(engine.Agenda().Count(), c.matches);
    }
    // The left variable first, in a negated pattern.
    Run("(clear)");
    Run("(defrule top (p ?a) (not (q ?b&:(< ?a ?b))) => )");
    Run("(reset) (assert (q 1)) (assert (q 3.0)) (assert (p 1)) (assert (p 2.5)) (assert (p 4))");
    EXPECT_EQ(engine.Agenda().Count(), 1);
    Run("(retract 2)");  // q 3.0 goes: nothing is above 1 or 2.5 either
    EXPECT_EQ(engine.Agenda().Count(), 3);
    // A value that is no number raises the call's own error.
    EXPECT_EQ(Run("(assert (q abc))"), "ERROR: Not a numeric type.  Value (abc) is a dtAtom type");
}

TEST_F(EngineRun, FunctionsListInTheOrderOfRegistration) {
    const int builtIns = engine.FunctionCount();
    Run("(deffunction c () 3) (deffunction a () 1) (deffunction b () 2)");
    auto lastNames = [this](size_t n) {
        std::vector<std::string> names;
        for (const IUserFunction& fn : engine.UserFunctions()) names.push_back(fn->FunctionName());
        EXPECT_EQ(names.size(), size_t(engine.FunctionCount()));
        return std::vector<std::string>(names.end() - long(n), names.end());
    };
    EXPECT_EQ(engine.FunctionCount(), builtIns + 3);
    EXPECT_EQ(lastNames(3), (std::vector<std::string>{"c", "a", "b"}));
    Run("(undeffunction a)");
    EXPECT_EQ(engine.FunctionCount(), builtIns + 2);
    EXPECT_EQ(lastNames(2), (std::vector<std::string>{"c", "b"}));
    IUserFunction fn;
    EXPECT_FALSE(engine.FindFunction("a", fn));
    Run("(deffunction a () 4)");
    EXPECT_EQ(lastNames(3), (std::vector<std::string>{"c", "b", "a"}));
    EXPECT_EQ(Run("(printout t (a) (b) (c))"), "423");
}

}  // namespace
