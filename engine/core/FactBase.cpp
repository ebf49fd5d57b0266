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

bool TFacts::BeginChange(TFact& fact) {
    for (auto& c : fChanging)
        if (c.first == &fact) {
            ++c.second;
            return false;
        }
    const int pos = PositionOfIndex(fact.FactIndex());
    if (pos < 0 || fFacts[size_t(pos)].Get() != &fact) return false;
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
        if (pos < 0 || fFacts[size_t(pos)].Get() != &fact) return false;
        IndexFact(&fact);
        return true;
    }
    return false;
}

void TFacts::Clear() {
    fChanging.clear();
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
        for (const auto& f : fFacts) {
            bool changing = false;
            for (const auto& c : fChanging) changing = changing || c.first == f.Get();
            if (!changing) IndexFact(f.Get());
        }
}

}  // namespace ie
