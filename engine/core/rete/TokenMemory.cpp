#include "core/rete/TokenMemory.h"

#include <algorithm>
#include <map>
#include <new>

#include "values/BlockPool.h"

namespace ie {

namespace {
inline size_t Spread(uint32_t h) noexcept { return size_t(h) * 0x9e3779b1u >> 7; }
}  // namespace

const TTokenMemory::TList* TTokenMemory::FindKey(uint32_t h) const {
    if (fKeys.empty()) return nullptr;
    const size_t mask = fKeys.size() - 1;
    for (size_t i = Spread(h) & mask;; i = (i + 1) & mask) {
        const TList* l = fKeys[i];
        if (!l) return nullptr;
        if (l->Hash == h) return l;
    }
}

TTokenMemory::TList* TTokenMemory::AddKey(uint32_t key) {
    if (TList* l = const_cast<TList*>(FindKey(key))) return l;
    if ((fKeyCount + 1) * 2 > fKeys.size()) {
        std::vector<TList*> old(std::max<size_t>(16, fKeys.size() * 2), nullptr);
        old.swap(fKeys);
        const size_t mask = fKeys.size() - 1;
        for (TList* l : old)
            if (l) {
                size_t i = Spread(l->Hash) & mask;
                while (fKeys[i]) i = (i + 1) & mask;
                fKeys[i] = l;
            }
    }
    // Key lists come and go with their first and last token: a free list
    // keeps them off the general allocator.
    void* mem = TBlockPool<sizeof(TList)>::Get();
    auto* l = new (mem) TList();
    l->Hash = key;
    l->Owner = this;
    const size_t mask = fKeys.size() - 1;
    size_t i = Spread(l->Hash) & mask;
    while (fKeys[i]) i = (i + 1) & mask;
    fKeys[i] = l;
    ++fKeyCount;
    return l;
}

void TTokenMemory::EraseKey(TList* list) {
    const size_t mask = fKeys.size() - 1;
    size_t i = Spread(list->Hash) & mask;
    while (fKeys[i] != list) i = (i + 1) & mask;
    // Backward-shift deletion keeps every probe sequence unbroken.
    for (size_t j = (i + 1) & mask;; j = (j + 1) & mask) {
        TList* l = fKeys[j];
        if (!l) break;
        const size_t home = Spread(l->Hash) & mask;
        const bool movable = i <= j ? (home <= i || home > j) : (home <= i && home > j);
        if (movable) {
            fKeys[i] = l;
            i = j;
        }
    }
    fKeys[i] = nullptr;
    --fKeyCount;
    list->~TList();
    TBlockPool<sizeof(TList)>::Put(list);
}

void TTokenMemory::Setup(bool keyed, int hashKey, bool byIdentity) {
    Clear();
    fKeyed = keyed;
    fById = byIdentity || !keyed;
    // An unkeyed memory keeps one list in arrival order: a cross product then
    // pairs tokens chronologically, so depth-first search extends the newest
    // match first. Spreading tokens over buckets by fact index would order a
    // cross product by index modulo the bucket count, which sends searches
    // such as seating problems into exhaustive backtracking.
    (void)hashKey;
    fHashKey = 1;
}

// A list keeps only its head: the head's previous link is the tail.
void TTokenMemory::Link(TList& list, TIEToken* t) {
    t->fList = &list;
    t->fNext = nullptr;
    if (TIEToken* head = list.Head) {
        TIEToken* tail = head->fPrev;
        tail->fNext = t;
        t->fPrev = tail;
        head->fPrev = t;
    } else {
        list.Head = t;
        t->fPrev = t;
    }
}

void TTokenMemory::Unlink(TIEToken* t) {
    auto* list = static_cast<TList*>(t->fList);
    if (t == list->Head) {
        list->Head = t->fNext;
        if (list->Head) list->Head->fPrev = t->fPrev;
    } else {
        t->fPrev->fNext = t->fNext;
        if (t->fNext) t->fNext->fPrev = t->fPrev;
        else list->Head->fPrev = t->fPrev;
    }
    t->fPrev = t->fNext = nullptr;
    t->fList = nullptr;
    if (!list->Head && fKeyed) EraseKey(list);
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

void TTokenMemory::Add(TIEToken* t, uint32_t key) {
    t->AddRef();
    Link(fKeyed ? *AddKey(key) : fAll, t);
    if (fById) IdInsert(t);
    ++fCount;
}

TIEToken* TTokenMemory::FindIn(uint32_t key, const TIEToken& like) const {
    const TList* list = FindKey(key);
    for (TIEToken* t = list ? list->Head : nullptr; t; t = t->fNext)
        if (t->fIdHash == like.fIdHash && t->SameMatch(like)) return t;
    return nullptr;
}

TIEToken* TTokenMemory::Find(const TIEToken& like) const {
    if (fIds.empty()) return nullptr;
    for (TIEToken* t = fIds[like.fIdHash & (fIds.size() - 1)]; t; t = t->fIdNext)
        if (t->fIdHash == like.fIdHash && t->SameMatch(like)) return t;
    return nullptr;
}

void TTokenMemory::Remove(TIEToken* t) {
    if (!t->Stored()) return;
    t->DropChildren();
    Unfile(t);
}

void TTokenMemory::Unfile(TIEToken* t) {
    if (!t->Stored()) return;
    if (fById) IdErase(t);
    Unlink(t);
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
    }
    for (TList*& l : fKeys)
        if (l) {
            l->~TList();
            TBlockPool<sizeof(TList)>::Put(l);
            l = nullptr;
        }
    fKeyCount = 0;
    fAll.Head = nullptr;
    std::fill(fIds.begin(), fIds.end(), nullptr);
    fCount = 0;
    for (TIEToken* t : all) {
        t->DropChildren();
        t->Release();
    }
}

std::string TTokenMemory::Text() const {
    std::map<size_t, std::string> lines;
    auto add = [&](size_t bucket, const TIEToken* t) {
        std::string& line = lines[bucket];
        if (!line.empty()) line += " ";
        line += "(" + t->FactList() + ")";
    };
    if (fKeyed) {
        // One line per key, keys in the order their first token arrived
        // (by its newest fact's index), so the text does not depend on hashing.
        std::vector<const TList*> keys;
        for (const TList* list : fKeys)
            if (list && list->Head) keys.push_back(list);
        auto first = [](const TList* l) { return l->Head->Fact() ? l->Head->Fact()->FactIndex() : -1; };
        std::stable_sort(keys.begin(), keys.end(),
                         [&](const TList* a, const TList* b) { return first(a) < first(b); });
        for (size_t k = 0; k < keys.size(); ++k)
            for (TIEToken* t = keys[k]->Head; t; t = t->fNext) add(k, t);
    } else {
        for (TIEToken* t = fAll.Head; t; t = t->fNext) add(0, t);
    }
    std::string s;
    for (auto& [b, line] : lines) s += line + "\r\n";
    return s;
}

}  // namespace ie
