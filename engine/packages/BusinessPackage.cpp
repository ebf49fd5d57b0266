// Depreciation and time value of money. g = (1 + r)^n is the growth over n
// periods and A the annuity factor (g - 1)/r, with its series expansion for
// rates near zero; payments at the start of the periods grow one period
// more. A balance after k periods is pv*g + pmt*A (the future value with
// the opposite sign), which gives the interest and principal of a period.
#include "packages/BusinessPackage.h"

#include <cmath>
#include <vector>

#include "packages/MathPackage.h"
#include "values/Exceptions.h"
#include "values/Format.h"
#include "values/ValueVector.h"

namespace ie {

namespace business {

namespace {

// Every domain error is raised as EInvalidArgument carrying the public function's name.
[[noreturn]] void Invalid(const char* function) { throw EInvalidArgument(function); }

// 1 + r is the base of pow and a divisor, so it must stay positive; the negated test also rejects
// NaN.
void CheckRate(double r, const char* function) {
    if (!(r > -1.0)) Invalid(function);
}

double Growth(double r, double n) { return std::pow(1.0 + r, n); }

// For |r| below 6.1e-5, the first two series terms replace (g - 1)/r, which would lose digits to
// cancellation. For example, r = 0.05 and n = 2 give (1.1025 - 1)/0.05 = 2.05, and start timing
// makes that 2.1525.
double Annuity(double r, double n, bool start) {
    double a;
    if (r == 0) a = n;
    else if (std::fabs(r) < 6.1e-5) a = n * (1.0 + r * (n - 1.0) / 2.0);
    else a = (Growth(r, n) - 1.0) / r;
    return start ? a * (1.0 + r) : a;
}

// Turns overflow or NaN in a result into the named error.
double Finite(double v, const char* function) {
    if (!std::isfinite(v)) Invalid(function);
    return v;
}

// Newton's method on f with slope df from r; the rate stays above -1. A
// rate is the answer when a full Newton step changes it by less than the
// tolerance and f there is zero to the precision of `scale` (the size of
// the amounts involved), so steps that merely creep towards -1 are no answer.
template <class F, class D>
double Solve(double r, F f, D df, double scale, const char* function) {
    for (int i = 0; i < kMaxIterations; ++i) {
        const double value = f(r);
        const double slope = df(r);
        // A flat or non-finite slope gives no Newton step, so the search fails at once.
        if (slope == 0 || !std::isfinite(slope) || !std::isfinite(value)) Invalid(function);
        double next = r - value / slope;
        if (!std::isfinite(next)) Invalid(function);
        const bool clamped = next <= -1.0;
        // For example, from r = 0.2 a step landing on -1.3 is replaced by -0.4. A clamped step
        // never ends the search.
        if (clamped) next = (r - 1.0) / 2.0;  // halfway to the pole instead of past it
        const double step = std::fabs(next - r);
        r = next;
        // Both tests must hold: a small step and a near-zero residual relative to the amounts.
        if (!clamped && step < kTolerance * std::fmax(1.0, std::fabs(r)) && std::fabs(f(r)) <= 1e-9 * scale)
            return r;
    }
    // Reached only after kMaxIterations steps that did not meet both tests.
    Invalid(function);
}

// The interest of one period of a loan paid back in equal payments.
double PeriodInterest(double r, double period, double n, double pv, double fv, bool start, const char* function) {
    CheckRate(r, function);
    // period runs from 1 to n. The balance before it is the one left after period - 1 payments.
    if (period < 1 || period > n) Invalid(function);
    const double pmt = Payment(r, n, pv, fv, start);
    const double balance = pv * Growth(r, period - 1) + pmt * Annuity(r, period - 1, start);
    // Interest is charged on the opening balance, with the start-of-period payment applied first.
    // For example, r = 0.1, n = 2, pv = 100 and end timing give pmt = -57.619. Period 1 interest
    // is -10, and period 2 interest is -0.1 * 52.381 = -5.238.
    return -r * (start ? balance + pmt : balance);
}

}  // namespace

double FutureValue(double r, double n, double pmt, double pv, bool start) {
    CheckRate(r, "FutureValue");
    const double g = Growth(r, n);
    // Growth beyond 1e16 is rejected before the result is formed.
    if (g > 1e16) Invalid("FutureValue");
    // Uses the opposite sign of the balance: r = 0.1, n = 2, pmt = 0 and pv = -100 give 121.
    return Finite(-pmt * Annuity(r, n, start) - pv * g, "FutureValue");
}

double PresentValue(double r, double n, double pmt, double fv, bool start) {
    CheckRate(r, "PresentValue");
    const double g = Growth(r, n);
    // g is zero only when pow underflows, and dividing by it would give no value.
    if (g == 0) Invalid("PresentValue");
    return Finite((-pmt * Annuity(r, n, start) - fv) / g, "PresentValue");
}

double Payment(double r, double n, double pv, double fv, bool start) {
    CheckRate(r, "Payment");
    const double a = Annuity(r, n, start);
    // The annuity factor is zero when n is 0, whatever the rate, so no payment exists.
    if (a == 0) Invalid("Payment");
    return Finite((-pv * Growth(r, n) - fv) / a, "Payment");
}

double InterestPayment(double r, double period, double n, double pv, double fv, bool start) {
    return Finite(PeriodInterest(r, period, n, pv, fv, start, "InterestPayment"), "InterestPayment");
}

double PeriodPayment(double r, double period, double n, double pv, double fv, bool start) {
    const double interest = PeriodInterest(r, period, n, pv, fv, start, "PeriodPayment");
    // Principal is the payment less its interest; in the period-2 example, -57.619 + 5.238 =
    // -52.381.
    return Finite(Payment(r, n, pv, fv, start) - interest, "PeriodPayment");
}

double NumberOfPeriods(double r, double pmt, double pv, double fv, bool start) {
    CheckRate(r, "NumberOfPeriods");
    // pmt is grown by one period for start timing. Solving pv*g + pmt*A + fv = 0 for g gives g = 1
    // - r(fv + pv)/f.
    const double f = (start ? pmt * (1.0 + r) : pmt) + pv * r;
    if (f == 0) Invalid("NumberOfPeriods");
    // Near a zero rate, the balance is linear in n: pv + pmt*n + fv = 0.
    if (std::fabs(r) < 6.1e-5) return Finite(-(fv + pv) / f, "NumberOfPeriods");
    const double x = 1.0 - r * (fv + pv) / f;
    if (!(x > 0)) Invalid("NumberOfPeriods");
    // For example, r = 0.1, pmt = -57.619 and pv = 100 give f = -47.619, x = 1.21, and n = log
    // 1.21 / log 1.1 = 2.
    return Finite(std::log(x) / std::log(1.0 + r), "NumberOfPeriods");
}

double InterestRate(double n, double pmt, double pv, double fv, bool start) {
    // Zero or negative periods, or NaN, are rejected before any iteration.
    if (!(n > 0)) Invalid("InterestRate");
    // The future value of the payments and the present value, which is 0 at the rate.
    auto balance = [=](double r) { return pv * Growth(r, n) + pmt * Annuity(r, n, start) + fv; };
    auto slope = [=](double r) {
        // A central difference with a step relative to the rate, absolute below 1, stands in for
        // the derivative.
        const double h = 1e-7 * std::fmax(1.0, std::fabs(r));
        return (balance(r + h) - balance(r - h)) / (2 * h);
    };
    // The residual test is measured against the total size of the amounts; the 1e-300 floor keeps
    // that tolerance above zero when all amounts are zero.
    const double scale = std::fabs(pv) + std::fabs(pmt) * n + std::fabs(fv);
    return Solve(0.1, balance, slope, std::fmax(scale, 1e-300), "InterestRate");
}

double NetPresentValue(double r, std::span<const double> flows, bool start) {
    CheckRate(r, "NetPresentValue");
    double sum = 0;
    // End timing discounts the first flow one period, and start timing leaves it as is. For
    // example, r = 0.1 with flows {-100, 110} and start timing gives -100 + 100 = 0.
    double discount = start ? 1.0 : 1.0 / (1.0 + r);
    for (double cf : flows) {
        sum += cf * discount;
        discount /= 1.0 + r;
    }
    return Finite(sum, "NetPresentValue");
}

double InternalRateOfReturn(double guess, std::span<const double> flows) {
    CheckRate(guess, "InternalRateOfReturn");
    // Always uses end timing, so flows {-100, 110} have their return at r = 0.1.
    auto npv = [&](double r) {
        double sum = 0, d = 1.0 / (1.0 + r);
        for (double cf : flows) {
            sum += cf * d;
            d /= 1.0 + r;
        }
        return sum;
    };
    auto slope = [&](double r) {
        // The exact derivative: flow i discounted by (1+r)^-(i+1) has slope
        // -(i+1)·cf·(1+r)^-(i+2). Empty flows give a zero slope and so an error.
        double sum = 0, d = 1.0 / ((1.0 + r) * (1.0 + r));
        for (size_t i = 0; i < flows.size(); ++i) {
            sum -= double(i + 1) * flows[i] * d;
            d /= 1.0 + r;
        }
        return sum;
    };
    double scale = 0;
    for (double cf : flows) scale += std::fabs(cf);
    return Solve(guess, npv, slope, std::fmax(scale, 1e-300), "InternalRateOfReturn");
}

}  // namespace business

// ---------------------------------------------------------------- functions

namespace {

// One row per function type, where count is both the minimum and the maximum number of arguments.
struct TBusinessInfo {
    const char* name;
    const char* comment;
    const char* synopsis;
    int count;
};

// Indexed by int(kind), so the rows must follow the enum order.
const TBusinessInfo kInfo[] = {
    {"sln-depreciation", "Returns the straight-line depreciation of an asset for one period",
     " <cost> <salvage> <life>", 3},
    {"syd-depreciation", "Returns the sum-of-years'-digits depreciation of an asset for a period",
     " <cost> <salvage> <life> <period>", 4},
    {"double-declining-balance", "Returns the double-declining-balance depreciation of an asset for a period",
     " <cost> <salvage> <life> <period>", 4},
    {"future-value", "Returns the future value of an investment", " <rate> <periods> <payment> <present-value> <timing>",
     5},
    {"present-value", "Returns the present value of an investment",
     " <rate> <periods> <payment> <future-value> <timing>", 5},
    {"payment", "Returns the payment per period of a loan or investment",
     " <rate> <periods> <present-value> <future-value> <timing>", 5},
    {"interest-payment", "Returns the interest part of the payment of one period",
     " <rate> <period> <periods> <present-value> <future-value> <timing>", 6},
    {"period-payment", "Returns the principal part of the payment of one period",
     " <rate> <period> <periods> <present-value> <future-value> <timing>", 6},
    {"number-of-periods", "Returns the number of periods of an investment",
     " <rate> <payment> <present-value> <future-value> <timing>", 5},
    {"interest-rate", "Returns the interest rate per period of an investment",
     " <periods> <payment> <present-value> <future-value> <timing>", 5},
    {"net-present-value", "Returns the net present value of a series of cash flows",
     " <rate> <cash-flows-multifield> <timing>", 3},
    {"internal-rate-of-return", "Returns the internal rate of return of a series of cash flows",
     " <guess> <cash-flows-multifield>", 2},
};

// Only these two symbol texts are accepted; anything else raises EIEException with the text.
bool StartTiming(const IIEValue& v) {
    const std::string s = v->AsString();
    if (s == "ptStartOfPeriod") return true;
    if (s == "ptEndOfPeriod") return false;
    throw EIEException(Format("Invalid payment time: %s", s));
}

std::vector<double> CashFlows(const IIEValue& v) {
    const IValueVector list = v->AsList();
    std::vector<double> flows;
    // A null list yields no flows; each item is read as a number.
    for (int i = 0; list && i < list->Count(); ++i) flows.push_back(list->Item(i)->AsNumeric());
    return flows;
}

double SydDepreciation(double cost, double salvage, double life, double period) {
    if (period <= 0 || period > life || salvage >= cost) return 0;
    // For example, cost 1000, salvage 100 and life 3 give 450, 300 and 150 for periods 1 to 3,
    // which together make 900.
    return 2 * (life - period + 1) * (cost - salvage) / (life * (life + 1));
}

double DoubleDecliningBalance(double cost, double salvage, double life, double period) {
    if (period <= 0 || period > life || life <= 0 || salvage >= cost) return 0;
    // A life of 2 or less means a rate of 2/life of at least 1, so the whole depreciable amount
    // falls in period 1.
    if (life <= 2) return period == 1 ? cost - salvage : 0;
    // e is the part of the cost still on the books after period - 1 periods at rate 2/life.
    const double e = std::pow(1.0 - 2.0 / life, period - 1);
    double d = 2.0 / life * cost * e;
    // Caps the charge so the book value cost*e - d does not drop below salvage. For example, cost
    // 1000, life 5 and period 3 give e = 0.36 and d = 144.
    if (d > cost * e - salvage) d = cost * e - salvage;
    return d < 0 ? 0 : d;
}

}  // namespace

TBusinessFunction::TBusinessFunction(TBusinessFunctionType kind) : fKind(kind) {
    const TBusinessInfo& info = kInfo[int(kind)];
    fName = info.name;
    fComment = info.comment;
    fArgumentString = info.synopsis;
    fMin = info.count;
    // Each function takes exactly its fixed number of arguments.
    fMax = info.count;
}

IIEValue TBusinessFunction::Execute(TFunctionCall& call, TIEContext* context) {
    std::vector<IIEValue> a;
    // All arguments are evaluated in order before the kind is examined.
    for (int i = 0; i < call.ArgumentCount(); ++i) a.push_back(call.Eval(i, context));
    auto num = [&](int i) { return a[size_t(i)]->AsNumeric(); };
    using T = TBusinessFunctionType;
    namespace b = business;
    double r = 0;
    switch (fKind) {
    case T::bfSlnDepreciation:
        // Raised explicitly, because a floating division would yield infinity instead.
        if (num(2) == 0) throw EDivByZero("Floating point division by zero");
        r = (num(0) - num(1)) / num(2);
        break;
    case T::bfSydDepreciation: r = SydDepreciation(num(0), num(1), num(2), num(3)); break;
    case T::bfDoubleDecliningBalance: r = DoubleDecliningBalance(num(0), num(1), num(2), num(3)); break;
    case T::bfFutureValue: r = b::FutureValue(num(0), num(1), num(2), num(3), StartTiming(a[4])); break;
    case T::bfPresentValue: r = b::PresentValue(num(0), num(1), num(2), num(3), StartTiming(a[4])); break;
    case T::bfPayment: r = b::Payment(num(0), num(1), num(2), num(3), StartTiming(a[4])); break;
    case T::bfInterestPayment:
        r = b::InterestPayment(num(0), num(1), num(2), num(3), num(4), StartTiming(a[5]));
        break;
    case T::bfPeriodPayment: r = b::PeriodPayment(num(0), num(1), num(2), num(3), num(4), StartTiming(a[5])); break;
    case T::bfNumberOfPeriods: r = b::NumberOfPeriods(num(0), num(1), num(2), num(3), StartTiming(a[4])); break;
    case T::bfInterestRate: r = b::InterestRate(num(0), num(1), num(2), num(3), StartTiming(a[4])); break;
    case T::bfNetPresentValue: r = b::NetPresentValue(num(0), CashFlows(a[1]), StartTiming(a[2])); break;
    case T::bfInternalRateOfReturn: r = b::InternalRateOfReturn(num(0), CashFlows(a[1])); break;
    }
    return MakeFloat(CheckFloatResult(r));
}

TBusinessPackage::TBusinessPackage(IReasoner* engine) {
    if (engine) AddReasoner(engine);
    CreateFunctions();
}

void TBusinessPackage::CreateFunctions() {
    // One function per enum value up to bfInternalRateOfReturn, so a kind placed after it would
    // not be registered.
    for (int k = 0; k <= int(TBusinessFunctionType::bfInternalRateOfReturn); ++k)
        Add<TBusinessFunction>(TBusinessFunctionType(k));
    TUserPackage::CreateFunctions();
}

}  // namespace ie
