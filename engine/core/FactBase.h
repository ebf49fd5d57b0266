// The fact base: facts in ascending fact-index order, with an index from
// hash code to facts for duplicate refusal and retraction by value.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "core/Fact.h"

namespace ie {

class TFacts {
public:
    int Count() const noexcept { return int(fFacts.size()); }
    const TRef<TFact>& At(int position) const { return fFacts[size_t(position)]; }
    const std::vector<TRef<TFact>>& Items() const noexcept { return fFacts; }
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

    bool CacheHashCodes() const noexcept { return fCache; }
    void SetCacheHashCodes(bool on);
    bool PreserveIDs() const noexcept { return fPreserveIDs; }
    void SetPreserveIDs(bool on) noexcept { fPreserveIDs = on; }

private:
    void IndexFact(TFact* f);
    void UnindexFact(TFact* f);

    std::vector<TRef<TFact>> fFacts;
    std::unordered_multimap<uint32_t, TFact*> fByHash;
    std::vector<TFact*> fFuzzyFacts;
    bool fCache = true;
    bool fPreserveIDs = false;
};

}  // namespace ie
