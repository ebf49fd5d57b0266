// Tokens: the partial matches that travel through the Rete network. A token
// is its newest fact plus a counted link to its parent token, so a join's
// output shares the whole prefix of its left input. Tokens are allocated
// from a per-thread free list and counted without atomics (a network belongs
// to one thread).
#pragma once

#include <cstdint>
#include <new>
#include <string>

#include "core/Context.h"
#include "core/Fact.h"
#include "values/BlockPool.h"
#include "values/Counted.h"

namespace ie {

enum class TTokenAction : uint8_t { taClear, taAdd, taRemove, taUpdate };
const char* TokenActionName(TTokenAction a);

class TTokenMemory;

class TIEToken final {
public:
    // A token of `fact` extending `parent` (nullptr: a one-fact token).
    [[gnu::always_inline]] static TIEToken* New(TIEToken* parent, TFact* fact, float strength);
    // A one-fact token of an asserted fact.
    static TIEToken* New(TFact* fact) { return New(nullptr, fact, 1.0f); }
    // The same match again (a memory keeps its own copy of a token that
    // another memory holds already).
    TIEToken* Copy() const { return New(fParent, fFact, fStrength); }

    void AddRef() const noexcept { ++fRefs; }
    [[gnu::always_inline]] void Release() const noexcept {
        if (--fRefs == 0) Destroy(const_cast<TIEToken*>(this));
    }

    // ---- the facts (IReteToken)
    int FactCount() const noexcept { return fCount; }
    // Position 0 is the oldest fact.
    IFact* FactAt(int index) const { return TFactAt(index); }

    TFact* TFactAt(int index) const {
        const TIEToken* t = this;
        for (int i = fCount - 1; i > index && t; --i) t = t->fParent;
        return t ? t->fFact : nullptr;
    }
    TFact* Fact() const noexcept { return fFact; }
    // The asserted fact the newest fact was taken from (the fact itself, or
    // the original of a multifield split copy), and which split it is.
    TFact* Source() const noexcept { return fFact ? fFact->Origin() : nullptr; }
    uint32_t Variant() const noexcept { return fFact ? fFact->SplitVariant() : 0; }
    TIEToken* Parent() const noexcept { return fParent; }
    int Count() const noexcept { return fCount; }
    float Strength() const noexcept { return fStrength; }
    // A one-fact token: the fact index; a joined token: parent hash * 8 +
    // fact index (wrapping).
    int32_t HashCode() const noexcept;
    // Mixed from every link's source and variant: equal matches have equal
    // identity hashes.
    uint32_t IdentityHash() const noexcept { return fIdHash; }
    // Held by a join memory.
    bool Stored() const noexcept { return fOwner != 0; }
    // The same facts (by source and split variant) at every position.
    bool SameMatch(const TIEToken& other) const noexcept;
    // "f-1, f-4" (oldest first).
    std::string FactList() const;
    // Tag name, " cnt=", count, " negcnt=", NegatedCount (1 when blocked), then CR LF and
    // the printed fact per link.
    std::string DebugForm(TTokenAction tag) const;

    // ---- A join's outputs, listed under the stored tokens they were made
    // from: under the left token (the output's parent, whose list owns a
    // reference), oldest first, and for a positive join under the right
    // token (not counted), newest first. A removal passes on exactly these
    // tokens: no join test runs again and no token is made.
    TIEToken* FirstChild() const noexcept {
        return (reinterpret_cast<uintptr_t>(fChildren) & 1u) ? nullptr : fChildren;
    }
    // Still listed under its parent.
    bool Adopted() const noexcept { return fLeftPrev != nullptr; }
    TIEToken* NextByLeft() const noexcept { return fLeftNext; }
    TIEToken* NextByRight() const noexcept { return fRightNext; }
    // Lists `child` last under its parent and under `right` (nullptr: none).
    static void Adopt(TIEToken* child, TIEToken* right) noexcept;
    // Takes `child` off both lists and drops its parent's reference.
    static void Detach(TIEToken* child) noexcept;
    // Forgets every output listed under this token without passing anything
    // on (its memory is being cleared).
    void DropChildren() noexcept;
    // Longest rule (in patterns) a token can hold.
    static constexpr int kMaxPatterns = 60000;
    // Most joins one right memory can be shared by.
    static constexpr int kMaxSharers = 30000;

private:
    friend class TTokenMemory;
    // Every field set in one place, parent and fact among the first: the
    // compiler then clears the rest with a few wide stores, not a string
    // instruction (slow to start for a block this small).
    TIEToken(TIEToken* parent, TFact* fact, float strength, uint32_t id, uint16_t count) noexcept
        : fStrength(strength), fIdHash(id), fCount(count), fParent(parent), fFact(fact) {}
    ~TIEToken() = default;
    static void Destroy(TIEToken* t) noexcept;
    void UnlinkRight() noexcept;

    mutable int32_t fRefs = 0;
    float fStrength = 1.0f;
    uint32_t fIdHash = 0;
    uint16_t fCount = 1;  // rules have at most kMaxPatterns patterns

public:
    // (Declared among the fields to pack them.) A left token of a unique
    // join: 1 when it has its match; a right token of a shared memory: the
    // sharers that have seen its removal (see kMaxSharers).
    int16_t NegatedCount = 0;

    // A negated join's left token: the first right token found that blocks
    // it (nullptr: unblocked). One blocker is enough to hold the token back,
    // so a lookup stops at the first and a removal re-scans only the left
    // tokens the removed right token was blocking. A blocked token has no
    // output, an unblocked one no blocker: the two share a field (a blocker
    // is kept with its low bit set).
    TIEToken* Blocker() const noexcept {
        const auto bits = reinterpret_cast<uintptr_t>(fChildren);
        return (bits & 1u) ? reinterpret_cast<TIEToken*>(bits & ~uintptr_t(1)) : nullptr;
    }
    // Only a token without outputs takes a blocker.
    void SetBlocker(TIEToken* blocker) noexcept {
        if (!blocker) {
            if (Blocker()) fChildren = nullptr;
            return;
        }
        fChildren = reinterpret_cast<TIEToken*>(reinterpret_cast<uintptr_t>(blocker) | 1u);
    }

private:
    TIEToken* fParent = nullptr;  // counted
    TFact* fFact = nullptr;       // counted

    // Links of the memory that holds the token (at most one): its chain
    // there (in arrival order; the first token's previous link is the last),
    // its key in a keyed memory, and the owner's serial number (0: not
    // stored; a number rather than a pointer keeps the token at 96 bytes,
    // which never spans three cache lines).
    TIEToken* fPrev = nullptr;
    TIEToken* fNext = nullptr;
    uint32_t fKey = 0;
    uint32_t fOwner = 0;

    // Outputs made from this token (list head; the head's previous link is
    // the tail) or its blocker, and this token's links as an output.
    TIEToken* fChildren = nullptr;
    TIEToken* fLeftPrev = nullptr;
    TIEToken* fLeftNext = nullptr;
    // The right list needs no owner: the link before points at the field
    // that points here.
    TIEToken** fRightPPrev = nullptr;
    TIEToken* fRightNext = nullptr;
};

static_assert(sizeof(void*) != 8 || sizeof(TIEToken) == 96, "a token fills 96 bytes: keep it so");

using TTokenRef = TRef<TIEToken>;

// A hold on a token for the span of one step of the matcher (an event
// handler may drop the token's other holders meanwhile). Unlike TTokenRef it
// is always inline: the matcher takes and drops millions of them.
class TTokenHold {
public:
    [[gnu::always_inline]] explicit TTokenHold(TIEToken* t) noexcept : fToken(t) { t->AddRef(); }
    [[gnu::always_inline]] ~TTokenHold() { fToken->Release(); }
    TTokenHold(const TTokenHold&) = delete;
    TTokenHold& operator=(const TTokenHold&) = delete;
    TIEToken* Get() const noexcept { return fToken; }

private:
    TIEToken* fToken;
};

namespace token_detail {
// Every bit of both inputs reaches the low bits (memories index their
// identity chains by the low bits, and fact addresses share theirs).
inline uint64_t Mix(uint64_t h, uint64_t v) noexcept {
    v *= 0x9e3779b97f4a7c15ull;
    v ^= v >> 29;
    h = (h ^ v) * 0xff51afd7ed558ccdull;
    h ^= h >> 32;
    return h;
}
}  // namespace token_detail

// Inline: the matcher makes tokens by the million. They come from a free
// list, off the general allocator.
[[gnu::always_inline]] inline TIEToken* TIEToken::New(TIEToken* parent, TFact* fact, float strength) {
    using token_detail::Mix;
    uint64_t id = parent ? parent->fIdHash : 0x51ed270b27bd3c4full;
    if (fact) {
        fact->AddRef();
        id = Mix(id, reinterpret_cast<uintptr_t>(fact->Origin()));
        if (const uint32_t variant = fact->SplitVariant()) id = Mix(id, variant);
    } else {
        id = Mix(id, 0);
    }
    if (parent) parent->AddRef();
    return new (TBlockPool<sizeof(TIEToken)>::Get())
        TIEToken(parent, fact, strength < 0 ? 0.0f : strength, uint32_t(id), uint16_t(parent ? parent->fCount + 1 : 1));
}

namespace token_detail {
// One list of outputs: `Prev`/`Next` select the left or right links.
template <TIEToken* TIEToken::*Prev, TIEToken* TIEToken::*Next>
struct TChildList {
    static void Append(TIEToken*& head, TIEToken* c) noexcept {
        c->*Next = nullptr;
        if (!head) {
            head = c;
            c->*Prev = c;
            return;
        }
        TIEToken* tail = head->*Prev;
        tail->*Next = c;
        c->*Prev = tail;
        head->*Prev = c;
    }
    static void Unlink(TIEToken*& head, TIEToken* c) noexcept {
        if (c == head) {
            head = c->*Next;
            if (head) head->*Prev = c->*Prev;
        } else {
            c->*Prev->*Next = c->*Next;
            if (c->*Next) c->*Next->*Prev = c->*Prev;
            else head->*Prev = c->*Prev;
        }
        c->*Prev = c->*Next = nullptr;
    }
};
}  // namespace token_detail

inline void TIEToken::Adopt(TIEToken* child, TIEToken* right) noexcept {
    using Left = token_detail::TChildList<&TIEToken::fLeftPrev, &TIEToken::fLeftNext>;
    child->AddRef();
    Left::Append(child->fParent->fChildren, child);
    if (!right) return;
    child->fRightNext = right->fChildren;
    if (child->fRightNext) child->fRightNext->fRightPPrev = &child->fRightNext;
    right->fChildren = child;
    child->fRightPPrev = &right->fChildren;
}

inline void TIEToken::UnlinkRight() noexcept {
    if (!fRightPPrev) return;
    *fRightPPrev = fRightNext;
    if (fRightNext) fRightNext->fRightPPrev = fRightPPrev;
    fRightPPrev = nullptr;
    fRightNext = nullptr;
}

inline void TIEToken::Detach(TIEToken* child) noexcept {
    using Left = token_detail::TChildList<&TIEToken::fLeftPrev, &TIEToken::fLeftNext>;
    child->UnlinkRight();
    Left::Unlink(child->fParent->fChildren, child);
    child->Release();
}

}  // namespace ie
