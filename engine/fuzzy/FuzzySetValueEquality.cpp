// Equality of a fuzzy set with a value of the value layer.
//
// Strict and value equality are structural: a fuzzy value equals another
// fuzzy value whose set has the same points, each coordinate within the
// tolerance; it never equals a value of another kind. This keeps equality
// transitive, so fuzzy values can sit in hashed containers next to other
// values. The graded match of fuzzy patterns (equal as soon as the two sets
// overlap at the variable's threshold) is MatchesValue, which the engine's
// fuzzy set uses for its pattern tests.
#include "fuzzy/FuzzySet.h"
#include "fuzzy/FuzzyVariable.h"
#include "values/Value.h"

namespace ie {

namespace {
const TFuzzySet* SetOfValue(const TIEValue& v) {
    if (!v.Is(TIEType::dtFuzzy)) return nullptr;
    return dynamic_cast<const TFuzzySet*>(v.AsFuzzy().Get());
}
}  // namespace

bool TFuzzySet::Equals(const TIEValue& other) const {
    const TFuzzySet* s = SetOfValue(other);
    return s && (s == this || SamePoints(*s));
}

bool TFuzzySet::ValueEquals(const TIEValue& other) const { return Equals(other); }

bool TFuzzySet::MatchesValue(const TIEValue& other) const {
    const TFzyFloat threshold = fVariable ? fVariable->Threshold() : 0;
    if (const TFuzzySet* s = SetOfValue(other)) return MatchStrength(*s) >= threshold;
    if (other.Is(TIEType::dtInteger) || other.Is(TIEType::dtFloat)) return Membership(other.AsNumeric()) > threshold;
    return false;
}

double TFuzzySet::MatchStrength(const TIEValue& other) const {
    if (const TFuzzySet* s = SetOfValue(other)) return MatchStrength(*s);
    if (other.Is(TIEType::dtInteger) || other.Is(TIEType::dtFloat)) return Membership(other.AsNumeric());
    return Equals(other) ? 1.0 : 0.0;
}

}  // namespace ie
