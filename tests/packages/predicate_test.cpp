// The predicate package: parity, kind names and the kind tests.
#include <gtest/gtest.h>

#include "packages/PredicatePackage.h"
#include "packages/TestEval.h"

namespace ie {
namespace {

// Each case pairs source text with the printed result or the error message it should give.
struct TCase {
    const char* text;
    const char* expected;
};

class PredicatePackageTest : public ::testing::Test {
protected:
    // Every test of this fixture gets an engine that already serves the predicate package.
    PredicatePackageTest() { engine.Serve<TPredicatePackage>(); }
    test::TTestEngine engine;
};

// A package built on its own is enough to list its functions without an engine.
TEST_F(PredicatePackageTest, RegistersEveryKeywordInOrder) {
    TPredicatePackage package;
    std::string rendered;
    for (const IUserFunction& fn : package.Functions())
        rendered += fn->FunctionName() + "|" + fn->ArgumentString() + "|" + std::to_string(fn->MinArgumentCount()) +
                    ".." + std::to_string(fn->MaxArgumentCount()) + "\n";
    // Each function is rendered as name, synopsis and min..max counts. Every predicate takes
    // exactly one argument, and the get-type synopsis keeps its trailing space.
    EXPECT_EQ(rendered,
              "evenp| <numeric-expression>|1..1\n"
              "oddp| <numeric-expression>|1..1\n"
              "get-type| <expression> |1..1\n"
              "lexemep| <expression>|1..1\n"
              "numberp| <expression>|1..1\n"
              "floatp| <expression>|1..1\n"
              "fuzzyp| <expression>|1..1\n"
              "integerp| <expression>|1..1\n"
              "stringp| <expression>|1..1\n"
              "symbolp| <expression>|1..1\n"
              "multifieldp| <expression>|1..1\n"
              "external-addressp| <expression>|1..1\n"
              "objectp| <expression>|1..1\n");
}

TEST_F(PredicatePackageTest, PredicatesAnswerByKindOrParity) {
    // Parity truncates first, so 3.5 reads as 3 and is not even, and 7.9 reads as 7 and is odd.
    // The string "4" parses to 4. Negative odd values such as -3 answer oddp with TRUE.
    const TCase cases[] = {
        // parity reads the integer: floats truncate, strings parse
        {"(evenp 4)", "TRUE"}, {"(evenp 3.5)", "FALSE"}, {"(evenp \"4\")", "TRUE"}, {"(evenp -2)", "TRUE"},
        {"(evenp 0)", "TRUE"}, {"(oddp -3)", "TRUE"}, {"(oddp 0)", "FALSE"}, {"(oddp 7.9)", "TRUE"},
        {"(oddp -2147483647)", "TRUE"},
        // kind names
        {"(get-type 1.0)", "dtFloat"}, {"(get-type 1)", "dtInteger"}, {"(get-type \"a\")", "dtString"},
        {"(get-type a)", "dtAtom"}, {"(get-type (create$ 1 2))", "dtList"}, {"(get-type (fact-id 1))", "dtFactId"},
        // kind tests: no conversion is tried
        {"(lexemep abc)", "TRUE"}, {"(lexemep \"abc\")", "TRUE"}, {"(lexemep 1)", "FALSE"},
        {"(numberp 5)", "TRUE"}, {"(numberp 5.0)", "TRUE"}, {"(numberp \"5\")", "FALSE"},
        {"(floatp 5)", "FALSE"}, {"(floatp 5.0)", "TRUE"}, {"(integerp 5)", "TRUE"}, {"(integerp 5.0)", "FALSE"},
        {"(stringp \"a\")", "TRUE"}, {"(stringp a)", "FALSE"}, {"(symbolp a)", "TRUE"}, {"(symbolp \"a\")", "FALSE"},
        {"(multifieldp (create$ 1))", "TRUE"}, {"(multifieldp 1)", "FALSE"},
        {"(external-addressp (ext-addr 5))", "TRUE"}, {"(external-addressp 5)", "FALSE"},
        {"(objectp 1)", "FALSE"}, {"(fuzzyp 1)", "FALSE"},
        // the argument is evaluated
        {"(integerp (create$ 1))", "FALSE"}, {"(numberp (fact-id 1))", "FALSE"},
    };
    // Eval returns the printed form of the result.
    for (const TCase& c : cases) EXPECT_EQ(engine.Eval(c.text), c.expected) << c.text;
    // get-type gives a symbol and not a string, which is why its result prints without quotes.
    EXPECT_TRUE(engine.EvalValue("(get-type 1)")->Is(TIEType::dtAtom));
}

TEST_F(PredicatePackageTest, ErrorsAndCounts) {
    // An atom that cannot be read as an integer makes parity fail with a kind message, while the
    // kind tests only ever answer FALSE.
    const TCase cases[] = {
        {"(evenp abc)", "Not a integer type.  Value (abc) is a dtAtom type"},
        {"(numberp)", "Too few arguments for numberp"},
        {"(numberp 1 2)", "Too many arguments for numberp"},
        {"(get-type)", "Too few arguments for get-type"},
        {"(oddp 1 2)", "Too many arguments for oddp"},
    };
    for (const TCase& c : cases) EXPECT_EQ(engine.Error(c.text), c.expected) << c.text;
}

// Each function is built directly with a name and a set of types, outside any package or engine.
TEST(VerifyTypePFunctionTest, HelpTextFollowsNameAndSet) {
    // Functions are counted objects: held by references, never on the stack.
    TRef<TVerifyTypePFunction> lexemep(new TVerifyTypePFunction("lexemep", {TIEType::dtAtom, TIEType::dtString}));
    // The help text is built from the type set at construction.
    EXPECT_EQ(lexemep->Comment(),
              "Returns TRUE if the argument is of the following type(s): Atom, String.  "
              "If the argument is any other type, FALSE is returned");
    EXPECT_EQ(lexemep->ArgumentString(), " <expression>");

    // A renamed function rebuilds its help from the current set.
    TRef<TVerifyTypePFunction> fn(new TVerifyTypePFunction());
    // With an empty type set the help text says NONE.
    EXPECT_NE(fn->Comment().find("type(s): NONE."), std::string::npos) << fn->Comment();
    // The help lists Integer before Float although Float was given first, so the listed order does
    // not follow the order of the set given.
    fn->SetValueTypes({TIEType::dtFloat, TIEType::dtInteger});
    // The argument string cannot be changed: it stays " <expression>" after this call, as the
    // check below shows.
    fn->SetArgumentString(" <x>");
    // Renaming is what rebuilds the help from the type set in force.
    fn->SetFunctionName("numeric?");
    EXPECT_NE(fn->Comment().find("type(s): Integer, Float."), std::string::npos) << fn->Comment();
    EXPECT_EQ(fn->ArgumentString(), " <expression>");

    // The set is streamed as one mask after the base data and copied by Assign.
    EXPECT_EQ(lexemep->WriteData(), lexemep->TIEUserFunction::WriteData() + "\n6");
    TRef<TVerifyTypePFunction> copy(new TVerifyTypePFunction());
    // Assign copies the name, the type set and the help text.
    copy->Assign(*lexemep);
    EXPECT_EQ(copy->FunctionName(), "lexemep");
    EXPECT_EQ(copy->ValueTypes(), lexemep->ValueTypes());
    EXPECT_EQ(copy->Comment(), lexemep->Comment());
}

// Renaming a function the engine serves moves its entry under the new name.
TEST(VerifyTypePFunctionTest, RenamingRefilesInTheEngine) {
    test::TTestEngine engine;
    auto& package = engine.Serve<TPredicatePackage>();
    // Index 4 is numberp in registration order: evenp, oddp, get-type, lexemep, numberp.
    auto* fn = static_cast<TVerifyTypePFunction*>(package.Functions()[4].Get());  // numberp
    fn->SetFunctionName("is-number");
    EXPECT_EQ(engine.Eval("(is-number 1)"), "TRUE");
    // After the rename the old name no longer resolves at all.
    EXPECT_EQ(engine.Error("(numberp 1)"), "Function is unimplemented or unassigned: numberp");
}

}  // namespace
}  // namespace ie
