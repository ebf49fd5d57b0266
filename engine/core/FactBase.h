// The fact base: facts in ascending fact-index order, with an index from
// hash code to facts for duplicate refusal and retraction by value.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "core/Fact.h"

namespace ie {

// Facts filed by hash code in one flat array (open addressing, linear
// probing, at most half full): a lookup touches one run of adjacent slots
// and reads a fact only when its hash code matches, and filing allocates
// nothing but the occasional doubling.
class TFactHashIndex {
public:
    int Count() const noexcept { return fCount; }
    void Insert(uint32_t hash, TFact* fact);
    // Removes the entry of the fact filed under the hash; false when absent.
    bool Erase(uint32_t hash, TFact* fact);
    // Removes the fact's entry whatever hash it was filed under.
    bool EraseAnywhere(TFact* fact);
    void Clear();
    // Calls f(fact) for every fact filed under the hash.
    template <class F>
    void ForEach(uint32_t hash, F&& f) const {
        if (fSlots.empty()) return;
        for (size_t i = Home(hash);; i = (i + 1) & fMask) {
            const TSlot& s = fSlots[i];
            if (!s.Fact) return;
            if (s.Hash == hash) f(s.Fact);
        }
    }

private:
    struct TSlot {
        uint32_t Hash = 0;
        TFact* Fact = nullptr;
    };
    size_t Home(uint32_t hash) const noexcept { return size_t((hash * 0x9E3779B9u) >> fShift); }
    void Grow();
    void EraseAt(size_t i);

    std::vector<TSlot> fSlots;
    size_t fMask = 0;
    int fShift = 32;
    int fCount = 0;
};

class TFacts {
public:
    TFacts() = default;
    TFacts(const TFacts&) = delete;
    TFacts& operator=(const TFacts&) = delete;
    ~TFacts() { Clear(); }

    int Count() const noexcept { return int(fFacts.size()); }
    TFact* At(int position) const { return fFacts[size_t(position)]; }
    // The facts in index order (counted copies: safe while the base changes).
    std::vector<TRef<TFact>> Items() const { return {fFacts.begin(), fFacts.end()}; }
    auto begin() const { return fFacts.begin(); }
    auto end() const { return fFacts.end(); }

    // Appends a fact whose index is above every index held.
    void Append(const TRef<TFact>& fact);
    // Removes the fact at a position.
    void Delete(int position);
    void Clear();

    // Position of the fact with a fact index, or -1 (binary search for five
    // or more facts, linear below).
    int PositionOfIndex(int32_t factIndex) const;
    // The fact equal to the given one (equality ignores fuzzy slots), or nullptr.
    TFact* FindEqual(const TFact& fact) const;

    // Around an in-place change of a held fact's values: the fact leaves the
    // hash index while its old hash code still holds and re-enters it with
    // the new one. Brackets on one fact may nest; only the outermost counts.
    // BeginChange answers true when it opened the outermost bracket of a
    // held fact; EndChange answers true when it closed it and the fact is
    // still held (it is then indexed again). While a fact is being changed a
    // rebuilt index leaves it out, so it is never indexed twice.
    bool BeginChange(TFact& fact);
    bool EndChange(TFact& fact);

    bool CacheHashCodes() const noexcept { return fCache; }
    void SetCacheHashCodes(bool on);
    bool PreserveIDs() const noexcept { return fPreserveIDs; }
    void SetPreserveIDs(bool on) noexcept { fPreserveIDs = on; }

private:
    void IndexFact(TFact* f);
    void UnindexFact(TFact* f);

    // Each holds one reference, taken by Append and dropped by Delete and
    // Clear. A double-ended array: a deletion moves the shorter side, so
    // retracting the oldest facts (or the newest) moves nothing much.
    std::deque<TFact*> fFacts;
    TFactHashIndex fByHash;
    std::vector<TFact*> fFuzzyFacts;
    // Facts inside a change bracket, with their nesting depth.
    std::vector<std::pair<TFact*, int>> fChanging;
    bool fCache = true;
    bool fPreserveIDs = false;
};

}  // namespace ie
