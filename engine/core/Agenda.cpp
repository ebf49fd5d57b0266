#include "core/Agenda.h"

#include <algorithm>
#include <new>

#include "core/rete/ReteNodes.h"
#include "values/Exceptions.h"
#include "values/Format.h"
#include "values/Value.h"

namespace ie {

// ---------------------------------------------------------------- TActivation

TActivation::TActivation(TRule* rule, float strength, TPatternMatchTerminalNode* node, TTokenRef token)
    : fRule(rule), fToken(std::move(token)), fNode(node) {
    SetStrength(strength);
    if (fToken) fIdHash = fToken->IdentityHash();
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

int TActivationAgenda::StartOf(size_t b) const noexcept {
    Flush();
    int sum = 0;
    for (size_t i = b; i > 0; i -= i & (~i + 1)) sum += fTree[i];
    return sum;
}

size_t TActivationAgenda::BlockAt(int p, int& start) const noexcept {
    // Descend the tree: the most blocks whose sizes add up to at most `p`.
    Flush();
    const size_t n = fBlocks.size();
    size_t step = 1;
    while (step * 2 <= n) step *= 2;
    size_t pos = 0;
    int rest = p;
    for (; step > 0; step /= 2)
        if (pos + step <= n && fTree[pos + step] <= rest) {
            pos += step;
            rest -= fTree[pos];
        }
    start = p - rest;
    return pos;
}

// Changes of one block's size wait until the tree is read or another block
// changes: the agenda fills at its head and drains at its tail in long runs,
// and a tail block's path up the tree is the longest.
void TActivationAgenda::Grow(size_t b, int delta) {
    if (b != fPendingBlock) {
        Flush();
        fPendingBlock = b;
    }
    fPending += delta;
}

void TActivationAgenda::Flush() const noexcept {
    if (fPending == 0) return;
    for (size_t i = fPendingBlock + 1; i < fTree.size(); i += i & (~i + 1)) fTree[i] += fPending;
    fPending = 0;
}

void TActivationAgenda::RebuildTree() {
    fPending = 0;  // the sizes are read afresh
    const size_t n = fBlocks.size();
    fTree.assign(n + 1, 0);
    for (size_t i = 1; i <= n; ++i) {
        fTree[i] += int(fBlocks[i - 1]->Size());
        const size_t up = i + (i & (~i + 1));
        if (up <= n) fTree[up] += fTree[i];
    }
}

TActivation* TActivationAgenda::ActivationAt(int index) const {
    if (index < 0 || index >= fCount) throw EListError(Format("List index out of bounds (%d)", index));
    // The two ends without the tree.
    if (index == 0) return Head();
    if (index == fCount - 1) return Last();
    int start;
    const size_t b = BlockAt(fCount - 1 - index, start);
    return fBlocks[b]->At(size_t(fCount - 1 - index - start));
}

TAgendaBlock* TActivationAgenda::BlockOf(const TActivation* a) const noexcept {
    if (!a || !a->fBlock) return nullptr;
    TAgendaBlock& b = *a->fBlock;
    return b.Index < fBlocks.size() && fBlocks[b.Index].get() == &b ? &b : nullptr;
}

int TActivationAgenda::IndexOf(const TActivation* a) const noexcept {
    const TAgendaBlock* b = BlockOf(a);
    if (!b) return -1;
    // A block is a short array of pointers: scanning it is cheaper than
    // keeping every activation's position up to date on each insertion.
    const size_t at = b->Find(a);
    if (at == b->Size()) return -1;
    return fCount - 1 - (StartOf(b->Index) + int(at));
}

void TActivationAgenda::MarkBlock(TAgendaBlock& b) {
    b.ForEach([&](TActivation* a) { a->fBlock = &b; });
}

void TActivationAgenda::PushBlock(std::unique_ptr<TAgendaBlock> b) {
    // The new last node covers the blocks (i - lowbit(i), i].
    const size_t i = fBlocks.size() + 1;
    const int size = int(b->Size());
    const int covered = StartOf(i - 1) - StartOf(i - (i & (~i + 1)));
    b->Index = fBlocks.size();
    fBlocks.push_back(std::move(b));
    fTree.resize(i + 1, 0);
    fTree[i] = size + covered;
}

void TActivationAgenda::InsertBlock(size_t at, std::unique_ptr<TAgendaBlock> b) {
    if (at == fBlocks.size()) {
        PushBlock(std::move(b));
        return;
    }
    fBlocks.insert(fBlocks.begin() + long(at), std::move(b));
    for (size_t i = at; i < fBlocks.size(); ++i) fBlocks[i]->Index = i;
    RebuildTree();
}

void TActivationAgenda::EraseBlock(size_t at) {
    if (at + 1 == fBlocks.size()) {
        Flush();
        fBlocks.pop_back();
        fTree.pop_back();
        return;
    }
    fBlocks.erase(fBlocks.begin() + long(at));
    for (size_t i = at; i < fBlocks.size(); ++i) fBlocks[i]->Index = i;
    RebuildTree();
}

int TActivationAgenda::InsertAt(int index, TActivation* a) {
    // The head, in a head block with room (depth-first search files nearly
    // every new activation there): no position to work out, no split.
    if (index == 0 && !fBlocks.empty()) {
        const size_t b = fBlocks.size() - 1;
        TAgendaBlock& head = *fBlocks[b];
        if (head.Size() < 2 * kBlockSize) {
            head.PushBack(a);
            a->fBlock = &head;
            ++fCount;
            Grow(b, 1);
            return 0;
        }
    }
    if (index < 0 || index > fCount) index = fCount;
    if (fBlocks.empty()) PushBlock(std::make_unique<TAgendaBlock>());
    // The new item's tail position; items from there on move one up.
    const int p = fCount - index;
    int start;
    size_t b;
    if (p == fCount) {
        b = fBlocks.size() - 1;
        start = fCount - int(fBlocks[b]->Size());
    } else {
        b = BlockAt(p, start);
    }
    TAgendaBlock& block = *fBlocks[b];
    const size_t pos = size_t(p - start);
    block.Insert(pos, a);
    a->fBlock = &block;
    ++fCount;
    Grow(b, 1);
    if (block.Size() > 2 * kBlockSize) {
        // Split: the half nearer the head becomes the next block.
        auto next = std::make_unique<TAgendaBlock>();
        block.MoveBack(kBlockSize, *next);
        MarkBlock(*next);
        if (b + 1 == fBlocks.size()) {
            Grow(b, -int(kBlockSize));
            PushBlock(std::move(next));
        } else {
            InsertBlock(b + 1, std::move(next));
        }
    }
    return index;
}

TActivation* TActivationAgenda::ExtractActivation(int index) {
    if (index < 0 || index >= fCount) throw EListError(Format("List index out of bounds (%d)", index));
    const int p = fCount - 1 - index;
    int start;
    const size_t b = BlockAt(p, start);
    TActivation* a = fBlocks[b]->At(size_t(p - start));
    ExtractFrom(b, size_t(p - start));
    return a;
}

bool TActivationAgenda::Extract(TActivation* a) {
    TAgendaBlock* b = BlockOf(a);
    if (!b) return false;
    const size_t at = b->Find(a);
    if (at == b->Size()) return false;
    ExtractFrom(b->Index, at);
    return true;
}

void TActivationAgenda::ExtractFrom(size_t b, size_t pos) {
    TAgendaBlock& block = *fBlocks[b];
    TActivation* a = block.At(pos);
    block.Erase(pos);
    --fCount;
    Grow(b, -1);
    // The last block stays when the agenda empties: an agenda that fills and
    // drains one activation at a time allocates nothing.
    if (block.Empty() && fBlocks.size() > 1) {
        if (b + 1 == fBlocks.size()) {
            // The head block: popped, with any emptied tail blocks it leaves last.
            while (fBlocks.size() > 1 && fBlocks.back()->Empty()) EraseBlock(fBlocks.size() - 1);
            if (fLead >= fBlocks.size()) fLead = 0;
        } else if (b == fLead) {
            // The tail block (removals oldest first empty it again and again):
            // erasing the first block renumbers every other one, so emptied
            // tail blocks stay in front and go in one batch.
            ++fLead;
            if (fLead * 2 > fBlocks.size()) DropLeading();
        } else {
            EraseBlock(b);
        }
    }
    if (fBlocks.size() > 8 && (fBlocks.size() - fLead) * kBlockSize / 4 > size_t(fCount)) Rebuild();
    a->fBlock = nullptr;
}

void TActivationAgenda::DropLeading() {
    fBlocks.erase(fBlocks.begin(), fBlocks.begin() + long(fLead));
    for (size_t i = 0; i < fBlocks.size(); ++i) fBlocks[i]->Index = i;
    fLead = 0;
    RebuildTree();
}

void TActivationAgenda::Rebuild() {
    std::vector<TActivation*> all = TakeAll();  // head first
    std::reverse(all.begin(), all.end());
    for (size_t i = 0; i < all.size(); i += kBlockSize) {
        auto block = std::make_unique<TAgendaBlock>();
        block->Assign(all.begin() + long(i), all.begin() + long(std::min(all.size(), i + kBlockSize)));
        block->Index = fBlocks.size();
        MarkBlock(*block);
        fBlocks.push_back(std::move(block));
    }
    fCount = int(all.size());
    RebuildTree();
}

void TActivationAgenda::Delete(int index) { delete ExtractActivation(index); }

void TActivationAgenda::Clear() {
    std::vector<TActivation*> all = TakeAll();
    for (TActivation* a : all) delete a;
}

std::vector<TActivation*> TActivationAgenda::TakeAll() {
    std::vector<TActivation*> out;
    out.reserve(size_t(fCount));
    for (auto b = fBlocks.rbegin(); b != fBlocks.rend(); ++b)
        for (size_t i = (*b)->Size(); i-- > 0;) {
            TActivation* a = (*b)->At(i);
            a->fBlock = nullptr;
            out.push_back(a);
        }
    fBlocks.clear();
    fTree.clear();
    fPending = 0;
    fCount = 0;
    fLead = 0;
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
    // Each end is read only when needed: the far end of a long agenda is
    // a cold activation.
    auto first = [this] { return Head()->Rule()->Salience(); };
    auto last = [this] { return Last()->Rule()->Salience(); };
    if (strategy == TSearchStrategy::ssDepthFirst) {
        if (a >= first()) return 0;
        if (a >= last()) return search();
        return -1;
    }
    if (a <= last()) return -1;
    if (a > first()) return 0;
    return search();
}

int TIEAgenda::AddActivation(TActivation* a, TSearchStrategy strategy) {
    const int32_t salience = a->Rule() ? a->Rule()->Salience() : 0;
    a->FiledSalience = salience;
    return InsertAt(InsertPosition(salience, strategy), a);
}

}  // namespace ie
