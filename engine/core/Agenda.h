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
    // Being fired by a run loop (it stays on the agenda meanwhile): a run
    // started by its actions does not fire it again, and a removal while it
    // fires leaves freeing it to the loop that fires it.
    bool Firing = false;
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
    // The agenda block that keeps it.
    class TAgendaBlock* fBlock = nullptr;
    bool fLinked = false;
    // The token's identity hash, kept here so that the node's lookup reads
    // no token but the one it finds.
    uint32_t fIdHash = 0;
    TActivation* fPrev = nullptr;
    TActivation* fNext = nullptr;
    TActivation* fIdNext = nullptr;
};

// A run of consecutive agenda items, stored from the tail end towards the
// head (the item nearest the head of the agenda is at the back). The items
// before `fBegin` are gone: removing the front item (the tail of the
// agenda, where a search drops its oldest matches) moves nothing.
class TAgendaBlock {
public:
    size_t Index = 0;  // position among the agenda's blocks

    size_t Size() const noexcept { return fItems.size() - fBegin; }
    bool Empty() const noexcept { return fItems.size() == fBegin; }
    TActivation* At(size_t i) const noexcept { return fItems[fBegin + i]; }
    TActivation* Front() const noexcept { return fItems[fBegin]; }
    TActivation* Back() const noexcept { return fItems.back(); }
    // The place of an item (Size(): not here).
    size_t Find(const TActivation* a) const noexcept {
        for (size_t i = fBegin; i < fItems.size(); ++i)
            if (fItems[i] == a) return i - fBegin;
        return Size();
    }
    void PushBack(TActivation* a) { fItems.push_back(a); }
    void Insert(size_t pos, TActivation* a) {
        if (pos == Size()) fItems.push_back(a);
        else if (pos == 0 && fBegin > 0) fItems[--fBegin] = a;
        else fItems.insert(fItems.begin() + long(fBegin + pos), a);
    }
    void Erase(size_t pos) {
        if (pos == 0) {
            if (++fBegin == fItems.size()) Reset();
            else if (fBegin >= 32) Compact();  // the gap stays small
            return;
        }
        fItems.erase(fItems.begin() + long(fBegin + pos));
    }
    // The last `n` items move to `to` (an empty block).
    void MoveBack(size_t n, TAgendaBlock& to) {
        to.fItems.reserve(2 * n + 1);  // room until it splits in turn
        to.fItems.assign(fItems.end() - long(n), fItems.end());
        fItems.resize(fItems.size() - n);
    }
    void Assign(std::vector<TActivation*>::const_iterator from, std::vector<TActivation*>::const_iterator to) {
        fItems.assign(from, to);
        fBegin = 0;
    }
    template <class F>
    void ForEach(F&& f) const {
        for (size_t i = fBegin; i < fItems.size(); ++i) f(fItems[i]);
    }

private:
    void Reset() noexcept {
        fItems.clear();
        fBegin = 0;
    }
    void Compact() {
        fItems.erase(fItems.begin(), fItems.begin() + long(fBegin));
        fBegin = 0;
    }
    std::vector<TActivation*> fItems;
    size_t fBegin = 0;
};

// An ordered list of activations that owns them. Item 0 is the head. The
// items live in blocks of a few dozen; the blocks run from the tail of the
// agenda (first block) to its head (last block), each stored the same way,
// and a Fenwick tree over the block sizes gives any block's position and the
// block of any position in logarithmic time. An activation's index follows
// from its block's position and its place in the block; an insertion or a
// removal moves and renumbers only the items of one block and updates the
// tree along one path. The head is the end of the last block, so
// depth-first insertion at the head and firing the head touch no other
// block, and a head block that fills up or empties is pushed or popped.
class TActivationAgenda {
public:
    TActivationAgenda() = default;
    TActivationAgenda(const TActivationAgenda&) = delete;
    TActivationAgenda& operator=(const TActivationAgenda&) = delete;
    virtual ~TActivationAgenda() { Clear(); }
    int Count() const noexcept { return fCount; }
    bool Empty() const noexcept { return fCount == 0; }
    TActivation* ActivationAt(int index) const;
    // The items at the two ends, which every insertion looks at first (the
    // agenda must not be empty).
    TActivation* Head() const noexcept { return fBlocks.back()->Back(); }
    TActivation* Last() const noexcept { return fBlocks[fLead]->Front(); }
    // -1 when the activation is not on this agenda.
    int IndexOf(const TActivation* a) const noexcept;
    // Inserts at the index (-1 or Count: append); answers the index.
    int InsertAt(int index, TActivation* a);
    // Removes without freeing.
    TActivation* ExtractActivation(int index);
    // Removes a filed activation without freeing it; false when it is not
    // on this agenda.
    bool Extract(TActivation* a);
    // Removes and frees.
    void Delete(int index);
    // Frees every activation.
    void Clear();
    // Empties the list without freeing; answers the activations in order.
    std::vector<TActivation*> TakeAll();

private:
    static constexpr size_t kBlockSize = 32;
    // The block holding tail position `p` (< Count; 0 is the last item of
    // the agenda); `start` gets the block's first tail position.
    size_t BlockAt(int p, int& start) const noexcept;
    // The tail position of the first item of block `b`.
    int StartOf(size_t b) const noexcept;
    // Points every item of the block at it (after items moved in).
    void MarkBlock(TAgendaBlock& b);
    // The block of a filed activation (nullptr: not on this agenda).
    TAgendaBlock* BlockOf(const TActivation* a) const noexcept;
    void ExtractFrom(size_t block, size_t pos);
    void Grow(size_t b, int delta);
    // Applies the size change still pending to the tree.
    void Flush() const noexcept;
    void RebuildTree();
    void PushBlock(std::unique_ptr<TAgendaBlock> b);
    void InsertBlock(size_t at, std::unique_ptr<TAgendaBlock> b);
    void EraseBlock(size_t at);
    // Lays the items out again in full blocks (too many small blocks).
    void Rebuild();
    // Erases the emptied blocks in front of fLead.
    void DropLeading();

    std::vector<std::unique_ptr<TAgendaBlock>> fBlocks;
    // Fenwick tree of block sizes (1-based), but for a change of fPending
    // items in block fPendingBlock not applied yet (see Grow).
    mutable std::vector<int> fTree;
    mutable int fPending = 0;
    size_t fPendingBlock = 0;
    int fCount = 0;
    // The blocks before this one are empty (emptied tail blocks wait to be
    // erased together); it holds the last item of the agenda.
    size_t fLead = 0;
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
