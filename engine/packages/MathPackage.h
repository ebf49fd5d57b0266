// The arithmetic package (`pMath`): numbers in, numbers out, with 32-bit
// wrapping integers and floating-point faults raised as errors.
#pragma once

#include "functions/UserPackage.h"
#include "packages/PackageFunction.h"

namespace ie {

IE_DECLARE_FUNCTION(TAbsFunction);
IE_DECLARE_FUNCTION(TIntegerDivideFunction);
IE_DECLARE_FUNCTION(TDivideFunction);
IE_DECLARE_FUNCTION(TExpFunction);
IE_DECLARE_FUNCTION(TExptFunction);
IE_DECLARE_FUNCTION(TFloatFunction);
IE_DECLARE_FUNCTION(TIntegerFunction);
IE_DECLARE_FUNCTION(TLogFunction);
IE_DECLARE_FUNCTION(TLog10Function);
IE_DECLARE_FUNCTION(TMaxFunction);
IE_DECLARE_FUNCTION(TMinFunction);
IE_DECLARE_FUNCTION(TMinusFunction);
IE_DECLARE_FUNCTION(TModFunction);
IE_DECLARE_FUNCTION(TPiFunction);
IE_DECLARE_FUNCTION(TPlusFunction);
IE_DECLARE_FUNCTION(TRandomFunction);
IE_DECLARE_FUNCTION(TRandomizeFunction);
IE_DECLARE_FUNCTION(TRoundFunction);
IE_DECLARE_FUNCTION(TSeedFunction);
IE_DECLARE_FUNCTION(TSqrtFunction);
IE_DECLARE_FUNCTION(TTimesFunction);

class TMathPackage : public TUserPackage {
public:
    // Creates the functions; with an engine, they are filed in it at once.
    explicit TMathPackage(IReasoner* engine = nullptr);
    void CreateFunctions() override;
};

// Raises the run time's floating-point error when `result` is not finite:
// NaN is an invalid operation, an infinity an overflow. Answers `result`.
double CheckFloatResult(double result);

}  // namespace ie
