#include "core/rete/Token.h"

#include <new>
#include <vector>

#include "values/BlockPool.h"

namespace ie {

const char* TokenActionName(TTokenAction a) {
    switch (a) {
    case TTokenAction::taClear: return "taClear";
    case TTokenAction::taAdd: return "taAdd";
    case TTokenAction::taRemove: return "taRemove";
    case TTokenAction::taUpdate: return "taUpdate";
    }
    return "";
}

namespace {

// Tokens are made and dropped by the million: a free list keeps that off
// the general allocator.
using TTokenPool = TBlockPool<sizeof(TIEToken)>;

// Every bit of both inputs reaches the low bits (memories index their
// identity chains by the low bits, and fact addresses share theirs).
inline uint64_t Mix(uint64_t h, uint64_t v) noexcept {
    v *= 0x9e3779b97f4a7c15ull;
    v ^= v >> 29;
    h = (h ^ v) * 0xff51afd7ed558ccdull;
    h ^= h >> 32;
    return h;
}

}  // namespace

TIEToken* TIEToken::New(TIEToken* parent, TFact* fact, TFact* source, uint32_t variant, float strength) {
    auto* t = new (TTokenPool::Get()) TIEToken();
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

void TIEToken::Destroy(TIEToken* t) noexcept {
    // Iterative: a long chain must not recurse once per link.
    while (t) {
        TIEToken* parent = t->fParent;
        if (t->fSource != t->fFact && t->fSource) t->fSource->Release();
        if (t->fFact) t->fFact->Release();
        t->~TIEToken();
        TTokenPool::Put(t);
        if (!parent || --parent->fRefs != 0) break;
        t = parent;
    }
}

bool TIEToken::SameMatch(const TIEToken& other) const noexcept {
    const TIEToken* a = this;
    const TIEToken* b = &other;
    while (a != b) {
        if (!a || !b) return false;
        if (a->fIdHash != b->fIdHash || a->fSource != b->fSource || a->fVariant != b->fVariant ||
            a->fCount != b->fCount)
            return false;
        a = a->fParent;
        b = b->fParent;
    }
    return true;
}

std::string TIEToken::FactList() const {
    std::vector<const TIEToken*> links;
    for (const TIEToken* t = this; t; t = t->fParent) links.push_back(t);
    std::string s;
    for (size_t i = links.size(); i-- > 0;) {
        if (!s.empty()) s += ", ";
        s += "f-" + std::to_string(links[i]->fFact ? links[i]->fFact->FactIndex() : -1);
    }
    return s;
}

std::string TIEToken::DebugForm(TTokenAction tag) const {
    std::string s = std::string(TokenActionName(tag)) + " cnt=" + std::to_string(fCount) +
                    " negcnt=" + std::to_string(Blocker ? 1 : NegatedCount);
    std::vector<const TIEToken*> links;
    for (const TIEToken* t = this; t; t = t->fParent) links.push_back(t);
    for (size_t i = links.size(); i-- > 0;) s += "\r\n" + (links[i]->fFact ? links[i]->fFact->PrintForm() : "");
    return s;
}

}  // namespace ie
