// Trigonometry. A reciprocal of zero is a float division by zero, and a
// result that is not finite (an argument outside the domain) the run time's
// floating-point error, as in the arithmetic package.
#include "packages/TrigonometryPackage.h"

#include <cmath>
#include <numbers>

#include "packages/MathPackage.h"
#include "values/Exceptions.h"
#include "values/Format.h"
#include "values/ValueVector.h"

namespace ie {

namespace {

// Shared by the angle conversions below; the circular functions themselves take and give radians.
constexpr double kPi = std::numbers::pi;

// Every reciprocal and inverse-reciprocal function goes through here, so an exact zero raises
// EDivByZero instead of producing an infinity; for example acot of 0 raises rather than giving
// pi/2.
double Reciprocal(double x) {
    if (x == 0) throw EDivByZero("Floating point division by zero");
    return 1.0 / x;
}

// Raises only when the cosine is exactly zero; a double argument near pi/2 gives a tiny nonzero
// cosine and so a very large finite secant.
double Sec(double x) { return Reciprocal(std::cos(x)); }
double Csc(double x) { return Reciprocal(std::sin(x)); }
double Cot(double x) { return Reciprocal(std::tan(x)); }
// The argument is inverted before the arc function: asec of 2 is acos of 0.5, about 1.0472. An
// argument strictly between -1 and 1 inverts to a magnitude above 1, and acos then gives NaN.
double Asec(double x) { return std::acos(Reciprocal(x)); }
double Acsc(double x) { return std::asin(Reciprocal(x)); }
double Acot(double x) { return std::atan(Reciprocal(x)); }
double Sech(double x) { return Reciprocal(std::cosh(x)); }
double Csch(double x) { return Reciprocal(std::sinh(x)); }
double Coth(double x) { return Reciprocal(std::tanh(x)); }
// Real results need 0 < x <= 1: asech of 0.5 is acosh of 2, about 1.317, while larger or negative
// arguments invert below 1 and acosh gives NaN.
double Asech(double x) { return std::acosh(Reciprocal(x)); }
double Acsch(double x) { return std::asinh(Reciprocal(x)); }
// acoth of 1 becomes atanh of 1, an infinity, so it fails the finite-result check in Execute
// rather than the zero check here.
double Acoth(double x) { return std::atanh(Reciprocal(x)); }
// 180 degrees give pi; the reverse below multiplies by 180 over pi.
double DegRad(double x) { return x * kPi / 180.0; }
double RadDeg(double x) { return x * 180.0 / kPi; }
// A right angle of 90 degrees is 100 grads, since a full turn is 400 grads against 360 degrees.
double DegGrad(double x) { return x * 400.0 / 360.0; }
double GradDeg(double x) { return x * 360.0 / 400.0; }
// 200 grads, half a turn, give pi.
double GradRad(double x) { return x * kPi / 200.0; }
double RadGrad(double x) { return x * 200.0 / kPi; }
// One cycle is a full turn, so 0.5 cycles give pi and rad-cycle of pi gives 0.5.
double CycleRad(double x) { return x * 2.0 * kPi; }
double RadCycle(double x) { return x / (2.0 * kPi); }

// The library's overloads, as plain function pointers.
double Sin(double x) { return std::sin(x); }
double Cos(double x) { return std::cos(x); }
double Tan(double x) { return std::tan(x); }
double Asin(double x) { return std::asin(x); }
double Acos(double x) { return std::acos(x); }
double Atan(double x) { return std::atan(x); }
double Sinh(double x) { return std::sinh(x); }
double Cosh(double x) { return std::cosh(x); }
double Tanh(double x) { return std::tanh(x); }
double Asinh(double x) { return std::asinh(x); }
double Acosh(double x) { return std::acosh(x); }
double Atanh(double x) { return std::atanh(x); }

}  // namespace

// One class serves all 32 single-argument functions of the package; only the function pointer
// differs, and the argument count is fixed at exactly one.
TUnaryFloatFunction::TUnaryFloatFunction(const char* name, const char* comment, TFloatFn fn) : fFn(fn) {
    fName = name;
    fComment = comment;
    fArgumentString = " <numeric-expression>";
    fMin = 1;
    fMax = 1;
}

// The argument is evaluated and read as a number, so an integer argument is accepted and the
// result is always a float; CheckFloatResult sees the raw double before it is wrapped.
IIEValue TUnaryFloatFunction::Execute(TFunctionCall& call, TIEContext* context) {
    return MakeFloat(CheckFloatResult(fFn(call.Eval(0, context)->AsNumeric())));
}

TAtan2Function::TAtan2Function() {
    fName = "atan2";
    fComment = "Returns the angle in radians of the point whose x is the first and y the second argument";
    fArgumentString = " <numeric-expression> <numeric-expression>";
    fMin = 2;
    fMax = 2;
}

// The first argument is x and the second y, while std::atan2 takes y first; so (atan2 0 1) is pi/2
// and (atan2 1 0) is 0.
IIEValue TAtan2Function::Execute(TFunctionCall& call, TIEContext* context) {
    const double x = call.Eval(0, context)->AsNumeric();
    const double y = call.Eval(1, context)->AsNumeric();
    return MakeFloat(CheckFloatResult(std::atan2(y, x)));
}

THypotenuseFunction::THypotenuseFunction() {
    fName = "hypotenuse";
    fComment = "Returns the square root of the sum of the squares of its two arguments";
    fArgumentString = " <numeric-expression> <numeric-expression>";
    fMin = 2;
    fMax = 2;
}

IIEValue THypotenuseFunction::Execute(TFunctionCall& call, TIEContext* context) {
    const double x = call.Eval(0, context)->AsNumeric();
    const double y = call.Eval(1, context)->AsNumeric();
    // The squares are summed directly: arguments 3 and 4 give the square root of 25, which is 5.
    return MakeFloat(CheckFloatResult(std::sqrt(x * x + y * y)));
}

// The kind picks the name and help text here and the summing rule in Execute; every kind takes
// exactly two multifields.
TDistanceFunction::TDistanceFunction(TDistanceFunctionType kind) : fKind(kind) {
    switch (kind) {
    case TDistanceFunctionType::dfEuclidean:
        fName = "distance";
        fComment = "Returns the Euclidean distance between two points given as multifields";
        break;
    case TDistanceFunctionType::dfSquare:
        fName = "distance-sqr";
        fComment = "Returns the square of the Euclidean distance between two points given as multifields";
        break;
    case TDistanceFunctionType::dfManhattan:
        fName = "distance-manhattan";
        fComment = "Returns the sum of the absolute differences of the items of two multifields";
        break;
    }
    fArgumentString = " <multifield-expression> <multifield-expression>";
    fMin = 2;
    fMax = 2;
}

IIEValue TDistanceFunction::Execute(TFunctionCall& call, TIEContext* context) {
    const IValueVector a = call.Eval(0, context)->AsList();
    const IValueVector b = call.Eval(1, context)->AsList();
    // A missing list counts as empty, so two empty or missing multifields pass the length check
    // and give 0.
    const int n = a ? a->Count() : 0;
    if (n != (b ? b->Count() : 0))
        throw EIEException("Invalid multifield arguments, the two multifields must be of the same length");
    double sum = 0;
    for (int i = 0; i < n; ++i) {
        const double d = a->Item(i)->AsNumeric() - b->Item(i)->AsNumeric();
        // Per item, the Manhattan kind adds the absolute difference and the other two kinds add
        // its square. For (1 2) and (4 6) the differences are -3 and -4: distance-manhattan gives
        // 7 and distance-sqr gives 25.
        sum += fKind == TDistanceFunctionType::dfManhattan ? std::fabs(d) : d * d;
    }
    // Only the Euclidean kind takes the root, so the same pair gives distance 5.
    if (fKind == TDistanceFunctionType::dfEuclidean) sum = std::sqrt(sum);
    return MakeFloat(CheckFloatResult(sum));
}

// The reasoner is optional; the functions are created whether or not one is given.
TTrigonometryPackage::TTrigonometryPackage(IReasoner* engine) {
    if (engine) AddReasoner(engine);
    CreateFunctions();
}

void TTrigonometryPackage::CreateFunctions() {
    struct TUnary {
        const char* name;
        const char* comment;
        TUnaryFloatFunction::TFloatFn fn;
    };
    // Each row becomes one TUnaryFloatFunction; the name is what construct code calls and the
    // comment is its help text.
    static const TUnary kUnary[] = {
        {"sin", "Returns the sine of its argument (radians)", Sin},
        {"cos", "Returns the cosine of its argument (radians)", Cos},
        {"tan", "Returns the tangent of its argument (radians)", Tan},
        {"sec", "Returns the secant (1/cos) of its argument (radians)", Sec},
        {"csc", "Returns the cosecant (1/sin) of its argument (radians)", Csc},
        {"cot", "Returns the cotangent (1/tan) of its argument (radians)", Cot},
        {"asin", "Returns the arc sine of its argument in radians", Asin},
        {"acos", "Returns the arc cosine of its argument in radians", Acos},
        {"atan", "Returns the arc tangent of its argument in radians", Atan},
        {"asec", "Returns the arc secant of its argument in radians", Asec},
        {"acsc", "Returns the arc cosecant of its argument in radians", Acsc},
        {"acot", "Returns the arc cotangent of its argument in radians", Acot},
        {"sinh", "Returns the hyperbolic sine of its argument", Sinh},
        {"cosh", "Returns the hyperbolic cosine of its argument", Cosh},
        {"tanh", "Returns the hyperbolic tangent of its argument", Tanh},
        {"sech", "Returns the hyperbolic secant of its argument", Sech},
        {"csch", "Returns the hyperbolic cosecant of its argument", Csch},
        {"coth", "Returns the hyperbolic cotangent of its argument", Coth},
        {"asinh", "Returns the inverse hyperbolic sine of its argument", Asinh},
        {"acosh", "Returns the inverse hyperbolic cosine of its argument", Acosh},
        {"atanh", "Returns the inverse hyperbolic tangent of its argument", Atanh},
        {"asech", "Returns the inverse hyperbolic secant of its argument", Asech},
        {"acsch", "Returns the inverse hyperbolic cosecant of its argument", Acsch},
        {"acoth", "Returns the inverse hyperbolic cotangent of its argument", Acoth},
        {"deg-rad", "Converts degrees to radians", DegRad},
        {"rad-deg", "Converts radians to degrees", RadDeg},
        {"deg-grad", "Converts degrees to grads", DegGrad},
        {"grad-deg", "Converts grads to degrees", GradDeg},
        {"grad-rad", "Converts grads to radians", GradRad},
        {"rad-grad", "Converts radians to grads", RadGrad},
        {"cycle-rad", "Converts cycles to radians", CycleRad},
        {"rad-cycle", "Converts radians to cycles", RadCycle},
    };
    // Registration follows table order, then come the two-argument functions and the three
    // distance kinds.
    for (const TUnary& u : kUnary) Add<TUnaryFloatFunction>(u.name, u.comment, u.fn);
    Add<TAtan2Function>();
    Add<THypotenuseFunction>();
    Add<TDistanceFunction>(TDistanceFunctionType::dfEuclidean);
    Add<TDistanceFunction>(TDistanceFunctionType::dfSquare);
    Add<TDistanceFunction>(TDistanceFunctionType::dfManhattan);
    TUserPackage::CreateFunctions();
}

}  // namespace ie
