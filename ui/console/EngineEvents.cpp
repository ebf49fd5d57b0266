/*
 * Walks the event handler members of two engines in pairs, in one fixed list, and applies a
 * function to each pair. ExchangeEvents uses this to swap every listed handler between two
 * engines. DetachEvents uses it to clear every listed handler of one engine.
 */
#include "EngineEvents.h"

#include <utility>

#include "core/InferenceEngine.h"

namespace ie::console {

namespace {
// Each call of f gets the same-named handler of a and of b; a handler missing from this list is
// neither swapped nor cleared.
template <class F>
void ForEachEvent(TInferenceEngine& a, TInferenceEngine& b, F&& f) {
    f(a.OnStartInference, b.OnStartInference);
    f(a.OnEndInference, b.OnEndInference);
    f(a.OnRuleFired, b.OnRuleFired);
    f(a.OnAddActivation, b.OnAddActivation);
    f(a.OnRemoveActivation, b.OnRemoveActivation);
    f(a.OnAddRule, b.OnAddRule);
    f(a.OnRemoveRule, b.OnRemoveRule);
    f(a.OnClearRules, b.OnClearRules);
    f(a.OnAssertion, b.OnAssertion);
    f(a.OnRetraction, b.OnRetraction);
    f(a.OnReset, b.OnReset);
    f(a.OnClear, b.OnClear);
    f(a.OnClearFacts, b.OnClearFacts);
    f(a.OnClearFactTemplates, b.OnClearFactTemplates);
    f(a.OnClearDefinedTypes, b.OnClearDefinedTypes);
    f(a.OnNewFactTemplate, b.OnNewFactTemplate);
    f(a.OnRemoveFactTemplate, b.OnRemoveFactTemplate);
    f(a.OnAddDefinedType, b.OnAddDefinedType);
    f(a.OnRemoveDefinedType, b.OnRemoveDefinedType);
    f(a.OnPrintOut, b.OnPrintOut);
    f(a.OnReadLine, b.OnReadLine);
    f(a.OnReadToken, b.OnReadToken);
    f(a.OnAddUserFunction, b.OnAddUserFunction);
    f(a.OnRemoveUserFunction, b.OnRemoveUserFunction);
    f(a.OnAddDefaultPackages, b.OnAddDefaultPackages);
}
}  // namespace

void ExchangeEvents(TInferenceEngine& a, TInferenceEngine& b) {
    // The same engine given twice returns at once, leaving every handler untouched.
    if (&a == &b) return;
    ForEachEvent(a, b, [](auto& x, auto& y) { std::swap(x, y); });
}

void DetachEvents(TInferenceEngine& engine) {
    // The engine is passed as both sides and the second argument is ignored; each handler is set
    // to empty.
    ForEachEvent(engine, engine, [](auto& x, auto&) { x = nullptr; });
}

}  // namespace ie::console
