// Activations and the agenda. An activation is a rule with the token that
// satisfied it; the agenda keeps the activations in firing order (item 0
// fires next), ordered by salience and then by the search strategy's exact
// binary-search tie-break.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/Rule.h"
#include "values/BlockPool.h"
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
    IE_POOLED_ALLOCATION(TActivation)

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
    bool OnAgenda() const noexcept { return fBlock != nullptr; }
    // Still in its terminal node's list.
    bool Linked() const noexcept { return fLinked; }

private:
    friend class TActivationAgenda;
    friend class TPatternMatchTerminalNode;
    TRule* fRule;
    TTokenRef fToken;
    TPatternMatchTerminalNode* fNode;
    float fStrength = 1.0f;
    // Where the agenda keeps it: its block and its place in the block.
    struct TAgendaBlock* fBlock = nullptr;
    int32_t fPos = 0;
    bool fLinked = false;
    TActivation* fPrev = nullptr;
    TActivation* fNext = nullptr;
    TActivation* fIdNext = nullptr;
};

// A run of consecutive agenda items, stored head-last (the item nearest
// the head of the agenda is at the back).
struct TAgendaBlock {
    std::vector<TActivation*> Items;
    size_t Index = 0;  // position among the agenda's blocks
};

// An ordered list of activations that owns them. Item 0 is the head. The
// items live in blocks of at most a few dozen, each stored head-last, with
// the index of every block's first item kept in one array: an item is found
// by a binary search over the blocks, an activation's index is its block's
// start plus its place, and an insertion or removal anywhere moves and
// renumbers only the items of one block (depth-first insertion at the head
// and firing the head move none), plus one pass over the block starts.
class TActivationAgenda {
public:
    TActivationAgenda() = default;
    TActivationAgenda(const TActivationAgenda&) = delete;
    TActivationAgenda& operator=(const TActivationAgenda&) = delete;
    virtual ~TActivationAgenda() { Clear(); }
    int Count() const noexcept { return fCount; }
    bool Empty() const noexcept { return fCount == 0; }
    TActivation* ActivationAt(int index) const;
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
    static constexpr size_t kBlockSize = 64;
    // The block holding item `index` (< Count) and the item's place in it.
    size_t BlockOf(int index) const noexcept;
    void Renumber(TAgendaBlock& b, size_t from);
    void ShiftStarts(size_t firstBlock, int delta);
    void InsertBlock(size_t at, std::unique_ptr<TAgendaBlock> b);
    void EraseBlock(size_t at);
    // Lays the items out again in full blocks (too many small blocks).
    void Rebuild();

    std::vector<std::unique_ptr<TAgendaBlock>> fBlocks;
    std::vector<int> fStarts;  // index of the first item of each block
    int fCount = 0;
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
