// Equality of a fuzzy set with a value of the value layer. Stub until the
// value class is available: no value equals a fuzzy set.
#include "fuzzy/FuzzySet.h"

namespace ie {

bool TFuzzySet::Equals(const TIEValue&) const { return false; }
bool TFuzzySet::ValueEquals(const TIEValue&) const { return false; }

}  // namespace ie
