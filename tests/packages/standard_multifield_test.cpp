// Multifield functions of the standard package: 0-based positions, range
// and index errors, clones, evaluation order.
#include <gtest/gtest.h>

#include "packages/StandardTestEngine.h"

namespace ie {
namespace {

using test::TCase;

// Adds nothing to the shared standard engine fixture.
class StandardMultifieldTest : public test::StandardEngineTest {};

TEST_F(StandardMultifieldTest, Results) {
    // Positions are 0-based: delete$ 0 1 on a b c removes a and b leaving c, and -3 0 removes only
    // a; insert$ puts each value at the same position, so x y at 1 gives a y x b; member$ of 1
    // finds the integer at position 1, not the float 1.0.
    const TCase cases[] = {
        {"(create$)", ""}, {"(create$ a 1 \"s\")", "a 1 \"s\" "}, {"(length$ (create$ a (create$ b c) d))", "3"},
        {"(nth$ 1 (create$ a (create$ b c)))", "b c "},
        // delete$: both ends included, positions beyond the list delete nothing
        {"(delete$ (create$ a b c) 1 1)", "a c "}, {"(delete$ (create$ a b c) 0 1)", "c "},
        {"(delete$ (create$ a b c) 5 9)", "a b c "}, {"(delete$ (create$ a b c) -3 0)", "b c "},
        // explode$: trimmed, runs of blanks are one separator, digits stay symbols
        {"(explode$ \"a  b\")", "a b "}, {"(explode$ \"  1 2 \")", "1 2 "}, {"(explode$ \"\")", ""},
        {"(length$ (explode$ \"  \"))", "0"}, {"(integerp (nth$ 0 (explode$ \"1 2\")))", "FALSE"},
        {"(first$ (create$ x y))", "x"}, {"(first$ (create$))", ""},
        {"(implode$ (create$ a 1))", "\"a 1\""}, {"(implode$ (create$ \"s t\" 2.5 crlf))", "\"s t 2.5000 crlf\""},
        {"(implode$ (create$))", "\"\""},
        // insert$ and replace$ insert each value at the same position
        {"(insert$ (create$ a b) 1 x y)", "a y x b "}, {"(insert$ (create$ a b) 2 x)", "a b x "},
        {"(insert$ (create$) 0 x)", "x "}, {"(insert$ (create$ a) 0)", "a "},
        {"(replace$ (create$ a b c) 1 1 x y)", "a y x c "}, {"(replace$ (create$ a b c) 0 2 z)", "z "},
        {"(replace$ (create$ a b c) 1 2)", "a "},
        {"(member$ b (create$ a b))", "1"}, {"(member$ z (create$ a b))", "FALSE"},
        {"(member$ 1 (create$ 1.0 1))", "1"}, {"(member b a b)", "1"}, {"(member z a b)", "FALSE"},
        {"(nth$ 0 (create$ a b))", "a"}, {"(rest$ (create$ a b c))", "b c "}, {"(rest$ (create$ a))", ""},
        {"(subseq$ (create$ a b c d) 1 2)", "b c "}, {"(subseq$ (create$ a b c) 0 0)", "a "},
        // subsetp looks for a contiguous run
        {"(subsetp (create$ b c) (create$ a b c))", "TRUE"}, {"(subsetp (create$ a c) (create$ a b c))", "FALSE"},
        {"(subsetp (create$ c d) (create$ a b c))", "FALSE"}, {"(subsetp b (create$ a b c))", "TRUE"},
        {"(subsetp (create$ a) (create$))", "FALSE"}, {"(subsetp (create$) (create$))", "FALSE"},
        {"(subsetp (create$ b b) (create$ a b c b b))", "TRUE"},
    };
    // Eval gives the printed result, where every list item is followed by a space.
    for (const TCase& c : cases) EXPECT_EQ(Eval(c.text), c.expected) << c.text;
}

TEST_F(StandardMultifieldTest, RangeAndIndexErrors) {
    // nth$ 2 fails on a two-item list while insert$ accepts 2 and refuses 3, so insertion may go
    // just past the end; begin greater than end fails before the list argument is looked at.
    const TCase cases[] = {
        {"(nth$ 2 (create$ a b))", "List index out of bounds (2)"},
        {"(nth$ -1 (create$ a b))", "List index out of bounds (-1)"},
        {"(delete$ (create$ a b c) 2 1)", "Invalid multifield begin and end parameters: 2, 1"},
        // the range is tested before the list is read
        {"(delete$ notalist 2 1)", "Invalid multifield begin and end parameters: 2, 1"},
        {"(replace$ (create$ a b c) 2 0 x)", "Invalid multifield begin and end parameters: 2, 0"},
        {"(replace$ (create$ a b c) 5 6 x)", "List index out of bounds (5)"},
        {"(subseq$ (create$ a b c) 2 1)", "Invalid multifield begin and end parameters: 2, 1"},
        {"(subseq$ (create$ a b c) 1 3)", "List index out of bounds (3)"},
        {"(insert$ (create$ a b) 3 x)", "List index out of bounds (3)"},
        {"(insert$ (create$ a b) -1 x)", "List index out of bounds (-1)"},
        {"(rest$ (create$))", "List index out of bounds (0)"},
        {"(subsetp (create$) (create$ a))", "List index out of bounds (0)"},
        {"(length$ abc)", "Not a list type.  Value (abc) is a dtAtom type"},
        {"(member$ a b)", "Not a list type.  Value (b) is a dtAtom type"},
        {"(nth$ x (create$ a))", "Not a integer type.  Value (x) is a dtAtom type"},
        {"(member a)", "Too few arguments for member"},
        {"(delete$ (create$ a) 0)", "Too few arguments for delete$"},
    };
    // Each call must raise exactly the given message.
    for (const TCase& c : cases) EXPECT_EQ(Error(c.text), c.expected) << c.text;
}

TEST_F(StandardMultifieldTest, NewListsLeaveTheirSourcesUnchanged) {
    // ?l is bound once and checked after every call below.
    Run("(bind ?l (create$ a b c))");
    const char* calls[] = {"(insert$ ?l 0 x)",    "(replace$ ?l 0 0 x)", "(delete$ ?l 0 0)",
                           "(rest$ ?l)",          "(subseq$ ?l 0 1)"};
    // Only the bound list is checked; each call's result is thrown away.
    for (const char* c : calls) {
        Eval(c);
        EXPECT_EQ(Eval("?l"), "a b c ") << c;
    }
    // create$ nests a multifield argument instead of flattening it
    EXPECT_EQ(Eval("(length$ (create$ ?l ?l))"), "2");
    // The nested list prints as its items, each followed by a space, then the outer list's
    // separator, giving two spaces before ")".
    EXPECT_EQ(Run("(printout t (create$ x ?l) crlf)"), "(x a b c  )\r\n");
}

}  // namespace
}  // namespace ie
