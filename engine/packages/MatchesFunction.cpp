/*
 * Prints, for the rule named by its argument, what the Rete memories serving that rule hold, and
 * then the rule's agenda activations. Execute looks the rule up in the engine and walks the nodes
 * the network lists for it. For each join node it prints the left and right memories, each under a
 * heading chosen by whether the node feeding that side is a pattern node. The terminal node adds
 * the rule's activations with their strengths. A closing section lists the activations again
 * without strengths, and the call answers nil.
 */
#include "packages/MatchesFunction.h"

#include <set>

#include "core/InferenceEngine.h"
#include "core/rete/ReteNetwork.h"
#include "core/rete/ReteNodes.h"
#include "functions/FunctionCall.h"
#include "values/Exceptions.h"
#include "values/Format.h"

namespace ie {

TMatchesFunction::TMatchesFunction(TInferenceEngine& engine) : fEngine(engine) {
    fName = "matches";
    fComment = "A Little Comment";
    fArgumentString = "<expression>";
    fMin = 1;
    fMax = 1;
}

namespace {

// The node feeding `join` through an edge of the given call type.
const TReteNode* InputOf(const TReteNode& join, TCallType type) {
    // Scans every input's outgoing edges for one aimed at join with this call type; when no input
    // reaches it that way the answer is null, which IsPatternNode treats as not a pattern.
    for (const TReteNode* in : join.Inputs())
        for (const TReteEdge& e : in->Edges())
            if (e.To == &join && e.CallType == type) return in;
    return nullptr;
}

bool IsPatternNode(const TReteNode* n) { return n && dynamic_cast<const TPatternMatchNode*>(n) != nullptr; }

}  // namespace

IIEValue TMatchesFunction::Execute(TFunctionCall& call, TIEContext* context) {
    const std::string name = call.Eval(0, context)->AsString();
    TRule* rule = fEngine.FindRule(name);
    // An unknown rule name throws before anything is printed.
    if (!rule) throw EIEException(Format("No Rule exists with name: %s", name));
    auto print = [&](const std::string& text) { fEngine.PrintOut(kStandardOutput, text); };
    // Rescanned on each use, keeping the agenda's order and only this rule's activations.
    auto activations = [&] {
        std::vector<const TActivation*> out;
        for (int i = 0; i < fEngine.Agenda().Count(); ++i) {
            const TActivation* a = fEngine.Agenda().ActivationAt(i);
            if (a->Rule() == rule) out.push_back(a);
        }
        return out;
    };

    std::set<const TReteNode*> seen;
    if (const auto* nodes = fEngine.Network().RuleNodes(*rule)) {
        for (const TReteNode* node : *nodes) {
            // A node listed more than once for the rule is printed only once.
            if (!seen.insert(node).second) continue;
            if (const auto* join = dynamic_cast<const TJoinNode*>(node)) {
                // The heading depends on the feeding node: a pattern-match node gives "Matches for
                // Pattern", anything else (or no input found) gives "Partial Matches for CEs"; the
                // right side below is judged the same way.
                print(std::string(IsPatternNode(InputOf(*join, TCallType::ctLeft)) ? "Matches for Pattern"
                                                                                    : "Partial Matches for CEs") +
                      "\r\n" + join->LeftMemory().Text());
                print(std::string(IsPatternNode(InputOf(*join, TCallType::ctRight)) ? "Matches for Pattern"
                                                                                     : "Partial Matches for CEs") +
                      "\r\n" + join->RightMemory().Text());
            } else if (dynamic_cast<const TPatternMatchTerminalNode*>(node)) {
                print("Partial Matches for ALL CEs (only shows matches that still have activations)\r\n");
                // Strengths are printed with four decimals, e.g. 0.5 shows as (0.5000).
                for (const TActivation* a : activations())
                    print(a->Token()->FactList() + " (" + Format("%.4f", double(a->Strength())) + ")\r\n");
            }
        }
    }
    print("Activations\r\n");
    for (const TActivation* a : activations()) print(a->Token()->FactList() + "\r\n");
    return NilValue();
}

}  // namespace ie
