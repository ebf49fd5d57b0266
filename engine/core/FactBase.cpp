#include "core/FactBase.h"

#include <algorithm>

#include "core/FactTemplate.h"

namespace ie {

namespace {
bool IsFuzzy(const TFact& f) { return f.Template() && f.Template()->HasFuzzySlots(); }
}  // namespace

// ---------------------------------------------------------------- TFactHashIndex

void TFactHashIndex::Grow() {
    std::vector<TSlot> old = std::move(fSlots);
    const size_t size = old.empty() ? 64 : old.size() * 2;
    fSlots.assign(size, TSlot());
    fMask = size - 1;
    fShift = 32;
    for (size_t n = size; n > 1; n >>= 1) --fShift;
    for (const TSlot& s : old)
        if (s.Fact) {
            size_t i = Home(s.Hash);
            while (fSlots[i].Fact) i = (i + 1) & fMask;
            fSlots[i] = s;
        }
}

void TFactHashIndex::Insert(uint32_t hash, TFact* fact) {
    if (size_t(fCount + 1) * 2 > fSlots.size()) Grow();
    size_t i = Home(hash);
    while (fSlots[i].Fact) i = (i + 1) & fMask;
    fSlots[i] = TSlot{hash, fact};
    ++fCount;
}

// Backward-shift deletion: later entries of the probe run move up so that
// no run has a hole before its end (there are no tombstones).
void TFactHashIndex::EraseAt(size_t i) {
    size_t hole = i;
    for (size_t j = (i + 1) & fMask; fSlots[j].Fact; j = (j + 1) & fMask) {
        const size_t home = Home(fSlots[j].Hash);
        // The entry may fill the hole when its home is not inside (hole, j].
        const bool between = hole <= j ? (home > hole && home <= j) : (home > hole || home <= j);
        if (!between) {
            fSlots[hole] = fSlots[j];
            hole = j;
        }
    }
    fSlots[hole] = TSlot();
    --fCount;
}

bool TFactHashIndex::Erase(uint32_t hash, TFact* fact) {
    if (fSlots.empty()) return false;
    for (size_t i = Home(hash); fSlots[i].Fact; i = (i + 1) & fMask)
        if (fSlots[i].Fact == fact) {
            EraseAt(i);
            return true;
        }
    return false;
}

bool TFactHashIndex::EraseAnywhere(TFact* fact) {
    for (size_t i = 0; i < fSlots.size(); ++i)
        if (fSlots[i].Fact == fact) {
            EraseAt(i);
            return true;
        }
    return false;
}

void TFactHashIndex::Clear() {
    fSlots.clear();
    fMask = 0;
    fShift = 32;
    fCount = 0;
}

// ---------------------------------------------------------------- TFacts

void TFacts::IndexFact(TFact* f) {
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
    fFacts.push_back(fact.Get());
    fact->AddRef();
    IndexFact(fact.Get());
}

void TFacts::Delete(int position) {
    TRef<TFact> f(fFacts[size_t(position)]);
    UnindexFact(f.Get());
    fFacts.erase(fFacts.begin() + position);
    f->Release();
}

bool TFacts::BeginChange(TFact& fact) {
    for (auto& c : fChanging)
        if (c.first == &fact) {
            ++c.second;
            return false;
        }
    const int pos = PositionOfIndex(fact.FactIndex());
    if (pos < 0 || fFacts[size_t(pos)] != &fact) return false;
    UnindexFact(&fact);
    fChanging.emplace_back(&fact, 1);
    return true;
}

bool TFacts::EndChange(TFact& fact) {
    for (size_t i = 0; i < fChanging.size(); ++i) {
        if (fChanging[i].first != &fact) continue;
        if (--fChanging[i].second > 0) return false;
        fChanging.erase(fChanging.begin() + long(i));
        const int pos = PositionOfIndex(fact.FactIndex());
        if (pos < 0 || fFacts[size_t(pos)] != &fact) return false;
        IndexFact(&fact);
        return true;
    }
    return false;
}

void TFacts::Clear() {
    fChanging.clear();
    std::deque<TFact*> facts;
    facts.swap(fFacts);
    for (TFact* f : facts) f->Release();
    fByHash.Clear();
    fFuzzyFacts.clear();
}

int TFacts::PositionOfIndex(int32_t factIndex) const {
    const int n = Count();
    if (n < 5) {
        for (int i = 0; i < n; ++i)
            if (fFacts[size_t(i)]->FactIndex() == factIndex) return i;
        return -1;
    }
    auto it = std::lower_bound(fFacts.begin(), fFacts.end(), factIndex,
                               [](const TFact* f, int32_t idx) { return f->FactIndex() < idx; });
    if (it == fFacts.end() || (*it)->FactIndex() != factIndex) return -1;
    return int(it - fFacts.begin());
}

TFact* TFacts::FindEqual(const TFact& fact) const {
    if (fPreserveIDs || !fCache) {
        for (const auto& f : fFacts)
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
        if ((!best || f->FactIndex() < best->FactIndex()) && f->Equals(&fact)) best = f;
    });
    return best;
}

void TFacts::SetCacheHashCodes(bool on) {
    if (on == fCache) return;
    fCache = on;
    fByHash.Clear();
    fFuzzyFacts.clear();
    if (on)
        for (const auto& f : fFacts) {
            bool changing = false;
            for (const auto& c : fChanging) changing = changing || c.first == f;
            if (!changing) IndexFact(f);
        }
}

}  // namespace ie
