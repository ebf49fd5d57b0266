#include "core/FactBase.h"

#include <algorithm>

#include "core/FactTemplate.h"

namespace ie {

namespace {
bool IsFuzzy(const TFact& f) { return f.Template() && f.Template()->HasFuzzySlots(); }
}  // namespace

void TFacts::IndexFact(TFact* f) {
    if (!fCache) return;
    if (IsFuzzy(*f)) fFuzzyFacts.push_back(f);
    else fByHash.emplace(f->HashCode(), f);
}

void TFacts::UnindexFact(TFact* f) {
    if (!fCache) return;
    if (IsFuzzy(*f)) {
        auto it = std::find(fFuzzyFacts.begin(), fFuzzyFacts.end(), f);
        if (it != fFuzzyFacts.end()) fFuzzyFacts.erase(it);
        return;
    }
    auto range = fByHash.equal_range(f->HashCode());
    for (auto it = range.first; it != range.second; ++it)
        if (it->second == f) {
            fByHash.erase(it);
            return;
        }
    // The hash code changed since indexing (a fact modified in place): search all.
    for (auto it = fByHash.begin(); it != fByHash.end(); ++it)
        if (it->second == f) {
            fByHash.erase(it);
            return;
        }
}

void TFacts::Append(const TRef<TFact>& fact) {
    fFacts.push_back(fact);
    IndexFact(fact.Get());
}

void TFacts::Delete(int position) {
    TRef<TFact> f = fFacts[size_t(position)];
    UnindexFact(f.Get());
    fFacts.erase(fFacts.begin() + position);
}

void TFacts::Clear() {
    fFacts.clear();
    fByHash.clear();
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
                               [](const TRef<TFact>& f, int32_t idx) { return f->FactIndex() < idx; });
    if (it == fFacts.end() || (*it)->FactIndex() != factIndex) return -1;
    return int(it - fFacts.begin());
}

TFact* TFacts::FindEqual(const TFact& fact) const {
    if (fPreserveIDs || !fCache) {
        for (const auto& f : fFacts)
            if (f->Equals(&fact)) return f.Get();
        return nullptr;
    }
    if (IsFuzzy(fact)) {
        for (TFact* f : fFuzzyFacts)
            if (f->Equals(&fact)) return f;
        return nullptr;
    }
    auto range = fByHash.equal_range(fact.HashCode());
    TFact* best = nullptr;
    for (auto it = range.first; it != range.second; ++it)
        if (it->second->Equals(&fact) && (!best || it->second->FactIndex() < best->FactIndex())) best = it->second;
    return best;
}

void TFacts::SetCacheHashCodes(bool on) {
    if (on == fCache) return;
    fCache = on;
    fByHash.clear();
    fFuzzyFacts.clear();
    if (on)
        for (const auto& f : fFacts) IndexFact(f.Get());
}

}  // namespace ie
