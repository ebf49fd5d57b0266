#include "core/rete/TokenMemory.h"

#include <algorithm>
#include <map>

namespace ie {

void TTokenMemory::Setup(bool keyed, int hashKey) {
    Clear();
    fKeyed = keyed;
    fHashKey = hashKey > 0 ? hashKey : 101;
    fBuckets.clear();
    if (!keyed) fBuckets.resize(size_t(fHashKey));
}

void TTokenMemory::Link(TList& list, TIEToken* t) {
    t->fList = &list;
    t->fPrev = list.Tail;
    t->fNext = nullptr;
    if (list.Tail) list.Tail->fNext = t;
    else list.Head = t;
    list.Tail = t;
}

void TTokenMemory::Unlink(TIEToken* t) {
    auto* list = static_cast<TList*>(t->fList);
    if (t->fPrev) t->fPrev->fNext = t->fNext;
    else list->Head = t->fNext;
    if (t->fNext) t->fNext->fPrev = t->fPrev;
    else list->Tail = t->fPrev;
    t->fPrev = t->fNext = nullptr;
    t->fList = nullptr;
    if (list->Head) return;
    if (fKeyed) {
        fKeys.erase(TKey{list->Key.Get()});
    } else if (fCount == 1) {
        fLow = 0;
        fHigh = -1;
    }
}

void TTokenMemory::IdInsert(TIEToken* t) {
    if (size_t(fCount) >= fIds.size()) {
        std::vector<TIEToken*> old(std::max<size_t>(16, fIds.size() * 2), nullptr);
        old.swap(fIds);
        const size_t mask = fIds.size() - 1;
        for (TIEToken* head : old)
            while (head) {
                TIEToken* next = head->fIdNext;
                TIEToken*& slot = fIds[head->fIdHash & mask];
                head->fIdNext = slot;
                slot = head;
                head = next;
            }
    }
    TIEToken*& slot = fIds[t->fIdHash & (fIds.size() - 1)];
    t->fIdNext = slot;
    slot = t;
}

void TTokenMemory::IdErase(TIEToken* t) {
    TIEToken** p = &fIds[t->fIdHash & (fIds.size() - 1)];
    while (*p && *p != t) p = &(*p)->fIdNext;
    if (*p) *p = t->fIdNext;
    t->fIdNext = nullptr;
}

void TTokenMemory::Add(TIEToken* t, const TIEValue* key, int32_t bucketHash) {
    t->AddRef();
    t->fMemory = this;
    if (fKeyed) {
        auto [it, fresh] = fKeys.try_emplace(TKey{key});
        if (fresh) {
            // The list keeps the key value alive while tokens are filed under it.
            it->second.Key = IIEValue(const_cast<TIEValue*>(key));
        }
        Link(it->second, t);
    } else {
        const int b = int(BucketOf(bucketHash));
        if (fCount == 0) fLow = fHigh = b;
        else {
            fLow = std::min(fLow, b);
            fHigh = std::max(fHigh, b);
        }
        Link(fBuckets[size_t(b)], t);
    }
    IdInsert(t);
    ++fCount;
}

TIEToken* TTokenMemory::Find(const TIEToken& like) const {
    if (fIds.empty()) return nullptr;
    for (TIEToken* t = fIds[like.fIdHash & (fIds.size() - 1)]; t; t = t->fIdNext)
        if (t->fIdHash == like.fIdHash && t->SameMatch(like)) return t;
    return nullptr;
}

void TTokenMemory::Remove(TIEToken* t) {
    if (t->fMemory != this) return;
    IdErase(t);
    Unlink(t);
    t->fMemory = nullptr;
    --fCount;
    t->Release();
}

void TTokenMemory::Clear() {
    std::vector<TIEToken*> all;
    all.reserve(size_t(fCount));
    ForAll([&](TIEToken* t) {
        all.push_back(t);
        return true;
    });
    for (TIEToken* t : all) {
        t->fPrev = t->fNext = t->fIdNext = nullptr;
        t->fList = nullptr;
        t->fMemory = nullptr;
    }
    fKeys.clear();
    for (TList& l : fBuckets) l = TList();
    std::fill(fIds.begin(), fIds.end(), nullptr);
    fCount = 0;
    fLow = 0;
    fHigh = -1;
    for (TIEToken* t : all) t->Release();
}

std::string TTokenMemory::Text() const {
    std::map<size_t, std::string> lines;
    auto add = [&](size_t bucket, const TIEToken* t) {
        std::string& line = lines[bucket];
        if (!line.empty()) line += " ";
        line += "(" + t->FactList() + ")";
    };
    if (fKeyed) {
        for (auto& [k, list] : fKeys) {
            const size_t b = BucketOf(int32_t(k.Value ? k.Value->HashCode() : 0));
            for (TIEToken* t = list.Head; t; t = t->fNext) add(b, t);
        }
    } else if (fCount > 0) {
        for (int b = fLow; b <= fHigh; ++b)
            for (TIEToken* t = fBuckets[size_t(b)].Head; t; t = t->fNext) add(size_t(b), t);
    }
    std::string s;
    for (auto& [b, line] : lines) s += line + "\r\n";
    return s;
}

}  // namespace ie
