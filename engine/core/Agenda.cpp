#include "core/Agenda.h"

#include <algorithm>
#include <new>

#include "core/rete/ReteNodes.h"
#include "values/Value.h"

namespace ie {

// ---------------------------------------------------------------- TActivation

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

size_t TActivationAgenda::BlockOf(int index) const noexcept {
    // The last block starting at or before the index.
    auto it = std::upper_bound(fStarts.begin(), fStarts.end(), index);
    return size_t(it - fStarts.begin()) - 1;
}

TActivation* TActivationAgenda::ActivationAt(int index) const {
    const size_t b = BlockOf(index);
    const auto& items = fBlocks[b]->Items;
    return items[items.size() - 1 - size_t(index - fStarts[b])];
}

int TActivationAgenda::IndexOf(const TActivation* a) const noexcept {
    if (!a || !a->fBlock) return -1;
    const TAgendaBlock& b = *a->fBlock;
    if (b.Index >= fBlocks.size() || fBlocks[b.Index].get() != &b) return -1;
    return fStarts[b.Index] + int(b.Items.size() - 1 - size_t(a->fPos));
}

void TActivationAgenda::Renumber(TAgendaBlock& b, size_t from) {
    for (size_t i = from; i < b.Items.size(); ++i) {
        b.Items[i]->fPos = int32_t(i);
        b.Items[i]->fBlock = &b;
    }
}

void TActivationAgenda::ShiftStarts(size_t firstBlock, int delta) {
    for (size_t i = firstBlock; i < fStarts.size(); ++i) fStarts[i] += delta;
}

void TActivationAgenda::InsertBlock(size_t at, std::unique_ptr<TAgendaBlock> b) {
    const int start = at < fStarts.size() ? fStarts[at] : fCount;
    fBlocks.insert(fBlocks.begin() + long(at), std::move(b));
    fStarts.insert(fStarts.begin() + long(at), start);
    for (size_t i = at; i < fBlocks.size(); ++i) fBlocks[i]->Index = i;
}

void TActivationAgenda::EraseBlock(size_t at) {
    fBlocks.erase(fBlocks.begin() + long(at));
    fStarts.erase(fStarts.begin() + long(at));
    for (size_t i = at; i < fBlocks.size(); ++i) fBlocks[i]->Index = i;
}

int TActivationAgenda::InsertAt(int index, TActivation* a) {
    if (index < 0 || index > fCount) index = fCount;
    if (fBlocks.empty()) InsertBlock(0, std::make_unique<TAgendaBlock>());
    // An append goes to the end of the last block.
    const size_t b = index == fCount ? fBlocks.size() - 1 : BlockOf(index);
    TAgendaBlock& block = *fBlocks[b];
    const size_t pos = block.Items.size() - size_t(index - fStarts[b]);
    block.Items.insert(block.Items.begin() + long(pos), a);
    Renumber(block, pos);
    ++fCount;
    ShiftStarts(b + 1, 1);
    if (block.Items.size() > 2 * kBlockSize) {
        // Split: the front half (the later items) becomes the next block.
        auto next = std::make_unique<TAgendaBlock>();
        next->Items.assign(block.Items.begin(), block.Items.begin() + long(kBlockSize));
        block.Items.erase(block.Items.begin(), block.Items.begin() + long(kBlockSize));
        TAgendaBlock& moved = *next;
        InsertBlock(b + 1, std::move(next));
        fStarts[b + 1] = fStarts[b] + int(block.Items.size());
        Renumber(block, 0);
        Renumber(moved, 0);
    }
    return index;
}

TActivation* TActivationAgenda::ExtractActivation(int index) {
    const size_t b = BlockOf(index);
    TAgendaBlock& block = *fBlocks[b];
    const size_t pos = block.Items.size() - 1 - size_t(index - fStarts[b]);
    TActivation* a = block.Items[pos];
    block.Items.erase(block.Items.begin() + long(pos));
    Renumber(block, pos);
    --fCount;
    ShiftStarts(b + 1, -1);
    if (block.Items.empty()) EraseBlock(b);
    if (fBlocks.size() > 8 && fBlocks.size() * kBlockSize / 4 > size_t(fCount)) Rebuild();
    a->fBlock = nullptr;
    return a;
}

void TActivationAgenda::Rebuild() {
    std::vector<TActivation*> all = TakeAll();
    for (size_t i = 0; i < all.size(); i += kBlockSize) {
        auto block = std::make_unique<TAgendaBlock>();
        const size_t end = std::min(all.size(), i + kBlockSize);
        block->Items.assign(all.rend() - long(end), all.rend() - long(i));
        block->Index = fBlocks.size();
        Renumber(*block, 0);
        fStarts.push_back(int(i));
        fBlocks.push_back(std::move(block));
    }
    fCount = int(all.size());
}

void TActivationAgenda::Delete(int index) { delete ExtractActivation(index); }

void TActivationAgenda::Clear() {
    std::vector<TActivation*> all = TakeAll();
    for (TActivation* a : all) delete a;
}

std::vector<TActivation*> TActivationAgenda::TakeAll() {
    std::vector<TActivation*> out;
    out.reserve(size_t(fCount));
    for (const auto& b : fBlocks)
        for (auto it = b->Items.rbegin(); it != b->Items.rend(); ++it) {
            (*it)->fBlock = nullptr;
            out.push_back(*it);
        }
    fBlocks.clear();
    fStarts.clear();
    fCount = 0;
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
