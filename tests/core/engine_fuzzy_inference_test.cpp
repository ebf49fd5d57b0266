// Fuzzy inference on the real engine: hedged and bracketed pattern terms and
// the strengths of their activations, the least activation strength,
// correlation of asserted fuzzy facts with the firing strength, combination
// with an equal fact under the inference methods, and the fact base and
// inference method left as they were by a failed assertion.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/InferenceEngine.h"
#include "fuzzy/FuzzySet.h"
#include "packages/StandardTestEngine.h"
#include "fuzzy/FuzzyTypeVariable.h"
#include "fuzzy/IFuzzy.h"
#include "values/Exceptions.h"

using namespace ie;
using ::testing::HasSubstr;

namespace {

// warm is a triangle, so memberships are easy to read: warm(19) = 0.4.
const char* const kProgram =
    "(deftype temp extends (type FUZZY) (range 0 40) (units C)"
    "  (values (term cold ((0 1) (10 1) (20 0)))"
    "          (term warm (tri 15 25 35))"
    "          (term hot ((25 0) (35 1)))"
    "          (term ramp ((0 0) (20 0.5) (40 1)))))"
    "(deftemplate air (slot room) (slot t (type temp)))"
    "(deftemplate fan (slot room) (slot speed (type temp)))";

class EngineFuzzyInference : public test::StandardEngineTest {
protected:
    // Every test starts with kProgram already parsed.
    EngineFuzzyInference() { engine.ParseString(kProgram); }

    // "rule strength" for every activation, in agenda order.
    std::vector<std::string> Agenda() {
        // Strength is scaled to thousandths and rounded, so 0.4 reads "400".
        std::vector<std::string> lines;
        for (int i = 0; i < engine.Agenda().Count(); ++i) {
            const TActivation* a = engine.Agenda().ActivationAt(i);
            lines.push_back(a->Rule()->RuleName() + " " + std::to_string(int(a->Strength() * 1000 + 0.5)));
        }
        return lines;
    }

    // The set held by a fact's fuzzy slot.
    const TFuzzySet& SlotSet(const TFact& fact, const std::string& slot) {
        const IIEValue v = fact.SlotValueByName(slot);
        EXPECT_TRUE(v && v->Is(TIEType::dtFuzzy)) << (v ? v->PrintForm() : "none");
        return *dynamic_cast<const TFuzzySet*>(v->RawFuzzy());
    }

    // Facts of one template, in fact-base order.
    std::vector<TFact*> FactsOf(const std::string& tpl) {
        std::vector<TFact*> found;
        for (int i = 0; i < engine.Facts().Count(); ++i)
            if (engine.Facts().At(i)->Template()->Name() == tpl) found.push_back(engine.Facts().At(i));
        return found;
    }

};

struct TMatchCase {
    const char* pattern;
    const char* value;
    const char* expected;  // "" for no activation
};

// warm rises from 15 to a peak at 25 and falls to 35. Not warm at 19 is 1 − 0.4. Cold or hot at 30
// is max(0, 0.5). Warm & ~cold at 22 is min(0.7, 1). Warm and hot cross at 30 with height 0.5.
TEST_F(EngineFuzzyInference, PatternTermsGiveTheStrengthOfTheirMatch) {
    const TMatchCase cases[] = {
        {"warm", "19", "400"},                   // membership of a crisp reading
        {"warm", "25", "1000"},
        {"warm", "10", ""},                      // no overlap: no activation
        {"very warm", "19", "178"},              // the hedge applies to the term
        {"[ cold or hot ]", "30", "500"},        // brackets group a union
        {"not warm", "19", "600"},
        {"~warm", "10", "1000"},                 // a negated test passes where the term does not match
        {"~warm", "25", ""},
        {"warm", "hot", "500"},                  // set against set: the height of their intersection
        {"warm & ~cold", "22", "700"},
    };
    for (const TMatchCase& c : cases) {
        // Clearing and reparsing kProgram for each case drops the previous case's rule and facts.
        engine.ParseString("(clear)");
        engine.ParseString(kProgram);
        engine.ParseString(std::string("(defrule r (air (t ") + c.pattern + ")) => )");
        engine.ParseString(std::string("(reset) (assert (air (t ") + c.value + ")))");
        const std::vector<std::string> expected =
            *c.expected ? std::vector<std::string>{std::string("r ") + c.expected} : std::vector<std::string>{};
        EXPECT_EQ(Agenda(), expected) << c.pattern << " against " << c.value;
    }
}

TEST_F(EngineFuzzyInference, ActivationStrengthIsTheWeakestPatternAndPrintsOnTheAgendaLine) {
    engine.ParseString(
        "(defrule r (air (room a) (t warm)) (fan (room a) (speed hot)) => )"
        "(reset) (assert (air (room a) (t 19)) (fan (room a) (speed 30)))");
    // warm(19) = 0.4 and hot(30) = 0.5, so the activation takes 0.4. The agenda line lists both
    // facts and the strength to four decimals.
    ASSERT_EQ(Agenda(), std::vector<std::string>{"r 400"});
    EXPECT_EQ(engine.Agenda().ActivationAt(0)->PrintForm(), "0 r : f-1, f-2 (0.4000)");
}

TEST_F(EngineFuzzyInference, LeastActivationStrengthBlocksWeakerMatches) {
    engine.ParseString("(defrule r (air (t warm)) => )");
    engine.SetMinActivationStrength(0.5);
    engine.ParseString("(reset) (assert (air (t 19)))");
    // 0.4 is below 0.5, so there is no activation.
    EXPECT_TRUE(Agenda().empty());
    engine.SetMinActivationStrength(0.3);
    engine.ParseString("(reset) (assert (air (t 19)))");
    EXPECT_EQ(Agenda(), std::vector<std::string>{"r 400"});
    engine.SetMinActivationStrength(7);
    // Values above 1 are clamped to 1.
    EXPECT_EQ(engine.MinActivationStrength(), 1.0);
}

TEST_F(EngineFuzzyInference, FiringStrengthLimitsTheAssertedFuzzyFact) {
    struct TCase {
        const char* correlation;
        const char* value;
        double maxY;
        double at20;  // ramp is 0.5 at 20
    };
    // The rule fires with strength 0.4 (warm at 19) or 1 (warm at 25).
    for (const TCase& c : {TCase{"minimum", "19", 0.4, 0.4}, TCase{"product", "19", 0.4, 0.2},
                          TCase{"minimum", "25", 1.0, 0.5}}) {
        engine.ParseString("(clear)");
        engine.ParseString(kProgram);
        engine.ParseString(std::string("(set-fuzzy-correlation ") + c.correlation + ")");
        engine.ParseString("(defrule r (air (t warm)) => (assert (fan (speed ramp))))");
        engine.ParseString(std::string("(reset) (assert (air (t ") + c.value + "))) (run)");
        const std::vector<TFact*> fans = FactsOf("fan");
        ASSERT_EQ(fans.size(), 1u) << c.correlation;
        const TFuzzySet& speed = SlotSet(*fans[0], "speed");
        EXPECT_NEAR(speed.MaxY(), c.maxY, 1e-6) << c.correlation << " " << c.value;
        EXPECT_NEAR(speed.Membership(20), c.at20, 1e-6) << c.correlation << " " << c.value;
    }
}

TEST_F(EngineFuzzyInference, EqualFactIsRetractedAndCombinedIntoANewIndex) {
    engine.ParseString("(reset) (assert (fan (room a) (speed cold)))");
    const int32_t first = FactsOf("fan").at(0)->FactIndex();
    // The second fan of room a equals the first, so the first is retracted and the union is
    // asserted under a higher index. Cold gives 1 at 5 and hot gives 1 at 35, while both are 0 at
    // 22.5.
    engine.ParseString("(assert (fan (room a) (speed hot)))");
    const std::vector<TFact*> fans = FactsOf("fan");
    ASSERT_EQ(fans.size(), 1u);
    EXPECT_GT(fans[0]->FactIndex(), first);
    const TFuzzySet& speed = SlotSet(*fans[0], "speed");
    EXPECT_NEAR(speed.Membership(5), 1.0, 1e-6);   // from cold
    EXPECT_NEAR(speed.Membership(35), 1.0, 1e-6);  // from hot
    EXPECT_NEAR(speed.Membership(22.5), 0.0, 1e-6);
    // A fact of another room is not equal: it is added beside.
    engine.ParseString("(assert (fan (room b) (speed hot)))");
    EXPECT_EQ(FactsOf("fan").size(), 2u);
}

TEST_F(EngineFuzzyInference, InferenceMethodsCombineEqualFacts) {
    struct TCase {
        const char* call;
        double at30;  // warm(30) = 0.5, hot(30) = 0.5
    };
    // At 30 both sets are 0.5. Min-max gives 0.5, sum gives 0.5 + 0.5 = 1, product gives 0.5 + 0.5
    // − 0.25 = 0.75, and unconditional product gives 0.5 × 0.5 = 0.25.
    for (const TCase& c : {TCase{"(fuzzy-assert min-max (fan (speed hot)))", 0.5},
                          TCase{"(fuzzy-assert sum (fan (speed hot)))", 1.0},
                          TCase{"(fuzzy-assert product (fan (speed hot)))", 0.75},
                          TCase{"(fuzzy-assert-unconditional (fan (speed hot)))", 0.5},
                          TCase{"(fuzzy-assert-unconditional product (fan (speed hot)))", 0.25}}) {
        // Reset on each pass, so only the warm fan is present before the call.
        engine.ParseString("(reset) (assert (fan (speed warm)))");
        engine.ParseString(c.call);
        const std::vector<TFact*> fans = FactsOf("fan");
        ASSERT_EQ(fans.size(), 1u) << c.call;
        EXPECT_NEAR(SlotSet(*fans[0], "speed").Membership(30), c.at30, 1e-6) << c.call;
        // The method named in a call applies to that call only; the engine's method stays MinMax.
        EXPECT_EQ(engine.FuzzyInferenceMethod(), TFuzzyInferenceMethod::fimMinMax) << c.call;
    }
}

TEST_F(EngineFuzzyInference, FailedCombinationLeavesFactBaseAndMethodUnchanged) {
    engine.ParseString("(reset) (assert (fan (speed warm)))");
    const int32_t index = FactsOf("fan").at(0)->FactIndex();
    const int count = engine.Facts().Count();
    // Intersection has no "sum" operation.
    EXPECT_THAT(Error("(fuzzy-assert-unconditional sum (fan (speed hot)))"),
                HasSubstr("Invalid fuzzy operation: \"foSum:"));
    // Count, index, set name and method are checked against their values from before the failed
    // call.
    EXPECT_EQ(engine.Facts().Count(), count);
    ASSERT_EQ(FactsOf("fan").size(), 1u);
    EXPECT_EQ(FactsOf("fan")[0]->FactIndex(), index);
    EXPECT_EQ(SlotSet(*FactsOf("fan")[0], "speed").Name(), "warm");
    EXPECT_EQ(engine.FuzzyInferenceMethod(), TFuzzyInferenceMethod::fimMinMax);
    // max is not a valid inference method name.
    EXPECT_THAT(Error("(fuzzy-assert max (fan (speed hot)))"),
                HasSubstr("Invalid Fuzzy Inference specified (max), expected MinMax, Additive, Mean, Product, BoundedSum"));
}

TEST_F(EngineFuzzyInference, EventsMayTakeOverCorrelationAndInference) {
    float seen = -1;
    engine.OnFuzzyCorrelation = [&](TInferenceEngine&, const TRef<TFact>&, float strength, bool& done) {
        seen = strength;
        // Setting done takes over correlation, and the engine leaves the asserted fact as it was.
        done = true;
    };
    engine.ParseString("(defrule r (air (t warm)) => (assert (fan (speed hot))))");
    engine.ParseString("(reset) (assert (air (t 19))) (run)");
    EXPECT_NEAR(seen, 0.4f, 1e-6);
    EXPECT_NEAR(SlotSet(*FactsOf("fan").at(0), "speed").MaxY(), 1.0, 1e-6);  // left uncorrelated

    // FuzzyInference raises its event; without a handler that is done, a union.
    TRef<TFact> a(FactsOf("fan").at(0));
    TRef<TFact> b(FactsOf("air").at(0));
    int calls = 0;
    engine.OnFuzzyInference = [&](TInferenceEngine&, const TRef<TFact>&, const TRef<TFact>&, bool& done) {
        ++calls;
        done = true;
    };
    // With a handler that sets done, the handler alone decides, even for facts of different
    // templates.
    engine.FuzzyInference(a, b);
    EXPECT_EQ(calls, 1);
    engine.OnFuzzyInference = nullptr;
    try {
        engine.FuzzyInference(a, b);
        ADD_FAILURE() << "facts of two templates combined";
    } catch (const EIEException& e) {
        EXPECT_STREQ(e.what(), "Cannot union two facts with different fact templates: fan and air");
    }
}

TEST_F(EngineFuzzyInference, CorrelatingACrispFactFails) {
    engine.ParseString("(deftemplate plain (slot x)) (reset) (assert (plain (x 1)))");
    TRef<TFact> plain(FactsOf("plain").at(0));
    // A crisp fact cannot be scaled below strength 1.
    EXPECT_THROW(engine.CorrelateFact(*plain, 0.5f), EIEException);
    engine.CorrelateFact(*plain, 1.0f);  // strength 1 changes nothing and checks nothing
}

TEST_F(EngineFuzzyInference, EqualsThresholdIsClampedAndReachesTheVariables) {
    engine.SetFuzzyEqualsThreshold(2);
    EXPECT_EQ(engine.FuzzyEqualsThreshold(), 1.0);
    // v is read once and still follows later changes, so the threshold reaches the type's variable
    // itself.
    const TIFuzzyVariable* v = TFuzzyTypeVariable::Of(engine.FindDefinedType("temp")->FuzzyVariable().Get());
    EXPECT_EQ(v->Threshold(), 1.0);
    engine.SetFuzzyEqualsThreshold(-1);
    EXPECT_EQ(v->Threshold(), 0.0);
    // At threshold 0.5 a match of 0.4 is no match.
    engine.SetFuzzyEqualsThreshold(0.5);
    // The warm match at 19 is 0.4, below the threshold.
    engine.ParseString("(defrule r (air (t warm)) => ) (reset) (assert (air (t 19)))");
    EXPECT_TRUE(Agenda().empty());
}

TEST_F(EngineFuzzyInference, BadPatternTermsAreParseErrors) {
    EXPECT_THAT(Error("(defrule r (air (t tepid)) => )"), HasSubstr("Invalid item in fuzzy expression: tepid"));
    EXPECT_THAT(Error("(defrule r (air (t very)) => )"), HasSubstr("Missing fuzzy operand to be modified by hedge: very"));
    EXPECT_THAT(Error("(defrule r (air (t [ warm)) => )"), HasSubstr("Missing Fuzzy Close Bracket in expression"));
}

TEST_F(EngineFuzzyInference, ModifyReadsFuzzyExpressions) {
    engine.ParseString("(reset) (assert (air (room a) (t 19)))");
    // Index 1 is the air fact, as reset makes Initial-Fact f-0. The expected 0.25 at 30 equals
    // hot's 0.5 squared.
    engine.ParseString("(modify 1 (t very hot))");
    const TFuzzySet& t = SlotSet(*FactsOf("air").at(0), "t");
    EXPECT_NEAR(t.Membership(30), 0.25, 1e-6);
}

// Fact text holding several expressions gives a multifield of fuzzy values,
// split as patterns split them; one bad group still refuses the fact.
TEST_F(EngineFuzzyInference, FactTextWithSeveralExpressionsGivesAMultifield) {
    // very hot and [ cold or warm ] become two fuzzy values of one multifield. cold or warm is 1
    // at 5 from cold and 1 at 25 from warm.
    engine.ParseString("(reset) (assert (air (room a) (t very hot [ cold or warm ])))");
    const IIEValue v = FactsOf("air").at(0)->SlotValueByName("t");
    ASSERT_TRUE(v && v->Is(TIEType::dtList)) << (v ? v->PrintForm() : "none");
    ASSERT_EQ(v->RawList()->Count(), 2);
    const auto* veryHot = dynamic_cast<const TFuzzySet*>(v->RawList()->Item(0)->RawFuzzy());
    const auto* coldOrWarm = dynamic_cast<const TFuzzySet*>(v->RawList()->Item(1)->RawFuzzy());
    ASSERT_TRUE(veryHot && coldOrWarm);
    EXPECT_NEAR(veryHot->Membership(30), 0.25, 1e-6);
    EXPECT_NEAR(coldOrWarm->Membership(5), 1.0, 1e-6);
    EXPECT_NEAR(coldOrWarm->Membership(25), 1.0, 1e-6);

    // The bad group refuses the whole fact, so no second air fact appears.
    EXPECT_THAT(Error("(assert (air (room b) (t hot tepid)))"), HasSubstr("Invalid Fuzzy Expression: hot tepid"));
    EXPECT_EQ(FactsOf("air").size(), 1u);
}

}  // namespace
