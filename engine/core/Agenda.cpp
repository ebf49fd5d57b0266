#include "core/Agenda.h"

#include <new>

#include "core/rete/ReteNodes.h"
#include "values/Value.h"

namespace ie {

namespace {
// Free list of activation blocks (per thread, like the tokens').
struct TActivationPool {
    struct TBlock {
        TBlock* next;
    };
    TBlock* free = nullptr;
    std::vector<void*> chunks;
    static constexpr size_t kChunk = 256;
    static constexpr size_t kSize = (sizeof(TActivation) + 15) / 16 * 16;
    void* Get() {
        if (!free) {
            char* c = static_cast<char*>(::operator new(kSize * kChunk));
            chunks.push_back(c);
            for (size_t i = kChunk; i-- > 0;) Put(c + i * kSize);
        }
        TBlock* b = free;
        free = b->next;
        return b;
    }
    void Put(void* p) noexcept {
        auto* b = static_cast<TBlock*>(p);
        b->next = free;
        free = b;
    }
    ~TActivationPool() {
        for (void* c : chunks) ::operator delete(c);
    }
};
thread_local TActivationPool gActivations;
}  // namespace

// ---------------------------------------------------------------- TActivation

void* TActivation::operator new(size_t size) {
    if (size > TActivationPool::kSize) return ::operator new(size);
    return gActivations.Get();
}

void TActivation::operator delete(void* p) noexcept {
    if (p) gActivations.Put(p);
}

TActivation::TActivation(TRule* rule, float strength, TPatternMatchTerminalNode* node, TTokenRef token)
    : fRule(rule), fToken(std::move(token)), fNode(node) {
    SetStrength(strength);
}

TActivation::~TActivation() {
    if (fLinked && fNode) fNode->Forget(*this);
}

std::unique_ptr<TActivation> TActivation::Clone() const {
    auto c = std::make_unique<TActivation>(fRule, fStrength, fNode, fToken);
    c->FiledSalience = FiledSalience;
    return c;
}

void TActivation::Fire() {
    if (fRule && fToken) fRule->Fire(*fToken);
}

std::string TActivation::PrintForm() const {
    return std::to_string(FiledSalience) + " " + (fRule ? fRule->RuleName() : std::string()) + " : " +
           (fToken ? fToken->FactList() : std::string()) + " (" + FloatToText4(fStrength) + ")";
}

// ---------------------------------------------------------------- TActivationAgenda

int TActivationAgenda::IndexOf(const TActivation* a) const noexcept {
    if (!a || a->fSlot == TActivation::kOffAgenda) return -1;
    const int64_t slot = a->fSlot - fBase;
    if (slot < 0 || slot >= int64_t(fItems.size()) || fItems[size_t(slot)] != a) return -1;
    return int(fItems.size() - 1 - size_t(slot));
}

void TActivationAgenda::Number(size_t from, size_t to) {
    for (size_t i = from; i < to; ++i) fItems[i]->fSlot = fBase + int64_t(i);
}

int TActivationAgenda::InsertAt(int index, TActivation* a) {
    const int n = Count();
    if (index < 0 || index > n) index = n;
    // Item `index` lives at slot n - index; the new item takes that slot.
    const size_t slot = size_t(n - index);
    if (slot == 0) {
        fItems.push_front(a);
        --fBase;
        a->fSlot = fBase;
    } else if (slot == size_t(n)) {
        fItems.push_back(a);
        a->fSlot = fBase + int64_t(slot);
    } else if (slot < size_t(n) / 2) {
        // Shift the front part down by one.
        fItems.insert(fItems.begin() + long(slot), a);
        --fBase;
        Number(0, slot + 1);
    } else {
        fItems.insert(fItems.begin() + long(slot), a);
        Number(slot, fItems.size());
    }
    return index;
}

TActivation* TActivationAgenda::ExtractActivation(int index) {
    const size_t slot = Slot(index);
    TActivation* a = fItems[slot];
    if (slot == fItems.size() - 1) {
        fItems.pop_back();
    } else if (slot == 0) {
        fItems.pop_front();
        ++fBase;
    } else if (slot < fItems.size() / 2) {
        fItems.erase(fItems.begin() + long(slot));
        ++fBase;
        Number(0, slot);
    } else {
        fItems.erase(fItems.begin() + long(slot));
        Number(slot, fItems.size());
    }
    a->fSlot = TActivation::kOffAgenda;
    return a;
}

void TActivationAgenda::Delete(int index) { delete ExtractActivation(index); }

void TActivationAgenda::Clear() {
    std::vector<TActivation*> all = TakeAll();
    for (TActivation* a : all) delete a;
}

std::vector<TActivation*> TActivationAgenda::TakeAll() {
    std::vector<TActivation*> out(fItems.rbegin(), fItems.rend());
    fItems.clear();
    fBase = 0;
    for (TActivation* a : out) a->fSlot = TActivation::kOffAgenda;
    return out;
}

// ---------------------------------------------------------------- TIEAgenda

int TIEAgenda::InsertPosition(int32_t a, TSearchStrategy strategy) const {
    const int n = Count();
    if (n == 0) return -1;
    auto s = [this](int i) { return ActivationAt(i)->Rule()->Salience(); };
    auto search = [&]() {
        int lo = 0, hi = n - 1;
        while (hi >= lo) {
            const int mid = (lo + hi) / 2;
            const int32_t sm = s(mid);
            if (sm < a) hi = mid - 1;
            else if (sm == a) return mid;
            else lo = mid + 1;
        }
        return hi + 1;
    };
    if (strategy == TSearchStrategy::ssDepthFirst) {
        if (a >= s(0)) return 0;
        if (a >= s(n - 1)) return search();
        return -1;
    }
    if (a <= s(n - 1)) return -1;
    if (a > s(0)) return 0;
    return search();
}

int TIEAgenda::AddActivation(TActivation* a, TSearchStrategy strategy) {
    const int32_t salience = a->Rule() ? a->Rule()->Salience() : 0;
    a->FiledSalience = salience;
    return InsertAt(InsertPosition(salience, strategy), a);
}

}  // namespace ie
