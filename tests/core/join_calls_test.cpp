// Calls inside joins (test CEs and predicate constraints over variables of
// several patterns) are answered on the facts' stored values without the
// general call path; their answers must be exactly those of the general
// evaluation, which the rule's action gives for the same bindings.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/InferenceEngine.h"

namespace ie::test {
namespace {

// The engine's printed lines, one string per line; an error ends the text.
struct TEngineOut {
    TInferenceEngine engine;
    std::vector<std::string> lines;
    std::string partial;
    TEngineOut() {
        engine.OnPrintOut = [this](TInferenceEngine&, const std::string&, const std::string& t) {
            for (char c : t) {
                if (c == '\r') continue;
                if (c != '\n') partial += c;
                else lines.push_back(std::exchange(partial, std::string()));
            }
        };
    }
    void Run(const std::string& text) {
        try {
            engine.ParseString(text);
        } catch (const std::exception& e) {
            lines.push_back(std::string("ERROR: ") + e.what());
        }
    }
};

// For every pair of facts, the join rule `j` fires exactly when the same
// expression evaluated in the action of `k` (the general path) is TRUE.
// `k` has the patterns `generalA` and `generalB` when given (patterns
// without the constraints `j` tests, so that no fast form decides for it).
void ExpectSameAsGeneralCall(const std::string& aPattern, const std::string& bPattern, const std::string& test,
                             const std::string& expr, const std::vector<std::string>& facts,
                             const std::string& generalA = "", const std::string& generalB = "") {
    TEngineOut e;
    e.Run("(defrule j ?fa <- " + aPattern + " ?fb <- " + bPattern + " " + test +
          " => (printout t J \" \" ?fa \" \" ?fb crlf))");
    e.Run("(defrule k ?fa <- " + (generalA.empty() ? aPattern : generalA) + " ?fb <- " +
          (generalB.empty() ? bPattern : generalB) + " => (printout t K \" \" ?fa \" \" ?fb \" \" " + expr + " crlf))");
    e.Run("(reset)");
    for (const std::string& f : facts) e.Run("(assert " + f + ")");
    e.Run("(run)");
    std::set<std::string> joined, general;
    for (const std::string& line : e.lines) {
        EXPECT_EQ(line.rfind("ERROR", 0), std::string::npos) << line;
        if (line.rfind("J ", 0) == 0) joined.insert(line.substr(2));
        else if (line.size() > 7 && line.compare(line.size() - 5, 5, " TRUE") == 0)
            general.insert(line.substr(2, line.size() - 7));
    }
    EXPECT_EQ(joined, general) << test;
    EXPECT_FALSE(general.empty()) << "no pair passes " << test;
}

TEST(JoinCalls, AnswersAsTheGeneralCall) {
    // Mixed kinds: eq and neq compare type and value (1 and 1.0 differ).
    const std::vector<std::string> mixed = {"(a 1 red)",   "(a 1.0 \"red\")", "(a red red)", "(a 2 1)",
                                            "(b 1)",       "(b red)",         "(b 2.0)",     "(b \"red\")"};
    const std::string a = "(a ?x ?y)", b = "(b ?z)";
    struct Case {
        std::string expr;
    } cases[] = {
        {"(eq ?x ?z)"},
        {"(neq ?x ?z)"},
        {"(eq ?x ?y ?z)"},
        {"(neq ?z ?x ?y)"},
        {"(eq ?z red)"},
        {"(neq ?y \"red\")"},
        {"(or (eq ?x ?z) (eq ?y ?z))"},
        {"(and (neq ?x ?z) (not (eq ?y red)))"},
        {"(or (and (eq ?x ?y) (eq ?y ?z)) (and (neq ?x ?z) (eq ?z 1)))"},
        {"(not (or (eq ?x ?z) (eq ?y ?z)))"},
    };
    for (const Case& c : cases) ExpectSameAsGeneralCall(a, b, "(test " + c.expr + ")", c.expr, mixed);

    // Numbers only: the numeric comparisons, integers against floats.
    const std::vector<std::string> numbers = {"(a 1 2)", "(a 2 2.0)", "(a 3.5 -1)", "(b 1)", "(b 2.0)", "(b 3)"};
    const std::string numeric[] = {
        "(> ?x ?z)",
        "(<= ?y ?z)",
        "(= ?x ?z)",
        "(<> ?y ?z)",
        "(or (< ?x ?z) (>= ?y 2))",
        "(and (<> ?x ?y) (not (> ?z 2.5)))",
    };
    for (const std::string& e : numeric) ExpectSameAsGeneralCall(a, b, "(test " + e + ")", e, numbers);
}

TEST(JoinCalls, PredicateConstraintsAndMultifieldElements) {
    const std::vector<std::string> facts = {"(a 1 2)", "(a 2 2)", "(a 3 1)", "(b 1)", "(b 2)", "(b 3)"};
    // A predicate constraint on the later pattern, as a join test.
    ExpectSameAsGeneralCall("(a ?x ?y)", "(b ?z&:(neq ?z ?x ?y))", "", "(neq ?z ?x ?y)", facts);
    ExpectSameAsGeneralCall("(a ?x ?y)", "(b ?z&:(or (> ?z ?x) (eq ?z ?y)))", "", "(or (> ?z ?x) (eq ?z ?y))",
                            facts);
    // Elements read past a multifield variable of the fact.
    const std::vector<std::string> lists = {"(a 1 2)", "(a 5 9 3)", "(a 3)", "(b 3)", "(b 9)"};
    ExpectSameAsGeneralCall("(a $?m ?x)", "(b ?z)", "(test (or (eq ?x ?z) (> ?x 2)))", "(or (eq ?x ?z) (> ?x 2))",
                            lists);
}

TEST(JoinCalls, TypePredicatesAnswerAsTheGeneralCall) {
    // Every kind a slot holds: integers, floats, symbols, strings and, past
    // the first field, a multifield; ?fa and ?fb are fact addresses.
    const std::vector<std::string> facts = {"(a 1 u v)", "(a 1.5 w)", "(a red)", "(a \"s\" 1 2)", "(a -4)",
                                            "(b 2)",     "(b 3.0)",   "(b red)", "(b \"x\")",     "(b -3)"};
    const std::string exprs[] = {
        "(integerp ?x)",
        "(floatp ?z)",
        "(numberp ?x)",
        "(symbolp ?z)",
        "(stringp ?x)",
        "(lexemep ?z)",
        "(multifieldp ?m)",
        "(not (multifieldp ?x))",
        "(not (integerp ?fa))",
        "(not (or (fuzzyp ?x) (objectp ?z) (external-addressp ?m)))",
        "(and (integerp ?x) (numberp ?z) (> ?x ?z))",
        "(or (stringp ?x) (and (numberp ?z) (< ?z 0)))",
        "(and (numberp ?z) (evenp ?z))",
        "(and (integerp ?x) (oddp ?x) (neq ?x ?z))",
    };
    for (const std::string& e : exprs) ExpectSameAsGeneralCall("(a ?x $?m)", "(b ?z)", "(test " + e + ")", e, facts);
    // As a predicate constraint of the later pattern.
    ExpectSameAsGeneralCall("(a ?x $?m)", "(b ?z&:(or (symbolp ?z) (floatp ?x)))", "", "(or (symbolp ?z) (floatp ?x))",
                            facts);
}

TEST(JoinCalls, TypePredicateErrorsAreTheGeneralOnes) {
    // A symbol for evenp or oddp, and a wrong argument count, raise the
    // function's own message.
    const struct {
        std::string test;
        std::string expr;
    } cases[] = {
        {"(test (evenp ?x))", "(evenp ?x)"},
        {"(test (integerp ?x ?z))", "(integerp ?x ?z)"},
        {"(test (or (numberp ?x) (oddp ?x)))", "(or (numberp ?x) (oddp ?x))"},
    };
    for (const auto& c : cases) {
        TEngineOut joined, general;
        joined.Run("(defrule j (a ?x) (b ?z) " + c.test + " => (printout t fired crlf))");
        joined.Run("(reset) (assert (a red)) (assert (b 2.5)) (run)");
        general.Run("(defrule k (a ?x) (b ?z) => (printout t " + c.expr + " crlf))");
        general.Run("(reset) (assert (a red)) (assert (b 2.5)) (run)");
        auto error = [](const TEngineOut& e) {
            for (const std::string& line : e.lines)
                if (line.rfind("ERROR: ", 0) == 0) return line;
            return std::string();
        };
        SCOPED_TRACE(c.test);
        for (const std::string& line : joined.lines) EXPECT_NE(line, "fired");
        EXPECT_NE(error(joined), "");
        EXPECT_NE(error(general), "");
        EXPECT_EQ(error(joined), error(general));
    }
}

TEST(JoinCalls, OtherCallsAndBadArgumentsTakeTheGeneralPath) {
    // A deffunction of the same shape is not a built-in predicate.
    {
        const std::vector<std::string> facts = {"(a 1 2)", "(a 4 2)", "(b 2)", "(b 4)"};
        TEngineOut e;
        e.Run("(deffunction same (?p ?q) (eq ?p ?q))");
        e.Run("(defrule j (a ?x ?y) (b ?z) (test (or (same ?x ?z) (eq ?y ?z))) => (printout t R \" \" ?x \" \" ?z crlf))");
        e.Run("(reset)");
        for (const std::string& f : facts) e.Run("(assert " + f + ")");
        e.Run("(run)");
        std::set<std::string> got;
        for (const std::string& line : e.lines)
            if (line.rfind("R ", 0) == 0) got.insert(line);
        EXPECT_EQ(got, (std::set<std::string>{"R 1 2", "R 4 2", "R 4 4"}));
    }
    // A call outside the compiled set inside `and` still decides.
    const std::vector<std::string> facts = {"(a 1 2)", "(a 4 2)", "(b 2)", "(b 3)"};
    ExpectSameAsGeneralCall("(a ?x ?y)", "(b ?z)", "(test (and (eq ?y 2) (> (+ ?x ?z) 5)))",
                            "(and (eq ?y 2) (> (+ ?x ?z) 5))", facts);
    // A comparison of a symbol raises the same error as before.
    TEngineOut e;
    e.Run("(defrule j (a ?x) (b ?z) (test (or (eq ?z 0) (> ?x ?z))) => (printout t fired crlf))");
    e.Run("(reset) (assert (a red)) (assert (b 1)) (assert (b 2)) (run)");
    bool error = false;
    for (const std::string& line : e.lines) {
        EXPECT_NE(line, "fired");
        error = error || line.find("ERROR") != std::string::npos;
    }
    EXPECT_TRUE(error || !e.partial.empty());
}

// A join's own tests (shared and `~` variables, multifield elements) and its
// call tests run as one compiled form, which must answer as the join tests
// and the general calls do, in order: a call it cannot compile, wherever it
// stands, still decides by the general path.
TEST(JoinCalls, JoinTestsAndCallsTogether) {
    const std::vector<std::string> facts = {"(a 1 2)", "(a 1 0)", "(a 2 2)", "(a 7 1 2)", "(b 1 3)",
                                            "(b 1 4)", "(b 2 1)", "(b 1 0)", "(b 2 3)",   "(b 1 2)"};
    const std::string a = "(a $?m ?x ?y)", plainB = "(b ?x2 ?z)";
    const struct {
        std::string b, test, expr;
    } cases[] = {
        {"(b ?x ?z&:(> ?z ?y)&~:(eq ?z 3))", "", "(and (eq ?x ?x2) (> ?z ?y) (not (eq ?z 3)))"},
        {"(b ~?x ?z&:(neq ?z ?y))", "", "(and (neq ?x ?x2) (neq ?z ?y))"},
        {"(b ?x ?z&:(neq ?z ?y))", "(test (> (+ ?y ?z) 3))", "(and (eq ?x ?x2) (neq ?z ?y) (> (+ ?y ?z) 3))"},
        {"(b ?x ?z&:(> (+ ?z 0) ?y))", "(test (or (eq ?z 3) (< ?y 1)))",
         "(and (eq ?x ?x2) (> ?z ?y) (or (eq ?z 3) (< ?y 1)))"},
        {"(b ?x ?z&:(>= ?z ?y))", "(test (not (and (eq ?m (create$)) (= ?z 4))))",
         "(and (eq ?x ?x2) (>= ?z ?y) (not (and (eq ?m (create$)) (= ?z 4))))"},
    };
    for (const auto& c : cases) ExpectSameAsGeneralCall(a, c.b, c.test, c.expr, facts, a, plainB);
}

// A call first reached after a deffunction took its name binds to the
// deffunction: the compiled form must leave it to the general path then,
// also where it compiled the call for the built-in.
TEST(JoinCalls, CallBoundToADeffunctionGoesTheGeneralWay) {
    TEngineOut e;
    e.Run("(defrule j (a ?x ?y) (b ?z) (test (or (eq ?y 0) (neq ?x ?z))) => (printout t J \" \" ?x \" \" ?z crlf))");
    // The neq call is not reached while ?y is 0.
    e.Run("(reset) (assert (a 1 0)) (assert (b 1)) (run)");
    e.Run("(deffunction neq (?p ?q) (eq ?p ?q))");
    e.Run("(assert (a 2 5)) (assert (b 2)) (assert (b 3)) (run)");
    std::set<std::string> fired;
    for (const std::string& line : e.lines) {
        EXPECT_EQ(line.rfind("ERROR", 0), std::string::npos) << line;
        if (line.rfind("J ", 0) == 0) fired.insert(line.substr(2));
    }
    // The built-in neq would pass (2, 1) and (2, 3) instead of (2, 2).
    EXPECT_EQ(fired, (std::set<std::string>{"1 1", "1 2", "1 3", "2 2"}));
}

// A `test` pattern right after a positive join is evaluated by the join
// itself, so a pair it rejects makes no output. It must still run exactly
// once per pair that passes the join's own tests, never on removals, also
// when the rule is added after its facts; after a negated join it stays a
// test of its own (else it would become part of what blocks).
TEST(JoinCalls, TestPatternRunsOncePerJoinedPair) {
    struct Case {
        const char* name;
        const char* conditions;
        bool ruleFirst;
        const char* fired;  // the x values the rule fires for once (b 5) is gone
        int evaluations;    // calls of `seen` once everything is asserted
    } cases[] = {
        {"after a join", "(a ?x) (b ?y&~0) (test (seen ?x))", true, "2", 4},
        {"primed", "(a ?x) (b ?y&~0) (test (seen ?x))", false, "2", 4},
        {"after a negation", "(a ?x) (not (b ?x)) (test (seen ?x))", true, "2", 2},
        {"two tests", "(a ?x) (b ?y&~0) (test (seen ?x)) (test (seen ?y))", true, "2", 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TEngineOut e;
        e.Run("(defglobal ?*n* = 0 ?*b5* = 0)");
        e.Run("(deffunction seen (?v) (bind ?*n* (+ ?*n* 1)) (> ?v 1))");
        const std::string rule = std::string("(defrule r ") + c.conditions + " => (printout t R \" \" ?x crlf))";
        if (c.ruleFirst) e.Run(rule);
        e.Run("(reset) (assert (a 1)) (assert (a 2)) (bind ?*b5* (assert (b 5))) (assert (b 0)) (assert (b 7))");
        if (!c.ruleFirst) e.Run(rule);
        e.Run("(printout t N \" \" ?*n* crlf)");
        // Removals travel without evaluating again.
        e.Run("(retract ?*b5*)");
        e.Run("(printout t N \" \" ?*n* crlf) (run)");
        std::string fired;
        std::vector<std::string> counts;
        for (const std::string& line : e.lines) {
            EXPECT_EQ(line.rfind("ERROR", 0), std::string::npos) << line;
            if (line.rfind("R ", 0) == 0) fired += (fired.empty() ? "" : " ") + line.substr(2);
            if (line.rfind("N ", 0) == 0) counts.push_back(line.substr(2));
        }
        const std::string n = std::to_string(c.evaluations);
        EXPECT_EQ(counts, (std::vector<std::string>{n, n}));
        EXPECT_EQ(fired, c.fired);
    }
}

}  // namespace
}  // namespace ie::test
