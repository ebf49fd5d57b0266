// Small rule programs run end to end by the ie shell, for the matching
// cases that once went wrong: deffunctions called with rule variables in
// conditions, variables first named inside negated patterns, and
// disjunctions of variables. Output is compared with line ends as LF.
#include <gtest/gtest.h>

#include "cli/RunCommand.h"
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

struct TCase {
    const char* name;
    const char* program;
    const char* out;     // standard output, "\r" dropped
    const char* error;   // a part of standard error; "" when there must be none
};

struct TRun {
    std::string out;
    std::string err;
    int status = -1;
};

TRun RunProgram(const std::string& tag, const std::string& program) {
    const fs::path base = fs::temp_directory_path() / ("ie_matching_" + std::to_string(::getpid()) + "_" + tag);
    const fs::path prog = base.string() + ".clp", err = base.string() + ".err";
    std::ofstream(prog, std::ios::binary) << program;
    const std::string command = "'" IE_SHELL "' '" + prog.string() + "' < /dev/null 2> '" + err.string() + "'";
    const ie::test::TCommandResult result = ie::test::RunCommand(command);
    TRun run;
    run.out = result.out;
    run.status = result.status;
    std::ifstream in(err, std::ios::binary);
    run.err.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    std::erase(run.out, '\r');
    fs::remove(prog);
    fs::remove(err);
    return run;
}

void RunTable(const std::vector<TCase>& cases) {
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        const TRun r = RunProgram(c.name, c.program);
        EXPECT_EQ(r.out, c.out);
        if (*c.error) {
            EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
            EXPECT_EQ(r.status, 1);
        } else {
            EXPECT_EQ(r.err, "");
            EXPECT_EQ(r.status, 0);
        }
    }
}

// The binding references of a call in a condition are replaced by their
// values before the call; the deffunction's parameters take those values.
TEST(ShellMatchingTest, DeffunctionsTakeRuleVariablesInConditions) {
    RunTable({
        {"test_ce",
         "(deffunction gt10 (?x) (> ?x 10))\n"
         "(defrule r (a ?x) (test (gt10 ?x)) => (printout t \"ok \" ?x crlf))\n"
         "(assert (a 20))\n(run)\n",
         "<Fact-1>\nok 20\n1\n", ""},
        {"predicate",
         "(deffunction gt10 (?x) (> ?x 10))\n"
         "(defrule r (a ?x&:(gt10 ?x)) => (printout t \"ok \" ?x crlf))\n"
         "(assert (a 5) (a 20))\n(run)\n",
         "<Fact-2>\nok 20\n1\n", ""},
        {"return_value",
         "(deffunction twice (?x) (* 2 ?x))\n"
         "(defrule r (a ?x) (b =(twice ?x)) => (printout t \"ok \" ?x crlf))\n"
         "(assert (a 3) (a 4) (b 8))\n(run)\n",
         "<Fact-3>\nok 4\n1\n", ""},
        {"nested_calls",
         "(deffunction gt10 (?x) (> ?x 10))\n(deffunction twice (?x) (* 2 ?x))\n"
         "(defrule r (a ?x) (b ?y) (test (and (gt10 ?x) (gt10 (twice ?y)))) => (printout t ?x \" \" ?y crlf))\n"
         "(assert (a 20) (b 4) (b 6))\n(run)\n",
         "<Fact-3>\n20 6\n1\n", ""},
        // A parameter named like the caller's variable does not hide it.
        {"parameter_names_swapped",
         "(deffunction minus (?a ?b) (- ?a ?b))\n"
         "(defrule r (a ?b) (b ?a) (test (> (minus ?a ?b) 0)) => (printout t ?a \" \" ?b crlf))\n"
         "(assert (a 1) (b 5))\n(run)\n",
         "<Fact-2>\n5 1\n1\n", ""},
        {"multifield_variables",
         "(deffunction count (?xs) (length$ ?xs))\n(deffunction countall ($?xs) (length$ ?xs))\n"
         "(defrule one (m $?v&:(> (count ?v) 2)) => (printout t \"one \" ?v crlf))\n"
         "(defrule rest (m $?v ?w) (test (> (countall ?v ?w) 2)) => (printout t \"rest \" ?w crlf))\n"
         "(assert (m 1 2 3) (m 1 1))\n(run)\n",
         "<Fact-2>\none (1 2 3 )\n1\n", ""},
    });
}

// A negated pattern matches no fact: a variable first named inside it has
// no value outside it, and a later pattern naming it binds it afresh.
TEST(ShellMatchingTest, VariablesFirstNamedInNegatedPatternsStayInside) {
    RunTable({
        {"not_then_pattern",
         "(deffacts d (lim 1) (t 2) (t 3))\n"
         "(defrule r (lim ?l) (not (lim ?p&:(> ?p ?l))) (t ?n&:(> ?n ?l))\n"
         "   (not (t ?p&:(> ?p ?l)&:(< ?p ?n)))\n"
         "   => (printout t \"next \" ?n crlf))\n(reset)\n(run)\n",
         "TRUE\nnext 2\n1\n", ""},
        {"not_not_then_pattern",
         "(deffacts d (b 5) (c 5) (c 6))\n"
         "(defrule r (not (not (b ?y))) (c ?y) => (printout t \"c \" ?y crlf))\n(reset)\n(run)\n",
         "TRUE\nc 6\nc 5\n2\n", ""},
        {"exists_then_pattern",
         "(deffacts d (a 1) (b 5) (c 5) (c 6))\n"
         "(defrule r (a ?x) (exists (b ?y&:(> ?y ?x))) (c ?y) => (printout t \"c \" ?y crlf))\n(reset)\n(run)\n",
         "TRUE\nc 6\nc 5\n2\n", ""},
        {"two_negations_one_name",
         "(deffacts d (a 3) (b 5) (c 1))\n"
         "(defrule r (a ?x) (not (b ?y&:(< ?y ?x))) (not (c ?y&:(< ?y ?x))) => (printout t \"fired\" crlf))\n"
         "(reset)\n(run)\n",
         "TRUE\n0\n", ""},
        // A variable bound before the negated pattern still joins into it.
        {"bound_before_joins",
         "(deffacts d (b 5) (b 6) (c 5))\n"
         "(defrule r (b ?y) (not (c ?y)) => (printout t \"b \" ?y crlf))\n(reset)\n(run)\n",
         "TRUE\nb 6\n1\n", ""},
        {"local_variable_in_action",
         "(defrule r (not (b ?y)) => (printout t ?y crlf))\n(reset)\n(run)\n",
         "TRUE\n", "variable not found: y"},
    });
}

// Each variable among a field's alternatives is an equality test against
// its value; one bound nowhere before is refused when the rule is added.
TEST(ShellMatchingTest, DisjunctionsOfVariablesTestEveryAlternative) {
    RunTable({
        {"two_variables",
         "(defrule r (pair ?x ?y) (v ?x | ?y) => (printout t \"m \" ?x \" \" ?y crlf))\n"
         "(assert (pair 1 2) (pair 3 4) (v 2))\n(run)\n",
         "<Fact-3>\nm 1 2\n1\n", ""},
        {"constants_and_variables",
         "(defrule r (pair ?x ?y) (v a | ?x | 7 | ?y) => (printout t \"m \" ?x \" \" ?y crlf))\n"
         "(assert (pair 1 2) (pair 3 4) (v 3) (v 7) (v b))\n(run)\n",
         "<Fact-5>\nm 3 4\nm 1 2\nm 3 4\n3\n", ""},
        {"negated_alternative",
         "(defrule r (pair ?x ?y) (v ~?x | ?y) => (printout t \"m \" ?x \" \" ?y crlf))\n"
         "(assert (pair 3 4) (v 3) (v 4) (v 5))\n(run)\n",
         "<Fact-4>\nm 3 4\nm 3 4\n2\n", ""},
        {"inside_not",
         "(defrule r (pair ?x ?y) (not (v ?x | ?y)) => (printout t \"none \" ?x \" \" ?y crlf))\n"
         "(assert (pair 1 2) (pair 3 4) (v 4))\n(run)\n",
         "<Fact-3>\nnone 1 2\n1\n", ""},
        {"same_pattern_field",
         "(defrule r (v ?a ?a | b) => (printout t \"m \" ?a crlf))\n"
         "(assert (v 5 5) (v 5 b) (v 5 6))\n(run)\n",
         "<Fact-3>\nm 5\nm 5\n2\n", ""},
        {"leading_binder_kept",
         "(defrule r (v ?z&a|b) => (printout t \"m \" ?z crlf))\n(assert (v a) (v c))\n(run)\n",
         "<Fact-2>\nm a\n1\n", ""},
        {"unbound_alternative_refused",
         "(defrule r (pair ?x ?y) (v ?x | ?z) => (printout t \"m\" crlf))\n(assert (pair 1 2) (v 5))\n(run)\n",
         "<Fact-2>\n0\n", "Variable in a disjunction is not bound before it, variable name is z"},
    });
}

}  // namespace
