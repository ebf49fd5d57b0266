// The engine's rule base and its network: rules are filed here and compiled
// into the network; facts reach the network through the Network* seam; the
// network's terminal nodes report activations back.
#include "core/InferenceEngine.h"
#include "core/rete/ReteNetwork.h"
#include "parser/ClipsParser.h"
#include "values/Exceptions.h"
#include "values/Format.h"

namespace ie {

void TInferenceEngine::NetworkAssert(TFact& fact) { fNetwork->AssertFact(fact); }
void TInferenceEngine::NetworkRetract(TFact& fact) { fNetwork->RetractFact(fact); }
void TInferenceEngine::NetworkClearFacts() { fNetwork->ClearFacts(); }

void TInferenceEngine::NetworkClear() {
    // The agenda empties with the network: every activation belongs to a
    // terminal node. The ones being fired are left to their run loops to free.
    for (TActivation* a : fAgenda.TakeAll())
        if (!a->Firing) delete a;
    fNetwork->Clear();
}

void TInferenceEngine::ForEachFact(const std::function<void(TFact&)>& visit) {
    std::vector<TRef<TFact>> facts = fFacts.Items();
    for (const auto& f : facts) visit(*f);
}

std::string TInferenceEngine::FactListText(const TIEToken* token) const {
    return token ? token->FactList() : std::string();
}

// ---------------------------------------------------------------- activations

void TInferenceEngine::ActivationCreated(TActivation& a) {
    a.Rule()->EvaluateSalience();
    const int index = fAgenda.AddActivation(&a, fStrategy);
    if (fWatch.Contains(TConstructWatch::cwActivation) && OnPrintOut)
        PrintOut("", "==> Activation: " + a.Rule()->RuleName() + " : " + FactListText(a.Token().Get()) + "\r\n");
    if (OnAddActivation) OnAddActivation(*this, index, a);
}

void TInferenceEngine::ActivationRemoved(TActivation& a) {
    // The activation leaves the agenda also when a handler or the output
    // throws: its rule's node has let it go already. The activation being
    // fired is extracted, not freed: the run loop frees it.
    struct TLeave {
        TInferenceEngine& Engine;
        TActivation& A;
        ~TLeave() {
            Engine.fAgenda.Extract(&A);
            if (!A.Firing) delete &A;
        }
    } leave{*this, a};
    // The index is worked out only for a listener that receives it.
    if (a.OnAgenda() || a.Firing) {
        if (OnRemoveActivation) OnRemoveActivation(*this, fAgenda.IndexOf(&a), a);
        if (fWatch.Contains(TConstructWatch::cwActivation) && OnPrintOut)
            PrintOut("", "<== Activation: " + a.Rule()->RuleName() + " : " + FactListText(a.Token().Get()) + "\r\n");
    }
}

void TInferenceEngine::SetStrategy(TSearchStrategy s) {
    if (s == fStrategy) return;
    std::vector<TActivation*> all = fAgenda.TakeAll();
    fStrategy = s;
    for (TActivation* a : all) fAgenda.AddActivation(a, fStrategy);
}

double TInferenceEngine::MinActivationStrength() const noexcept { return fNetwork->MinActivationStrength(); }
void TInferenceEngine::SetMinActivationStrength(double v) { fNetwork->SetMinActivationStrength(float(v)); }

// ---------------------------------------------------------------- rules

bool TInferenceEngine::AddRule(std::unique_ptr<TRule> rule) {
    const std::string name = rule->RuleName();
    TRule* old = nullptr;
    if (fRules.TryGet(name, old) && old == rule.get()) return true;
    if (old) {
        switch (fDuplicateConstructs) {
        case TDuplicateConstructs::dcIgnore: return false;
        case TDuplicateConstructs::dcError:
            throw EIEException(Format("Duplicate Rules defined with same name: \"%s\"", name));
        case TDuplicateConstructs::dcOverwrite: RemoveRule(name); break;
        }
    }
    TRule* r = rule.get();
    r->BuildTrace.clear();
    fNetwork->AddRule(*r);  // a failure leaves nothing behind
    rule.release();
    fRules.Put(name, r);
    r->Filed = true;
    if (fWatch.Contains(TConstructWatch::cwCompilation) && OnPrintOut) PrintOut("", r->BuildTrace + "\r\n");
    if (OnAddRule) OnAddRule(*this, *r);
    return true;
}

void TInferenceEngine::RemoveRule(const std::string& name) {
    TRule* r = nullptr;
    if (!fRules.TryGet(name, r)) return;
    if (OnRemoveRule) OnRemoveRule(*this, *r);
    fNetwork->RemoveRule(*r);
    fRules.Remove(name);
    r->Filed = false;
    // A rule whose actions are running (it removes itself, or a template it
    // uses) lives on until its firing ends.
    if (r->Firing()) fRetiredRules.emplace_back(r);
    else delete r;
}

void TInferenceEngine::FreeRetiredRules() {
    std::erase_if(fRetiredRules, [](const std::unique_ptr<TRule>& r) { return !r->Firing(); });
}

TRule* TInferenceEngine::FindRule(const std::string& name) const {
    TRule* r = nullptr;
    fRules.TryGet(name, r);
    return r;
}

std::vector<TRule*> TInferenceEngine::Rules() const {
    std::vector<TRule*> out;
    for (const auto& entry : fRules) out.push_back(entry.Value);
    return out;
}

void TInferenceEngine::RuleChanged(TRule& rule) {
    if (rule.Filed) fNetwork->AddRule(rule);
}

// The network and the agenda hold the rule itself, not its name: only the
// rule base's key changes.
void TInferenceEngine::RuleRenaming(TRule& rule, const TIEName& newName) {
    TRule* filed = nullptr;
    if (!fRules.TryGet(rule.RuleName(), filed) || filed != &rule) return;
    TRule* other = nullptr;
    if (fRules.TryGet(newName, other) && other != &rule)
        throw EIEException(Format("Duplicate Rules defined with same name: \"%s\"", newName));
    fRules.Remove(rule.RuleName());
    fRules.Put(newName, &rule);
}

std::string TInferenceEngine::PrintRule(const TRule& rule) { return fParser->PrintRule(rule); }

std::vector<std::string> TInferenceEngine::RemoveRulesUsingTemplate(const TFactTemplate& tpl) {
    std::vector<std::string> texts;
    for (TRule* r : Rules()) {
        bool uses = false;
        for (const auto& p : r->Patterns())
            if (p->FactTemplate().Get() == &tpl) uses = true;
        if (!uses) continue;
        texts.push_back(fParser->PrintRule(*r));
        RemoveRule(r->RuleName());
    }
    return texts;
}

void TInferenceEngine::ResetRuleFiredFlags() {
    for (const auto& entry : fRules) entry.Value->ClearFired();
}

void TInferenceEngine::ClearRules() {
    for (TRule* r : Rules()) {
        fNetwork->RemoveRule(*r);
        fRules.Remove(r->RuleName());
        r->Filed = false;
        if (r->Firing()) fRetiredRules.emplace_back(r);
        else delete r;
    }
    fRuleCounter = 0;
    if (OnClearRules) OnClearRules(*this);
}

}  // namespace ie
