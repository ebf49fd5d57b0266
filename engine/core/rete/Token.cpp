/*
 * Implements the token operations that are not inline: freeing chains of tokens, dropping a
 * token's listed outputs, and hashing, comparing and printing matches link by link. Release
 * reaches Destroy when a count falls to zero. Destroy then hands back the fact's reference and the
 * parent's, climbing the chain only while each parent's count also reaches zero.
 */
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

void TIEToken::Destroy(TIEToken* t) noexcept {
    // Iterative: a long chain must not recurse once per link.
    while (t) {
        TIEToken* parent = t->fParent;
        if (TFact* f = t->fFact) {
            // Clears the fact's pointer to this token before the block goes back to the pool, so
            // the fact never points at a reused block.
            if (f->SentToken() == t) f->SetSentToken(nullptr);
            f->Release();
        }
        t->~TIEToken();
        TBlockPool<sizeof(TIEToken)>::Put(t);
        // Stops at the first parent that is still held elsewhere, so a shared prefix stays alive.
        if (!parent || --parent->fRefs != 0) break;
        t = parent;
    }
}

void TIEToken::DropChildren() noexcept {
    while (TIEToken* c = FirstChild()) {
        if (c->fParent == this) Detach(c);  // the outputs of a left token are its own
        else c->UnlinkRight();              // a right token's are its partners'
    }
}

int32_t TIEToken::HashCode() const noexcept {
    // parent hash * 8 + index, unrolled from the newest link.
    uint32_t h = 0, scale = 1;
    // For facts 3 then 5 (newest), the hash is 5*1 + 3*8 = 29. The scale grows eightfold per link
    // and wraps on overflow.
    for (const TIEToken* t = this; t; t = t->fParent, scale *= 8u)
        h += scale * uint32_t(t->fFact ? t->fFact->FactIndex() : 0);
    return int32_t(h);
}

bool TIEToken::SameMatch(const TIEToken& other) const noexcept {
    const TIEToken* a = this;
    const TIEToken* b = &other;
    // Equal pointers mean a shared prefix, which matches itself, so the walk can end there.
    while (a != b) {
        if (!a || !b) return false;
        // Equal counts keep both walks the same length, so both reach null on the same step.
        if (a->fIdHash != b->fIdHash || a->fCount != b->fCount) return false;
        if (a->fFact != b->fFact &&
            (a->Source() != b->Source() || a->Variant() != b->Variant()))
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
    // The links were gathered newest first, so walking them backwards prints the oldest fact
    // first.
    for (size_t i = links.size(); i-- > 0;) {
        if (!s.empty()) s += ", ";
        s += "f-" + std::to_string(links[i]->fFact ? links[i]->fFact->FactIndex() : -1);
    }
    return s;
}

std::string TIEToken::DebugForm(TTokenAction tag) const {
    std::string s = std::string(TokenActionName(tag)) + " cnt=" + std::to_string(fCount) +
                    " negcnt=" + std::to_string(Blocker() ? 1 : NegatedCount);
    std::vector<const TIEToken*> links;
    for (const TIEToken* t = this; t; t = t->fParent) links.push_back(t);
    for (size_t i = links.size(); i-- > 0;) s += "\r\n" + (links[i]->fFact ? links[i]->fFact->PrintForm() : "");
    return s;
}

}  // namespace ie
