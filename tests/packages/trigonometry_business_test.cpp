// The trigonometry and business packages through a real engine: results of
// every kind of function, the domain faults, and the iterations' answers
// checked against the equations they solve.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "packages/BusinessPackage.h"
#include "packages/StandardTestEngine.h"

namespace ie {
namespace {

using test::TCase;

// One numeric row: the source text and the double it should evaluate to.
struct TNumberCase {
    const char* text;
    double expected;
};

class TrigBusinessTest : public test::StandardEngineTest {
protected:
    // Evaluates text and answers its numeric reading, for results that are combined with others
    // before checking.
    double Number(const std::string& text) { return engine.Eval(text)->AsNumeric(); }
    // Every result must be a dtFloat, even where the value is whole (cos 0 is 1.0). The allowed
    // error is relative above 1: with the default 1e-9, an expected 1000 allows 1e-6, while an
    // expected 0 allows 1e-9.
    void ExpectNumbers(std::initializer_list<TNumberCase> cases, double tolerance = 1e-9) {
        for (const TNumberCase& c : cases) {
            // Labels any failure inside the loop with the source text of its row.
            SCOPED_TRACE(c.text);
            IIEValue v = engine.Eval(c.text);
            EXPECT_TRUE(v->Is(TIEType::dtFloat)) << v->PrintForm();
            EXPECT_NEAR(v->AsNumeric(), c.expected, tolerance * std::fmax(1.0, std::fabs(c.expected)));
        }
    }
};

constexpr double kPi = std::numbers::pi;

TEST_F(TrigBusinessTest, TrigonometryResults) {
    // Expected values come from the <cmath> identities: the reciprocal functions are 1 over their
    // base function, and their inverses are the base inverse of the reciprocal argument (asec 2 =
    // acos 0.5). deg-grad uses 400 grads per turn, so 90 degrees is 100 grads.
    ExpectNumbers({
        {"(sin 0)", 0.0},
        {"(cos 0)", 1.0},
        {"(tan 1)", std::tan(1.0)},
        {"(sec 1)", 1 / std::cos(1.0)},
        {"(csc 1)", 1 / std::sin(1.0)},
        {"(cot 1)", 1 / std::tan(1.0)},
        {"(asin 1)", kPi / 2},
        {"(acos 1)", 0.0},
        {"(atan 1)", kPi / 4},
        {"(asec 2)", std::acos(0.5)},
        {"(acsc 2)", std::asin(0.5)},
        {"(acot 2)", std::atan(0.5)},
        {"(sinh 1)", std::sinh(1.0)},
        {"(cosh 1)", std::cosh(1.0)},
        {"(tanh 1)", std::tanh(1.0)},
        {"(sech 1)", 1 / std::cosh(1.0)},
        {"(csch 1)", 1 / std::sinh(1.0)},
        {"(coth 1)", 1 / std::tanh(1.0)},
        {"(asinh 1)", std::asinh(1.0)},
        {"(acosh 2)", std::acosh(2.0)},
        {"(atanh 0.5)", std::atanh(0.5)},
        {"(asech 0.5)", std::acosh(2.0)},
        {"(acsch 2)", std::asinh(0.5)},
        {"(acoth 2)", std::atanh(0.5)},
        // x first, y second: the point (-1, 0) lies at pi, (0, 1) at pi/2
        {"(atan2 -1 0)", kPi},
        {"(atan2 0 1)", kPi / 2},
        {"(hypotenuse 3 4)", 5.0},
        {"(deg-rad 180)", kPi},
        {"(rad-deg 3.141592653589793)", 180.0},
        {"(deg-grad 90)", 100.0},
        {"(grad-deg 100)", 90.0},
        {"(grad-rad 200)", kPi},
        {"(rad-grad 3.141592653589793)", 200.0},
        {"(cycle-rad 1)", 2 * kPi},
        {"(rad-cycle 3.141592653589793)", 0.5},
        {"(distance (create$ 0 0) (create$ 3 4))", 5.0},
        {"(distance-sqr (create$ 1 2 3) (create$ 4 6 3))", 25.0},
        {"(distance-manhattan (create$ 0 0) (create$ 3 -4))", 7.0},
        {"(distance (create$) (create$))", 0.0},
    });
}

// Domain errors become messages. cot 0 divides by tan 0 = 0, and csch 0 divides by sinh 0 = 0;
// lists of different lengths have no distance.
TEST_F(TrigBusinessTest, TrigonometryFaults) {
    const TCase cases[] = {
        {"(asin 2)", "Invalid floating point operation"},
        {"(acosh 0.5)", "Invalid floating point operation"},
        {"(cot 0)", "Floating point division by zero"},
        {"(csch 0)", "Floating point division by zero"},
        {"(distance (create$ 1 2) (create$ 1))",
         "Invalid multifield arguments, the two multifields must be of the same length"},
    };
    // Each fault row is checked through the fixture's Error helper, which answers the message of
    // the failed evaluation.
    for (const TCase& c : cases) EXPECT_EQ(Error(c.text), c.expected) << c.text;
}

TEST_F(TrigBusinessTest, DepreciationAndClosedForms) {
    // Straight line gives (1000 - 100) / 9 = 100. For declining balance in period 3, e = 0.36
    // gives 0.4 * 360 = 144. In period 5, e = 0.1296 gives 51.84, capped at 129.6 - 100 = 29.6.
    // With salvage 900 in period 2, the cap 600 - 900 is negative and the result is 0. With a life
    // of 2, period 1 is capped at 1000 - 100 = 900. Future value at 10%: 100 * 1.1 + 100 = 210, or
    // 231 when each payment earns one more period. Payment: 100 / (1 - 1.1^-2) = 576.19...
    ExpectNumbers({
        {"(sln-depreciation 1000 100 9)", 100.0},
        // 2(5 - 1 + 1)(1000 - 100)/(5 * 6)
        {"(syd-depreciation 1000 100 5 1)", 300.0},
        {"(syd-depreciation 1000 100 5 6)", 0.0},
        {"(syd-depreciation 100 100 5 1)", 0.0},
        // e = 0.6^(period - 1); 0.4 * 1000 * e, capped by 1000 e - salvage
        {"(double-declining-balance 1000 100 5 1)", 400.0},
        {"(double-declining-balance 1000 100 5 3)", 144.0},
        {"(double-declining-balance 1000 100 5 5)", 29.6},
        {"(double-declining-balance 1000 900 5 2)", 0.0},
        {"(double-declining-balance 1000 100 2 1)", 900.0},
        {"(double-declining-balance 1000 100 2 2)", 0.0},
        {"(future-value 0 10 -100 0 ptEndOfPeriod)", 1000.0},
        {"(future-value 0.1 2 -100 0 ptEndOfPeriod)", 210.0},
        {"(future-value 0.1 2 -100 0 ptStartOfPeriod)", 231.0},
        {"(future-value 0.1 1 0 -100 ptEndOfPeriod)", 110.0},
        {"(present-value 0.1 1 0 -110 ptEndOfPeriod)", 100.0},
        {"(payment 0 4 1000 0 ptEndOfPeriod)", -250.0},
        {"(payment 0.1 2 -1000 0 ptEndOfPeriod)", 576.19047619047619},
        {"(net-present-value 0.1 (create$ 110 121) ptEndOfPeriod)", 200.0},
        {"(net-present-value 0.1 (create$ 100 110) ptStartOfPeriod)", 200.0},
        {"(number-of-periods 0 -100 1000 0 ptEndOfPeriod)", 10.0},
    });
}

// A loan of 1000 over 3 periods: the interest parts are the rate times the
// balance owed, and interest plus principal is the payment; the principal
// parts pay back the loan.
TEST_F(TrigBusinessTest, InterestAndPrincipalSplitThePayment) {
    // Both payment timings must satisfy the same split of the payment.
    for (const char* timing : {"ptEndOfPeriod", "ptStartOfPeriod"}) {
        SCOPED_TRACE(timing);
        const std::string t = timing;
        // The payment on 1000 owed at 5% over 3 periods, which comes out with the sign opposite to
        // the balance.
        const double pmt = Number("(payment 0.05 3 1000 0 " + t + ")");
        double principal = 0;
        double balance = 1000;
        for (int p = 1; p <= 3; ++p) {
            // Arguments are rate, period, periods, present value, future value and timing; the
            // closing parenthesis is appended here so only the function name is prefixed.
            const std::string args = "0.05 " + std::to_string(p) + " 3 1000 0 " + t + ")";
            const double interest = Number("(interest-payment " + args);
            const double part = Number("(period-payment " + args);
            EXPECT_NEAR(interest + part, pmt, 1e-9);
            // At the start of a period the payment is made before interest accrues, so the
            // interest is on the balance already reduced by the payment.
            const double owed = t == "ptStartOfPeriod" ? balance + pmt : balance;
            EXPECT_NEAR(interest, -0.05 * owed, 1e-9) << p;
            // The principal parts have the payment's sign, so adding them runs the balance down
            // toward zero.
            balance += part;
            principal += part;
        }
        // The three principal parts together repay exactly the 1000 lent and leave nothing owed.
        EXPECT_NEAR(principal, -1000.0, 1e-9);
        EXPECT_NEAR(balance, 0.0, 1e-9);
    }
}

TEST_F(TrigBusinessTest, IterationsSolveTheirEquations) {
    // interest-rate answers the rate whose future value balances.
    const double rate = Number("(interest-rate 10 -100 500 0 ptEndOfPeriod)");
    // The solved rate is fed back into the library's own future value, which must come out at
    // zero.
    EXPECT_NEAR(business::FutureValue(rate, 10, -100, 500, false), 0.0, 1e-7);
    // Inverts the payment row of the closed-form test: 576.19... paid twice on 1000 recovers the
    // 10% rate.
    EXPECT_NEAR(Number("(interest-rate 2 -576.19047619047619 1000 0 ptEndOfPeriod)"), 0.1, 1e-9);
    // At the start of each period, 100 growing for two periods to 121 means 1.1^2, so the rate is
    // 0.1.
    EXPECT_NEAR(Number("(interest-rate 2 0 -100 121 ptStartOfPeriod)"), 0.1, 1e-9);
    // number-of-periods is the inverse of future-value.
    EXPECT_NEAR(Number("(number-of-periods 0.1 -100 0 210 ptEndOfPeriod)"), 2.0, 1e-9);
    // Reverses the start-of-period future value row: 231 is reached after exactly 2 periods.
    EXPECT_NEAR(Number("(number-of-periods 0.1 -100 0 231 ptStartOfPeriod)"), 2.0, 1e-9);
    // The internal rate of return zeroes the net present value.
    EXPECT_NEAR(Number("(internal-rate-of-return 0.1 (create$ -100 110))"), 0.1, 1e-9);
    // A four-flow case with no simple closed form, so the answer is checked by its defining
    // property instead.
    const double irr = Number("(internal-rate-of-return 0.05 (create$ -1000 300 400 500))");
    const double flows[] = {-1000, 300, 400, 500};
    // The same flows discounted at the solved rate must net to zero.
    EXPECT_NEAR(business::NetPresentValue(irr, flows, false), 0.0, 1e-7);
}

TEST_F(TrigBusinessTest, BusinessFaultsNameTheFunction) {
    // Messages name the internal routine (FutureValue) rather than the keyword. A rate of -1 makes
    // the growth factor 0. Periods 0 and 4 fall outside 1..3 for a 3-period loan. The last row
    // divides the cost by a life of 0.
    const TCase cases[] = {
        {"(future-value -1 2 -100 0 ptEndOfPeriod)", "Invalid argument to FutureValue"},
        {"(future-value 10 100 -100 0 ptEndOfPeriod)", "Invalid argument to FutureValue"},
        {"(present-value -2 2 -100 0 ptEndOfPeriod)", "Invalid argument to PresentValue"},
        {"(payment -1 2 1000 0 ptEndOfPeriod)", "Invalid argument to Payment"},
        {"(payment 0.1 0 1000 0 ptEndOfPeriod)", "Invalid argument to Payment"},
        {"(interest-payment 0.05 0 3 1000 0 ptEndOfPeriod)", "Invalid argument to InterestPayment"},
        {"(interest-payment 0.05 4 3 1000 0 ptEndOfPeriod)", "Invalid argument to InterestPayment"},
        {"(period-payment -1 1 3 1000 0 ptEndOfPeriod)", "Invalid argument to PeriodPayment"},
        {"(number-of-periods -1 -100 0 0 ptEndOfPeriod)", "Invalid argument to NumberOfPeriods"},
        {"(number-of-periods 0.1 0 0 100 ptEndOfPeriod)", "Invalid argument to NumberOfPeriods"},
        // the payments never reach the value: no logarithm
        {"(number-of-periods 0.1 10 -1000 0 ptEndOfPeriod)", "Invalid argument to NumberOfPeriods"},
        {"(net-present-value -1 (create$ 1 2) ptEndOfPeriod)", "Invalid argument to NetPresentValue"},
        // flows of one sign have no rate of return
        {"(internal-rate-of-return 0.1 (create$ 100 100))", "Invalid argument to InternalRateOfReturn"},
        {"(interest-rate 10 100 100 100 ptEndOfPeriod)", "Invalid argument to InterestRate"},
        {"(interest-rate 0 -100 500 0 ptEndOfPeriod)", "Invalid argument to InterestRate"},
        {"(future-value 0.1 2 -100 0 ptMiddle)", "Invalid payment time: ptMiddle"},
        {"(sln-depreciation 1000 100 0)", "Floating point division by zero"},
    };
    // Each business fault must produce exactly its message; the row text labels any mismatch.
    for (const TCase& c : cases) EXPECT_EQ(Error(c.text), c.expected) << c.text;
}

}  // namespace
}  // namespace ie
