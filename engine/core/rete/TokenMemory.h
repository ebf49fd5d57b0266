// A join memory: the tokens stored at one input of a join, listed per join
// key in arrival order. A memory whose join compares slots for equality is
// keyed on the hash of all those slots' values together, so a join visits
// only the tokens whose key hashes alike (the join's tests then settle hash
// collisions); a memory without such a test keeps all its tokens in one
// list in arrival order. Several joins of one alpha node may share a right
// memory (see TJoinNode::ShareRightMemory).
//
// A keyed memory is a table of bucket chains threaded through the tokens
// themselves: a token costs no separate list object, and most keys of a
// join (one per partial match) come and go with a single token. A memory
// may also file its tokens by identity (their facts) in chains, so a removal
// that does not bring the stored token itself finds it in constant time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/rete/Token.h"

namespace ie {

class TTokenMemory {
public:
    TTokenMemory();
    TTokenMemory(const TTokenMemory&) = delete;
    TTokenMemory& operator=(const TTokenMemory&) = delete;
    ~TTokenMemory() { Clear(); }

    // keyed: lists per key value; otherwise one list in arrival order
    // (hashKey is not used). byIdentity: tokens are also filed by identity
    // for Find (a keyed memory without it is searched with FindIn).
    void Setup(bool keyed, int hashKey, bool byIdentity = true);
    bool Keyed() const noexcept { return fKeyed; }
    // An empty memory that will only ever be told to drop the very tokens it
    // holds needs no identity filing (Find then searches the whole memory).
    void DropIdentityFiling() noexcept {
        if (fCount == 0) fById = false;
    }

    // Files a token that no other memory holds (the memory takes a reference).
    // `key` is the join key hash (keyed memories only). Inline: the matcher
    // files every token it makes.
    [[gnu::always_inline]] void Add(TIEToken* t, uint32_t key) {
        t->AddRef();
        t->fOwner = fSerial;
        t->fKey = fKeyed ? key : 0u;
        if (fKeyed) {
            if (fBuckets.empty() || (size_t(fCount) >= fBuckets.size() && fVisiting == 0)) Grow();
            Link(fBuckets[Bucket(key)], t);
        } else {
            Link(fAll, t);
        }
        if (fById) IdInsert(t);
        ++fCount;
    }
    // The stored token with the same facts; nullptr when none. A memory
    // without identity filing is searched whole: use FindIn.
    TIEToken* Find(const TIEToken& like) const;
    // The stored token with the same facts as `t`: `t` itself when this
    // memory holds it, else the copy found last for the same token (the
    // joins sharing a memory get each token in turn, and all but the first
    // would look the copy up again), else a lookup.
    TIEToken* FindStored(const TIEToken& t) {
        if (Holds(t)) return const_cast<TIEToken*>(&t);
        // The copy holds its fact and parent, so equal pointers are the
        // same match even if `t`'s address was reused.
        if (fLastLike == &t && fLastCopy && fLastCopy->fFact == t.fFact && fLastCopy->fParent == t.fParent)
            return fLastCopy;
        TIEToken* found = Find(t);
        if (found) Remember(t, found);
        return found;
    }
    // `copy`, stored here, stands for `like` (see FindStored).
    void Remember(const TIEToken& like, TIEToken* copy) noexcept {
        fLastLike = &like;
        fLastCopy = copy;
    }
    // The same, looking only among the tokens filed under `key`.
    TIEToken* FindIn(uint32_t key, const TIEToken& like) const;
    // Unlinks a stored token and drops the memory's reference (and the
    // outputs still listed under it).
    void Remove(TIEToken* token);
    // The same, keeping the outputs listed (the caller passes on their
    // removal and drops them). Inline: every removal unfiles a token.
    [[gnu::always_inline]] void Unfile(TIEToken* t) {
        if (!t->Stored()) return;
        if (t == fLastCopy) fLastLike = fLastCopy = nullptr;
        if (fById) IdErase(t);
        Unlink(t);
        t->fKey = 0;
        --fCount;
        t->Release();
    }
    void Clear();
    int Count() const noexcept { return fCount; }
    bool Empty() const noexcept { return fCount == 0; }

    // The tokens filed under the key, in arrival order; `visit` answers
    // false to stop.
    template <class F>
    void ForKey(uint32_t key, F&& visit) const {
        if (fBuckets.empty()) return;
        TVisiting busy(fVisiting);
        for (TIEToken* t = fBuckets[Bucket(key)]; t;) {
            TIEToken* next = t->fNext;
            // Fetched while `t` is visited: a chain is a walk of cold lines.
            __builtin_prefetch(next);
            if (t->fKey == key && !visit(t)) return;
            t = next;
        }
    }
    // Every token: bucket by bucket, or the one list in arrival order.
    template <class F>
    void ForAll(F&& visit) const {
        if (!fKeyed) {
            for (TIEToken* t = fAll; t;) {
                TIEToken* next = t->fNext;
                __builtin_prefetch(next);
                if (!visit(t)) return;
                t = next;
            }
            return;
        }
        TVisiting busy(fVisiting);
        for (TIEToken* head : fBuckets)
            for (TIEToken* t = head; t;) {
                TIEToken* next = t->fNext;
                if (!visit(t)) return;
                t = next;
            }
    }

    // The token is filed in this memory (the usual case for a removal from
    // upstream: the memory stored the very token it is now told to drop).
    bool Holds(const TIEToken& t) const noexcept { return t.fOwner == fSerial; }
    // The key a stored token is filed under (keyed memories only).
    static uint32_t KeyOf(const TIEToken& t) noexcept { return t.fKey; }
    // An unkeyed memory leaves its tokens' key field to the one join after
    // it that keeps its own key there (0: none kept yet; a key of 0 is
    // simply worked out again). Filing and unfiling clear it.
    static uint32_t SpareKey(const TIEToken& t) noexcept { return t.fKey; }
    static void SetSpareKey(TIEToken& t, uint32_t key) noexcept { t.fKey = key; }

    // The fact lists of the tokens, one key per line.
    std::string Text() const;
    int HashKey() const noexcept { return fHashKey; }

private:
    // While a walk is under way the bucket table keeps its size: a rehash
    // would move the walk's next token into another chain.
    struct TVisiting {
        int& Count;
        explicit TVisiting(int& c) : Count(c) { ++Count; }
        ~TVisiting() { --Count; }
    };
    static size_t Spread(uint32_t h) noexcept { return size_t(h) * 0x9e3779b1u >> 7; }
    size_t Bucket(uint32_t key) const noexcept { return Spread(key) & (fBuckets.size() - 1); }
    TIEToken*& HeadOf(const TIEToken& t) noexcept { return fKeyed ? fBuckets[Bucket(t.fKey)] : fAll; }
    [[gnu::noinline]] void Grow();

    // A chain keeps only its head: the head's previous link is the tail.
    static void Link(TIEToken*& head, TIEToken* t) {
        t->fNext = nullptr;
        if (head) {
            TIEToken* tail = head->fPrev;
            tail->fNext = t;
            t->fPrev = tail;
            head->fPrev = t;
        } else {
            head = t;
            t->fPrev = t;
        }
    }
    void Unlink(TIEToken* t) {
        TIEToken*& head = HeadOf(*t);
        if (t == head) {
            head = t->fNext;
            if (head) head->fPrev = t->fPrev;
        } else {
            t->fPrev->fNext = t->fNext;
            if (t->fNext) t->fNext->fPrev = t->fPrev;
            else head->fPrev = t->fPrev;
        }
        t->fPrev = t->fNext = nullptr;
        t->fOwner = 0;
    }
    void IdInsert(TIEToken* t);
    void IdErase(TIEToken* t);

    // Tokens name the memory that holds them by this number (never 0).
    uint32_t fSerial;
    bool fKeyed = false;
    bool fById = true;
    int fHashKey = 101;
    int fCount = 0;
    mutable int fVisiting = 0;
    TIEToken* fAll = nullptr;            // unkeyed: the tokens in arrival order
    std::vector<TIEToken*> fBuckets;     // keyed: chain heads, power-of-two size
    // Identity filing: open addressing by identity hash (a power-of-two
    // table at most half full, counting the places of removed tokens), so
    // a token needs no link of its own for it.
    std::vector<TIEToken*> fIds;
    size_t fIdFilled = 0;  // tokens and removed places
    size_t fIdLive = 0;
    void IdRebuild(size_t live);
    // FindStored's last answer (the copy is always a token filed here).
    const TIEToken* fLastLike = nullptr;
    TIEToken* fLastCopy = nullptr;
};

}  // namespace ie
