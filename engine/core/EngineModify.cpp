// Changing a fact of the fact base in place (`modify`): the network sees the
// fact leave and come back with the same index, so the activations that
// depended on its old values go and those its new values satisfy come.
#include "core/FactTemplate.h"
#include "core/InferenceEngine.h"

namespace ie {

void TInferenceEngine::BeginModify(TFact& fact) {
    TRef<TFact> keep(&fact);
    // The hash index is keyed on the old values: the fact leaves it before
    // a value changes. A fact outside the fact base, or one whose change is
    // already bracketed (a modify nested in a modify of the same fact), has
    // nothing more to leave.
    if (!fFacts.BeginChange(fact)) return;
    if (OnRetraction) OnRetraction(*this, keep);
    NetworkRetract(fact);
    WatchFact(" <== ", fact);
}

void TInferenceEngine::EndModify(TFact& fact) {
    TRef<TFact> keep(&fact);
    // Only the outermost bracket puts the fact back, and only when it was
    // not retracted while its values were being computed.
    if (!fFacts.EndChange(fact)) return;
    WatchFact(" ==> ", fact);
    NetworkAssert(fact);
    ProcessPendingFacts();
    if (OnAssertion) OnAssertion(*this, keep);
}

int32_t TInferenceEngine::ModifyFact(TFact& fact, const std::vector<std::pair<std::string, IIEValue>>& values) {
    TRef<TFact> keep(&fact);
    BeginModify(fact);
    try {
        for (const auto& [slot, value] : values) fact.SetSlotValue(slot, value);
    } catch (...) {
        EndModify(fact);
        throw;
    }
    EndModify(fact);
    return fact.FactIndex();
}

}  // namespace ie
