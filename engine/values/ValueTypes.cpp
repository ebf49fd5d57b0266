/*
 * Turns kinds and kind sets into text: a kind's enumeration name comes from a table indexed by
 * ordinal, and a set's names are joined in ordinal order.
 */
#include "values/ValueTypes.h"

namespace ie {

const char* KindName(TIEType kind) {
    static const char* const kNames[kTIETypeCount] = {
        "dtNone",   "dtAtom",       "dtString",  "dtInteger", "dtVariable",        "dtFactId",
        "dtFloat",  "dtFunCall",    "dtFact",    "dtList",    "dtDescriptor",      "dtObject",
        "dtClass",  "dtExternalAddress", "dtSingletons", "dtFuzzy", "dtMultiVariable", "dtSlot",
        "dtMultiSlot"};
    unsigned i = unsigned(kind);
    // An out-of-range ordinal gives "dtNone" instead of reading past the table.
    return i < unsigned(kTIETypeCount) ? kNames[i] : "dtNone";
}

std::string KindSetText(TIETypes kinds, const std::string& separator, bool bracketed) {
    std::string out;
    bool first = true;
    for (int i = 0; i < kTIETypeCount; ++i) {
        TIEType k = TIEType(i);
        if (!kinds.Contains(k)) continue;
        if (!first) out += separator;
        // Adding 2 skips the "dt" prefix, so dtFloat gives "Float".
        out += KindName(k) + 2;
        first = false;
    }
    return bracketed ? "[" + out + "]" : out;
}

}  // namespace ie
