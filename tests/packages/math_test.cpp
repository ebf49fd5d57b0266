// The arithmetic package: result typing, wrapping, conversions, faults and
// the shared random generator.
#include <gtest/gtest.h>

#include "packages/MathPackage.h"
#include "packages/RandomGenerator.h"
#include "packages/TestEval.h"

namespace ie {
namespace {

// One expression and the exact text the engine gives back, either its printed result or, in the
// fault tables, the text of the error it raises.
struct TCase {
    const char* text;
    const char* expected;
};

// Each test gets a fresh test engine with the math package served in the constructor, so every
// expression below can call the package's functions.
class MathPackageTest : public ::testing::Test {
protected:
    MathPackageTest() { engine.Serve<TMathPackage>(); }
    test::TTestEngine engine;
};

// Name, synopsis and counts of every function, in registration order.
TEST_F(MathPackageTest, RegistersEveryKeywordWithItsSynopsisAndCounts) {
    // A standalone package instance is enough here, because the listing reads only the function
    // objects and never evaluates anything.
    TMathPackage package;
    std::string rendered;
    for (const IUserFunction& fn : package.Functions())
        rendered += fn->FunctionName() + "|" + fn->ArgumentString() + "|" + std::to_string(fn->MinArgumentCount()) +
                    ".." + std::to_string(fn->MaxArgumentCount()) + "\n";
    // The comparison fixes the registration order, so adding or reordering a function breaks it.
    // The variadic functions report 2147483647, the largest 32-bit signed value, as their maximum.
    // Note that + and * accept zero arguments while - and / need at least one.
    EXPECT_EQ(rendered,
              "abs| <numeric-expression>|1..1\n"
              "div| <integer-expression>+|1..2147483647\n"
              "/| <numeric-expression>+|1..2147483647\n"
              "exp| <numeric-expression>|1..1\n"
              "**| <numeric-expression> <numeric-expression>|2..2\n"
              "float| <numeric-expression>|1..1\n"
              "integer| <numeric-expression>|1..1\n"
              "log| <numeric-expression>|1..1\n"
              "log10| <numeric-expression>|1..1\n"
              "max| <numeric-expression>+|1..2147483647\n"
              "min| <numeric-expression>+|1..2147483647\n"
              "-| <numeric-expression>+|1..2147483647\n"
              "mod| <integer-expression> <integer-expression>|2..2\n"
              "PI||0..0\n"
              "+| <numeric-expression>+|0..2147483647\n"
              "random| [[<low-integer-expression>] <high-integer-expression>]|0..2\n"
              "randomize| [<seed-integer-expression> ]|0..1\n"
              "round| <numeric-expression>|1..1\n"
              "seed| <integer-expression>|1..1\n"
              "sqrt| <numeric-expression>|1..1\n"
              "*| <numeric-expression>+|0..2147483647\n");
    // Index 2 is the / entry, the third line above; its comment text is checked word for word.
    EXPECT_EQ(package.Functions()[2]->Comment(),
              "Returns the value of the first argument divided by each of the subsequent arguments "
              "(arg0 / arg1 / arg2...)");
}

TEST_F(MathPackageTest, ArithmeticResultsAndTheirKinds) {
    // Example: (* 100000 100000) is 10000000000; subtracting 2 * 4294967296 leaves 1410065408, the
    // 32-bit wrapped product. A single argument to - is returned unchanged, not negated. div and
    // mod truncate toward zero, so (div -7 2) is -3 and the remainder takes the dividend's sign. A
    // float argument to div or mod is truncated first, so 2.9 acts as 2. Floats print with four
    // decimals.
    const TCase cases[] = {
        // + - * typing: integer unless a float-kind argument takes part
        {"(+)", "0"}, {"(*)", "1"}, {"(+ 1 2)", "3"}, {"(+ 1.5 1)", "2.5000"}, {"(* 2 2.5)", "5.0000"},
        {"(- 5)", "5"}, {"(- 5.5)", "5.5000"}, {"(- 10 1 2 3)", "4"}, {"(- 5.5 2)", "3.5000"},
        {"(+ (* 2 3) (- 10 4))", "12"},
        // a numeric string is added by value, but only the kind makes a float
        {"(+ \"3.5\" 1)", "4"}, {"(+ \"3.5\" 1.0)", "4.5000"}, {"(- \"-2.5\")", "-2"},
        // 32-bit wrapping of integer results
        {"(* 100000 100000)", "1410065408"}, {"(+ 2147483647 1)", "-2147483648"},
        {"(- -2147483648 1)", "2147483647"},
        // max and min: ties keep the earlier argument, the float mark stays
        {"(max 1 2.5 3)", "3.0000"}, {"(max 3 2.5)", "3"}, {"(min 3 2.5)", "2.5000"}, {"(min 1 1.0)", "1"},
        {"(max 1.0 1)", "1.0000"}, {"(min 4 \"2\" 7)", "2"}, {"(max -1)", "-1"},
        // division
        {"(/ 8)", "8.0000"}, {"(/ 7 2)", "3.5000"}, {"(/ 1 2)", "0.5000"}, {"(/ 100 2 5)", "10.0000"},
        {"(div 7 2)", "3"}, {"(div 100 2 5)", "10"}, {"(div -7 2)", "-3"}, {"(div 7)", "7"},
        {"(div 7.9 2)", "3"}, {"(div \"9\" 2)", "4"}, {"(mod -7 2)", "-1"}, {"(mod 7 -2)", "1"},
        {"(mod 7 2.9)", "1"},
        // the one overflowing quotient wraps instead of trapping
        {"(div -2147483648 -1)", "-2147483648"}, {"(mod -2147483648 -1)", "0"},
        // single-argument functions
        {"(abs -5)", "5"}, {"(abs 5)", "5"}, {"(abs -2.5)", "2.5000"}, {"(abs -2147483648)", "-2147483648"},
        {"(exp 0)", "1.0000"}, {"(** 2 10)", "1024.0000"}, {"(** 2 -1)", "0.5000"},
        {"(float 3)", "3.0000"}, {"(float \"2.5\")", "2.5000"}, {"(float (fact-id 2))", "2.0000"},
        {"(integer 2.9)", "2"}, {"(integer -2.9)", "-2"}, {"(integer \"12\")", "12"}, {"(integer \"7.8\")", "7"},
        {"(log 1)", "0.0000"}, {"(log10 1000)", "3.0000"}, {"(sqrt 16)", "4.0000"}, {"(PI)", "3.1416"},
        // round: a float, halves to the even neighbour
        {"(round 2.5)", "2.0000"}, {"(round 3.5)", "4.0000"}, {"(round -2.5)", "-2.0000"},
        {"(round 2.6)", "3.0000"}, {"(round 7)", "7.0000"},
    };
    // All cases share one assertion line, so the streamed expression text is what names a failing
    // case in the message.
    for (const TCase& c : cases) EXPECT_EQ(engine.Eval(c.text), c.expected) << c.text;
}

// + - * max min keep integers in integer arithmetic only while a double
// accumulator would hold them exactly; past 2^53, at a float, or at a -0.0
// product, the double results (rounding, faults, sign of zero) must hold.
TEST_F(MathPackageTest, IntegerAccumulationGivesTheDoubleAccumulatorsResults) {
    // Example: 2147483647 squared is exactly 2^62 - 2^32 + 1, whose low 32 bits are 1. A double
    // holds only 2^62 - 2^32 = 4611686014132420608, whose low 32 bits are 0, and 0 is the integer
    // result expected. So past 2^53 the wrapped integer is taken from the rounded double, not from
    // the exact product. Likewise (* 0 -1 1.5) gives -0.0 after the factor -1, and that sign shows
    // once a float makes the result a float.
    const TCase cases[] = {
        // 9007199515875289 rounds to ...288 in a double: its low 32 bits differ
        {"(* 94906267 94906267)", "261134296"}, {"(* 94906267 94906267 1.0)", "9007199515875288.0000"},
        {"(* 94906267 94906267 -1 1.0)", "-9007199515875288.0000"},
        // exactly 2^53 still exact; three times it is past the bound
        {"(* 67108864 134217728 1.0)", "9007199254740992.0000"}, {"(* 67108864 134217728 3)", "0"},
        {"(* 2147483647 2147483647)", "0"}, {"(* 2147483647 2147483647 1.0)", "4611686014132420608.0000"},
        {"(* 2147483647 2147483647 -1 1)", "0"}, {"(* -2147483648 -2147483648)", "0"},
        {"(* 3 -2147483648 2147483647 0.5)", "-6917529024419856384.0000"},
        // a zero product with a negative factor is -0.0 until a negative factor flips it
        {"(* 0 -1 1.5)", "-0.0000"}, {"(* -3 0 2.0)", "-0.0000"}, {"(* 0 -1 -1 1.5)", "0.0000"},
        {"(* 0 5 1.5)", "0.0000"}, {"(* 0 -1)", "0"},
        {"(+ 2147483647 2147483647 2147483647)", "2147483645"}, {"(- -2147483648 2147483647 2147483647)", "-2147483646"},
        {"(+ 1 2 0.5 3)", "6.5000"}, {"(- 10 2.5 1)", "6.5000"}, {"(max 2 7 3.5)", "7"}, {"(min 2 7 -3.5 1)", "-3.5000"},
        {"(+ 1 (fact-id 2))", "3"}, {"(* 2 \"2.5\" 1)", "5"},
    };
    for (const TCase& c : cases) EXPECT_EQ(engine.Eval(c.text), c.expected) << c.text;
    // These products go beyond the signed 64-bit range while still integer-typed: 2147483647 *
    // 2147483647 * 3 is about 1.38e19. They therefore cannot be truncated, and the conversion
    // raises instead of wrapping.
    const TCase faults[] = {
        {"(* 2147483647 2147483647 3)", "Invalid floating point operation"},
        {"(* -2147483648 -2147483648 -2147483648)", "Invalid floating point operation"},
        {"(+ 1 2 abc)", "Not a numeric type.  Value (abc) is a dtAtom type"},
    };
    for (const TCase& c : faults) EXPECT_EQ(engine.Error(c.text), c.expected) << c.text;
}

// Compares the Get() values rather than the printed text, which would agree after only four
// decimals.
TEST_F(MathPackageTest, PiIsTheSharedConstant) { EXPECT_EQ(engine.EvalValue("(PI)").Get(), PiValue().Get()); }

TEST_F(MathPackageTest, ConversionAndArithmeticFaultsRaise) {
    // Unlike +, which accepts a numeric string, abs rejects a string with its own message. Float
    // faults follow the IEEE classes: a nonzero value over 0, log 0 and 0 to a negative power
    // divide by zero. 0/0, logs and roots of negatives, and a negative base to 0.5 are invalid
    // operations. In (div 6 2 0 x) the zero divisor is reported, not the atom x.
    const TCase cases[] = {
        {"(abs \"5\")", "Expected numeric argument to abs function call"},
        {"(abs x)", "Expected numeric argument to abs function call"},
        {"(+ abc 1)", "Not a numeric type.  Value (abc) is a dtAtom type"},
        {"(div 6 x)", "Not a integer type.  Value (x) is a dtAtom type"},
        {"(float (create$ 1))", "Not a numeric type.  Value (1 ) is a dtList type"},
        {"(div 1 0)", "Division by zero"},
        {"(div 6 2 0 x)", "Division by zero"},
        {"(mod 1 0)", "Division by zero"},
        {"(/ 1 0)", "Floating point division by zero"},
        {"(/ 0 0)", "Invalid floating point operation"},
        {"(log 0)", "Floating point division by zero"},
        {"(log -1)", "Invalid floating point operation"},
        {"(log10 -1)", "Invalid floating point operation"},
        {"(sqrt -1)", "Invalid floating point operation"},
        {"(** -8 0.5)", "Invalid floating point operation"},
        {"(** 0 -1)", "Floating point division by zero"},
        {"(exp 1000)", "Floating point overflow"},
        {"(* 1e200 1e200)", "Floating point overflow"},
        {"(+ 1e308 1e308)", "Floating point overflow"},
        // an integer-typed result beyond 64 bits cannot be truncated
        {"(* 100000 100000 100000 100000)", "Invalid floating point operation"},
    };
    for (const TCase& c : cases) EXPECT_EQ(engine.Error(c.text), c.expected) << c.text;
}

// Over-count cases pass (note n) arguments. The empty engine log expected afterwards is how the
// test checks that none of them ran before the count error.
TEST_F(MathPackageTest, ArgumentCountsAreCheckedBeforeAnyArgumentRuns) {
    const TCase cases[] = {
        {"(abs)", "Too few arguments for abs"},         {"(abs (note 1) (note 2))", "Too many arguments for abs"},
        {"(PI (note 1))", "Too many arguments for PI"}, {"(** 1)", "Too few arguments for **"},
        {"(mod 1 2 3)", "Too many arguments for mod"},  {"(-)", "Too few arguments for -"},
        {"(div)", "Too few arguments for div"},         {"(random 1 2 3)", "Too many arguments for random"},
        {"(seed)", "Too few arguments for seed"},       {"(randomize 1 2)", "Too many arguments for randomize"},
    };
    for (const TCase& c : cases) EXPECT_EQ(engine.Error(c.text), c.expected) << c.text;
    EXPECT_EQ(engine.Log(), "");
}

TEST_F(MathPackageTest, SeededRandomNumbersRepeat) {
    // seed 7 -> next seed 943430692, a draw in [0, 10) is its high word of x*10.
    EXPECT_EQ(engine.Eval("(seed 7)"), "TRUE");
    EXPECT_EQ(engine.Eval("(random 10)"), "2");
    // RandomSeed reads the shared generator state directly, so the single draw above must have
    // advanced it to exactly this value.
    EXPECT_EQ(RandomSeed(), 943430692u);
    EXPECT_EQ(engine.Eval("(random 10)"), "8");
    EXPECT_EQ(engine.Eval("(random)"), "16500");

    // (randomize 7) resets the state exactly as (seed 7) did, so the next draw repeats the first
    // one.
    EXPECT_EQ(engine.Eval("(randomize 7)"), "TRUE");
    EXPECT_EQ(engine.Eval("(random 5 10)"), "7");  // 5 + the same first draw
    // A numeric string seed is truncated like (integer "7.8"), so "7.9" sets the state to 7.
    EXPECT_EQ(engine.Eval("(seed \"7.9\")"), "TRUE");
    EXPECT_EQ(RandomSeed(), 7u);
}

TEST_F(MathPackageTest, RandomRangesHold) {
    engine.Eval("(seed 12345)");
    for (int i = 0; i < 200; ++i) {
        const int32_t span = engine.EvalValue("(random 5 10)")->AsInteger();
        // (random 5 10) stays in 5..14: the second argument counts values from the low bound
        // rather than giving an upper bound.
        EXPECT_TRUE(span >= 5 && span <= 14) << span;
        const int32_t any = engine.EvalValue("(random)")->AsInteger();
        // With no arguments a draw lies in 0..65535.
        EXPECT_TRUE(any >= 0 && any <= 65535) << any;
    }
    // A zero range returns 0 instead of raising.
    EXPECT_EQ(engine.Eval("(random 0)"), "0");
    EXPECT_EQ(engine.Eval("(randomize)"), "TRUE");
}

}  // namespace
}  // namespace ie
