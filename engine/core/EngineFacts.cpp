// The engine's fact base: assertion, retraction, pending facts, reset and clear.
#include "core/FactTemplate.h"
#include "core/IOStreams.h"
#include "core/InferenceEngine.h"
#include "parser/ClipsParser.h"
#include "values/Exceptions.h"
#include "values/Format.h"

namespace ie {

// Name of the implied template whose fact Reset asserts first.
inline constexpr const char* kInitialFact = "Initial-Fact";
inline constexpr const char* kPlaceholderTemplate = "__NOT-OR-TEST-CE*";

// Both special templates are created implied and are not filed in fTemplates, so Clear's emptying
// of fTemplates does not remove them. The pattern refers to the initial-fact template with index
// 0.
void TInferenceEngine::CreateSpecialConstructs() {
    fInitialFactTemplate = TFactTemplate::CreateImplied(this, kInitialFact);
    fInitialFactPattern = std::make_unique<TIEPattern>(nullptr, fInitialFactTemplate, 0);
    fPlaceholderTemplate = TFactTemplate::CreateImplied(this, kPlaceholderTemplate);
    fPlaceholderFact = fPlaceholderTemplate->CreateFact();
}

void TInferenceEngine::SetFactDuplication(bool allow) {
    fFactDuplication = allow;
    // Hash codes are cached exactly when duplicates are refused, the case in which Assert searches
    // for an equal fact.
    fFacts.SetCacheHashCodes(!allow);
}

void TInferenceEngine::WatchFact(const char* arrow, const TFact& fact) {
    // Prints only when fact watching is on and a print handler is set.
    if (fWatch.Contains(TConstructWatch::cwFact) && OnPrintOut)
        PrintOut("", std::string(arrow) + fact.PrintForm(true) + "\r\n");
}

int32_t TInferenceEngine::Assert(const TRef<TFact>& fact, bool intersect) {
    if (!fact || !fact->Template()) throw EIEException("Fact Template is missing");
    // Without a template a fact cannot be asserted, so the call throws instead of answering -1.
    if (fact->Template()->HasFuzzySlots()) {
        // Fuzzy facts are combined with an equal fact, never refused.
        PrepareFuzzyAssertion(*fact, intersect);
    } else if (!fFactDuplication && fFacts.FindEqual(*fact)) {
        // A refused duplicate answers -1 and takes no index; nothing is printed or sent to the
        // network.
        return -1;
    }
    fact->SetFactIndex(fNextFactIndex);
    // The counter is incremented as unsigned, so after 2147483647 it wraps to -2147483648 instead
    // of overflowing a signed int.
    fNextFactIndex = int32_t(uint32_t(fNextFactIndex) + 1u);
    fFacts.Append(fact);
    WatchFact(" ==> ", *fact);
    // The fact is already in the fact base when the network sees it. Work queued during the
    // network pass is drained before OnAssertion runs.
    NetworkAssert(*fact);
    ProcessPendingFacts();
    if (OnAssertion) OnAssertion(*this, fact);
    return fact->FactIndex();
}

void TInferenceEngine::Retract(int position) {
    // Position is the fact's place in the fact list, not its fact index. Out-of-range values raise
    // EListError.
    if (position < 0 || position >= fFacts.Count())
        throw EListError(Format("List index out of bounds (%d)", position));
    RetractHeld(*fFacts.At(position));
}

bool TInferenceEngine::RetractIndex(int32_t factIndex) {
    // Looks the fact up by its fact index; an unknown index answers false.
    TFact* fact = fFacts.FindIndex(factIndex);
    if (!fact) return false;
    RetractHeld(*fact);
    return true;
}

// Retraction goes by the fact, not its position: taking it out of the
// middle of the fact base leaves a place to close up later, moving nothing.
void TInferenceEngine::RetractHeld(TFact& held) {
    // A reference held for the whole call keeps the fact alive after it leaves fFacts. The order
    // is handler, network, watch output, removal, then the queued work.
    TRef<TFact> fact(&held);
    if (OnRetraction) OnRetraction(*this, fact);
    NetworkRetract(*fact);
    WatchFact(" <== ", *fact);
    // Handlers may have changed the fact base: the fact goes only if still held.
    fFacts.Remove(*fact);
    ProcessPendingFacts();
}

void TInferenceEngine::RetractFact(const TFact& fact) {
    // The held fact equal to the given one is retracted, not the argument itself, which may be a
    // freshly parsed copy. When there is no match, nothing happens.
    TFact* existing = fFacts.FindEqual(fact);
    if (existing) RetractHeld(*existing);
}

void TInferenceEngine::RetractNewestFirst(const std::function<bool(const TFact&)>& which) {
    // A snapshot is iterated, because retracting changes fFacts and handlers may retract other
    // facts. The check by fact index skips facts that are no longer held.
    const std::vector<TRef<TFact>> facts = fFacts.Items();
    for (size_t i = facts.size(); i-- > 0;)
        if (which(*facts[i]) && fFacts.FindIndex(facts[i]->FactIndex()) == facts[i].Get()) RetractHeld(*facts[i]);
}

TFact* TInferenceEngine::FactByIndex(int32_t factIndex) const { return fFacts.FindIndex(factIndex); }

// Queued assertions first, in order, then queued retractions; work queued
// while draining is done too.
void TInferenceEngine::ProcessPendingFacts() {
    // Re-entry returns at once. TReset lowers the flag when the call ends, including when an
    // Assert or retraction throws.
    if (fDrainingPending) return;
    fDrainingPending = true;
    struct TReset {
        bool& flag;
        ~TReset() { flag = false; }
    } reset{fDrainingPending};
    // Retractions may queue new assertions, so both queues are drained again until both are empty.
    while (!fPendingAssertions.empty() || !fPendingRetractions.empty()) {
        while (!fPendingAssertions.empty()) {
            TRef<TFact> f = fPendingAssertions.front();
            fPendingAssertions.erase(fPendingAssertions.begin());
            // The flag is lowered around the call so that the ProcessPendingFacts run inside
            // Assert drains whatever is queued. The flag is raised again before this loop goes on.
            fDrainingPending = false;
            Assert(f);
            fDrainingPending = true;
        }
        while (!fPendingRetractions.empty()) {
            TRef<TFact> f = fPendingRetractions.front();
            fPendingRetractions.erase(fPendingRetractions.begin());
            fDrainingPending = false;
            RetractFact(*f);
            fDrainingPending = true;
        }
    }
}

void TInferenceEngine::ClearFacts() {
    // The fact counter is left as it is; Reset and Clear set it back to 0.
    fFacts.Clear();
    NetworkClearFacts();
    if (OnClearFacts) OnClearFacts(*this);
}

void TInferenceEngine::Reset() {
    // Fact indexes restart at 0, so the initial fact, asserted into an empty fact base, gets index
    // 0.
    ClearFacts();
    fNextFactIndex = 0;
    ResetRuleFiredFlags();
    Assert(fInitialFactTemplate->CreateFact());
    if (fResetGlobals) ResetGlobalVariables();
    // A copy is iterated, so sets added or removed while facts are asserted do not disturb the
    // loop.
    auto sets = fFactSets;
    for (const auto& set : sets) set->AssertAll();
    if (OnReset) OnReset(*this);
}

void TInferenceEngine::Clear() {
    // Clears a pending halt, then tears down the network before the rules and facts it refers to.
    fHalt.store(false, std::memory_order_relaxed);
    fNextFactIndex = 0;
    NetworkClear();
    ClearRules();
    fFacts.Clear();
    fPendingAssertions.clear();
    fPendingRetractions.clear();
    fTemplates.Clear();
    fGlobals.clear();
    fRootContext.ClearBindings();
    // Iterates a copy of the list, so changes to fFactSets during EngineFreed do not affect the
    // loop.
    for (const auto& set : std::vector<TRef<TFactSet>>(fFactSets)) set->EngineFreed();
    fFactSets.clear();
    fDefinedTypes.Clear();
    // Only interpreted functions are removed, after they are unlinked from this engine, and then
    // discarded.
    for (const IUserFunction& fn : FiledFunctions())  // packages not built yet hold no deffunction
        if (fn->IsInterpreted()) {
            fn->RemoveReasoner(this);
            RemoveUserFunction(fn);
            static_cast<TInterpretedFunction*>(fn.Get())->Discard();
        }
    fIOStreams->Clear();
    fStorage.clear();  // the engine variables of store and fetch
    // While the engine is being destroyed, the special constructs are not created again.
    if (!fDestroying) CreateSpecialConstructs();
    if (OnClear) OnClear(*this);
}

TRef<TFact> TInferenceEngine::ParseFact(const std::string& text) { return fParser->ParseFactText(text); }

IIEValue TInferenceEngine::ParseSlotValue(TFactSlot& slot, const std::string& text) {
    return fParser->ParseSlotValueText(slot, text);
}

// Globals in the text resolve through the root context. The result is Assert's: the new fact
// index, or -1 for a refused duplicate.
int32_t TInferenceEngine::AssertString(const std::string& text) {
    TRef<TFact> fact = ParseFact(text);
    fact->ResolveValues(&fRootContext);
    return Assert(fact);
}

void TInferenceEngine::RetractString(const std::string& text) {
    // Variables resolve as in AssertString; the held fact equal to the parsed one is retracted, if
    // there is one.
    TRef<TFact> fact = ParseFact(text);
    fact->ResolveValues(&fRootContext);
    RetractFact(*fact);
}

}  // namespace ie
