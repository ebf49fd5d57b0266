// The business package (`pBusiness`): depreciation and the time value of
// money. Rates are per period; the timing argument is `ptEndOfPeriod` or
// `ptStartOfPeriod`.
#pragma once

#include <span>

#include "functions/UserPackage.h"
#include "packages/PackageFunction.h"

namespace ie {

enum class TBusinessFunctionType : uint8_t {
    bfSlnDepreciation,
    bfSydDepreciation,
    bfDoubleDecliningBalance,
    bfFutureValue,
    bfPresentValue,
    bfPayment,
    bfInterestPayment,
    bfPeriodPayment,
    bfNumberOfPeriods,
    bfInterestRate,
    bfNetPresentValue,
    bfInternalRateOfReturn,
};

class TBusinessFunction : public TIEUserFunction {
public:
    explicit TBusinessFunction(TBusinessFunctionType kind);
    IIEValue Execute(TFunctionCall& call, TIEContext* context) override;

private:
    TBusinessFunctionType fKind;
};

class TBusinessPackage : public TUserPackage {
public:
    explicit TBusinessPackage(IReasoner* engine = nullptr);
    void CreateFunctions() override;
};

// The computations, for the functions and their tests. `start` is true for
// payments at the start of the periods. Each raises EInvalidArgument naming
// the function when an argument is outside its domain or an iteration does
// not converge.
namespace business {

// Iterations (interest-rate from 0.1, internal-rate-of-return from the
// guess): Newton's method, done when a step changes the rate by less than
// kTolerance (relative to the rate, absolute below 1) and the equation holds
// to 1e-9 of the amounts' size; failing after kMaxIterations steps.
inline constexpr double kTolerance = 1e-12;
inline constexpr int kMaxIterations = 100;

double FutureValue(double r, double n, double pmt, double pv, bool start);
double PresentValue(double r, double n, double pmt, double fv, bool start);
double Payment(double r, double n, double pv, double fv, bool start);
double InterestPayment(double r, double period, double n, double pv, double fv, bool start);
double PeriodPayment(double r, double period, double n, double pv, double fv, bool start);
double NumberOfPeriods(double r, double pmt, double pv, double fv, bool start);
double InterestRate(double n, double pmt, double pv, double fv, bool start);
double NetPresentValue(double r, std::span<const double> flows, bool start);
double InternalRateOfReturn(double guess, std::span<const double> flows);

}  // namespace business

}  // namespace ie
