// Arithmetic functions. Integer results wrap to 32 bits (computed in 64-bit
// or unsigned arithmetic, never by signed overflow); float faults are not
// tested beforehand but detected on the result and raised.
#include "packages/MathPackage.h"

#include <cmath>
#include <cstdint>

#include "packages/RandomGenerator.h"
#include "values/Exceptions.h"
#include "values/Format.h"

namespace ie {

// ---------------------------------------------------------------- helpers

namespace {

// Messages for floating faults; FloatZeroDivide uses the first, while integer division by zero
// raises EDivByZero with its default message, so the two cases read differently.
const char kFloatZeroDivide[] = "Floating point division by zero";
const char kFloatOverflow[] = "Floating point overflow";

[[noreturn]] void FloatZeroDivide() { throw EDivByZero(kFloatZeroDivide); }
[[noreturn]] void InvalidOp() { throw EInvalidOp(); }

// Keeps the low 32 bits as a signed value: 2147483648 gives -2147483648 and 4294967297 gives 1.
int32_t Wrap32(int64_t v) { return int32_t(uint32_t(uint64_t(v))); }

// Truncation of an accumulator to the 64-bit integer whose low 32 bits are
// the result; outside the 64-bit range the conversion itself is invalid.
int32_t TruncateWrapped(double acc) {
    // Truncates toward zero first, so -2.7 gives -2 and 5e9 gives 5000000000, whose low 32 bits
    // are 705032704; NaN fails both comparisons and raises as an invalid operation, like any value
    // outside [-2^63, 2^63).
    const double t = std::trunc(acc);
    if (!(t >= -9223372036854775808.0 && t < 9223372036854775808.0)) InvalidOp();
    return Wrap32(int64_t(t));
}

// Selects the step Accumulate applies per argument for +, -, *, max and min.
enum class TAccumulation { Plus, Minus, Times, Max, Min };

// Result typing of + - * max min: the accumulator is a double; the result is
// a float when a float-kind argument took part, else the truncated and
// wrapped accumulator.
//
// While every argument so far is an integer and every partial result lies
// within +-2^53, the double accumulator holds an integer exactly, so the same
// value is kept in 64-bit integer arithmetic instead (no conversions, no
// float checks). The first argument or partial result that leaves that range,
// and the first argument that is no integer, hand the exact accumulator over
// to the double arithmetic, which goes on as it would have from the start
// (so does a product that is -0.0 there).
IIEValue Accumulate(const TFunctionCall& call, TIEContext* context, TAccumulation op) {
    // 2^53, the span within which every integer is also exactly a double.
    constexpr int64_t kExact = int64_t(1) << 53;
    // Minus, Max and Min take their first argument as the starting value; Plus starts from 0 and
    // Times from 1, as the next line sets.
    const bool firstIsAcc = op != TAccumulation::Plus && op != TAccumulation::Times;
    int64_t exact = op == TAccumulation::Times ? 1 : 0;
    bool inExact = true;
    double acc = 0.0;
    bool isFloat = false;
    for (int i = 0; i < call.ArgumentCount(); ++i) {
        const IIEValue v = call.Eval(i, context);
        if (inExact && v->Is(TIEType::dtInteger)) {
            const int64_t x = v->RawInteger();
            int64_t r = x;
            bool fits = true;
            // For a seeding first argument r stays x, so it only has to pass the range test.
            if (i > 0 || !firstIsAcc) {
                switch (op) {
                case TAccumulation::Plus: r = exact + x; break;
                case TAccumulation::Minus: r = exact - x; break;
                // Example: in (* -3 0) the zero product does not fit, so the double path computes
                // -3.0 * 0 = -0.0; an int64 overflow also leaves the exact path.
                case TAccumulation::Times:
                    // A zero product with a negative factor is -0.0 in double
                    // arithmetic, which a later float argument would show.
                    fits = !__builtin_mul_overflow(exact, x, &r) && (r != 0 || (exact >= 0 && x >= 0));
                    break;
                case TAccumulation::Max: r = x > exact ? x : exact; break;
                case TAccumulation::Min: r = x < exact ? x : exact; break;
                }
            }
            // An unfit or out-of-range result is not stored: exact still holds the value before
            // this argument, which moves to acc, and the same argument is applied again below in
            // double arithmetic.
            if (fits && r >= -kExact && r <= kExact) {
                exact = r;
                continue;
            }
        }
        // Runs once, at the first argument that leaves the exact path; from then on every
        // argument, integer or not, goes through the double arithmetic.
        if (inExact) {
            acc = double(exact);
            inExact = false;
        }
        const double x = v->AsNumeric();
        const bool xFloat = v->Is(TIEType::dtFloat);
        // The seed's own type decides isFloat, so (- 2.5 1) answers the float 1.5.
        if (i == 0 && firstIsAcc) {
            acc = x;
            isFloat = xFloat;
            continue;
        }
        switch (op) {
        // Example: (+ 1 2.5) keeps exact = 1, then the float moves it to acc = 1.0 and adds 2.5,
        // answering the float 3.5.
        case TAccumulation::Plus: acc += x; isFloat |= xFloat; break;
        case TAccumulation::Minus: acc -= x; isFloat |= xFloat; break;
        case TAccumulation::Times: acc *= x; isFloat |= xFloat; break;
        // isFloat changes only when the argument wins: (max 3 2.0 5) answers the integer 5, since
        // the float 2.0 never becomes the maximum.
        case TAccumulation::Max:
            if (x > acc) { acc = x; isFloat |= xFloat; }
            break;
        case TAccumulation::Min:
            if (x < acc) { acc = x; isFloat |= xFloat; }
            break;
        }
        // Each step is checked at once, so an overflow raises before later arguments are
        // evaluated.
        CheckFloatResult(acc);
    }
    // Example: (- 10 3 4) stays exact throughout and answers the integer 3; with no arguments, +
    // answers 0 and * answers 1.
    if (inExact) return IntegerResult(Wrap32(exact));
    // Repeats the check for an accumulator set only by the seed branch, which skips the check
    // inside the loop.
    CheckFloatResult(acc);
    // An integer-only result that left the exact path is truncated and wrapped, and raises when it
    // lies beyond the 64-bit range.
    return isFloat ? MakeFloat(acc) : IntegerResult(TruncateWrapped(acc));
}

int32_t IntegerArg(const TFunctionCall& call, int i, TIEContext* context) {
    const IIEValue v = call.Eval(i, context);
    // An integer argument is taken as stored; any other value goes through AsInteger.
    return v->Is(TIEType::dtInteger) ? v->RawInteger() : v->AsInteger();
}

double NumericArg(const TFunctionCall& call, int i, TIEContext* context) {
    return call.Eval(i, context)->AsNumeric();
}

// Truncating 32-bit division; the one overflowing quotient wraps.
int32_t DivideTruncating(int32_t a, int32_t b) {
    // Dividing by -1 is done in 64 bits: -2147483648 div -1 gives 2147483648, which wraps back to
    // -2147483648, because that 32-bit quotient cannot be represented.
    if (b == 0) throw EDivByZero();
    if (b == -1) return Wrap32(-int64_t(a));
    // C++ division truncates toward zero, so (div -7 2) is -3.
    return a / b;
}

int32_t RemainderTruncating(int32_t a, int32_t b) {
    if (b == 0) throw EDivByZero();
    // Every remainder by -1 is 0, which also covers -2147483648 mod -1 without evaluating it;
    // other remainders take the dividend's sign, so (mod -7 2) is -1.
    if (b == -1) return 0;
    return a % b;
}

}  // namespace

double CheckFloatResult(double result) {
    // NaN raises EInvalidOp with its default message and an infinity raises it with the overflow
    // text; finite values pass through unchanged.
    if (std::isnan(result)) InvalidOp();
    if (std::isinf(result)) throw EInvalidOp(kFloatOverflow);
    return result;
}

// ---------------------------------------------------------------- functions

TAbsFunction::TAbsFunction() {
    fName = "abs";
    fComment = "Returns the absolute value of its only argument";
    fArgumentString = " <numeric-expression>";
    fMin = 1;
    fMax = 1;
}

IIEValue TAbsFunction::Execute(TFunctionCall& call, TIEContext* context) {
    const IIEValue v = call.Eval(0, context);
    if (v->Is(TIEType::dtInteger)) {
        const int64_t i = v->RawInteger();
        // Negated in 64 bits, so -2147483648 yields 2147483648, which wraps back to -2147483648;
        // integers stay integers and floats stay floats.
        return IntegerResult(Wrap32(i < 0 ? -i : i));
    }
    if (v->Is(TIEType::dtFloat)) return MakeFloat(std::fabs(v->RawFloat()));
    // Any non-numeric argument raises instead of being converted.
    throw EIEException(Format("Expected numeric argument to %s function call", fName));
}

TIntegerDivideFunction::TIntegerDivideFunction() {
    fName = "div";
    fComment = "Returns the value of the first argument divided by each of the subsequent arguments, "
               "using integer division (arg0 div arg1 div arg2...)";
    fArgumentString = " <integer-expression>+";
    fMin = 1;
}

IIEValue TIntegerDivideFunction::Execute(TFunctionCall& call, TIEContext* context) {
    int32_t r = IntegerArg(call, 0, context);
    // Divides left to right, truncating at each step: (div 100 7 2) is 14, then 7.
    for (int i = 1; i < call.ArgumentCount(); ++i) r = DivideTruncating(r, IntegerArg(call, i, context));
    return IntegerResult(r);
}

TDivideFunction::TDivideFunction() {
    fName = "/";
    fComment = "Returns the value of the first argument divided by each of the subsequent arguments "
               "(arg0 / arg1 / arg2...)";
    fArgumentString = " <numeric-expression>+";
    fMin = 1;
}

IIEValue TDivideFunction::Execute(TFunctionCall& call, TIEContext* context) {
    // Always answers a float, even for integer arguments; a single argument comes back as a float.
    double r = NumericArg(call, 0, context);
    for (int i = 1; i < call.ArgumentCount(); ++i) {
        const double d = NumericArg(call, i, context);
        if (d == 0) {
            // A zero divisor raises before any division: (/ 0 0) and a NaN dividend are invalid
            // operations, (/ 1 0) is a division by zero; d == 0 also matches -0.0.
            if (r == 0 || std::isnan(r)) InvalidOp();
            FloatZeroDivide();
        }
        r = CheckFloatResult(r / d);
    }
    return MakeFloat(r);
}

TExpFunction::TExpFunction() {
    fName = "exp";
    fComment = "Returns the value of e raised to the power of its only argument";
    fArgumentString = " <numeric-expression>";
    fMin = 1;
    fMax = 1;
}

IIEValue TExpFunction::Execute(TFunctionCall& call, TIEContext* context) {
    // exp(1000) overflows to infinity and raises; a very negative argument underflows to 0.0 and
    // passes.
    return MakeFloat(CheckFloatResult(std::exp(NumericArg(call, 0, context))));
}

TExptFunction::TExptFunction() {
    fName = "**";
    fComment = "Returns the value of the first argument raised to the power of the second argument";
    fArgumentString = " <numeric-expression> <numeric-expression>";
    fMin = 2;
    fMax = 2;
}

IIEValue TExptFunction::Execute(TFunctionCall& call, TIEContext* context) {
    const double base = NumericArg(call, 0, context);
    const double power = NumericArg(call, 1, context);
    // pow(-8, 0.5) is NaN and raises as invalid; pow(10, 400) is infinite with a nonzero base and
    // raises as overflow.
    const double r = std::pow(base, power);
    // 0 raised to a negative power is a division by zero, not an overflow.
    if (std::isinf(r) && base == 0) FloatZeroDivide();
    return MakeFloat(CheckFloatResult(r));
}

TFloatFunction::TFloatFunction() {
    fName = "float";
    fComment = "Returns its only argument converted to a float";
    fArgumentString = " <numeric-expression>";
    fMin = 1;
    fMax = 1;
}

IIEValue TFloatFunction::Execute(TFunctionCall& call, TIEContext* context) {
    return MakeFloat(NumericArg(call, 0, context));
}

TIntegerFunction::TIntegerFunction() {
    fName = "integer";
    fComment = "Returns its only argument converted to an integer, truncating a float toward zero";
    fArgumentString = " <numeric-expression>";
    fMin = 1;
    fMax = 1;
}

IIEValue TIntegerFunction::Execute(TFunctionCall& call, TIEContext* context) {
    return IntegerResult(IntegerArg(call, 0, context));
}

TLogFunction::TLogFunction() {
    fName = "log";
    fComment = "Returns the natural logarithm of its only argument";
    fArgumentString = " <numeric-expression>";
    fMin = 1;
    fMax = 1;
}

// Logarithms: of 0 a division by zero, of a negative number invalid.
static double CheckedLogarithm(double x, double (*log)(double)) {
    // A NaN argument passes both tests, and its NaN logarithm then raises as invalid.
    if (x == 0) FloatZeroDivide();
    if (x < 0) InvalidOp();
    return CheckFloatResult(log(x));
}

IIEValue TLogFunction::Execute(TFunctionCall& call, TIEContext* context) {
    // A captureless lambda converts to the function pointer and picks the double overload of
    // std::log.
    return MakeFloat(CheckedLogarithm(NumericArg(call, 0, context), [](double x) { return std::log(x); }));
}

TLog10Function::TLog10Function() {
    fName = "log10";
    fComment = "Returns the base 10 logarithm of its only argument";
    fArgumentString = " <numeric-expression>";
    fMin = 1;
    fMax = 1;
}

IIEValue TLog10Function::Execute(TFunctionCall& call, TIEContext* context) {
    return MakeFloat(CheckedLogarithm(NumericArg(call, 0, context), [](double x) { return std::log10(x); }));
}

TMaxFunction::TMaxFunction() {
    fName = "max";
    fComment = "Returns the value of its largest numeric argument";
    fArgumentString = " <numeric-expression>+";
    fMin = 1;
}

IIEValue TMaxFunction::Execute(TFunctionCall& call, TIEContext* context) {
    return Accumulate(call, context, TAccumulation::Max);
}

TMinFunction::TMinFunction() {
    fName = "min";
    fComment = "Returns the value of its smallest numeric argument";
    fArgumentString = " <numeric-expression>+";
    fMin = 1;
}

IIEValue TMinFunction::Execute(TFunctionCall& call, TIEContext* context) {
    return Accumulate(call, context, TAccumulation::Min);
}

TMinusFunction::TMinusFunction() {
    fName = "-";
    fComment = "Returns the value of the first argument minus each of the subsequent arguments "
               "(arg0 - arg1 - arg2...)";
    fArgumentString = " <numeric-expression>+";
    fMin = 1;
}

IIEValue TMinusFunction::Execute(TFunctionCall& call, TIEContext* context) {
    return Accumulate(call, context, TAccumulation::Minus);
}

TModFunction::TModFunction() {
    fName = "mod";
    fComment = "Returns the remainder of the integer division of the first argument by the second";
    fArgumentString = " <integer-expression> <integer-expression>";
    fMin = 2;
    fMax = 2;
}

IIEValue TModFunction::Execute(TFunctionCall& call, TIEContext* context) {
    const int32_t a = IntegerArg(call, 0, context);
    const int32_t b = IntegerArg(call, 1, context);
    return IntegerResult(RemainderTruncating(a, b));
}

TPiFunction::TPiFunction() {
    fName = "PI";
    fComment = "Returns the value of pi (3.141592653589793)";
    fMin = 0;
    fMax = 0;
}

IIEValue TPiFunction::Execute(TFunctionCall&, TIEContext*) { return PiValue(); }

TPlusFunction::TPlusFunction() {
    fName = "+";
    fComment = "Returns the sum of its arguments (arg0 + arg1 + arg2...)";
    fArgumentString = " <numeric-expression>+";
}

IIEValue TPlusFunction::Execute(TFunctionCall& call, TIEContext* context) {
    return Accumulate(call, context, TAccumulation::Plus);
}

TRandomFunction::TRandomFunction() {
    fName = "random";
    fComment = "Returns a random number between <from-integer-expression> and <to-integer-expression>.  "
               "If only one argument is specified, a number between 0 and the <to-integer-expression> is "
               "returned.  If NO arguments are specified, a number between 0 and 65535 is returned";
    fArgumentString = " [[<low-integer-expression>] <high-integer-expression>]";
    fMin = 0;
    fMax = 2;
}

IIEValue TRandomFunction::Execute(TFunctionCall& call, TIEContext* context) {
    switch (call.ArgumentCount()) {
    case 0: return MakeInteger(int32_t(RandomDraw(65536)));
    // With one argument that value is the only thing passed to RandomDraw; with none, 65536 is
    // passed.
    case 1: return MakeInteger(int32_t(RandomDraw(uint32_t(IntegerArg(call, 0, context)))));
    default: {
        // The second argument is a span added to the first, not a bound.
        const uint32_t low = uint32_t(IntegerArg(call, 0, context));
        const uint32_t span = uint32_t(IntegerArg(call, 1, context));
        return MakeInteger(int32_t(low + RandomDraw(span)));
    }
    }
}

TRandomizeFunction::TRandomizeFunction() {
    fName = "randomize";
    fComment = "Sets the seed of the random number generator to its argument, or from the system clock "
               "when no argument is given, and returns TRUE";
    fArgumentString = " [<seed-integer-expression> ]";
    fMin = 0;
    fMax = 1;
}

IIEValue TRandomizeFunction::Execute(TFunctionCall& call, TIEContext* context) {
    // Without an argument RandomizeSeed picks the seed; otherwise the integer's bit pattern is the
    // seed.
    if (call.ArgumentCount() == 0) RandomizeSeed();
    else SetRandomSeed(uint32_t(IntegerArg(call, 0, context)));
    return TrueValue();
}

TRoundFunction::TRoundFunction() {
    fName = "round";
    fComment = "Returns its only argument rounded to the nearest integer value, halves to the even neighbour";
    fArgumentString = " <numeric-expression>";
    fMin = 1;
    fMax = 1;
}

// Answers a float: 2.5 gives 2.0, 3.5 gives 4.0 and -0.5 gives -0.0.
IIEValue TRoundFunction::Execute(TFunctionCall& call, TIEContext* context) {
    // nearbyint rounds by the current mode, which the engine never changes
    // from round-to-nearest-even.
    return MakeFloat(std::nearbyint(NumericArg(call, 0, context)));
}

TSeedFunction::TSeedFunction() {
    fName = "seed";
    fComment = "Sets the seed of the random number generator to its argument and returns TRUE";
    fArgumentString = " <integer-expression>";
    fMin = 1;
    fMax = 1;
}

IIEValue TSeedFunction::Execute(TFunctionCall& call, TIEContext* context) {
    // The integer is reinterpreted as unsigned, so -1 seeds with 4294967295.
    SetRandomSeed(uint32_t(IntegerArg(call, 0, context)));
    return TrueValue();
}

TSqrtFunction::TSqrtFunction() {
    fName = "sqrt";
    fComment = "Returns the square root of its only argument";
    fArgumentString = " <numeric-expression>";
    fMin = 1;
    fMax = 1;
}

IIEValue TSqrtFunction::Execute(TFunctionCall& call, TIEContext* context) {
    const double x = NumericArg(call, 0, context);
    // -0.0 is not below 0, so it passes and its root is -0.0.
    if (x < 0) InvalidOp();
    return MakeFloat(CheckFloatResult(std::sqrt(x)));
}

TTimesFunction::TTimesFunction() {
    fName = "*";
    fComment = "Returns the product of its arguments (arg0 * arg1 * arg2...)";
    fArgumentString = " <numeric-expression>+";
}

IIEValue TTimesFunction::Execute(TFunctionCall& call, TIEContext* context) {
    return Accumulate(call, context, TAccumulation::Times);
}

// ---------------------------------------------------------------- package

TMathPackage::TMathPackage(IReasoner* engine) {
    if (engine) AddReasoner(engine);
    CreateFunctions();
}

void TMathPackage::CreateFunctions() {
    Add<TAbsFunction>();
    Add<TIntegerDivideFunction>();
    Add<TDivideFunction>();
    Add<TExpFunction>();
    Add<TExptFunction>();
    Add<TFloatFunction>();
    Add<TIntegerFunction>();
    Add<TLogFunction>();
    Add<TLog10Function>();
    Add<TMaxFunction>();
    Add<TMinFunction>();
    Add<TMinusFunction>();
    Add<TModFunction>();
    Add<TPiFunction>();
    Add<TPlusFunction>();
    Add<TRandomFunction>();
    Add<TRandomizeFunction>();
    Add<TRoundFunction>();
    Add<TSeedFunction>();
    Add<TSqrtFunction>();
    Add<TTimesFunction>();
    TUserPackage::CreateFunctions();
}

}  // namespace ie
