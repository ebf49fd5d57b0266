// A join memory: the tokens stored at one input of a join, listed per join
// key in arrival order. A memory whose join compares slots for equality is
// keyed on the hash of all those slots' values together, so a join visits
// only the tokens whose key hashes alike (the join's tests then settle hash
// collisions); a memory without such a test keeps all its tokens in one
// list in arrival order. Several joins of one alpha node may share a right
// memory (see TJoinNode::ShareRightMemory). Every token is also filed by its identity (its facts), so a removal finds
// the stored token in constant time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/rete/Token.h"

namespace ie {

class TTokenMemory {
public:
    TTokenMemory() = default;
    TTokenMemory(const TTokenMemory&) = delete;
    TTokenMemory& operator=(const TTokenMemory&) = delete;
    ~TTokenMemory() { Clear(); }

    // keyed: lists per key value; otherwise one list in arrival order (hashKey is not used).
    // byIdentity: tokens are also filed by identity for Find (a keyed memory
    // without it is searched in the key list with FindIn).
    void Setup(bool keyed, int hashKey, bool byIdentity = true);
    bool Keyed() const noexcept { return fKeyed; }

    // Files a token that no other memory holds (the memory takes a reference).
    // `key` is the join key hash (keyed memories only).
    void Add(TIEToken* token, uint32_t key);
    // The stored token with the same facts; nullptr when none.
    TIEToken* Find(const TIEToken& like) const;
    // The same, looking only among the tokens filed under `key`.
    TIEToken* FindIn(uint32_t key, const TIEToken& like) const;
    // Unlinks a stored token and drops the memory's reference (and the
    // outputs still listed under it).
    void Remove(TIEToken* token);
    // The same, keeping the outputs listed (the caller passes on their
    // removal and drops them).
    void Unfile(TIEToken* token);
    void Clear();
    int Count() const noexcept { return fCount; }
    bool Empty() const noexcept { return fCount == 0; }

    // The tokens filed under the key, in arrival order; `visit` answers
    // false to stop.
    template <class F>
    void ForKey(uint32_t key, F&& visit) const {
        const TList* list = FindKey(key);
        if (!list) return;
        for (TIEToken* t = list->Head; t;) {
            TIEToken* next = t->fNext;
            if (!visit(t)) return;
            t = next;
        }
    }
    // Every token: key list by key list, or the one list in arrival order.
    template <class F>
    void ForAll(F&& visit) const {
        if (fKeyed) {
            for (const TList* list : fKeys)
                if (list)
                    for (TIEToken* t = list->Head; t;) {
                        TIEToken* next = t->fNext;
                        if (!visit(t)) return;
                        t = next;
                    }
            return;
        }
        for (TIEToken* t = fAll.Head; t;) {
            TIEToken* next = t->fNext;
            if (!visit(t)) return;
            t = next;
        }
    }

    // The token is filed in this memory (the usual case for a removal from
    // upstream: the memory stored the very token it is now told to drop).
    bool Holds(const TIEToken& t) const noexcept {
        return t.fList && static_cast<const TList*>(t.fList)->Owner == this;
    }
    // The key a stored token is filed under (keyed memories only).
    static uint32_t KeyOf(const TIEToken& t) noexcept { return static_cast<const TList*>(t.fList)->Hash; }

    // The fact lists of the tokens, one key per line.
    std::string Text() const;
    int HashKey() const noexcept { return fHashKey; }

private:
    struct TList {
        TIEToken* Head = nullptr;
        const TTokenMemory* Owner = nullptr;
        uint32_t Hash = 0;
    };
    const TList* FindKey(uint32_t key) const;
    TList* AddKey(uint32_t key);
    void EraseKey(TList* list);

    void Link(TList& list, TIEToken* t);
    void Unlink(TIEToken* t);
    void IdInsert(TIEToken* t);
    void IdErase(TIEToken* t);

    bool fKeyed = false;
    int fHashKey = 101;
    int fCount = 0;
    TList fAll{nullptr, this, 0};  // the tokens of an unkeyed memory
    // Key lists by hash, open addressing with linear probing (nullptr: free).
    std::vector<TList*> fKeys;
    size_t fKeyCount = 0;
    std::vector<TIEToken*> fIds;  // identity chains, power-of-two size
    bool fById = true;
};

}  // namespace ie
