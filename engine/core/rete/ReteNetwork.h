// The Rete network: compiles every rule's patterns into shared alpha chains,
// joins, test nodes and a terminal node, and carries one token per
// assertion, retraction or clearing of the fact base through them.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/Rule.h"
#include "core/rete/ReteNodes.h"

namespace ie {

class TActivation;

// A plain tree of the network for viewers: an item per root node, a child
// per outgoing edge ("ctLeft " + target description), recursively.
struct TReteTreeItem {
    std::string Text;
    const TReteNode* Node = nullptr;
    std::vector<TReteTreeItem> Children;
};

class TReteNetwork {
public:
    explicit TReteNetwork(IRuleEngine& engine);
    TReteNetwork(const TReteNetwork&) = delete;
    TReteNetwork& operator=(const TReteNetwork&) = delete;
    ~TReteNetwork();

    IRuleEngine& Engine() const noexcept { return fEngine; }

    // ---- rules
    // Compiles and connects the rule, then primes it with the current facts.
    // Nothing happens while disabled. A failure removes what was built and
    // propagates.
    void AddRule(TRule& rule);
    // Releases the rule's nodes (shared ones lose one use).
    void RemoveRule(TRule& rule);
    bool HasRule(const TRule& rule) const { return fRuleNodes.count(&rule) != 0; }
    // Nodes the rule uses, in the order it took them; nullptr when not compiled.
    const std::vector<TReteNode*>* RuleNodes(const TRule& rule) const;

    // ---- facts
    // Delivers a token to every root node (ctSingle); true when a root
    // accepted it. taAdd/taUpdate are ignored while disabled. A token
    // without fact must be taClear ("Invalid Token Action").
    bool AssertToken(TIEToken* token, TTokenAction action);
    void AssertFact(TFact& fact) { Send(fact, TTokenAction::taAdd); }
    void RetractFact(TFact& fact) { Send(fact, TTokenAction::taRemove); }
    // Empties every memory and removes every activation.
    void ClearFacts() { AssertToken(nullptr, TTokenAction::taClear); }

    // Removes all nodes and rule lists.
    void Clear();

    // ---- settings
    bool Enabled() const noexcept { return fEnabled; }
    // false clears the network; rules added afterwards are not compiled.
    void SetEnabled(bool v);
    int32_t HashKey = 101;
    float MinActivationStrength() const noexcept { return fMinStrength; }
    void SetMinActivationStrength(float v) noexcept { fMinStrength = v < 0 ? 0.0f : (v > 1 ? 1.0f : v); }

    // ---- structure
    const std::vector<TReteNode*>& Roots() const noexcept { return fRoots; }
    int NodeCount() const noexcept { return int(fNodes.size()); }
    std::vector<TReteTreeItem> Tree() const;

    // ---- used by the nodes
    TIEContext& Context() noexcept { return *fContext; }
    TFact& Placeholder() { return fEngine.PlaceholderFact(); }

private:
    friend class TReteCompiler;
    void Send(TFact& fact, TTokenAction action);
    const std::vector<TPatternMatchNode*>& RootsFor(const TFactTemplate* tpl);
    TReteNode* Own(std::unique_ptr<TReteNode> node);
    void FreeNode(TReteNode* node);
    void Forget(TRule& rule);

    IRuleEngine& fEngine;
    bool fEnabled = true;
    float fMinStrength = 0.0f;
    std::vector<TReteNode*> fRoots;
    std::vector<std::unique_ptr<TReteNode>> fNodes;
    std::unordered_map<const TRule*, std::vector<TReteNode*>> fRuleNodes;
    std::unique_ptr<TIEContext> fContext;
    uint32_t fCaptionCounter = 0;

    // Roots whose class test a template passes, in root order; rebuilt
    // when the roots change.
    struct TDispatch {
        std::string Name;
        const TFactTemplate* Parent;
        std::vector<TPatternMatchNode*> Roots;
    };
    std::unordered_map<const TFactTemplate*, TDispatch> fDispatch;
};

}  // namespace ie
