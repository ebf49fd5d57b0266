#include "core/rete/TokenMemory.h"

#include "values/HeapPages.h"

#include <algorithm>
#include <atomic>
#include <unordered_map>

namespace ie {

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

// Doubles the bucket table (load factor one). The chains are re-threaded in
// order, so the tokens of one key keep their arrival order.
void TTokenMemory::Grow() {
    std::vector<TIEToken*> old;
    AssignZeroed(old, std::max<size_t>(16, fBuckets.size() * 2));
    old.swap(fBuckets);
    for (TIEToken* t : old)
        while (t) {
            TIEToken* next = t->fNext;
            Link(fBuckets[Bucket(t->fKey)], t);
            t = next;
        }
}

namespace {
// A removed token's place: probes go on past it, insertions may reuse it.
TIEToken* const kRemoved = reinterpret_cast<TIEToken*>(uintptr_t(1));
uint32_t NextSerial() {
    static std::atomic<uint32_t> next{0};
    uint32_t s;
    do s = ++next;  // wraps after four billion memories: skip 0
    while (s == 0);
    return s;
}
}  // namespace

TTokenMemory::TTokenMemory() : fSerial(NextSerial()) {}

// A table for `live` tokens, at most a quarter full, without removed places.
void TTokenMemory::IdRebuild(size_t live) {
    size_t size = 16;
    while (size < live * 4) size *= 2;
    std::vector<TIEToken*> old;
    AssignZeroed(old, size);
    old.swap(fIds);
    const size_t mask = fIds.size() - 1;
    for (TIEToken* t : old) {
        if (!t || t == kRemoved) continue;
        size_t i = t->fIdHash & mask;
        while (fIds[i]) i = (i + 1) & mask;
        fIds[i] = t;
    }
    fIdFilled = fIdLive;
}

void TTokenMemory::IdInsert(TIEToken* t) {
    if ((fIdFilled + 1) * 2 > fIds.size()) IdRebuild(fIdLive + 1);
    const size_t mask = fIds.size() - 1;
    size_t i = t->fIdHash & mask;
    while (fIds[i] && fIds[i] != kRemoved) i = (i + 1) & mask;
    if (!fIds[i]) ++fIdFilled;
    fIds[i] = t;
    ++fIdLive;
}

void TTokenMemory::IdErase(TIEToken* t) {
    if (fIds.empty()) return;
    const size_t mask = fIds.size() - 1;
    for (size_t i = t->fIdHash & mask; fIds[i]; i = (i + 1) & mask)
        if (fIds[i] == t) {
            fIds[i] = kRemoved;
            --fIdLive;
            return;
        }
}

TIEToken* TTokenMemory::FindIn(uint32_t key, const TIEToken& like) const {
    if (fBuckets.empty()) return nullptr;
    for (TIEToken* t = fBuckets[Bucket(key)]; t; t = t->fNext)
        if (t->fKey == key && t->fIdHash == like.fIdHash && t->SameMatch(like)) return t;
    return nullptr;
}

TIEToken* TTokenMemory::Find(const TIEToken& like) const {
    if (!fById) {
        TIEToken* found = nullptr;
        ForAll([&](TIEToken* t) {
            if (t->fIdHash == like.fIdHash && t->SameMatch(like)) found = t;
            return !found;
        });
        return found;
    }
    if (fIds.empty()) return nullptr;
    const size_t mask = fIds.size() - 1;
    for (size_t i = like.fIdHash & mask; TIEToken* t = fIds[i]; i = (i + 1) & mask)
        if (t != kRemoved && t->fIdHash == like.fIdHash && t->SameMatch(like)) return t;
    return nullptr;
}

void TTokenMemory::Remove(TIEToken* t) {
    if (!t->Stored()) return;
    t->DropChildren();
    Unfile(t);
}

void TTokenMemory::Clear() {
    std::vector<TIEToken*> all;
    all.reserve(size_t(fCount));
    ForAll([&](TIEToken* t) {
        all.push_back(t);
        return true;
    });
    for (TIEToken* t : all) {
        t->fPrev = t->fNext = nullptr;
        t->fOwner = 0;
        t->fKey = 0;
    }
    fAll = nullptr;
    fLastLike = fLastCopy = nullptr;
    std::fill(fBuckets.begin(), fBuckets.end(), nullptr);
    std::fill(fIds.begin(), fIds.end(), nullptr);
    fIdFilled = fIdLive = 0;
    fCount = 0;
    for (TIEToken* t : all) {
        t->DropChildren();
        t->Release();
    }
}

std::string TTokenMemory::Text() const {
    auto list = [](const std::vector<const TIEToken*>& tokens) {
        std::string line;
        for (const TIEToken* t : tokens) line += (line.empty() ? "(" : " (") + t->FactList() + ")";
        return line + "\r\n";
    };
    std::string s;
    if (!fKeyed) {
        std::vector<const TIEToken*> all;
        ForAll([&](TIEToken* t) {
            all.push_back(t);
            return true;
        });
        return all.empty() ? s : list(all);
    }
    // One line per key, keys in the order their first token arrived (by its
    // newest fact's index), so the text does not depend on hashing.
    std::vector<std::vector<const TIEToken*>> keys;
    std::unordered_map<uint32_t, size_t> at;
    ForAll([&](TIEToken* t) {
        auto [it, added] = at.emplace(t->fKey, keys.size());
        if (added) keys.emplace_back();
        keys[it->second].push_back(t);
        return true;
    });
    auto first = [](const std::vector<const TIEToken*>& k) { return k[0]->Fact() ? k[0]->Fact()->FactIndex() : -1; };
    std::stable_sort(keys.begin(), keys.end(), [&](const auto& a, const auto& b) { return first(a) < first(b); });
    for (const auto& k : keys) s += list(k);
    return s;
}

}  // namespace ie
