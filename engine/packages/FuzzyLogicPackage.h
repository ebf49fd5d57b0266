// The fuzzy-logic package (`pFuzzyLogic`): fuzzy values from linguistic
// expressions and shapes, fuzzy assertion, union and intersection,
// defuzzification, reading sets and universes, the engine's fuzzy settings
// and the character plot of fuzzy values.
#pragma once

#include <string>

#include "functions/UserPackage.h"
#include "packages/PackageFunction.h"

namespace ie {

class TFuzzySet;
class TInferenceEngine;

IE_DECLARE_FUNCTION(TCreateFuzzySetFunction);

enum class TFuzzyShape { fsGrowthShape, fsDeclineShape, fsPIShape, fsTriangleShape, fsBetaShape };

class TCreateFuzzyShapeFunction : public TIEUserFunction {
public:
    explicit TCreateFuzzyShapeFunction(TFuzzyShape shape = TFuzzyShape::fsTriangleShape);
    IIEValue Execute(TFunctionCall& call, TIEContext* context) override;

private:
    TFuzzyShape fShape;
};

enum class TFuzzyAssertFunctionType { fafAssert, fafAssertUnconditional };

class TFuzzyAssertFunction : public TIEUserFunction {
public:
    explicit TFuzzyAssertFunction(TFuzzyAssertFunctionType type = TFuzzyAssertFunctionType::fafAssert);
    IIEValue Execute(TFunctionCall& call, TIEContext* context) override;

private:
    TFuzzyAssertFunctionType fType;
};

enum class TFuzzyOperationFunctionType {
    fofFuzzyUnion,
    fofFuzzyUnionX,
    fofFuzzyIntersection,
    fofFuzzyIntersectionX
};

class TFuzzyOperationFunction : public TIEUserFunction {
public:
    explicit TFuzzyOperationFunction(TFuzzyOperationFunctionType type = TFuzzyOperationFunctionType::fofFuzzyUnion);
    IIEValue Execute(TFunctionCall& call, TIEContext* context) override;

private:
    TFuzzyOperationFunctionType fType;
};

enum class TDefuzzifyFunctionType { dftMoment, dftMaximum, dftUndecidable, dftCompatibilityIndex };

class TDefuzzifyFunction : public TIEUserFunction {
public:
    explicit TDefuzzifyFunction(TDefuzzifyFunctionType type = TDefuzzifyFunctionType::dftMoment);
    IIEValue Execute(TFunctionCall& call, TIEContext* context) override;

private:
    TDefuzzifyFunctionType fType;
};

enum class TGetFuzzyFunctionType { gffGetFs, gffGetFsLength, gffGetFsX, gffGetFsY, gffGetFsVariable, gffGetFsValue };

class TGetFuzzyFunction : public TIEUserFunction {
public:
    explicit TGetFuzzyFunction(TGetFuzzyFunctionType type = TGetFuzzyFunctionType::gffGetFs);
    IIEValue Execute(TFunctionCall& call, TIEContext* context) override;

private:
    TGetFuzzyFunctionType fType;
};

enum class TUniverseOfDiscourseType { uodGet, uodGetFrom, uodGetTo, uodGetUnits };

class TUniverseOfDiscourseFunction : public TIEUserFunction {
public:
    explicit TUniverseOfDiscourseFunction(TUniverseOfDiscourseType type = TUniverseOfDiscourseType::uodGet);
    IIEValue Execute(TFunctionCall& call, TIEContext* context) override;

private:
    TUniverseOfDiscourseType fType;
};

// The get- and set- pairs of the engine's fuzzy settings: `set` selects the
// setter (one argument, answers the previous value).
#define IE_DECLARE_RW_FUNCTION(Class)                                       \
    class Class : public TIEUserFunction {                                  \
    public:                                                                 \
        explicit Class(bool set = false);                                   \
        IIEValue Execute(TFunctionCall& call, TIEContext* context) override; \
                                                                            \
    private:                                                                \
        bool fSet;                                                          \
    }

IE_DECLARE_RW_FUNCTION(TRWFuzzyInferenceFunction);
IE_DECLARE_RW_FUNCTION(TRWFuzzyCorrelationFunction);
IE_DECLARE_RW_FUNCTION(TRWFuzzyThresholdFunction);
IE_DECLARE_RW_FUNCTION(TRWActivationThresholdFunction);
IE_DECLARE_RW_FUNCTION(TRWFuzzyAutoTerms);
#undef IE_DECLARE_RW_FUNCTION

IE_DECLARE_FUNCTION(TPlotFuzzySetFunction);

class TFuzzyLogicPackage : public TUserPackage {
public:
    // Creates the functions; with an engine, they are filed in it at once.
    explicit TFuzzyLogicPackage(IReasoner* engine = nullptr);
    void CreateFunctions() override;
};

namespace fuzzypkg {

// A fuzzy argument: an integer or fact identifier names a fact of the fact
// base, a fact value is that fact (either gives the fact's fuzzy value);
// anything else must be a fuzzy value.
TRef<TFuzzySet> FuzzyArgument(TInferenceEngine& engine, const IIEValue& value);
// The fuzzy value of a fact: the value of its first fuzzy slot (the first
// item of a multifield, the singleton of a number); "Fact is not a fuzzy
// fact" when it has none.
TRef<TFuzzySet> FactFuzzyValue(TInferenceEngine& engine, const IIEValue& fact);

}  // namespace fuzzypkg

}  // namespace ie
