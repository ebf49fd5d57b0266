/*
 * Classifies each item of a value list as a bracket, a hedge, a binary word or an operand. From
 * those kinds it finds where each top-level expression in the list begins.
 */
#include "fuzzy/FuzzyGroups.h"

#include "fuzzy/FuzzyTypes.h"

namespace ie {

TItemKind KindOf(const IIEValue& item) {
    // A call's arguments carry brackets as one-character strings.
    if (item->Is(TIEType::dtString)) {
        const std::string& w = item->Text();
        // Only the strings "[" and "]" count as brackets; any other string is an operand, even if
        // it spells a hedge.
        return w == "[" ? TItemKind::Open : w == "]" ? TItemKind::Close : TItemKind::Operand;
    }
    if (!item->Is(TIEType::dtAtom)) return TItemKind::Operand;
    const std::string& w = item->Text();
    if (w == "[") return TItemKind::Open;
    if (w == "]") return TItemKind::Close;
    if (FuzzyHedgeIndex(w) >= 0) return TItemKind::Hedge;
    if (FuzzyOperatorIndex(w) >= 0 || FuzzyOperatorXIndex(w) >= 0 || FuzzyIntersectionIndex(w) >= 0 ||
        FuzzyUnionIndex(w) >= 0)
        return TItemKind::Binary;
    return TItemKind::Operand;
}

std::vector<size_t> FuzzyGroupStarts(const std::vector<IIEValue>& items) {
    std::vector<size_t> starts{0};
    int depth = 0;
    bool afterOperand = false;
    for (size_t i = 0; i < items.size(); ++i) {
        const TItemKind k = KindOf(items[i]);
        // Example: "hot very cold" gives starts {0, 1}, because "very" follows an operand, while
        // "cold" follows a hedge and so continues that group.
        if (depth == 0 && afterOperand && (k == TItemKind::Operand || k == TItemKind::Hedge || k == TItemKind::Open))
            starts.push_back(i);
        if (k == TItemKind::Open) ++depth;
        if (k == TItemKind::Close && depth > 0) --depth;
        afterOperand = k == TItemKind::Operand || k == TItemKind::Close;
    }
    return starts;
}

}  // namespace ie
