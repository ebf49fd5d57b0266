// Changing a fact of the fact base in place (`modify`): the network sees the
// fact leave and come back with the same index, so the activations that
// depended on its old values go and those its new values satisfy come.
#include "core/FactTemplate.h"
#include "core/InferenceEngine.h"

namespace ie {

void TInferenceEngine::BeginModify(TFact& fact) {
    TRef<TFact> keep(&fact);
    if (OnRetraction) OnRetraction(*this, keep);
    // The network and the hash index are keyed on the old values: both let
    // go of the fact before a value changes.
    NetworkRetract(fact);
    WatchFact(" <== ", fact);
    if (FactByIndex(fact.FactIndex()) == &fact) fFacts.BeginChange(fact);
}

void TInferenceEngine::EndModify(TFact& fact) {
    TRef<TFact> keep(&fact);
    // Retracted while its values were being computed: it stays out.
    if (FactByIndex(fact.FactIndex()) != &fact) return;
    fFacts.EndChange(fact);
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
