// The trigonometry package (`pTrigonometry`): circular and hyperbolic
// functions, their reciprocals and inverses, angle units, and distances
// between multifields. Every result is a float; angles are in radians.
#pragma once

#include "functions/UserPackage.h"
#include "packages/PackageFunction.h"

namespace ie {

// A function of one number (sin, acosh, deg-rad, ...).
class TUnaryFloatFunction : public TIEUserFunction {
public:
    using TFloatFn = double (*)(double);
    TUnaryFloatFunction(const char* name, const char* comment, TFloatFn fn);
    IIEValue Execute(TFunctionCall& call, TIEContext* context) override;

private:
    TFloatFn fFn;
};

IE_DECLARE_FUNCTION(TAtan2Function);
IE_DECLARE_FUNCTION(THypotenuseFunction);

// distance, distance-sqr and distance-manhattan.
enum class TDistanceFunctionType : uint8_t { dfEuclidean, dfSquare, dfManhattan };

class TDistanceFunction : public TIEUserFunction {
public:
    explicit TDistanceFunction(TDistanceFunctionType kind);
    IIEValue Execute(TFunctionCall& call, TIEContext* context) override;

private:
    TDistanceFunctionType fKind;
};

class TTrigonometryPackage : public TUserPackage {
public:
    explicit TTrigonometryPackage(IReasoner* engine = nullptr);
    void CreateFunctions() override;
};

}  // namespace ie
