// Basic types and the vocabulary of the fuzzy-logic model: enumerations,
// operators, hedges, operation names and the names reserved by them.
#pragma once

#include <string>
#include <string_view>

namespace ie {

using TFzyFloat = double;

// Two coordinates closer than this are the same.
inline constexpr TFzyFloat FuzzyTolerance = 1e-4;

// Universe of discourse of a set that has no variable.
inline constexpr TFzyFloat FuzzyDefaultMin = -2147483647.0;
inline constexpr TFzyFloat FuzzyDefaultMax = 2147483647.0;

inline constexpr int DefaultNumFunctionValues = 7;

enum class TFuzzySetType {
    fstUserDefined, fstTriangle, fstDeclineCurve, fstPICurve, fstBetaCurve, fstGrowthCurve
};

enum class TFuzzyOperation {
    foZadeh, foMean, foMeanSqr, foMeanSqrt, foProduct, foBoundedSum, foSum
};

enum class TDefuzzificationMethod { dmCenterOfGravity, dmMeanOfMaxima };

enum class TFuzzyCorrelationMethod { fcmMinimum, fcmProduct };

enum class TFuzzyInferenceMethod { fimMinMax, fimAdditive, fimMean, fimProduct, fimBoundedSum };

// Arithmetic operators, in table order (index 0..8).
inline constexpr int FuzzyOperatorCount = 9;
extern const char* const FuzzyOperators[FuzzyOperatorCount];
// The "X" forms of the operators ("+X", "-X", ...), acting on X.
extern const char* const FuzzyOperatorsX[FuzzyOperatorCount];

// Hedges, in table order, with their parameters.
inline constexpr int FuzzyHedgeCount = 20;
extern const char* const FuzzyHedges[FuzzyHedgeCount];
extern const TFzyFloat FuzzyHedgeParams[FuzzyHedgeCount];

enum TFuzzyHedgeIndex {
    fhNot = 0, fhSomewhat, fhMoreOrLess, fhGreatly, fhPlus, fhVery, fhExtremely, fhAbove, fhBelow,
    fhSlightly, fhNormalize, fhAbout, fhVicinity, fhClose, fhNear, fhNeighboring, fhPositively,
    fhAbsolutely, fhDefinitely, fhGenerally
};

// Operation names indexed by TFuzzyOperation.
inline constexpr int FuzzyOperationCount = 7;
extern const char* const FuzzyOperationNames[FuzzyOperationCount];
extern const char* const FuzzyIntersectionNames[FuzzyOperationCount];
extern const char* const FuzzyUnionNames[FuzzyOperationCount];
// Enumeration names ("foZadeh" ...), used in messages.
extern const char* const FuzzyOperationEnumNames[FuzzyOperationCount];

extern const char* const FuzzyCorrelationNames[2];
extern const char* const FuzzyCorrelationEnumList;   // "fcmMinimum, fcmProduct"
extern const char* const FuzzyCorrelationList;       // "Minimum, Product"
extern const char* const FuzzyInferenceNames[5];
extern const char* const FuzzyInferenceEnumList;     // "fimMinMax, ..."
extern const char* const FuzzyInferenceList;         // "MinMax, Additive, ..."

// Automatic terms.
extern const char* const FuzzyAutoTermNames[3];

// The name of the empty set a variable answers for an empty expression.
inline constexpr const char* FuzzyEmptySetName = "__Empty";

// Look-ups; all case-sensitive; -1 when the text is none of them.
int FuzzyOperatorIndex(std::string_view s);
int FuzzyOperatorXIndex(std::string_view s);
int FuzzyHedgeIndex(std::string_view s);
int FuzzyOperationIndex(std::string_view s);
int FuzzyIntersectionIndex(std::string_view s);
int FuzzyUnionIndex(std::string_view s);
int FuzzyCorrelationIndex(std::string_view s);
int FuzzyInferenceIndex(std::string_view s);

// True for operators, hedges and intersection or union names.
bool IsFuzzyReservedWord(std::string_view s);

// Enumeration name of an operation, or its ordinal for a value outside the
// enumeration.
std::string FuzzyOperationEnumName(TFuzzyOperation op);

// Inference method to the operation that combines facts.
TFuzzyOperation InferenceOperation(TFuzzyInferenceMethod m);

}  // namespace ie
