// The fuzzy-logic package on a real engine: linguistic expressions and their
// errors, shapes in the rule language's argument order, reading sets and
// universes, defuzzification, the settings, and the character plot.
#include <gmock/gmock.h>

#include "packages/StandardTestEngine.h"

namespace ie::test {
namespace {

using ::testing::HasSubstr;

// The type shared by every test: cold is flat at 1 up to 10 and falls to 0 at 20, warm is a
// triangle peaking at 25, and hot ramps from 0 at 25 to 1 at 35. The template gives facts a slot
// of this type.
const char* const kTemp =
    "(deftype temp extends (type FUZZY) (range 0 40) (units C)"
    "  (values (term cold ((0 1) (10 1) (20 0)))"
    "          (term warm (tri 15 25 35))"
    "          (term hot ((25 0) (35 1)))))"
    "(deftemplate air (slot room) (slot t (type temp)))";

class FuzzyPackage : public StandardEngineTest {
protected:
    // Each test gets a fresh engine with these definitions already parsed.
    FuzzyPackage() { engine.ParseString(kTemp); }
};

TEST_F(FuzzyPackage, ExpressionsReadInTheTypesVariable) {
    // Worked values: warm at 19 is (19-15)/10 = 0.4, so not warm is 0.6. At 30 cold is 0 and hot
    // is (30-25)/10 = 0.5, so the union is 0.5. At 17.5 cold and warm are both 0.25, so the
    // intersection is 0.25. Hot is 1 at 35, so the hedge keeps 1.
    const TCase cases[] = {
        {"(get-fs-value (create-fuzzy-value temp warm) 19)", "0.4000"},
        {"(get-fs-value (create-fuzzy-value temp not warm) 19)", "0.6000"},
        {"(get-fs-value (create-fuzzy-value temp [ cold or hot ]) 30)", "0.5000"},
        {"(get-fs-value (create-fuzzy-value temp [ cold and warm ]) 17.5)", "0.2500"},
        // The hedge binds to the bracketed union.
        {"(get-fs-value (create-fuzzy-value temp very [ cold or hot ]) 35)", "1.0000"},
        {"(get-fs-value (create-fuzzy-value temp 20) 20)", "1.0000"},
        {"(get-fs-variable (create-fuzzy-value temp warm))", "temp"},
        // A fuzzy value gives its variable too.
        {"(get-fs-variable (create-fuzzy-value (create-fuzzy-value temp hot) cold))", "temp"},
        // Several groups give a multifield of fuzzy values.
        {"(length$ (create-fuzzy-value temp cold very hot))", "2"},
    };
    for (const TCase& c : cases) EXPECT_EQ(Eval(c.text), c.expected) << c.text;
}

TEST_F(FuzzyPackage, ExpressionErrorsNameTheirItem) {
    const TCase cases[] = {
        {"(create-fuzzy-value temp very)", "Missing fuzzy operand to be modified by hedge: very"},
        {"(create-fuzzy-value temp warm or)", "Missing fuzzy operand to be modified by hedge: or"},
        {"(create-fuzzy-value temp [ warm or hot)", "Missing Fuzzy Close Bracket in expression"},
        {"(create-fuzzy-value temp tepid)", "Invalid item in fuzzy expression: tepid"},
        {"(create-fuzzy-value nosuch warm)", "fuzzy variable is not defined"},
    };
    // Messages are matched as substrings; a dangling or is reported with the hedge message too.
    for (const TCase& c : cases) EXPECT_THAT(Error(c.text), HasSubstr(c.expected)) << c.text;
}

TEST_F(FuzzyPackage, ShapesTakeTheRuleLanguagesArgumentOrder) {
    // A triangle has three points, the middle one being the peak at 5 with degree 1. beta 12 4
    // starts at 12 - 4 = 8. Cold is 1 from 0 to 10, and its maximum defuzzifies to 5, the middle
    // of that plateau.
    const TCase cases[] = {
        {"(get-fs-length (tri 0 5 10))", "3"},
        {"(get-fs-x (tri 0 5 10) 1)", "5.0000"},
        {"(get-fs-y (tri 0 5 10) 1)", "1.0000"},
        {"(get-fs-value (s 0 10) 10)", "1.0000"},
        {"(get-fs-value (z 0 10) 10)", "0.0000"},
        {"(maximum-defuzzify (pi 20 5))", "20.0000"},              // centre, range
        {"(get-fs-x (pi 10 20 40) 0)", "10.0000"},                 // left, centre, right
        {"(maximum-defuzzify (beta 12 4))", "12.0000"},             // centre, range
        {"(get-fs-x (beta 12 4) 0)", "8.0000"},
        {"(moment-defuzzify (tri 0 5 10))", "5.0000"},
        {"(maximum-defuzzify (create-fuzzy-value temp cold))", "5.0000"},
    };
    for (const TCase& c : cases) EXPECT_EQ(Eval(c.text), c.expected) << c.text;
    EXPECT_THAT(Error("(tri 0 5)"), HasSubstr("Too few arguments for tri"));
}

TEST_F(FuzzyPackage, DefuzzificationStoresTheDegree) {
    // The value starts out undecidable. Moment-defuzzifying the symmetric warm triangle gives its
    // centre, 25, and records a compatibility index of 1, after which it is no longer undecidable.
    engine.ParseString("(defglobal ?*w* = (create-fuzzy-value temp warm))");
    EXPECT_EQ(Eval("(is-undecidable ?*w*)"), "TRUE");  // never defuzzified
    EXPECT_EQ(Eval("(moment-defuzzify ?*w*)"), "25.0000");
    EXPECT_EQ(Eval("(get-compatibility-index ?*w*)"), "1.0000");
    EXPECT_EQ(Eval("(is-undecidable ?*w*)"), "FALSE");
}

TEST_F(FuzzyPackage, FuzzyArgumentsMayNameFacts) {
    // After the reset, fact 0 exists but has no fuzzy slot, and the asserted air fact gets ID 1,
    // whose hot slot is 0.5 at 30. ID 9 names no fact, and an atom is no fuzzy value.
    engine.ParseString("(reset) (assert (air (room a) (t hot)))");
    EXPECT_EQ(Eval("(get-fs-value 1 30)"), "0.5000");
    EXPECT_THAT(Error("(get-fs-value 9 30)"), HasSubstr("No Such Fact with ID=9 exists"));
    EXPECT_THAT(Error("(get-fs-value 0 30)"), HasSubstr("Fact is not a fuzzy fact"));
    EXPECT_THAT(Error("(get-fs-value abc 30)"), HasSubstr("Not a fuzzy value type"));
}

TEST_F(FuzzyPackage, UnionAndIntersection) {
    // At 30 warm and hot are both 0.5, so max gives 0.5, sum gives 1 and product gives 0.25; at 35
    // warm is 0, so the intersection is 0.
    const TCase cases[] = {
        {"(get-fs-value (fuzzy-union (create-fuzzy-value temp warm) (create-fuzzy-value temp hot)) 30)", "0.5000"},
        {"(get-fs-value (fuzzy-intersection (create-fuzzy-value temp warm) (create-fuzzy-value temp hot)) 35)",
         "0.0000"},
        {"(get-fs-value (fuzzy-union-x sum (create-fuzzy-value temp warm) (create-fuzzy-value temp hot)) 30)",
         "1.0000"},
        {"(get-fs-value (fuzzy-intersection-x product (create-fuzzy-value temp warm) (create-fuzzy-value temp hot)) "
         "30)",
         "0.2500"},
    };
    for (const TCase& c : cases) EXPECT_EQ(Eval(c.text), c.expected) << c.text;
    // The two operators reject unknown names with differently worded messages, and sum, accepted
    // for the union, is refused for the intersection.
    EXPECT_THAT(Error("(fuzzy-union-x max (tri 0 1 2) (tri 1 2 3))"),
                HasSubstr("Invalid Fuzzy operation specified (max) for fuzzy-union-x, expected zadeh, mean, "
                          "mean-sqr, mean-sqrt, product, bounded-sum, or sum"));
    EXPECT_THAT(Error("(fuzzy-intersection-x sum (tri 0 1 2) (tri 1 2 3))"),
                HasSubstr("Invalid fuzzy operation: \"foSum:"));
}

TEST_F(FuzzyPackage, UniverseOfDiscourse) {
    // get-u joins the range and units into one quoted string; get-u-from also accepts a fuzzy
    // value, while an integer argument is refused.
    EXPECT_EQ(Eval("(get-u temp)"), "\"0.0000 - 40.0000 C\"");
    EXPECT_EQ(Eval("(get-u-from (create-fuzzy-value temp warm))"), "0.0000");
    EXPECT_EQ(Eval("(get-u-to temp)"), "40.0000");
    EXPECT_EQ(Eval("(get-u-units temp)"), "\"C\"");
    EXPECT_THAT(Error("(get-u 12)"),
                HasSubstr("Invalid argument type for deffunction: \"dtInteger\".  Expected Atom, String, Fuzzy"));
}

TEST_F(FuzzyPackage, SettingsAnswerThePreviousValue) {
    // Each setter answers the value it replaces, so the rows depend on their order. The threshold
    // 2 is clamped to 1, and yes, not being TRUE, turns auto terms off after they were on.
    const TCase cases[] = {
        {"(set-fuzzy-correlation product)", "minimum"},
        {"(get-fuzzy-correlation)", "product"},
        {"(set-fuzzy-inference sum)", "min-max"},
        {"(get-fuzzy-inference)", "sum"},
        {"(set-fuzzy-threshold 2)", "0.0100"},
        {"(get-fuzzy-threshold)", "1.0000"},  // clamped
        {"(set-activation-threshold 0.25)", "0.0000"},
        {"(get-activation-threshold)", "0.2500"},
        {"(set-fuzzy-auto-terms yes)", "TRUE"},
        {"(get-fuzzy-auto-terms)", "FALSE"},  // only TRUE itself sets it
    };
    for (const TCase& c : cases) EXPECT_EQ(Eval(c.text), c.expected) << c.text;
    EXPECT_THAT(Error("(set-fuzzy-correlation max)"),
                HasSubstr("Invalid Fuzzy Correlation specified (max), expected Minimum, Product"));
    EXPECT_THAT(Error("(set-fuzzy-inference max)"),
                HasSubstr("Invalid Fuzzy Inference specified (max), expected MinMax, Additive, Mean, Product, "
                          "BoundedSum"));
}

// The plot: two flat sets whose levels land on halves (7.5 and 12.5) show
// the rounding to even; the legend, levels, axis and universe lines follow.
TEST_F(FuzzyPackage, PlotIsWrittenCharacterForCharacter) {
    // Two flat sets across the whole range, at degrees 0.375 and 0.625.
    engine.ParseString(
        "(set-fuzzy-auto-terms FALSE)"
        "(deftype lvl extends (type FUZZY) (range 0 10)"
        "  (values (term a ((0 0.375) (10 0.375))) (term b ((0 0.625) (10 0.625)))))");
    std::string expected = "Fuzzy Variable: lvl\r\nFuzzy Values: a(a) b(b)\r\n\r\n";
    const char* const levels[] = {"1.0000", "0.9500", "0.9000", "0.8500", "0.8000", "0.7500", "0.7000",
                                  "0.6500", "0.6000", "0.5500", "0.5000", "0.4500", "0.4000", "0.3500",
                                  "0.3000", "0.2500", "0.2000", "0.1500", "0.1000", "0.0500", "0.0000"};
    // Rows run from level 20 (1.0000) down to 0 in steps of 0.05, each a label then 50 columns.
    // 0.375 × 20 = 7.5 rounds to 8 and 0.625 × 20 = 12.5 rounds to 12, so a fills level 8 and b
    // fills level 12.
    for (int row = 0; row <= 20; ++row) {
        const int level = 20 - row;
        const char c = level == 12 ? 'b' : level == 8 ? 'a' : ' ';
        expected += std::string(levels[row]) + std::string(50, c) + "\r\n";
    }
    // The axis starts after four blanks and marks every fifth column across the 50, with x labels
    // every ten columns at steps of 2.00.
    expected += "    |----|----|----|----|----|----|----|----|----|----|\r\n";
    expected += "   0.00      2.00      4.00      6.00      8.00     10.00\r\n\r\n";
    expected += "Universe of Discourse: From 0.00 to 10.00\r\n";
    expected += "TRUE\r\n";  // the command's value
    EXPECT_EQ(Run("(plot-fuzzy-value t \"ab\" nil nil lvl)"), expected);
}

TEST_F(FuzzyPackage, PlotOfValuesSamplesColumnsAndChecksVariables) {
    // A ramp over [0, 10] limited to [0, 5]: column i samples x = (i - 1) / 10.
    const std::string out = Run("(plot-fuzzy-value t \"+\" 0 5 (create-fuzzy-value temp cold))");
    EXPECT_THAT(out, HasSubstr("Fuzzy Values: cold(+)\r\n"));
    EXPECT_THAT(out, HasSubstr("1.0000" + std::string(50, '+') + "\r\n"));
    EXPECT_THAT(out, HasSubstr("   0.00      1.00      2.00      3.00      4.00      5.00\r\n"));
    // The universe line still gives the type's full range, not the plot limits.
    EXPECT_THAT(out, HasSubstr("Universe of Discourse: From 0.00 to 40.00\r\n"));
    // Equal low and high limits are refused, as is a second value that does not share the first
    // one's variable.
    EXPECT_THAT(Error("(plot-fuzzy-value t \"+\" 5 5 (create-fuzzy-value temp cold))"),
                HasSubstr("Invalid low and high limits specified: 5.0000 to 5.0000"));
    EXPECT_THAT(Error("(plot-fuzzy-value t \"+\" 0 5 (create-fuzzy-value temp cold) (tri 1 2 3))"),
                HasSubstr("Fuzzy variables are different, cold is a term from temp and"));
}

}  // namespace
}  // namespace ie::test
