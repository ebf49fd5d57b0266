// The string package: case, concatenation, comparison, search, length,
// sub-strings, evaluation order and str-format.
#include <gtest/gtest.h>

#include "packages/StringPackage.h"
#include "packages/TestEval.h"

namespace ie {
namespace {

// One table row: the source text to run and the text it should produce, which is the printed
// result, the error message or the log contents depending on the test that reads it.
struct TCase {
    const char* text;
    const char* expected;
};

// Each test gets a fresh engine with the string package served in the constructor, so every
// keyword is registered before the first Eval.
class StringPackageTest : public ::testing::Test {
protected:
    StringPackageTest() { engine.Serve<TStringPackage>(); }
    test::TTestEngine engine;
};

// Pins both the set of keywords and the order Functions() yields them, since the lines are
// concatenated in iteration order.
TEST_F(StringPackageTest, RegistersEveryKeywordInOrder) {
    TStringPackage package;
    std::string rendered;
    // Each function becomes one line "name|arguments|min..max"; a maximum of 2147483647, the
    // largest 32-bit int, marks the functions that take any number of arguments.
    for (const IUserFunction& fn : package.Functions())
        rendered += fn->FunctionName() + "|" + fn->ArgumentString() + "|" + std::to_string(fn->MinArgumentCount()) +
                    ".." + std::to_string(fn->MaxArgumentCount()) + "\n";
    EXPECT_EQ(rendered,
              "lowcase| <string-or-symbol-expression>|1..1\n"
              "str-cat| <lexeme-expression>*|0..2147483647\n"
              "str-compare| <lexeme-expression> <lexeme-expression>|2..2\n"
              "str-index| <lexeme-expression> <lexeme-expression>|2..2\n"
              "str-length| <lexeme-expression>|1..1\n"
              "sub-string| <start-integer-expression> <end-integer-expression> <lexeme-expression>|3..3\n"
              "sym-cat| <expression>*|0..2147483647\n"
              "upcase| <lexeme-expression>|1..1\n"
              "str-format|<string-expression> <expression>+|2..2147483647\n");
}

TEST_F(StringPackageTest, StringFunctionResults) {
    // Strings print quoted and symbols bare. Worked comparisons: "B" against "a" gives 66 - 97 =
    // -31, "10" against "9" gives '1' - '9' = 49 - 57 = -8, and "ab" against "abcd" shares a
    // prefix so the length difference -2 is answered. The float 1.5 reads as "1.5000", so its
    // length is 6 and "5" is found at position 3. A start of 1.9 acts as 1, giving "ab".
    const TCase cases[] = {
        // case changes keep the kind and touch only A-Z / a-z
        {"(upcase abc)", "ABC"}, {"(upcase \"a-b ä\")", "\"A-B ä\""}, {"(lowcase \"ABC def\")", "\"abc def\""},
        {"(lowcase XY)", "xy"},
        // concatenation of text readings (floats with four decimals)
        {"(str-cat)", "\"\""}, {"(str-cat a \"b\" 1 1.5)", "\"ab11.5000\""}, {"(sym-cat a \"b\" 1)", "ab1"},
        {"(sym-cat)", ""},
        // byte-wise comparison: first difference, else the lengths
        {"(str-compare a b)", "-1"}, {"(str-compare abc ab)", "1"}, {"(str-compare abc abc)", "0"},
        {"(str-compare ab abcd)", "-2"}, {"(str-compare B a)", "-31"}, {"(str-compare 10 9)", "-8"},
        // 1-based search, FALSE when absent or empty
        {"(str-index c abcabc)", "3"}, {"(str-index bc abc)", "2"}, {"(str-index z abc)", "FALSE"},
        {"(str-index \"\" abc)", "FALSE"}, {"(str-index 5 1.5000)", "3"},
        // lengths in characters
        {"(str-length abc)", "3"}, {"(str-length 1.5)", "6"}, {"(str-length \"\")", "0"},
        {"(str-length \"äö\")", "2"},
        // sub-strings: both ends included, cut at the end of the text
        {"(sub-string 1 3 abcdef)", "\"abc\""}, {"(sub-string 2 10 abc)", "\"bc\""},
        {"(sub-string 3 2 abc)", "\"\""}, {"(sub-string 3 3 abc)", "\"c\""}, {"(sub-string 2 3 \"äöü\")", "\"öü\""},
        {"(sub-string 1.9 2 abc)", "\"ab\""}, {"(sub-string 1 2147483647 abc)", "\"abc\""},
        // UTF-8: positions count characters
        {"(str-index b \"äb\")", "2"},
    };
    // The failing source text is streamed into the message so a broken row can be identified.
    for (const TCase& c : cases) EXPECT_EQ(engine.Eval(c.text), c.expected) << c.text;
    // Case changes and sym-cat are checked for the kind of their result, which the printed form
    // alone cannot show for a symbol.
    EXPECT_TRUE(engine.EvalValue("(upcase abc)")->Is(TIEType::dtAtom));
    EXPECT_TRUE(engine.EvalValue("(upcase \"abc\")")->Is(TIEType::dtString));
    EXPECT_TRUE(engine.EvalValue("(sym-cat a 1)")->Is(TIEType::dtAtom));
}

// Error answers the message of the failure. Positions are 1-based, so 0 is rejected. A start past
// the end (4 in "abc") fails, and so does the empty text. An end one below the start yields ""
// (see the results test), but an end two below, as in 3 1, is an error.
TEST_F(StringPackageTest, ErrorsAndCounts) {
    const TCase cases[] = {
        {"(upcase 5)", "Value and type mismatch"},
        {"(lowcase 1.5)", "Value and type mismatch"},
        {"(lowcase (create$ a))", "Value and type mismatch"},
        {"(sub-string 0 2 abc)", "Invalid substring parameters: 0, 2"},
        {"(sub-string 4 4 abc)", "Invalid substring parameters: 4, 4"},
        {"(sub-string 3 1 abc)", "Invalid substring parameters: 3, 1"},
        {"(sub-string 1 1 \"\")", "Invalid substring parameters: 1, 1"},
        {"(sub-string -2147483648 2147483647 abc)", "Invalid substring parameters: -2147483648, 2147483647"},
        {"(sub-string a 2 abc)", "Not a integer type.  Value (a) is a dtAtom type"},
        {"(str-cat (fact-id 1))", "Not a string type.  Value (<Fact-1>) is a dtFactId type"},
        {"(str-length (create$ 1))", "Not a string type.  Value (1 ) is a dtList type"},
        {"(upcase)", "Too few arguments for upcase"},
        {"(str-compare a)", "Too few arguments for str-compare"},
        {"(str-index a b c)", "Too many arguments for str-index"},
        {"(sub-string 1 2)", "Too few arguments for sub-string"},
        {"(str-format x)", "Too few arguments for str-format"},
    };
    // Each row must fail with exactly its message; the row text labels any mismatch.
    for (const TCase& c : cases) EXPECT_EQ(engine.Error(c.text), c.expected) << c.text;
}

// The expected logs show the evaluation order. str-compare and str-index evaluate their second
// argument first, sub-string evaluates the text before both positions, and str-cat and str-format
// go left to right.
TEST_F(StringPackageTest, ArgumentsAreEvaluatedInTheDocumentedOrder) {
    const TCase cases[] = {
        {"(str-compare (note a) (note b))", "b a"},
        {"(str-index (note a) (note b))", "b a"},
        {"(sub-string (note 1) (note 2) (note abc))", "abc 1 2"},
        {"(str-cat (note a) (note b) (note c))", "a b c"},
        {"(str-format x (note 1) (note 2))", "1 2"},
    };
    for (const TCase& c : cases) {
        // The log is cleared first so each expectation sees only the notes of its own evaluation.
        engine.Log().clear();
        engine.Eval(c.text);
        EXPECT_EQ(engine.Log(), c.expected) << c.text;
    }
}

// %n becomes "\r\n", and a bare symbol serves as a control string. A function call in the control
// position is refused by kind, as dtFunCall, rather than evaluated.
TEST_F(StringPackageTest, StrFormatTakesItsControlStringAsWritten) {
    EXPECT_EQ(engine.EvalValue("(str-format \"%d items%n\" 3)")->Text(), "3 items\r\n");
    EXPECT_EQ(engine.EvalValue("(str-format %d (sym-cat 7))")->Text(), "7");
    // Clearing the log here lets the final check prove the note call inside the control string
    // never ran.
    engine.Log().clear();
    EXPECT_EQ(engine.Error("(str-format (note \"%d\") 1)"),
              "Not a string type.  Value ((note \"%d\")) is a dtFunCall type");
    EXPECT_EQ(engine.Log(), "");
}

}  // namespace
}  // namespace ie
