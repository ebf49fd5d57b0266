// The control-string formatter behind str-format and format.
#include <gtest/gtest.h>

#include "packages/ControlStringFormat.h"
#include "packages/StringPackage.h"
#include "packages/TestEval.h"
#include "values/Exceptions.h"

namespace ie {
namespace {

// The arguments are written as the rest of a str-format call, e.g.
// {"%5.2f", "2"} formats the integer 2 under "%5.2f".
struct TFormatCase {
    const char* control;
    const char* args;
    const char* expected;
};

class ControlStringFormatTest : public ::testing::Test {
protected:
    ControlStringFormatTest() { engine.Serve<TStringPackage>(); }

    std::string StrFormat(const std::string& control, const std::string& args) {
        std::string quoted;
        for (char c : control) {
            if (c == '"' || c == '\\') quoted += '\\';
            quoted += c;
        }
        return engine.EvalValue("(str-format \"" + quoted + "\" " + args + ")")->Text();
    }

    test::TTestEngine engine;
};

TEST_F(ControlStringFormatTest, DirectivesTakeTheirArgumentsInTurn) {
    const TFormatCase cases[] = {
        {"%d items%n", "3", "3 items\r\n"},
        {"%5.2f", "2", " 2.00"},
        {"%s", "\"a\"", "\"a\""},
        {"%s", "1.5", "1.5000"},
        {"%s", "a", "a"},
        {"%s|", "(create$ 1 2)", "1 2 |"},
        {"%d and %d", "1 2", "1 and 2"},
        {"%d", "\"12\"", "12"},
        {"%d", "2.9", "2"},
        {"%d", "(fact-id 4)", "4"},
        {"%x", "255", "FF"},
        {"%u", "-1", "4294967295"},
        {"%-4d|", "7", "7   |"},
        {"%4d|", "7", "   7|"},
        {"%.3d", "7", "007"},
        {"%f", "2", "2.00"},
        {"%.1f", "2.75", "2.8"},
        {"%e", "1.5", "1.50000000000000E+000"},
        {"%.3e", "-1234.5", "-1.23E+003"},
        {"%g", "0.1", "0.1"},
        {"%g", "1e20", "1E+20"},
        {"%g", "2", "2"},
        {"%m", "1234.5", "$1,234.50"},
        {"%m", "-5", "-$5.00"},
        {"%p", "(ext-addr 255)", "000000FF"},
        {"%.2s", "abc", "ab"},
        // "%n" before a directive does not take the argument
        {"%n%d", "5", "\r\n5"},
        {"a%nb%d", "5", "a\r\nb5"},
        // no directive left: appended with a blank, by kind
        {"x", "1 \"a\"", "x 1 a"},
        {"x", "1.5 sym", "x 1.5000 sym"},
        {"x", "(fact-id 3) (ext-addr 5)", "x 3 5"},
        {"x", "(create$ 1 \"b\")", "x (1 \"b\" )"},
        {"%d", "1 2", "1 2"},
        // a directive without an argument stays; "%%" is not collapsed
        {"%d %d", "1", "1 %d"},
        {"%% x", "1 2", "%% x"},
        // unknown conversions consume the argument and change nothing
        {"%y", "1 2", "%y"},
        {"%5n", "1", "%5n"},
        {"%d%", "1 2", "1%"},
        // each step searches from the start: a "%" brought in earlier is found first
        {"%s %d", "\"100%\" 5", "\"100%\" %d"},
        {"%s %d", "\"100%d\" 5", "\"1005\" %d"},
    };
    for (const TFormatCase& c : cases)
        EXPECT_EQ(StrFormat(c.control, c.args), c.expected) << c.control << " / " << c.args;
}

TEST_F(ControlStringFormatTest, WithoutArgumentsOnlyLineBreaksChange) {
    EXPECT_EQ(FormatControlString("a%nb%n%d", {}), "a\r\nb\r\n%d");
    EXPECT_EQ(FormatControlString("%%n", {}), "%\r\n");
}

TEST_F(ControlStringFormatTest, ArgumentsOfTheWrongKindRaise) {
    EXPECT_EQ(engine.Error("(str-format %d abc)"), "Not a integer type.  Value (abc) is a dtAtom type");
    EXPECT_EQ(engine.Error("(str-format %f (create$ 1))"), "Not a numeric type.  Value (1 ) is a dtList type");
    EXPECT_EQ(engine.Error("(str-format %p 5)"), "Not a External Address type.  Value (5) is a dtInteger type");
    const IIEValue args[] = {MakeInteger(1)};
    EXPECT_THROW(FormatControlString("%5%d", args), EConvertError);
    EXPECT_EQ(engine.Error("(str-format %5%d 1)"), "Format '%5%d' invalid or incompatible with argument");
}

}  // namespace
}  // namespace ie
