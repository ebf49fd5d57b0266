/*
 * Defines the name tables declared in FuzzyTypes.h and the case-sensitive lookups that turn a text
 * into its position in one table. Each lookup is a linear scan that returns the first equal entry
 * or -1. Table positions follow the enumerations: hedges follow TFuzzyHedgeIndex, the operation
 * tables follow TFuzzyOperation, and the inference names follow TFuzzyInferenceMethod. That lets
 * an index found by name be cast straight to the enumeration.
 */
#include "fuzzy/FuzzyTypes.h"

namespace ie {

// The two operator tables are parallel: index i of FuzzyOperatorsX is the X form of index i here,
// so "<=" and "<=X" are both at 6.
const char* const FuzzyOperators[FuzzyOperatorCount] = {"+", "-", "*", "/", "^", "<", "<=", ">", ">="};
const char* const FuzzyOperatorsX[FuzzyOperatorCount] = {"+X", "-X", "*X", "/X", "^X", "<X", "<=X", ">X", ">=X"};

// Order matches TFuzzyHedgeIndex (fhVery == 5 is "very"), and FuzzyHedgeParams below is parallel
// to this table entry for entry.
const char* const FuzzyHedges[FuzzyHedgeCount] = {
    "not", "somewhat", "moreorless", "greatly", "plus", "very", "extremely", "above", "below",
    "slightly", "normalize", "about", "vicinity", "close", "near", "neighboring", "positively",
    "absolutely", "definitely", "generally"};
const TFzyFloat FuzzyHedgeParams[FuzzyHedgeCount] = {
    0, 1.0 / 3.0, 0.5, 0.7, 1.25, 2, 3, 0, 0, 0, 0, 2, 4, 1.2, 1.2, 1.2, 2, 2, 2, 0.5};

// The four operation tables are parallel, so foProduct (4) maps to "product", "and-product",
// "or-product" and "foProduct".
const char* const FuzzyOperationNames[FuzzyOperationCount] = {
    "zadeh", "mean", "mean-sqr", "mean-sqrt", "product", "bounded-sum", "sum"};
const char* const FuzzyIntersectionNames[FuzzyOperationCount] = {
    "and", "and-mean", "and-meansqr", "and-meansqrt", "and-product", "and-boundedsum", "and-sum"};
const char* const FuzzyUnionNames[FuzzyOperationCount] = {
    "or", "or-mean", "or-meansqr", "or-meansqrt", "or-product", "or-boundedsum", "or-sum"};
const char* const FuzzyOperationEnumNames[FuzzyOperationCount] = {
    "foZadeh", "foMean", "foMeanSqr", "foMeanSqrt", "foProduct", "foBoundedSum", "foSum"};

const char* const FuzzyCorrelationNames[2] = {"minimum", "product"};
const char* const FuzzyCorrelationEnumList = "fcmMinimum, fcmProduct";
const char* const FuzzyCorrelationList = "Minimum, Product";
// In TFuzzyInferenceMethod order; fimAdditive is spelled "sum" here.
const char* const FuzzyInferenceNames[5] = {"min-max", "sum", "mean", "product", "bounded-sum"};
const char* const FuzzyInferenceEnumList = "fimMinMax, fimAdditive, fimMean, fimProduct, fimBoundedSum";
const char* const FuzzyInferenceList = "MinMax, Additive, Mean, Product, BoundedSum";

const char* const FuzzyAutoTermNames[3] = {"low", "medium", "high"};

namespace {
// Each entry converts to string_view, so the test compares contents exactly, with case.
template <size_t N>
int IndexIn(const char* const (&table)[N], std::string_view s) {
    for (size_t i = 0; i < N; ++i)
        if (s == table[i]) return int(i);
    return -1;
}
}  // namespace

int FuzzyOperatorIndex(std::string_view s) { return IndexIn(FuzzyOperators, s); }
int FuzzyOperatorXIndex(std::string_view s) { return IndexIn(FuzzyOperatorsX, s); }
int FuzzyHedgeIndex(std::string_view s) { return IndexIn(FuzzyHedges, s); }
int FuzzyOperationIndex(std::string_view s) { return IndexIn(FuzzyOperationNames, s); }
int FuzzyIntersectionIndex(std::string_view s) { return IndexIn(FuzzyIntersectionNames, s); }
int FuzzyUnionIndex(std::string_view s) { return IndexIn(FuzzyUnionNames, s); }
int FuzzyCorrelationIndex(std::string_view s) { return IndexIn(FuzzyCorrelationNames, s); }
int FuzzyInferenceIndex(std::string_view s) { return IndexIn(FuzzyInferenceNames, s); }

// Only operators, hedges and the and-/or- names are reserved; bare operation names such as "mean",
// correlation names and inference names are not.
bool IsFuzzyReservedWord(std::string_view s) {
    return FuzzyOperatorIndex(s) >= 0 || FuzzyHedgeIndex(s) >= 0 ||
           FuzzyIntersectionIndex(s) >= 0 || FuzzyUnionIndex(s) >= 0;
}

// An ordinal outside the table, e.g. 9, comes back as the text "9".
std::string FuzzyOperationEnumName(TFuzzyOperation op) {
    int i = int(op);
    if (i >= 0 && i < FuzzyOperationCount) return FuzzyOperationEnumNames[i];
    return std::to_string(i);
}

// fimMinMax and any value not listed fall to foZadeh.
TFuzzyOperation InferenceOperation(TFuzzyInferenceMethod m) {
    switch (m) {
        case TFuzzyInferenceMethod::fimAdditive: return TFuzzyOperation::foSum;
        case TFuzzyInferenceMethod::fimMean: return TFuzzyOperation::foMean;
        case TFuzzyInferenceMethod::fimProduct: return TFuzzyOperation::foProduct;
        case TFuzzyInferenceMethod::fimBoundedSum: return TFuzzyOperation::foBoundedSum;
        default: return TFuzzyOperation::foZadeh;
    }
}

}  // namespace ie
