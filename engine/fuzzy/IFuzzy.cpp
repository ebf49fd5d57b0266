/*
 * Gives the reference-counted fuzzy sets and variables their behaviour. Alpha cuts come back
 * renamed. New sets come out as TIFuzzySet, so the typed collection and events can downcast them.
 * A variable installs its typed term collection when it is built and names sets through its parser
 * when one is set. Each base-class notification goes to its specific event first and then to
 * OnChange.
 */
#include "fuzzy/IFuzzy.h"

#include "values/Format.h"

namespace ie {

namespace {
// Shared by every variable in the process; the pre-increment makes the first generated name
// "FuzzySet1".
std::atomic<uint32_t> gSetCounter{0};
}

TIFuzzyVariable* TIFuzzySet::IVariable() const noexcept { return dynamic_cast<TIFuzzyVariable*>(Variable()); }

TRef<TFuzzySet> TIFuzzySet::NewInstance() const { return MakeRef<TIFuzzySet>(); }

TRef<TFuzzySet> TIFuzzySet::AlphaCut(TFzyFloat alpha, bool strong) const {
    TRef<TFuzzySet> r = TFuzzySet::AlphaCut(alpha, strong);
    // Only the name shows alpha clamped to [0,1]; for example, 1.5 gives " (alpha=1.0000)".
    const TFzyFloat a = alpha < 0 ? 0 : (alpha > 1 ? 1 : alpha);
    r->SetName(Name() + " (alpha=" + Format("%.4f", a) + ")");
    return r;
}

// The typed collection is installed here so that the static_cast in Items() holds.
TIFuzzyVariable::TIFuzzyVariable() { ReplaceItems(std::make_unique<TIFuzzySets>(this)); }

TIFuzzyVariable::~TIFuzzyVariable() { UnlinkAll(); }

std::string TIFuzzyVariable::ParserSetName(const TFuzzySet& set) const {
    // Sets of this family take the parser's short text (full is false); any other set keeps its
    // own Name.
    if (auto* s = dynamic_cast<const TIFuzzySet*>(&set)) return fParser->FuzzySetText(*s, false);
    return set.Name();
}

std::string TIFuzzyVariable::NextSetName() { return "FuzzySet" + std::to_string(++gSetCounter); }

TRef<TIFuzzySet> TIFuzzyVariable::CreateFuzzySet(const std::string& name) {
    return DynamicRefCast<TIFuzzySet>(CreateSet(name.empty() ? NextSetName() : name));
}

TRef<TFuzzySet> TIFuzzyVariable::NewFuzzySet() const { return MakeRef<TIFuzzySet>(); }

void TIFuzzyVariable::FuzzySetAdded(TFuzzySet* set) {
    // The specific event fires before OnChange; the cast relies on this variable's sets being
    // TIFuzzySet.
    if (OnFuzzySetAdded) OnFuzzySetAdded(this, static_cast<TIFuzzySet*>(set));
    if (OnChange) OnChange(this);
}
void TIFuzzyVariable::FuzzySetDeleted(TFuzzySet* set) {
    if (OnFuzzySetDeleted) OnFuzzySetDeleted(this, static_cast<TIFuzzySet*>(set));
    if (OnChange) OnChange(this);
}
void TIFuzzyVariable::FuzzySetChanged(TFuzzySet* set) {
    if (OnFuzzySetChange) OnFuzzySetChange(this, static_cast<TIFuzzySet*>(set));
    if (OnChange) OnChange(this);
}
void TIFuzzyVariable::VariableChanged() {
    if (OnVariableChange) OnVariableChange(this);
    if (OnChange) OnChange(this);
}

}  // namespace ie
