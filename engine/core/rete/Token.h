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

class TIEToken final : public IReteToken {
public:
    // A token of `fact` extending `parent` (nullptr: a one-fact token).
    // `source` is the asserted fact the newest fact was taken from (the
    // fact itself, or the original of a multifield split copy) and
    // `variant` tells the split copies of one fact apart (0 for none).
    static TIEToken* New(TIEToken* parent, TFact* fact, TFact* source, uint32_t variant, float strength);
    // A one-fact token of an asserted fact.
    static TIEToken* New(TFact* fact) { return New(nullptr, fact, fact, 0, 1.0f); }
    // The same match again (a memory keeps its own copy of a token that
    // another memory holds already).
    TIEToken* Copy() const { return New(fParent, fFact, fSource, fVariant, fStrength); }

    void AddRef() const noexcept { ++fRefs; }
    void Release() const noexcept {
        if (--fRefs == 0) Destroy(const_cast<TIEToken*>(this));
    }

    // ---- IReteToken
    int FactCount() const override { return fCount; }
    // Position 0 is the oldest fact.
    IFact* FactAt(int index) const override { return TFactAt(index); }

    TFact* TFactAt(int index) const {
        const TIEToken* t = this;
        for (int i = fCount - 1; i > index && t; --i) t = t->fParent;
        return t ? t->fFact : nullptr;
    }
    TFact* Fact() const noexcept { return fFact; }
    TFact* Source() const noexcept { return fSource; }
    uint32_t Variant() const noexcept { return fVariant; }
    TIEToken* Parent() const noexcept { return fParent; }
    int Count() const noexcept { return fCount; }
    float Strength() const noexcept { return fStrength; }
    // A one-fact token: the fact index; a joined token: parent hash * 8 +
    // fact index (wrapping).
    int32_t HashCode() const noexcept { return fHash; }
    // Mixed from every link's source and variant: equal matches have equal
    // identity hashes.
    uint64_t IdentityHash() const noexcept { return fIdHash; }
    // Held by a join memory.
    bool Stored() const noexcept { return fList != nullptr; }
    // The same facts (by source and split variant) at every position.
    bool SameMatch(const TIEToken& other) const noexcept;
    // "f-1, f-4" (oldest first).
    std::string FactList() const;
    // Tag name, " cnt=", count, " negcnt=", NegatedCount (1 when blocked), then CR LF and
    // the printed fact per link.
    std::string DebugForm(TTokenAction tag) const;

private:
    friend class TTokenMemory;
    TIEToken() = default;
    ~TIEToken() override = default;
    static void Destroy(TIEToken* t) noexcept;

    mutable int32_t fRefs = 0;
    int32_t fCount = 1;
    int32_t fHash = 0;
    uint32_t fVariant = 0;
    float fStrength = 1.0f;

public:
    // (Declared among the fields to pack them.) A left token of a unique
    // join: its matches so far; a right token of a shared memory: the
    // sharers that have seen its removal.
    int32_t NegatedCount = 0;
    // A negated join's left token: the first right token found that blocks
    // it (nullptr: unblocked). One blocker is enough to hold the token back,
    // so a lookup stops at the first and a removal re-scans only the left
    // tokens the removed right token was blocking.
    TIEToken* Blocker = nullptr;

private:
    TIEToken* fParent = nullptr;  // counted
    TFact* fFact = nullptr;       // counted
    TFact* fSource = nullptr;     // counted when it differs from fFact
    uint64_t fIdHash = 0;

    // Links of the memory that holds the token (at most one); fList is its
    // key list there (nullptr: not stored).
    TIEToken* fPrev = nullptr;
    TIEToken* fNext = nullptr;
    TIEToken* fIdNext = nullptr;
    void* fList = nullptr;
};

using TTokenRef = TRef<TIEToken>;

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
inline TIEToken* TIEToken::New(TIEToken* parent, TFact* fact, TFact* source, uint32_t variant, float strength) {
    using token_detail::Mix;
    auto* t = new (TBlockPool<sizeof(TIEToken)>::Get()) TIEToken();
    t->fParent = parent;
    t->fFact = fact;
    t->fSource = source ? source : fact;
    t->fVariant = variant;
    t->fStrength = strength < 0 ? 0.0f : strength;
    if (parent) parent->AddRef();
    if (fact) fact->AddRef();
    if (t->fSource != fact && t->fSource) t->fSource->AddRef();
    const int32_t index = fact ? fact->FactIndex() : 0;
    if (parent) {
        t->fCount = parent->fCount + 1;
        t->fHash = int32_t(uint32_t(parent->fHash) * 8u + uint32_t(index));
        t->fIdHash = Mix(parent->fIdHash, reinterpret_cast<uintptr_t>(t->fSource));
    } else {
        t->fCount = 1;
        t->fHash = index;
        t->fIdHash = Mix(0x51ed270b27bd3c4full, reinterpret_cast<uintptr_t>(t->fSource));
    }
    if (variant) t->fIdHash = Mix(t->fIdHash, variant);
    return t;
}

}  // namespace ie
