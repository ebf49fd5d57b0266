/*
 * Keeps facts in a vector ordered by fact index, with a parallel vector of those indexes for
 * binary search, plus a hash index or a fuzzy-fact list for finding equal facts. Append files a
 * fact at the end and in the hash index. A removal empties its place: empty places at either end
 * are trimmed, while those in the middle are counted as holes and later closed up by Compact.
 * Positions are read only after compacting, but PlaceOfIndex searches straight across holes.
 * BeginChange and EndChange take a fact out of the hash index around an in-place edit and refile
 * it under its new hash.
 */
#include "core/FactBase.h"

#include <algorithm>

#include "core/FactTemplate.h"
#include "values/HeapPages.h"

namespace ie {

namespace {
// Only a fact with a template that has fuzzy slots counts; such facts go to a plain list instead
// of the hash index.
bool IsFuzzy(const TFact& f) { return f.Template() && f.Template()->HasFuzzySlots(); }
}  // namespace

// ---------------------------------------------------------------- TFactHashIndex

void TFactHashIndex::Grow() {
    std::vector<TSlot> old = std::move(fSlots);
    // The table starts at 64 slots and only doubles, so its size is always a power of two, which
    // the masking in every probe relies on.
    const size_t size = old.empty() ? 64 : old.size() * 2;
    AssignZeroed(fSlots, size);
    fMask = size - 1;
    fShift = 32;
    // fShift becomes 32 minus log2 of the size: for 64 slots the loop runs six times, giving 26,
    // so Home keeps the top six bits of the 32-bit product, a slot in 0..63.
    for (size_t n = size; n > 1; n >>= 1) --fShift;
    for (const TSlot& s : old)
        if (s.Fact) {
            // Entries are refiled by their stored hash, so no fact is read; their homes move
            // because fShift shrank.
            size_t i = Home(s.Hash);
            while (fSlots[i].Fact) i = (i + 1) & fMask;
            fSlots[i] = s;
        }
}

void TFactHashIndex::Insert(uint32_t hash, TFact* fact) {
    // With 64 slots, the 48th entry still fits (192 > 192 is false) but the 49th grows the table
    // first (196 > 192); an empty table grows on its first insert.
    if (size_t(fCount + 1) * 4 > fSlots.size() * 3) Grow();
    size_t i = Home(hash);
    while (fSlots[i].Fact) i = (i + 1) & fMask;
    fSlots[i] = TSlot{hash, fact};
    ++fCount;
}

// Backward-shift deletion: later entries of the probe run move up so that
// no run has a hole before its end (there are no tombstones).
void TFactHashIndex::EraseAt(size_t i) {
    size_t hole = i;
    // Walks the rest of the probe run, which ends at the first empty slot; entries that may not
    // move stay put while later ones are still examined.
    for (size_t j = (i + 1) & fMask; fSlots[j].Fact; j = (j + 1) & fMask) {
        const size_t home = Home(fSlots[j].Hash);
        // The entry may fill the hole when its home is not inside (hole, j].
        const bool between = hole <= j ? (home > hole && home <= j) : (home > hole || home <= j);
        if (!between) {
            fSlots[hole] = fSlots[j];
            hole = j;
        }
    }
    // hole is now the last slot vacated, and emptying it ends the run.
    fSlots[hole] = TSlot();
    --fCount;
}

bool TFactHashIndex::Erase(uint32_t hash, TFact* fact) {
    if (fSlots.empty()) return false;
    // Only the run from the hash's home is probed, and the fact is matched by pointer, so equal
    // facts filed under the same hash are told apart.
    for (size_t i = Home(hash); fSlots[i].Fact; i = (i + 1) & fMask)
        if (fSlots[i].Fact == fact) {
            EraseAt(i);
            return true;
        }
    return false;
}

bool TFactHashIndex::EraseAnywhere(TFact* fact) {
    // Scans every slot, so its cost grows with the table size rather than the run length.
    for (size_t i = 0; i < fSlots.size(); ++i)
        if (fSlots[i].Fact == fact) {
            EraseAt(i);
            return true;
        }
    return false;
}

void TFactHashIndex::Clear() {
    // The table is released, so the next Insert starts again at 64 slots.
    fSlots.clear();
    fMask = 0;
    fShift = 32;
    fCount = 0;
}

// ---------------------------------------------------------------- TFacts

void TFacts::IndexFact(TFact* f) {
    // With caching off, neither structure is kept; FindEqual then scans every fact instead.
    if (!fCache) return;
    if (IsFuzzy(*f)) fFuzzyFacts.push_back(f);
    else fByHash.Insert(f->IndexHash(), f);
}

void TFacts::UnindexFact(TFact* f) {
    if (!fCache) return;
    if (IsFuzzy(*f)) {
        auto it = std::find(fFuzzyFacts.begin(), fFuzzyFacts.end(), f);
        if (it != fFuzzyFacts.end()) fFuzzyFacts.erase(it);
        return;
    }
    // The hash code may have changed since indexing (a fact changed in place
    // outside a change bracket): then every entry is searched.
    if (!fByHash.Erase(f->IndexHash(), f)) fByHash.EraseAnywhere(f);
}

void TFacts::Append(const TRef<TFact>& fact) {
    // fIndexes stays parallel to fSlots and, since appended indexes ascend, stays sorted for the
    // binary search.
    fSlots.push_back(fact.Get());
    fIndexes.push_back(fact->FactIndex());
    fact->AddRef();
    ++fLive;
    IndexFact(fact.Get());
}

TFact* TFacts::At(int position) const {
    // A position counts only live facts; once compacted, fFront is 0 and no holes remain, so the
    // position is the place.
    if (fHoles > 0) Compact();
    return fSlots[fFront + size_t(position)];
}

void TFacts::Delete(int position) {
    if (fHoles > 0) Compact();
    RemoveAt(fFront + size_t(position));
}

bool TFacts::Remove(TFact& fact) {
    const long place = PlaceOfIndex(fact.FactIndex());
    // Comparing pointers too means another fact carrying the same index is left alone.
    if (place < 0 || fSlots[size_t(place)] != &fact) return false;
    RemoveAt(size_t(place));
    return true;
}

void TFacts::RemoveAt(size_t place) {
    TRef<TFact> f(fSlots[place]);
    UnindexFact(f.Get());
    fSlots[place] = nullptr;
    --fLive;
    if (place == fFront) {
        // The oldest fact: the front moves past it and past the holes after it.
        while (fFront < fSlots.size() && !fSlots[fFront]) {
            // The removed place was never counted as a hole, but each empty place after it was.
            // Example: with [A, empty, B] and one hole, removing A moves fFront to 2 and fHoles to
            // 0.
            if (fFront != place) --fHoles;
            ++fFront;
        }
    } else if (place + 1 == fSlots.size()) {
        // The newest fact: the list ends at the fact before it.
        while (!fSlots.empty() && !fSlots.back()) {
            // The same rule holds at the back, with fIndexes popped in step so both vectors keep
            // one length.
            if (fSlots.size() - 1 != place) --fHoles;
            fSlots.pop_back();
            fIndexes.pop_back();
        }
    } else {
        ++fHoles;
    }
    if (fSlots.size() == fFront) {
        fSlots.clear();
        fIndexes.clear();
        fFront = 0;
        fHoles = 0;
    } else if (fFront + size_t(fHoles) > size_t(fLive) + 64) {
        Compact();
    }
    // The base's reference is dropped only after the fact has left both indexes and its place.
    f->Release();
}

void TFacts::Compact() const {
    size_t out = 0;
    for (size_t i = fFront; i < fSlots.size(); ++i)
        if (fSlots[i]) {
            // Live entries slide down in order, so fIndexes stays ascending.
            fSlots[out] = fSlots[i];
            fIndexes[out] = fIndexes[i];
            ++out;
        }
    fSlots.resize(out);
    fIndexes.resize(out);
    fFront = 0;
    fHoles = 0;
}

long TFacts::PlaceOfIndex(int32_t factIndex) const {
    auto first = fIndexes.begin() + long(fFront);
    // Empty places keep their indexes, so the sorted order holds across holes.
    auto it = std::lower_bound(first, fIndexes.end(), factIndex);
    if (it == fIndexes.end() || *it != factIndex) return -1;
    const long place = long(it - fIndexes.begin());
    // A matching index whose place was emptied counts as absent.
    return fSlots[size_t(place)] ? place : -1;
}

TFact* TFacts::FindIndex(int32_t factIndex) const {
    const long place = PlaceOfIndex(factIndex);
    return place < 0 ? nullptr : fSlots[size_t(place)];
}

bool TFacts::BeginChange(TFact& fact) {
    for (auto& c : fChanging)
        if (c.first == &fact) {
            // A nested bracket only deepens the count; the fact is already out of the index.
            ++c.second;
            return false;
        }
    // A fact that is not held opens no bracket, so its EndChange later answers false.
    if (FindIndex(fact.FactIndex()) != &fact) return false;
    UnindexFact(&fact);
    fChanging.emplace_back(&fact, 1);
    return true;
}

bool TFacts::EndChange(TFact& fact) {
    for (size_t i = 0; i < fChanging.size(); ++i) {
        if (fChanging[i].first != &fact) continue;
        if (--fChanging[i].second > 0) return false;
        fChanging.erase(fChanging.begin() + long(i));
        // A fact removed while bracketed is dropped from fChanging but not indexed again.
        if (FindIndex(fact.FactIndex()) != &fact) return false;
        IndexFact(&fact);
        return true;
    }
    return false;
}

void TFacts::Clear() {
    fChanging.clear();
    std::vector<TFact*> facts;
    // Every field is reset before any Release runs, so the base is already empty then.
    facts.swap(fSlots);
    fIndexes.clear();
    fFront = 0;
    fHoles = 0;
    fLive = 0;
    for (TFact* f : facts)
        if (f) f->Release();
    fByHash.Clear();
    fFuzzyFacts.clear();
}

int TFacts::PositionOfIndex(int32_t factIndex) const {
    if (PlaceOfIndex(factIndex) < 0) return -1;
    if (fHoles > 0) Compact();
    // The place is looked up again because Compact has moved the places.
    return int(PlaceOfIndex(factIndex) - long(fFront));
}

TFact* TFacts::FindEqual(const TFact& fact) const {
    // The scan runs in index order, so the lowest-indexed equal fact is found.
    if (fPreserveIDs || !fCache) {
        for (TFact* f : *this)
            if (f->Equals(&fact)) return f;
        return nullptr;
    }
    if (IsFuzzy(fact)) {
        for (TFact* f : fFuzzyFacts)
            if (f->Equals(&fact)) return f;
        return nullptr;
    }
    TFact* best = nullptr;
    fByHash.ForEach(fact.IndexHash(), [&](TFact* f) {
        // Facts sharing a hash may be equal, and the lowest fact index wins, matching the order of
        // the scan; Equals is skipped for entries that could not win.
        if ((!best || f->FactIndex() < best->FactIndex()) && f->Equals(&fact)) best = f;
    });
    return best;
}

void TFacts::SetCacheHashCodes(bool on) {
    if (on == fCache) return;
    fCache = on;
    // Both structures are rebuilt from scratch, so turning caching off also frees them.
    fByHash.Clear();
    fFuzzyFacts.clear();
    if (on)
        for (TFact* f : *this) {
            bool changing = false;
            // Facts inside a change bracket stay out, since EndChange will index them.
            for (const auto& c : fChanging) changing = changing || c.first == f;
            if (!changing) IndexFact(f);
        }
}

}  // namespace ie
