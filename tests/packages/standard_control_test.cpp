// The standard package through a real engine: registration, logic and
// comparison, control flow, variables, storage and generated symbols.
#include <gtest/gtest.h>

#include "packages/StandardPackage.h"
#include "packages/StandardTestEngine.h"
#include "values/Exceptions.h"

namespace ie {
namespace {

using test::TCase;

// The fixture adds nothing to the shared standard-engine base.
class StandardControlTest : public test::StandardEngineTest {};

// The package is rendered as name|synopsis|min..max, with an unbounded maximum shown as *. The
// order is the package's own, not alphabetical: = follows eq*, > follows get-slot-value, and the
// multifield functions come after while.
TEST(StandardPackageTest, RegistersEveryKeywordInClassOrderWithSynopsisAndCounts) {
    TStandardPackage package;
    std::string rendered;
    for (const IUserFunction& fn : package.Functions()) {
        const int max = fn->MaxArgumentCount();
        rendered += fn->FunctionName() + "|" + fn->ArgumentString() + "|" + std::to_string(fn->MinArgumentCount()) +
                    ".." + (max == TIEUserFunction::kUnbounded ? std::string("*") : std::to_string(max)) + "\n";
    }
    EXPECT_EQ(rendered,
              "and| <expression>*|0..*\n"
              "assert| <fact>*|0..*\n"
              "assert-string| <string-expression>*|1..*\n"
              "batch| <filename>|1..1\n"
              "bind| <variable> <expression>|2..2\n"
              "clear||0..0\n"
              "clear-storage||0..0\n"
              "close| [<logical-name>+]|0..*\n"
              "do-backward-chaining| <fact-template-name>*|0..*\n"
              "dribble-off||0..0\n"
              "dribble-on| <filename>|1..1\n"
              "duplicate| <fact-index> (<slot-name> <expression>)*|2..*\n"
              "eq| <expression> <expression>+|1..*\n"
              "eq*| <expression> <expression>+|1..*\n"
              "=| <numeric-expression> <numeric-expression>+|1..*\n"
              "exit||0..0\n"
              "__get-var| <variable-name>|1..1\n"
              "fetch| <lexeme-expression>|1..1\n"
              "foreach| <variable-name> <list-expression> <expression>*|2..*\n"
              "format| <logical-name> <string-expression> <expression>*|2..*\n"
              "gensym*||0..0\n"
              "get-fact-duplication||0..0\n"
              "get-slot-value| <fact-id-expression>|<fact-expression> [<slot-name-expression> ]|1..2\n"
              ">| <numeric-expression> <numeric-expression>+|2..*\n"
              ">=| <numeric-expression> <numeric-expression>+|2..*\n"
              "halt||0..0\n"
              "if| <predicate-expression> then <expression>+ [else <expression>+]|2..*\n"
              "load-facts| <filename>|1..1\n"
              "load| <filename>|1..1\n"
              "<| <numeric-expression> <numeric-expression>+|2..*\n"
              "<=| <numeric-expression> <numeric-expression>+|2..*\n"
              "modify| <fact-index> (<slot-name> <expression>)+|1..*\n"
              "neq| <expression> <expression>*|1..*\n"
              "<>| <numeric-expression> <numeric-expression>*|1..*\n"
              "not| <expression>|1..1\n"
              "open| <filename> <logical-name> [a|r|w|r+]|2..3\n"
              "or| <expression>*|0..*\n"
              "printout| <logical-name> <expression>*|0..*\n"
              "read| [<logical-name>]|0..1\n"
              "readline| [<logical-name>]|0..1\n"
              "remove| [<file-name>]|1..1\n"
              "rename| [<old-file-name> <new-file-name>]|2..2\n"
              "reset||0..0\n"
              "retract| *|<fact-index>*|1..*\n"
              "retract-string| <fact-string>|0..*\n"
              "return| <expression>|1..1\n"
              "run| [<integer-expression>]|0..1\n"
              "save-facts| <file-name> [<fact-template-name>+]|1..*\n"
              "save| <filename>|1..1\n"
              "set-fact-duplication| <boolean-expression>|1..1\n"
              "store| <variable-name> <value>|2..2\n"
              "throw| <lexeme-expression>|1..1\n"
              "try| [<expression>*] [finally [<expression>*>] [catch|except [<expression>*]]|1..*\n"
              "unwatch| all|rules|facts|activations|compilations|statistics|1..1\n"
              "version||0..0\n"
              "watch| all|rules|facts|activations|compilations|statistics|1..1\n"
              "while| <boolean-expression> [do] <expression>*|2..*\n"
              "create$| <expression>*|0..*\n"
              "delete$| <multifield-expression> <start-integer-expression> <end-integer-expression>|3..3\n"
              "explode$| <string-expression> |1..1\n"
              "first$| <multifield-expression> |1..1\n"
              "implode$| <multifield-expression> |1..1\n"
              "insert$| <multifield-expression> <integer-expression> <expression>*|2..*\n"
              "length$| <multifield-expression> |1..1\n"
              "member| <to-find-expression> <expression>+|2..*\n"
              "member$| <expression> <multifield-expression>|2..2\n"
              "nth$| <integer-expression> <multifield-expression>|2..2\n"
              "replace$| <multifield-expression> <start-integer-expression> <end-integer-expression> "
              "<expression>*|3..*\n"
              "rest$| <multifield-expression>|1..1\n"
              "subseq$| <multifield-expression> <start-integer-expression> <end-integer-expression>|3..3\n"
              "subsetp| <expression> <multifield-expression>|2..2\n");
    // Every registered function must carry some help text.
    for (const IUserFunction& fn : package.Functions()) EXPECT_FALSE(fn->Comment().empty()) << fn->FunctionName();
}

// FindFunction reports success and fills fn through its reference argument.
TEST_F(StandardControlTest, EngineCarriesThePackage) {
    IUserFunction fn;
    EXPECT_TRUE(engine.FindFunction("printout", fn));
    EXPECT_TRUE(engine.FindFunction("subsetp", fn));
}

TEST_F(StandardControlTest, LogicAndComparisonResults) {
    // and accepts any value but FALSE, so (and 1 2) is TRUE, but or needs TRUE itself, so (or 1 2)
    // is FALSE. eq compares kind and value, so 1 and 1.0 differ, while eq* compares loosely. neq
    // is TRUE only when the first value differs from all the rest. Numeric tests read strings as
    // numbers and compare each adjacent pair.
    const TCase cases[] = {
        {"(and)", "TRUE"}, {"(or)", "FALSE"}, {"(and 1 2)", "TRUE"}, {"(or 1 2)", "FALSE"}, {"(or 5 TRUE)", "TRUE"},
        {"(and TRUE FALSE)", "FALSE"}, {"(not 0)", "FALSE"}, {"(not FALSE)", "TRUE"}, {"(not (> 1 2))", "TRUE"},
        // strict and loose equality
        {"(eq a)", "TRUE"}, {"(eq a a a)", "TRUE"}, {"(eq a a b)", "FALSE"}, {"(eq 1 1.0)", "FALSE"},
        {"(eq \"a\" a)", "FALSE"}, {"(eq* 1 1.0)", "TRUE"}, {"(eq* 1 \"1\")", "TRUE"}, {"(eq* 1 x)", "FALSE"},
        {"(neq a b c)", "TRUE"}, {"(neq a b a)", "FALSE"}, {"(neq a)", "TRUE"},
        // numeric readings
        {"(= 1 1.0 \"1\")", "TRUE"}, {"(= 1 2)", "FALSE"}, {"(<> 1 2 3)", "TRUE"}, {"(<> 1 2 1.0)", "FALSE"},
        {"(< 1 2 3)", "TRUE"}, {"(< 1 2 2)", "FALSE"}, {"(<= 1 2 2)", "TRUE"}, {"(> 3 2 1)", "TRUE"},
        {"(> 3 3)", "FALSE"}, {"(>= 3 3 -1.5)", "TRUE"}, {"(>= 1 2)", "FALSE"},
    };
    for (const TCase& c : cases) EXPECT_EQ(Eval(c.text), c.expected) << c.text;
}

// Run returns printed output followed by each command's result and \r\n. No x in the output shows
// that the printout argument was never evaluated.
TEST_F(StandardControlTest, ShortCircuitLeavesLaterArgumentsUnevaluated) {
    const TCase cases[] = {
        {"(< 1 3 2 (printout t x))", "FALSE\r\n"},  {"(and FALSE (printout t x))", "FALSE\r\n"},
        {"(or TRUE (printout t x))", "TRUE\r\n"},    {"(eq a b (printout t x))", "FALSE\r\n"},
        {"(neq a a (printout t x))", "FALSE\r\n"},  {"(= 1 2 (printout t x))", "FALSE\r\n"},
        {"(member a a (printout t x))", "0\r\n"},    {"(while FALSE do (printout t x))", "FALSE\r\n"},
        {"(if FALSE then (printout t x))", "FALSE\r\n"},
    };
    for (const TCase& c : cases) EXPECT_EQ(Run(c.text), c.expected) << c.text;
}

TEST_F(StandardControlTest, IfBranchesAndElseMarker) {
    // The result is the last expression of the branch taken. With no branch taken, or an empty
    // then branch, the result is FALSE, and 0 counts as true.
    const TCase cases[] = {
        {"(if (> 1 2) then x)", "FALSE"},           {"(if TRUE then 1 2 else 3)", "2"},
        {"(if FALSE then 1 2 else 3 4)", "4"},      {"(if 0 then yes)", "yes"},
        {"(if FALSE then 1 2)", "FALSE"},           {"(if FALSE then else 3)", "FALSE"},
    };
    for (const TCase& c : cases) EXPECT_EQ(Eval(c.text), c.expected) << c.text;
    EXPECT_EQ(Error("(if TRUE x)"), "Syntax Error: Missing \"then\" in an IF statement");
    EXPECT_EQ(Error("(if TRUE)"), "Too few arguments for if");
}

TEST_F(StandardControlTest, LoopsBindAndReturn) {
    // The bind prints 0, the loop prints 012, and the while itself gives FALSE. The second loop
    // shows that do is optional.
    EXPECT_EQ(Run("(bind ?i 0) (while (< ?i 3) do (printout t ?i) (bind ?i (+ ?i 1)))"), "0\r\n012FALSE\r\n");
    EXPECT_EQ(Run("(bind ?i 0) (while (< ?i 2) (bind ?i (+ ?i 1))) ?i"), "0\r\nFALSE\r\n2\r\n");
    EXPECT_EQ(Run("(foreach ?x (create$ a 1 \"s\") (printout t ?x \";\"))"), "a;1;s;");
    EXPECT_EQ(Eval("?x"), "\"s\"");  // the loop variable stays bound
    // foreach gives the value of its last body evaluation, which is 20 here, and nothing for an
    // empty list.
    EXPECT_EQ(Eval("(foreach ?y (create$ 1 2) (* ?y 10))"), "20");
    EXPECT_EQ(Eval("(foreach ?y (create$))"), "");
    EXPECT_EQ(Error("(foreach ?y notalist)"), "Not a list type.  Value (notalist) is a dtAtom type");
    // a non-variable first argument is evaluated for its name
    EXPECT_EQ(Run("(foreach (sym-cat v ar) (create$ 7) 0) ?var"), "0\r\n7\r\n");
    EXPECT_EQ(Eval("(bind ?z (+ 1 2))"), "3");
    EXPECT_EQ(Eval("?z"), "3");

    // return ends loops and blocks and is consumed by the deffunction
    Run("(deffunction f () (while TRUE (return 5)) 6)"
        "(deffunction g (?l) (foreach ?e ?l (if (eq ?e stop) then (return ?e))) none)"
        "(deffunction h () (try (return in-body) finally (printout t fin)) after)");
    EXPECT_EQ(Eval("(f)"), "5");
    EXPECT_EQ(Eval("(g (create$ a stop b))"), "stop");
    EXPECT_EQ(Eval("(g (create$ a b))"), "none");
    // fin is printed before in-body because the finally block runs before the returned value
    // reaches the caller.
    EXPECT_EQ(Run("(h)"), "finin-body\r\n");  // the finally block runs after a return too
    // a return at top level ends only its own command
    EXPECT_EQ(Run("(bind ?i 0) (return 1) (while (< ?i 3) (bind ?i (+ ?i 1))) ?i"), "0\r\n1\r\nFALSE\r\n3\r\n");
}

// A deffunction's parameters are read by their place in the call's context,
// and the contexts are kept between calls: every call must still see its own
// arguments, what it binds, and its caller's variables as before.
TEST_F(StandardControlTest, DeffunctionCallsSeeTheirOwnParameters) {
    Run("(deffunction fact (?n) (if (<= ?n 1) then 1 else (* ?n (fact (- ?n 1)))))"
        "(deffunction depth (?n ?acc) (if (= ?n 0) then ?acc else (depth (- ?n 1) (+ ?acc ?n))))"
        "(deffunction swap (?a ?b) (create$ ?b ?a))"
        "(deffunction nest (?a ?b) (swap (swap ?b ?a) ?a))"
        "(deffunction twice (?a ?a) ?a)"
        "(deffunction rebind (?a) (bind ?a (+ ?a 1)) (bind ?b 10) (+ ?a ?b))"
        "(deffunction local-b () ?b)"
        "(deffunction sees-caller () ?outer)"
        "(deffunction sets-caller (?v) (bind ?outer ?v))"
        "(deffunction rest (?a $?r) (create$ ?a (length$ ?r) ?r))"
        "(deffunction fails (?x) (bind ?tmp ?x) (+ ?x nonumber))");
    const TCase cases[] = {
        {"(fact 10)", "3628800"},
        // deeper than the contexts a function keeps
        {"(depth 40 0)", "820"},
        {"(swap 1 2)", "2 1 "},
        {"(nest 1 2)", "1 1 2  "},
        // a repeated name: the later parameter wins, found by name
        {"(twice 1 2)", "2"},
        {"(rebind 1)", "12"},
        {"(rebind 5)", "16"},
        // what a call bound ends with it
        {"(local-b)", "Corrupted Binding, variable not found: b"},
        {"(rest 1 a b)", "1 2 a b  "},
        {"(rest 1)", "1 0  "},
    };
    // Eval can throw, as local-b does, so the thrown message is compared in place of a result.
    for (const TCase& c : cases) {
        std::string got;
        try {
            got = Eval(c.text);
        } catch (const std::exception& e) {
            got = e.what();
        }
        EXPECT_EQ(got, c.expected) << c.text;
    }
    // a call reads its caller's variables and binds them there
    Run("(bind ?outer 7)");
    EXPECT_EQ(Eval("(sees-caller)"), "7");
    EXPECT_EQ(Eval("(sets-caller 9)"), "9");
    EXPECT_EQ(Eval("?outer"), "9");
    // an error inside leaves the function callable with fresh parameters
    EXPECT_NE(Error("(fails 1)"), "no error");
    // 2+1 plus 10 is 13, so the parameters and bindings left behind by the failed call do not leak
    // into this one.
    EXPECT_EQ(Eval("(rebind 2)"), "13");
    EXPECT_NE(Error("(fails 2)"), "no error");
    EXPECT_EQ(Eval("(swap a b)"), "b a ");
}

// Small integer results are shared values: they still print, compare and
// wrap as integers, and a float argument still gives a float.
TEST_F(StandardControlTest, ArithmeticResultsKeepTheirKinds) {
    // 2147483647*2 wraps in 32 bits to -2. div truncates 7/2 to 3. mod takes the sign of the
    // dividend, so -7 mod 2 is -1.
    const TCase cases[] = {
        {"(+ 1 2)", "3"},
        {"(integerp (- 5 7))", "TRUE"},
        {"(eq (* 3 4) 12)", "TRUE"},
        {"(eq (+ 1 2) 3.0)", "FALSE"},
        {"(+ 1 2.0)", "3.0000"},
        {"(* 2147483647 2)", "-2"},
        {"(+ 1000 24)", "1024"},
        {"(div 7 2)", "3"},
        {"(mod -7 2)", "-1"},
        {"(abs -128)", "128"},
    };
    for (const TCase& c : cases) EXPECT_EQ(Eval(c.text), c.expected) << c.text;
}

TEST_F(StandardControlTest, TryCatchFinally) {
    // catch binds the message as a string to ?__ERROR, and the binding stays after the try.
    EXPECT_EQ(Eval("(try (throw oops) catch ?__ERROR)"), "\"oops\"");
    EXPECT_EQ(Eval("?__ERROR"), "\"oops\"");
    // Without a catch block the error is swallowed and the result is FALSE. Without an error the
    // catch is skipped and the body's last value, 2, is the result, while a finally block's value
    // replaces it.
    EXPECT_EQ(Eval("(try (throw oops) finally x)"), "FALSE");
    EXPECT_EQ(Eval("(try 1 2 finally 3)"), "3");
    EXPECT_EQ(Eval("(try 1 2 catch 3)"), "2");
    // except works the same as catch.
    EXPECT_EQ(Eval("(try (+ 1 x) except (str-cat caught: ?__ERROR))"),
              "\"caught:Not a numeric type.  Value (x) is a dtAtom type\"");
    // finally runs before the catch block, on success and on error
    EXPECT_EQ(Run("(try (printout t body) (throw e) finally (printout t fin) catch (printout t catch))"),
              "bodyfincatch");
    EXPECT_EQ(Run("(try (printout t body) finally (printout t fin) catch (printout t catch))"), "bodyfin");
    // an error of the finally block is caught too; one of the catch block is not
    EXPECT_EQ(Eval("(try 1 finally (throw late) catch ?__ERROR)"), "\"late\"");
    // An error raised inside the catch block escapes the try.
    EXPECT_EQ(Error("(try (throw a) catch (throw b))"), "b");
    EXPECT_EQ(Error("(try 1 2)"), "Missing catch or finally statement for try block");
    EXPECT_EQ(Error("(throw \"my message\")"), "my message");
    // the silent abort passes through try
    EXPECT_THROW(engine.ParseString("(try (exit) catch 1)"), EAbort);
    EXPECT_TRUE(engine.ExitRequested());
}

TEST_F(StandardControlTest, GetVarStorageAndSymbols) {
    Run("(bind ?v 42)");
    // The call form (?v) and __get-var with the bare name both read the variable, and __get-var
    // gives nothing for an unknown name.
    EXPECT_EQ(Eval("(?v)"), "42");
    EXPECT_EQ(Eval("(__get-var v)"), "42");
    EXPECT_EQ(Eval("(__get-var nothing)"), "");
    EXPECT_EQ(Error("(?unbound)"), "Corrupted Binding, variable not found: unbound");

    EXPECT_EQ(Eval("(fetch k)"), "");
    EXPECT_EQ(Eval("(store k (create$ a b))"), "a b ");
    EXPECT_EQ(Eval("(fetch k)"), "a b ");
    EXPECT_EQ(Eval("(store k 2)"), "2");
    // The key can be a symbol or a string, so k and "k" name the same slot.
    EXPECT_EQ(Eval("(fetch \"k\")"), "2");
    // Storing nil empties the slot, and fetch then gives nothing.
    EXPECT_EQ(Eval("(store k nil)"), "");
    EXPECT_EQ(Eval("(fetch k)"), "");
    Run("(store a 1) (store b 2)");
    EXPECT_EQ(Eval("(clear-storage)"), "");
    EXPECT_EQ(Eval("(fetch a)"), "");
    // the value is evaluated before the name
    EXPECT_EQ(Run("(store (printout t name) (printout t value))"), "valuename");

    // The counter starts at 1 and always holds the next index, so after gen1 and gen2 it is 3.
    EXPECT_EQ(Eval("(gensym*)"), "gen1");
    EXPECT_EQ(Eval("(gensym*)"), "gen2");
    EXPECT_EQ(engine.SymbolIndex(), 3);
}

}  // namespace
}  // namespace ie
