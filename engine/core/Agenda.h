// Activations and the agenda. An activation is a rule with the token that
// satisfied it; the agenda keeps the activations in firing order (item 0
// fires next), ordered by salience and then by the search strategy's exact
// binary-search tie-break.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "core/Rule.h"
#include "core/rete/Token.h"

namespace ie {

class TPatternMatchTerminalNode;

class TActivation {
public:
    TActivation(TRule* rule, float strength, TPatternMatchTerminalNode* node, TTokenRef token);
    TActivation(const TActivation&) = delete;
    TActivation& operator=(const TActivation&) = delete;
    // Tells the terminal node to forget the activation.
    ~TActivation();

    // Activations are made and freed in bulk: they come from a free list.
    static void* operator new(size_t size);
    static void operator delete(void* p) noexcept;

    TRule* Rule() const noexcept { return fRule; }
    const TTokenRef& Token() const noexcept { return fToken; }
    TPatternMatchTerminalNode* Node() const noexcept { return fNode; }
    float Strength() const noexcept { return fStrength; }
    // Clamped into 0..1.
    void SetStrength(float s) noexcept { fStrength = s < 0 ? 0.0f : (s > 1 ? 1.0f : s); }

    // Same rule, strength, node and token (not known to the node).
    std::unique_ptr<TActivation> Clone() const;
    // Runs the rule with the token.
    void Fire();
    // Salience, blank, rule name, " : ", fact list, " (", "%.4f" strength,
    // ")". The salience is the one the agenda saw when it filed the item.
    std::string PrintForm() const;

    // The salience the agenda filed the activation with.
    int32_t FiledSalience = 0;
    // Filed in an agenda.
    bool OnAgenda() const noexcept { return fSlot != kOffAgenda; }
    // Still in its terminal node's list.
    bool Linked() const noexcept { return fLinked; }

private:
    static constexpr int64_t kOffAgenda = INT64_MIN;
    friend class TActivationAgenda;
    friend class TPatternMatchTerminalNode;
    TRule* fRule;
    TTokenRef fToken;
    TPatternMatchTerminalNode* fNode;
    float fStrength = 1.0f;
    int64_t fSlot = kOffAgenda;  // agenda ticket
    bool fLinked = false;
    TActivation* fPrev = nullptr;
    TActivation* fNext = nullptr;
    TActivation* fIdNext = nullptr;
};

// An ordered list of activations that owns them. Item 0 is the head. The
// items are stored head-last in a double-ended array, so both frequent
// insertions (at the head for depth-first, at the tail for breadth-first)
// and firing the head touch only an end; every activation keeps its slot
// as a ticket relative to a moving base, so it is found without searching
// and only insertions inside the array renumber (the shorter side).
class TActivationAgenda {
public:
    TActivationAgenda() = default;
    TActivationAgenda(const TActivationAgenda&) = delete;
    TActivationAgenda& operator=(const TActivationAgenda&) = delete;
    virtual ~TActivationAgenda() { Clear(); }

    int Count() const noexcept { return int(fItems.size()); }
    bool Empty() const noexcept { return fItems.empty(); }
    TActivation* ActivationAt(int index) const { return fItems[Slot(index)]; }
    // -1 when the activation is not on this agenda.
    int IndexOf(const TActivation* a) const noexcept;
    // Inserts at the index (-1 or Count: append); answers the index.
    int InsertAt(int index, TActivation* a);
    // Removes without freeing.
    TActivation* ExtractActivation(int index);
    // Removes and frees.
    void Delete(int index);
    // Frees every activation.
    void Clear();
    // Empties the list without freeing; answers the activations in order.
    std::vector<TActivation*> TakeAll();

private:
    size_t Slot(int index) const noexcept { return fItems.size() - 1 - size_t(index); }
    void Number(size_t from, size_t to);

    std::deque<TActivation*> fItems;  // fItems.back() is item 0
    int64_t fBase = 0;                // ticket of fItems[0]
};

class TIEAgenda : public TActivationAgenda {
public:
    // The index a new activation of the salience goes to (-1: append).
    int InsertPosition(int32_t salience, TSearchStrategy strategy) const;
    // Files the activation by its rule's current salience and the strategy;
    // answers the index where it went.
    int AddActivation(TActivation* a, TSearchStrategy strategy);
};

}  // namespace ie
