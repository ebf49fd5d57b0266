// The type predicate package (`pPredicate`): parity tests, the kind of a
// value, and ten kind tests served by one class.
#pragma once

#include <string>

#include "functions/UserPackage.h"
#include "packages/PackageFunction.h"

namespace ie {

IE_DECLARE_FUNCTION(TEvenPFunction);
IE_DECLARE_FUNCTION(TOddPFunction);
IE_DECLARE_FUNCTION(TGetValueTypeFunction);

// TRUE when the evaluated argument's kind is in ValueTypes; no conversion is
// tried. The help text follows the name and the set.
class TVerifyTypePFunction : public TIEUserFunction {
public:
    TVerifyTypePFunction();
    TVerifyTypePFunction(const std::string& name, TIETypes valueTypes);

    IIEValue Execute(TFunctionCall& call, TIEContext* context) override;

    TIETypes ValueTypes() const noexcept { return fValueTypes; }
    void SetValueTypes(TIETypes types) { fValueTypes = types; }
    // Renames the function and rebuilds its Comment and ArgumentString.
    void SetFunctionName(const std::string& name) override;

    // The base data followed by the ValueTypes mask as one integer.
    std::string WriteData() const;
    void Assign(const TVerifyTypePFunction& source);

private:
    void RebuildHelp();

    TIETypes fValueTypes;
};

class TPredicatePackage : public TUserPackage {
public:
    // Creates the functions; with an engine, they are filed in it at once.
    explicit TPredicatePackage(IReasoner* engine = nullptr);
    void CreateFunctions() override;
};

}  // namespace ie
