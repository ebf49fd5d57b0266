/*
 * Turns a TFunctionPackage member into a newly built package object that the caller owns. It
 * switches on the member and constructs the matching package class with make_unique. A member
 * without a case gives nullptr, so callers must check the result before using it.
 */
#include "packages/DefaultPackages.h"

#include "packages/BusinessPackage.h"
#include "packages/FuzzyLogicPackage.h"
#include "packages/MathPackage.h"
#include "packages/MiscPackage.h"
#include "packages/PredicatePackage.h"
#include "packages/StandardPackage.h"
#include "packages/StringPackage.h"
#include "packages/TrigonometryPackage.h"

namespace ie {

// Each package creates its functions when it is constructed.
std::unique_ptr<TUserPackage> CreateDefaultPackage(TFunctionPackage which) {
    switch (which) {
    case TFunctionPackage::pStandard: return std::make_unique<TStandardPackage>();
    case TFunctionPackage::pMath: return std::make_unique<TMathPackage>();
    case TFunctionPackage::pPredicate: return std::make_unique<TPredicatePackage>();
    case TFunctionPackage::pString: return std::make_unique<TStringPackage>();
    case TFunctionPackage::pMiscellaneous: return std::make_unique<TMiscPackage>();
    case TFunctionPackage::pTrigonometry: return std::make_unique<TTrigonometryPackage>();
    case TFunctionPackage::pBusiness: return std::make_unique<TBusinessPackage>();
    case TFunctionPackage::pFuzzyLogic: return std::make_unique<TFuzzyLogicPackage>();
    // Reached only by a value outside the eight listed members. Returning nullptr here is how a
    // package that this build does not carry is reported.
    default: return nullptr;
    }
}

}  // namespace ie
