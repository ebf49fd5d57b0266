// Fuzzy sets: point lists, membership, shapes, arithmetic, hedges,
// intersection and union, alpha cuts, defuzzification and text forms.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "fuzzy/FuzzyLogic.h"
#include "fuzzy/IFuzzy.h"
#include "values/Exceptions.h"
#include "values/Value.h"

using namespace ie;

namespace {

using TPts = std::vector<std::pair<double, double>>;

TRef<TFuzzySet> SetOf(const TPts& pts, TCustomFuzzyVariable* var = nullptr) {
    TRef<TFuzzySet> s = var ? var->CreateSet() : MakeRef<TFuzzySet>();
    s->Values().BeginUpdate();
    for (auto [x, y] : pts) s->Values().Add(x, y);
    s->Values().EndUpdate();
    return s;
}

TPts PointsOf(const TFuzzySet& s) {
    TPts r;
    for (const auto& p : s.Values().Points()) r.push_back({p.X, p.Y});
    return r;
}

void ExpectPoints(const TFuzzySet& s, const TPts& want, double tol = 1e-9) {
    const TPts got = PointsOf(s);
    ASSERT_EQ(got.size(), want.size()) << s.ValuesText();
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_NEAR(got[i].first, want[i].first, tol) << "point " << i << " of " << s.ValuesText();
        EXPECT_NEAR(got[i].second, want[i].second, tol) << "point " << i << " of " << s.ValuesText();
    }
}

template <class E>
std::string MessageOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const E& e) {
        return e.what();
    }
    return "<no exception>";
}

// A variable over [0, 10] for shapes and defuzzification.
struct VarFixture : ::testing::Test {
    TRef<TIFuzzyVariable> var = MakeRef<TIFuzzyVariable>();
    void SetUp() override {
        var->SetMinimum(0);
        var->SetMaximum(10);
    }
};

}  // namespace

// ---- membership

TEST(FuzzyMembership, StepsSpikesAndEnds) {
    struct Case { TPts pts; double x, want; };
    const Case cases[] = {
        {{{0, 0}, {10, 1}}, 5, 0.5},
        {{{0, 0}, {10, 1}}, -3, 0},
        {{{0, 0}, {10, 1}}, 20, 1},
        {{{5, 0}, {5, 1}, {10, 1}}, 5, 1},       // step: the higher value wins
        {{{5, 0}, {5, 1}, {10, 1}}, 4, 0},
        {{{0, 0}, {5, 0}, {5, 1}, {5, 0}, {10, 0}}, 5, 1},  // spike
        {{{0, 0}, {5, 0}, {5, 1}, {5, 0}, {10, 0}}, 4.999, 0},
        {{{0, 0}, {5, 0}, {5, 1}, {5, 0}, {10, 0}}, 5.001, 0},
        {{{0, 0.2}, {4, 1}, {8, 0.4}}, 6, 0.7},
        {{}, 3, 0},
    };
    for (const auto& c : cases) EXPECT_NEAR(SetOf(c.pts)->Membership(c.x), c.want, 1e-12) << c.x;
}

// ---- point list

TEST(FuzzyPoints, SortingCleaningAndLimits) {
    auto s = SetOf({{5, 1}, {0, 0}, {10, 0}, {10, 0}});
    ExpectPoints(*s, {{0, 0}, {5, 1}, {10, 0}});

    // A fourth point at an X held by three leaves three.
    auto spike = SetOf({{5, 0}, {5, 1}, {5, 0}});
    spike->Values().Add(5, 0.5);
    EXPECT_EQ(spike->Values().Count(), 3);

    // Y below 0 stores 0; no upper clamp.
    s->Values().SetY(1, -2);
    EXPECT_EQ(s->Values().Y(1), 0);
    s->Values().SetY(1, 2);
    EXPECT_EQ(s->Values().Y(1), 2);

    // X is clamped into the universe of the owning variable.
    TRef<TIFuzzyVariable> v = MakeRef<TIFuzzyVariable>();
    v->SetMinimum(0);
    v->SetMaximum(10);
    auto t = SetOf({{-5, 0}, {20, 1}}, v.Get());
    ExpectPoints(*t, {{0, 0}, {10, 1}});

    auto empty = MakeRef<TFuzzySet>();
    EXPECT_EQ(MessageOf<EFzyException>([&] { empty->MaxY(); }),
              "Invalid operation: \"Get Maximum Y Value\".  Fuzzy set is empty");
    EXPECT_EQ(MessageOf<EFzyException>([&] { empty->MinY(); }),
              "Invalid operation: \"Get Minimum Y Value\".  Fuzzy set is empty");
}

TEST(FuzzyPoints, DensifySpreadsPointsOverIntervals) {
    auto s = SetOf({{0, 0}, {4, 1}, {8, 0}});
    s->Values().Densify(7);
    // r = 4 over two intervals: 2 each, evenly spaced.
    ExpectPoints(*s, {{0, 0}, {4.0 / 3, 1.0 / 3}, {8.0 / 3, 2.0 / 3}, {4, 1},
                      {16.0 / 3, 2.0 / 3}, {20.0 / 3, 1.0 / 3}, {8, 0}}, 1e-12);
    auto step = SetOf({{0, 0}, {2, 0}, {2, 1}, {4, 1}});
    step->Values().Densify(6);  // the vertical interval receives nothing
    EXPECT_EQ(step->Values().Count(), 6);
    EXPECT_NEAR(step->Membership(2), 1, 1e-12);
}

// ---- shapes

TEST_F(VarFixture, Shapes) {
    auto s = var->CreateSet("t");
    s->Triangle(2, 12, 1);  // right raised to left, middle clamped
    ExpectPoints(*s, {{2, 0}, {2, 1}, {2, 0}});
    EXPECT_EQ(s->SetType(), TFuzzySetType::fstTriangle);

    s->SCurve(5, 2, 6, 4);
    ExpectPoints(*s, {{2, 0}, {3, 0.125}, {4, 0.5}, {5, 0.875}, {6, 1}});
    EXPECT_EQ(s->SetType(), TFuzzySetType::fstGrowthCurve);
    EXPECT_EQ(s->Inflection(), 4);

    s->ZCurve(2, 2, 6, 4);  // n raised to 3
    ExpectPoints(*s, {{2, 1}, {4, 0.5}, {6, 0}});
    EXPECT_EQ(s->SetType(), TFuzzySetType::fstDeclineCurve);

    s->BetaCurve(3, 2, 5, 1, 3);
    ExpectPoints(*s, {{3, 1.0 / 13}, {5, 1}, {7, 1.0 / 13}});
    EXPECT_EQ(s->SetType(), TFuzzySetType::fstBetaCurve);

    s->Singleton(4);
    ExpectPoints(*s, {{4, 0}, {4, 1}, {4, 0}});
    EXPECT_EQ(s->ExpressionText(), "4.0000");

    EXPECT_EQ(MessageOf<EFzyException>([&] { s->SCurve(7, 6, 2, 4); }),
              "Invalid range arguments.  Left (6.0000) is greater than right (2.0000)");
    EXPECT_EQ(MessageOf<EFzyException>([&] { s->PICurveWidth(7, -1, 5); }),
              "Invalid range arguments.  Left (6.0000) is greater than right (4.0000)");
}

TEST(FuzzyShapes, PICurveKeepsItsPeak) {
    auto s = MakeRef<TFuzzySet>();
    s->PICurveWidth(7, 20, 50);
    ASSERT_EQ(s->Values().Count(), 7);
    EXPECT_EQ(s->Values().X(0), 30);
    EXPECT_EQ(s->Values().X(6), 70);
    EXPECT_EQ(s->Values().X(3), 50);
    EXPECT_EQ(s->Values().Y(3), 1);
    EXPECT_EQ(s->SetType(), TFuzzySetType::fstPICurve);
    // An even count keeps the peak (one point more than asked).
    s->PICurve(6, 30, 70, 50);
    EXPECT_EQ(s->MaxY(), 1);
    EXPECT_EQ(s->Values().Count(), 7);
}

TEST(FuzzyShapes, DefaultShapesOverTheUniverse) {
    TFuzzyLogic logic;
    TFuzzyVariable* v = logic.Items().Add();
    v->SetMaximum(120);
    auto s = v->AddSet("x");
    s->SetSetType(TFuzzySetType::fstTriangle);
    ExpectPoints(*s, {{20, 0}, {60, 1}, {100, 0}});
    s->SetSetType(TFuzzySetType::fstGrowthCurve);
    EXPECT_EQ(s->Values().Count(), 7);
    EXPECT_EQ(s->Values().X(0), 40);
    EXPECT_EQ(s->Values().X(6), 80);
    logic.SetNumFunctionValues(9);
    s->SetSetType(TFuzzySetType::fstPICurve);
    EXPECT_EQ(s->Values().Count(), 9);
    EXPECT_EQ(s->Values().X(0), 20);
    EXPECT_EQ(s->MeanOfMaxima(), 60);
    s->SetSetType(TFuzzySetType::fstBetaCurve);
    EXPECT_EQ(s->Values().X(0), 20);
    EXPECT_EQ(s->Inflection(), 10);
    // Any other change of the points makes the set user-defined.
    s->Values().SetY(0, 0.5);
    EXPECT_EQ(s->SetType(), TFuzzySetType::fstUserDefined);
}

// ---- arithmetic and correlation

TEST(FuzzyArithmetic, OperatorsOnYAndX) {
    struct Case { const char* op; double v; TPts want; };
    const TPts base = {{1, 0.2}, {2, 0.5}, {4, 0.8}};
    const Case cases[] = {
        {"+", 0.1, {{1, 0.3}, {2, 0.6}, {4, 0.9}}},
        {"-", 0.3, {{1, 0}, {2, 0.2}, {4, 0.5}}},  // Y never below 0
        {"*", 2, {{1, 0.4}, {2, 1}, {4, 1.6}}},
        {"/", 2, {{1, 0.1}, {2, 0.25}, {4, 0.4}}},
        {"^", 2, {{1, 0.04}, {2, 0.25}, {4, 0.64}}},
        {"<", 0.5, {{1, 0.5}, {2, 0.5}, {4, 0.8}}},
        {"<=", 0.5, {{1, 0.5}, {2, 0.5}, {4, 0.8}}},
        {">", 0.5, {{1, 0.2}, {2, 0.5}, {4, 0.5}}},
        {">=", 0.5, {{1, 0.2}, {2, 0.5}, {4, 0.5}}},
        {"+X", 1, {{2, 0.2}, {3, 0.5}, {5, 0.8}}},
        {"*X", 2, {{2, 0.2}, {4, 0.5}, {8, 0.8}}},
        {"^X", 2, {{1, 0.2}, {4, 0.5}, {16, 0.8}}},
    };
    for (const auto& c : cases) {
        auto s = SetOf(base);
        s->SetName("a");
        ASSERT_TRUE(s->ApplyOperator(c.op, c.v)) << c.op;
        ExpectPoints(*s, c.want, 1e-12);
        EXPECT_EQ(s->Name(), std::string("a ") + c.op + " " + (c.v == 0.1 ? "0.1000" : c.v == 0.3 ? "0.3000"
                                                                 : c.v == 0.5 ? "0.5000"
                                                                 : c.v == 1   ? "1.0000"
                                                                              : "2.0000"))
            << c.op;
    }
    auto s = SetOf(base);
    EXPECT_THROW(s->ApplyOperator("/", 0), EDivByZero);
    EXPECT_FALSE(s->ApplyOperator("%", 1));
}

TEST(FuzzyArithmetic, Correlation) {
    auto s = SetOf({{0, 0}, {5, 1}, {10, 0.4}});
    s->Correlate(0.5, TFuzzyCorrelationMethod::fcmMinimum);
    ExpectPoints(*s, {{0, 0}, {5, 0.5}, {10, 0.4}});
    auto p = SetOf({{0, 0}, {5, 1}, {10, 0.4}});
    p->Correlate(0.5, TFuzzyCorrelationMethod::fcmProduct);
    ExpectPoints(*p, {{0, 0}, {5, 0.5}, {10, 0.2}});
}

// ---- hedges

TEST_F(VarFixture, HedgesOnATriangle) {
    // The triangle (0, 5, 10) densified to 7 points.
    const std::vector<double> xs = {0, 5.0 / 3, 10.0 / 3, 5, 20.0 / 3, 25.0 / 3, 10};
    const std::vector<double> ys = {0, 1.0 / 3, 2.0 / 3, 1, 2.0 / 3, 1.0 / 3, 0};
    auto tri = [&] {
        auto s = var->CreateSet("a");
        s->Triangle(0, 5, 10);
        return s;
    };
    auto dense = [&](auto f) {
        TPts r;
        for (size_t i = 0; i < xs.size(); ++i) r.push_back({xs[i], f(ys[i])});
        return r;
    };
    auto power = [&](double p) { return dense([p](double y) { return y > 0 && y < 1 ? std::pow(y, p) : y; }); };
    auto intensify = [&](double p) {
        return dense([p](double y) { return y < 0.5 ? std::min(1.0, p * std::pow(y, p)) : std::max(0.0, 1 - p * std::pow(1 - y, p)); });
    };
    struct Case { const char* hedge; TPts want; };
    const Case cases[] = {
        {"not", {{0, 1}, {5, 0}, {10, 1}}},
        {"somewhat", power(1.0 / 3)}, {"moreorless", power(0.5)}, {"greatly", power(0.7)},
        {"plus", power(1.25)}, {"very", power(2)}, {"extremely", power(3)},
        {"above", {{0, 0}, {5, 0}, {10, 1}}},
        {"below", {{0, 1}, {5, 0}, {10, 0}}},
        {"normalize", {{0, 0}, {5, 1}, {10, 0}}},
        {"positively", intensify(2)}, {"absolutely", intensify(2)}, {"definitely", intensify(2)},
        {"generally", dense([](double y) { return y <= 0 ? 0.0 : y < 0.5 ? std::min(1.0, 0.5 * std::pow(y, 0.5)) : std::max(0.0, 1 - 0.5 * std::pow(1 - y, 0.5)); })},
    };
    for (const auto& c : cases) {
        auto s = tri();
        ASSERT_TRUE(s->ApplyHedge(c.hedge));
        ExpectPoints(*s, c.want, 1e-9);
        EXPECT_EQ(s->Name(), std::string(c.hedge) + " a");
        EXPECT_EQ(s->SetType(), TFuzzySetType::fstUserDefined);
    }
    // The "about" family: 50 points over the universe, normalised, peak kept.
    for (const char* h : {"about", "vicinity", "close", "near", "neighboring"}) {
        auto s = tri();
        s->ApplyHedge(h);
        EXPECT_EQ(s->Values().Count(), 50) << h;
        EXPECT_NEAR(s->MaxY(), 1, 1e-12) << h;
        EXPECT_GT(s->Membership(0), 0) << h;  // spread beyond the triangle's feet
        EXPECT_NEAR(s->Values().X(49), 10, 1e-12);
    }
    // "slightly": normalised and intensified, zero at the peak of A.
    auto s = tri();
    s->ApplyHedge("slightly");
    EXPECT_NEAR(s->MaxY(), 1, 1e-9);
    EXPECT_NEAR(s->Membership(5), 0, 1e-9);
    EXPECT_FALSE(s->ApplyHedge("sorta"));
}

TEST(FuzzyHedges, AboveScansToTheLastRunningMaximum) {
    auto s = SetOf({{0, 0.2}, {2, 0.6}, {4, 0.6}, {6, 0.3}});
    s->ApplyHedge("above");
    ExpectPoints(*s, {{0, 0}, {2, 0}, {4, 0}, {6, 0.7}}, 1e-12);
    auto b = SetOf({{0, 0.3}, {2, 0.6}, {4, 0.6}, {6, 0.2}});
    b->ApplyHedge("below");
    ExpectPoints(*b, {{0, 0.7}, {2, 0}, {4, 0}, {6, 0}}, 1e-12);
}

// ---- intersection and union

TEST(FuzzyOperations, EveryOperationWithCrossings) {
    // Two triangles crossing at x = 5 (value 0.75).
    auto a = SetOf({{0, 0}, {4, 1}, {8, 0}});
    auto b = SetOf({{2, 0}, {6, 1}, {10, 0}});
    a->SetName("a");
    b->SetName("b");
    struct Case { TFuzzyOperation op; bool uni; double at4, at5; const char* name; };
    const double b4 = 0.5, a4 = 1;  // memberships at x = 4
    const Case cases[] = {
        {TFuzzyOperation::foZadeh, false, 0.5, 0.75, "a and b"},
        {TFuzzyOperation::foZadeh, true, 1, 0.75, "a or b"},
        {TFuzzyOperation::foMean, false, (a4 + b4) / 2, 0.75, "a and-mean b"},
        {TFuzzyOperation::foMean, true, (2 * b4 + 4 * a4) / 6, 0.75, "a or-mean b"},
        {TFuzzyOperation::foMeanSqr, false, 0.5625, 0.5625, "a and-meansqr b"},
        {TFuzzyOperation::foMeanSqr, true, 0.5625, 0.5625, "a or-meansqr b"},
        {TFuzzyOperation::foMeanSqrt, false, std::sqrt(0.75), std::sqrt(0.75), "a and-meansqrt b"},
        {TFuzzyOperation::foMeanSqrt, true, std::sqrt(0.75), std::sqrt(0.75), "a or-meansqrt b"},
        {TFuzzyOperation::foProduct, false, 0.5, 0.5625, "a and-product b"},
        {TFuzzyOperation::foProduct, true, 1, 0.9375, "a or-product b"},
        {TFuzzyOperation::foBoundedSum, false, 0.5, 0.5, "a and-boundedsum b"},
        {TFuzzyOperation::foBoundedSum, true, 1, 1, "a or-boundedsum b"},
        {TFuzzyOperation::foSum, true, 1.5, 1.5, "a or-sum b"},
    };
    for (const auto& c : cases) {
        auto r = c.uni ? a->Union(*b, c.op) : a->Intersection(*b, c.op);
        EXPECT_NEAR(r->Membership(4), c.at4, 1e-12) << c.name;
        EXPECT_NEAR(r->Membership(5), c.at5, 1e-12) << c.name;
        EXPECT_EQ(r->Name(), c.name);
        // The crossing is a point of the result.
        bool hasCrossing = false;
        for (const auto& p : r->Values().Points()) hasCrossing |= std::fabs(p.X - 5) < 1e-12;
        EXPECT_TRUE(hasCrossing) << c.name;
    }
    EXPECT_EQ(MessageOf<EFzyException>([&] { a->Intersection(*b, TFuzzyOperation::foSum); }),
              "Invalid fuzzy operation: \"foSum:");
    EXPECT_EQ(MessageOf<EFzyException>([&] { a->Union(*b, TFuzzyOperation(9)); }),
              "Invalid fuzzy operation: \"9:");
    // Union under foSum of two sets that are 1 at the same x gives 2 there.
    auto c = SetOf({{0, 0}, {4, 1}, {8, 0}});
    EXPECT_NEAR(a->Union(*c, TFuzzyOperation::foSum)->Membership(4), 2, 1e-12);
    EXPECT_NEAR(a->MatchStrength(*b), 0.75, 1e-12);
}

TEST(FuzzyOperations, StepsSurviveAndNamesAreBracketed) {
    auto step = SetOf({{0, 0}, {5, 0}, {5, 1}, {10, 1}});
    auto flat = SetOf({{0, 0.3}, {10, 0.3}});
    step->SetName("s");
    flat->SetName("f");
    auto r = step->Union(*flat);
    ExpectPoints(*r, {{0, 0.3}, {5, 0.3}, {5, 1}, {10, 1}});
    step->ApplyHedge("very");
    auto r2 = step->Intersection(*r);
    EXPECT_EQ(r2->Name(), "[very s] and [s or f]");
    EXPECT_EQ(r->Name(), "s or f");  // composed before the rename
}

TEST(FuzzyOperations, AlphaCuts) {
    auto s = SetOf({{0, 0}, {4, 1}, {8, 0}});
    s->SetName("a");
    auto cut = s->AlphaCut(0.5);
    ExpectPoints(*cut, {{0, 0}, {2, 0}, {2, 0.5}, {4, 1}, {6, 0.5}, {6, 0}, {8, 0}});
    EXPECT_EQ(cut->Name(), "a");
    ExpectPoints(*s->AlphaCut(-1), PointsOf(*s));  // clamped to 0: a copy
    auto flat = SetOf({{0, 0.5}, {8, 0.5}});
    EXPECT_EQ(flat->AlphaCut(0.5)->MaxY(), 0.5);
    EXPECT_EQ(flat->AlphaCut(0.5, true)->MaxY(), 0);

    TRef<TIFuzzyVariable> v = MakeRef<TIFuzzyVariable>();
    v->SetMaximum(10);
    auto is = SetOf({{0, 0}, {4, 1}, {8, 0}}, v.Get());
    is->SetName("b");
    EXPECT_EQ(is->AlphaCut(0.25)->Name(), "b (alpha=0.2500)");
}

// ---- defuzzification

TEST_F(VarFixture, Defuzzification) {
    auto tri = var->CreateSet("t");
    tri->Triangle(0, 5, 10);
    EXPECT_NEAR(tri->CenterOfGravity(), 5, 1e-12);
    EXPECT_NEAR(tri->Degree(), 1, 1e-12);

    auto m = SetOf({{2, 1}, {4, 1}, {6, 0}}, var.Get());
    EXPECT_NEAR(m->MeanOfMaxima(), 3, 1e-12);
    EXPECT_EQ(m->Degree(), 1);

    // A right rectangle to the end of the universe, a trapezoid, a triangle.
    auto r = SetOf({{4, 0}, {6, 0.5}, {8, 0.5}}, var.Get());
    // areas: triangle 0.5 at 16/3; rectangle 1 at 7; rectangle to 10: 1 at 9
    const double want = (0.5 * 16.0 / 3 + 1 * 7 + 1 * 9) / 2.5;
    EXPECT_NEAR(r->CenterOfGravity(), want, 1e-12);
    EXPECT_NEAR(r->Degree(), r->Membership(want), 1e-12);

    auto one = SetOf({{3, 1}}, var.Get());
    EXPECT_EQ(one->CenterOfGravity(), 5);
    EXPECT_EQ(MakeRef<TFuzzySet>()->CenterOfGravity(), 0);
    EXPECT_EQ(MakeRef<TFuzzySet>()->MeanOfMaxima(), 0);

    // By variable.
    EXPECT_NEAR(m->Defuzzify(), m->CenterOfGravity(), 1e-12);
    var->SetDefuzzificationMethod(TDefuzzificationMethod::dmMeanOfMaxima);
    EXPECT_EQ(m->Defuzzify(), 3);
}

// ---- text, names, variables

TEST(FuzzyText, PointListsAndTermText) {
    auto s = SetOf({{0, 0}, {2.5, 1}});
    s->SetName("t");
    EXPECT_EQ(s->ValuesText(), "((0.0000 0.0000) (2.5000 1.0000) )");
    EXPECT_EQ(s->TermText(), "(t (0.0000 0.0000) (2.5000 1.0000) )");
    EXPECT_EQ(s->PrintForm(), s->TermText());
    EXPECT_EQ(MessageOf<EFzyException>([&] { s->SetName("very"); }),
              "Invalid fuzzy set name, \"very\" is a reserved word");
    for (const char* w : {"+", ">=", "not", "generally", "and-sum", "or"}) EXPECT_THROW(s->SetName(w), EFzyException);
    EXPECT_NO_THROW(s->SetName("zadeh"));
    EXPECT_EQ(MessageOf<EFzyException>([&] { s->GetXRange(2); }), "Invalid index argument to GetXRange.  Index = 2");
    EXPECT_EQ(s->GetXRange(0), 2147483647.0);
    EXPECT_EQ(s->GetXRange(1), -2147483647.0);
}

TEST(FuzzyVariables, PropertiesAutoTermsAndEvents) {
    TFuzzyLogic logic;
    std::vector<std::string> log;
    logic.OnVariableAdded = [&](void*, TFuzzyVariable*) { log.push_back("var+"); };
    logic.OnFuzzySetAdded = [&](void*, TFuzzySet* s) { log.push_back("set+ " + s->Name()); };
    logic.OnFuzzySetDeleted = [&](void*, TFuzzySet* s) { log.push_back("set- " + s->Name()); };
    TFuzzyVariable* v = logic.Items().Add();
    EXPECT_EQ(v->Items().Count(), 3);
    EXPECT_EQ(log, (std::vector<std::string>{"set+ low", "set+ medium", "set+ high", "var+"}));
    ExpectPoints(*v->Items().Find("low"), {{0, 1}, {100, 0}});
    ExpectPoints(*v->Items().Find("medium"), {{0, 0}, {50, 1}, {100, 0}});
    ExpectPoints(*v->Items().Find("high"), {{0, 0}, {100, 1}});
    v->Items().Delete(0);
    EXPECT_EQ(log.back(), "set- low");

    v->SetMinimum(200);
    EXPECT_EQ(v->Maximum(), 200);
    v->SetMaximum(-5);
    EXPECT_EQ(v->Minimum(), -5);
    v->SetThreshold(1.5);
    EXPECT_EQ(v->Threshold(), 1);
    v->SetThreshold(-1);
    EXPECT_EQ(v->Threshold(), 0);
    logic.SetThreshold(1.5);
    EXPECT_EQ(logic.Threshold(), 1);
    EXPECT_EQ(MessageOf<EFzyException>([&] { v->SetItemIndex(5); }), "List index out of bounds (5)");

    // A set outlives its variable and falls back to the default universe.
    TRef<TFuzzySet> kept = v->Items().Find("high");
    logic.Items().Clear();
    EXPECT_EQ(kept->Variable(), nullptr);
    EXPECT_EQ(kept->UniverseMax(), 2147483647.0);
}

TEST(FuzzyVariables, ReferenceCountedFamily) {
    TRef<TIFuzzyVariable> v = MakeRef<TIFuzzyVariable>();
    auto a = v->CreateFuzzySet();
    auto b = v->CreateFuzzySet();
    EXPECT_EQ(a->Name().rfind("FuzzySet", 0), 0u);
    EXPECT_NE(a->Name(), b->Name());
    EXPECT_EQ(a->IVariable(), v.Get());
    EXPECT_EQ(v->Items().Count(), 0);  // created sets are not terms
    v->AddAutoTerms();
    EXPECT_EQ(v->Items().Count(), 3);
    EXPECT_TRUE(v->Items()[1]->Defined());
    // Results of operations on terms stay out of the terms.
    auto u = v->Items()[0]->Union(*v->Items()[2]);
    EXPECT_EQ(v->Items().Count(), 3);
    EXPECT_NE(dynamic_cast<TIFuzzySet*>(u.Get()), nullptr);
    auto c = DynamicRefCast<TIFuzzySet>(TRef<IFuzzySet>(u->CloneSet()));
    ASSERT_TRUE(c);
    EXPECT_TRUE(c->SamePoints(*u));
    EXPECT_EQ(c->HashCode(), u->HashCode());
}

TEST(FuzzyNames, LongUnionChainsAreCheap) {
    // Combining one fact many times nests its name deeply; writing and
    // freeing such a name must not recurse.
    auto a = SetOf({{0, 0}, {1, 1}});
    a->SetName("a");
    TRef<TFuzzySet> acc = a;
    for (int i = 0; i < 200000; ++i) acc = a->Union(*acc);
    EXPECT_EQ(acc->Name().substr(0, 10), "a or [a or");
    acc = nullptr;
}

// ---- equality through values

TEST(FuzzyEquality, StructuralEqualityAndGradedMatch) {
    TRef<TIFuzzyVariable> v = MakeRef<TIFuzzyVariable>();
    v->SetMaximum(10);
    v->SetThreshold(0.3);
    auto a = SetOf({{0, 0}, {4, 1}, {8, 0}}, v.Get());
    auto same = SetOf({{0, 0}, {4.00005, 1}, {8, 0}}, v.Get());
    auto other = SetOf({{2, 0}, {6, 1}, {10, 0}}, v.Get());
    auto far = SetOf({{9, 0}, {10, 1}}, v.Get());
    TIEValue va{TRef<IFuzzySet>(a)}, vsame{TRef<IFuzzySet>(same)}, vother{TRef<IFuzzySet>(other)},
        vfar{TRef<IFuzzySet>(far)};
    TIEValue num(4.0);

    EXPECT_TRUE(va.Equals(&vsame));
    EXPECT_TRUE(vsame.Equals(&va));
    EXPECT_FALSE(va.Equals(&vother));
    EXPECT_TRUE(va.ValueEquals(&vsame));
    EXPECT_FALSE(va.ValueEquals(&num));
    EXPECT_FALSE(num.ValueEquals(&va));
    EXPECT_FALSE(va.Equals(&num));

    EXPECT_TRUE(a->MatchesValue(vother));   // overlap 0.75 >= 0.3
    EXPECT_FALSE(a->MatchesValue(vfar));    // overlap ~0.06
    EXPECT_TRUE(a->MatchesValue(num));      // membership 1 > 0.3
    EXPECT_FALSE(a->MatchesValue(TIEValue(7.9)));
}
