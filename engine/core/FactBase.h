// The fact base: facts in ascending fact-index order, with an index from
// hash code to facts for duplicate refusal and retraction by value.
#pragma once

#include <cstdint>
#include <cstddef>
#include <iterator>
#include <vector>

#include "core/Fact.h"

namespace ie {

// Facts filed by hash code in one flat array (open addressing, linear
// probing, at most three quarters full: the hash codes are compared before
// any fact is read, so the longer runs cost little, and the array is a good
// part of a large fact base's memory): a lookup touches one run of adjacent slots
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

    // The held facts in index order, skipping the places of removed ones.
    class TIterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = TFact*;
        using difference_type = std::ptrdiff_t;
        using pointer = TFact* const*;
        using reference = TFact* const&;
        TIterator() = default;
        TIterator(TFact* const* at, TFact* const* end) : fAt(at), fEnd(end) { Skip(); }
        reference operator*() const noexcept { return *fAt; }
        TIterator& operator++() {
            ++fAt;
            Skip();
            return *this;
        }
        TIterator operator++(int) {
            TIterator old = *this;
            ++*this;
            return old;
        }
        bool operator==(const TIterator& o) const noexcept { return fAt == o.fAt; }

    private:
        void Skip() {
            while (fAt != fEnd && !*fAt) ++fAt;
        }
        TFact* const* fAt = nullptr;
        TFact* const* fEnd = nullptr;
    };

    int Count() const noexcept { return fLive; }
    // The fact at a position of the listing. After removals from the middle
    // the places are closed up first (once, until the next such removal).
    TFact* At(int position) const;
    // The facts in index order (counted copies: safe while the base changes).
    std::vector<TRef<TFact>> Items() const { return {begin(), end()}; }
    // Iterators and positions hold until the base changes.
    TIterator begin() const { return {fSlots.data() + fFront, fSlots.data() + fSlots.size()}; }
    TIterator end() const { return {fSlots.data() + fSlots.size(), fSlots.data() + fSlots.size()}; }

    // Appends a fact whose index is above every index held.
    void Append(const TRef<TFact>& fact);
    // Removes the fact at a position.
    void Delete(int position);
    // Removes the held fact, in constant time wherever it sits (amortised:
    // its place is left empty and the places are closed up once the empty
    // ones outnumber the facts). False when the fact is not held.
    bool Remove(TFact& fact);
    void Clear();

    // Position of the fact with a fact index, or -1.
    int PositionOfIndex(int32_t factIndex) const;
    // The held fact with a fact index, or nullptr (binary search).
    TFact* FindIndex(int32_t factIndex) const;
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
    // The place of the fact index from fFront on, or -1 (binary search:
    // the indexes of the places ascend, empty places keep theirs).
    long PlaceOfIndex(int32_t factIndex) const;
    void RemoveAt(size_t place);
    // Drops the empty places (fFront becomes 0, no holes remain).
    void Compact() const;

    // Each held fact holds one reference, taken by Append and dropped by
    // Delete, Remove and Clear. A removed fact leaves an empty place (its
    // index stays beside it for the binary search); places before fFront
    // are all empty, as are fHoles places after it; the last place is
    // never empty. Compacting only closes places up, so it is logically
    // const (positions are read through it).
    mutable std::vector<TFact*> fSlots;
    mutable std::vector<int32_t> fIndexes;
    mutable size_t fFront = 0;
    mutable int fHoles = 0;
    int fLive = 0;
    TFactHashIndex fByHash;
    std::vector<TFact*> fFuzzyFacts;
    // Facts inside a change bracket, with their nesting depth.
    std::vector<std::pair<TFact*, int>> fChanging;
    bool fCache = true;
    bool fPreserveIDs = false;
};

}  // namespace ie
