// The run loop: fire the head of the agenda until it is empty, the limit is
// reached or the engine is halted; statistics when they are watched.
#include <chrono>

#include "core/InferenceEngine.h"
#include "core/rete/ReteNodes.h"
#include "functions/HaltRequest.h"
#include "values/Exceptions.h"
#include "values/Format.h"

namespace ie {

void TInferenceEngine::FreeActivation(TActivation* a, TActivation* outer) {
    fFiring = outer;
    a->Firing = false;
    if (a->Linked() && a->Node()) a->Node()->Fired(*a);
    const int i = fAgenda.IndexOf(a);
    if (i >= 0) fAgenda.ExtractActivation(i);
    delete a;
}

// The head, unless it is being fired: a run started by a rule's actions
// goes on with the activations after the ones firing around it (firing the
// same activation again would only recurse until the nesting limit).
TActivation* TInferenceEngine::NextToFire() const {
    const int n = fAgenda.Count();
    for (int i = 0; i < n; ++i)
        if (TActivation* a = fAgenda.ActivationAt(i); !a->Firing) return a;
    return nullptr;
}

int TInferenceEngine::Run(int maxRules) {
    if (OnStartInference) OnStartInference(*this);
    const bool stats = fWatch.Contains(TConstructWatch::cwStatistics);
    const auto start = std::chrono::steady_clock::now();
    int fired = 0;
    double factSum = 0, agendaSum = 0;
    int factMax = fFacts.Count(), agendaMax = fAgenda.Count();
    fHalt.store(false, std::memory_order_relaxed);
    THaltRequestScope haltScope(fHaltRequest);

    while (!fAgenda.Empty() && !fHalt.load(std::memory_order_relaxed) &&
           !fHaltRequest.load(std::memory_order_relaxed) && fired < maxRules) {
        TActivation* a = NextToFire();
        if (!a) break;
        TRule& rule = *a->Rule();
        if (fWatch.Contains(TConstructWatch::cwRule) && OnPrintOut)
            PrintOut("", "FIRE " + std::to_string(fired) + " " + rule.RuleName() + " " +
                             FactListText(a->Token().Get()) + "\r\n");
        TActivation* const outer = fFiring;
        fFiring = a;
        a->Firing = true;
        bool interrupted = false;
        try {
            a->Fire();
        } catch (const EInterrupt&) {
            // A halt request ended the actions: the firing counts and its
            // activation leaves the agenda the ordinary way, so the lists
            // that follow the agenda stay in step; then the run ends.
            interrupted = true;
        } catch (...) {
            // The activation is consumed by the failed firing: those who follow
            // the agenda (a console's list) are told it left, as for any firing.
            try {
                if (fAgenda.IndexOf(a) >= 0) ActivationRemoved(*a);
            } catch (...) {
                // the action's error is the one reported
            }
            FreeActivation(a, outer);
            FreeRetiredRules();
            throw;
        }
        if (OnRuleFired) OnRuleFired(*this, rule);
        // The ordinary removal: events and the watch line, extracted not freed.
        if (fAgenda.IndexOf(a) >= 0) ActivationRemoved(*a);
        if (stats) {
            factSum += fFacts.Count();
            agendaSum += fAgenda.Count();
            if (fFacts.Count() > factMax) factMax = fFacts.Count();
            if (fAgenda.Count() > agendaMax) agendaMax = fAgenda.Count();
        }
        // An activation its node let go (the rule was removed or compiled
        // again while it fired) may point at a freed node.
        TPatternMatchTerminalNode* node = a->Linked() ? a->Node() : nullptr;
        FreeActivation(a, outer);
        // A one-shot rule fires once until the next reset: its other
        // activations go with its first firing.
        if (rule.OneShot() && node) node->RemoveAll();
        if (!fRetiredRules.empty()) FreeRetiredRules();
        ++fired;
        if (interrupted) break;
    }

    if (stats && fired > 0 && OnPrintOut) {
        const double secs =
            double(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
                       .count()) /
            1000.0;
        PrintOut("", std::to_string(fired) + " rules fired.     Run time is " + Format("%.4f", secs) + " seconds\r\n");
        if (secs > 0) PrintOut("", Format("%.4f", fired / secs) + " rules per second\r\n");
        else PrintOut("", std::to_string(fired) + " rules per second\r\n");
        PrintOut("", Format("%.4f", factSum / fired) + " mean number of facts (" + std::to_string(factMax) +
                         " maximum)\r\n");
        PrintOut("", Format("%.4f", agendaSum / fired) + " mean number of activations (" +
                         std::to_string(agendaMax) + " maximum)\r\n");
    }
    if (OnEndInference) OnEndInference(*this, fired);
    return fired;
}

}  // namespace ie
