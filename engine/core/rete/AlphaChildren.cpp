/*
 * Keeps the children of one alpha node for two jobs: finding an existing pattern-match child that
 * runs the same test, so a new pattern can share it, and passing a fact's token on. For sharing,
 * children are held in a short list (fFew) until there are kHashFrom of them, then in a hash
 * multimap. Both keep the order in which children were added. Equality tests against a crisp
 * constant also go into an index: they are grouped by test, slot and element, and bucketed by the
 * constant's hash. Forward then visits only the buckets matching the fact's values, plus every
 * plain edge, in the original edge order. Added and Removed keep the sharing structures, the count
 * of indexable children and the index in step.
 */
#include "core/rete/AlphaChildren.h"

#include <algorithm>

#include "core/Context.h"
#include "core/rete/ReteNodes.h"
#include "functions/FunctionCall.h"
#include "fuzzy/FuzzySet.h"
#include "values/ValueVector.h"

namespace ie {

namespace {

// Folds v into the running hash h; the order of folding matters, so arguments hashed in a
// different order give different results.
uint64_t Mix(uint64_t h, uint64_t v) { return (h ^ v) * 0x100000001B3ull + (h >> 29); }

const TBindingInfo* AsBindingRef(const TIEValue* v) {
    if (!v || !v->Is(TIEType::dtObject)) return nullptr;
    return dynamic_cast<const TBindingInfo*>(v->AsObject());
}

// Declared ahead because SameArgument and SameCall recurse into each other for calls nested in
// arguments.
bool SameCall(const TFunctionCall& a, const TFunctionCall& b);

// Constants by kind and value, binding references by their place, calls by
// their compiled form; any other object only as itself.
bool SameArgument(const TIEValue* a, const TIEValue* b) {
    // Two nulls are equal; a null and a value are not.
    if (!a || !b) return a == b;
    if (a->DType() != b->DType()) return false;
    if (a->Is(TIEType::dtFunCall)) return SameCall(*a->AsFunCall(), *b->AsFunCall());
    if (a->Is(TIEType::dtObject)) {
        const TBindingInfo* x = AsBindingRef(a);
        const TBindingInfo* y = AsBindingRef(b);
        // Two binding references are equal when their binding info is; any other pair of objects
        // is equal only when it is the same object.
        return x && y ? x->InfoEquals(*y) : a->AsObject() == b->AsObject();
    }
    return a->Equals(b);
}

bool SameCall(const TFunctionCall& a, const TFunctionCall& b) {
    // The names and argument counts must match; then each argument pair is compared, recursing
    // into nested calls.
    if (a.FunctionName() != b.FunctionName() || a.ArgumentCount() != b.ArgumentCount()) return false;
    for (int i = 0; i < a.ArgumentCount(); ++i)
        if (!SameArgument(a.Argument(i).Get(), b.Argument(i).Get())) return false;
    return true;
}

// Follows the cases of SameArgument: calls hash by name and argument hashes, binding references by
// fact index, slot and element, other objects by address, and everything else by HashCode.
uint64_t ValueHash(const TIEValue* v) {
    if (!v) return 0;
    uint64_t h = Mix(0xCBF29CE484222325ull, uint64_t(v->DType()));
    if (v->Is(TIEType::dtFunCall)) {
        const auto call = v->AsFunCall();
        h = Mix(h, StringHash(call->FunctionName()));
        for (const IIEValue& a : call->Arguments()) h = Mix(h, ValueHash(a.Get()));
        return h;
    }
    if (v->Is(TIEType::dtObject)) {
        if (const TBindingInfo* b = AsBindingRef(v))
            return Mix(Mix(Mix(h, uint64_t(uint32_t(b->FactIndex))), StringHash(b->SlotIndex)), uint64_t(uint32_t(b->SubIndex)));
        return Mix(h, uint64_t(reinterpret_cast<uintptr_t>(v->AsObject())));
    }
    return Mix(h, v->HashCode());
}

}  // namespace

bool SameAlphaTest(TPatternMatchTest test, const TIEValue* value, const std::vector<std::string>& args,
                   TPatternMatchTest otherTest, const TIEValue* otherValue, const std::vector<std::string>& otherArgs) {
    // The test kind, the argument names in order and the value must all match.
    return test == otherTest && args == otherArgs && SameAlphaValue(value, otherValue);
}

bool SameAlphaValue(const TIEValue* value, const TIEValue* otherValue) {
    if (!value || !otherValue) return value == otherValue;
    if (value->Is(TIEType::dtFuzzy) || otherValue->Is(TIEType::dtFuzzy)) {
        // Fuzzy values share a node only when they are the same set: same
        // variable, points and name. A full match degree is not enough (hot
        // and very hot meet at 1 on their top).
        if (!value->Is(TIEType::dtFuzzy) || !otherValue->Is(TIEType::dtFuzzy)) return false;
        const auto* a = dynamic_cast<const TFuzzySet*>(value->RawFuzzy());
        const auto* b = dynamic_cast<const TFuzzySet*>(otherValue->RawFuzzy());
        // When either side is not a TFuzzySet, only the very same fuzzy object counts as the same.
        if (!a || !b) return value->RawFuzzy() == otherValue->RawFuzzy();
        return a == b || (a->Variable() == b->Variable() && a->SamePoints(*b) && a->Name() == b->Name());
    }
    // A call on either side is compared by form; if only one side is a call, the type check in
    // SameArgument fails.
    if (value->Is(TIEType::dtFunCall) || otherValue->Is(TIEType::dtFunCall)) return SameArgument(value, otherValue);
    return value->Equals(otherValue);
}

// Used only to narrow the candidates in FindShared; SameTest makes the final decision, so a
// collision costs one extra comparison.
uint64_t AlphaTestHash(TPatternMatchTest test, const TIEValue* value, const std::vector<std::string>& args) {
    uint64_t h = Mix(0x9E3779B97F4A7C15ull, uint64_t(test));
    for (const std::string& a : args) h = Mix(h, StringHash(a));
    // Fuzzy sets equal by printed form hash alike through their text.
    return Mix(h, value && value->Is(TIEType::dtFuzzy) ? StringHash(value->AsString()) : ValueHash(value));
}

// Equality with a crisp constant: a fact's value equals it only when it
// hashes alike (fuzzy values are looked up by no hash: see Forward).
bool TAlphaChildren::Indexable(const TPatternMatchNode& child) {
    if (child.Test() != TPatternMatchTest::pmtTestEqual && child.Test() != TPatternMatchTest::pmtTestMultiSlotEqual)
        return false;
    const TIEValue* v = child.Value().Get();
    // The test must have exactly two arguments and an integer, float, atom or string constant;
    // fuzzy values, calls and objects stay plain edges.
    if (!v || child.ArgCount() != 2) return false;
    return v->Is(TIEType::dtInteger) || v->Is(TIEType::dtFloat) || v->Is(TIEType::dtAtom) || v->Is(TIEType::dtString);
}

// Edges that cannot be indexed go to Plain in arrival order. An indexable edge joins the group for
// its (test, slot, element), where the element is -1 for a whole-slot test, and lands in that
// group's bucket for its constant's hash.
void TAlphaChildren::File(const TEntry& entry, TPatternMatchNode* child) {
    if (!child || !Indexable(*child)) {
        fIndex->Plain.push_back(entry);
        return;
    }
    const std::string& slot = child->SlotName();
    const int32_t sub = child->Test() == TPatternMatchTest::pmtTestMultiSlotEqual ? child->SubIndex() : -1;
    std::vector<TGroup>& groups = fIndex->Groups;
    auto g = std::find_if(groups.begin(), groups.end(),
                          [&](const TGroup& x) { return x.Test == child->Test() && x.Slot == slot && x.Sub == sub; });
    if (g == groups.end()) {
        // Each group gets a slot reference, so Forward reads the slot once per fact for all
        // constants of the group.
        groups.push_back(TGroup{child->Test(), slot, sub, TSlotRef(slot), {}});
        g = groups.end() - 1;
    }
    // Constants whose hashes collide share a bucket, and Forward passes the token to every entry
    // there.
    g->ByValue[child->Value()->HashCode()].push_back(entry);
}

// Numbers the edges in their order and files each.
void TAlphaChildren::Build(const std::vector<TReteEdge>& edges) {
    // Rebuilds the index from scratch; the sequence numbers follow the edge order, and Forward
    // uses them to restore that order after bucketing.
    fIndex = std::make_unique<TIndex>();
    for (const TReteEdge& e : edges) {
        // Only single-call edges to pattern-match nodes can be indexed; any other edge gets a null
        // child and goes plain.
        auto* child = e.CallType == TCallType::ctSingle ? dynamic_cast<TPatternMatchNode*>(e.To) : nullptr;
        File(TEntry{fIndex->NextSeq++, e.To, e.CallType}, child);
    }
}

void TAlphaChildren::Added(const std::vector<TReteEdge>& edges, TReteNode* to, TCallType type) {
    auto* child = type == TCallType::ctSingle ? dynamic_cast<TPatternMatchNode*>(to) : nullptr;
    if (child) {
        const uint64_t hash = child->TestHash();
        // The first kHashFrom children are scanned as a list; the next one moves all of them into
        // the multimap, with sequence numbers keeping their arrival order, and the swap frees the
        // list's storage.
        if (!fShared && fFew.size() < kHashFrom) {
            fFew.push_back({hash, child});
        } else {
            if (!fShared) {
                fShared = std::make_unique<std::unordered_multimap<uint64_t, std::pair<uint64_t, TPatternMatchNode*>>>();
                for (const TFew& f : fFew) fShared->emplace(f.Hash, std::pair(fSharedSeq++, f.Node));
                std::vector<TFew>().swap(fFew);
            }
            fShared->emplace(hash, std::pair(fSharedSeq++, child));
        }
        // Indexable children are counted even before the index exists.
        if (Indexable(*child)) ++fIndexedCount;
    }
    // With an index, the new edge is filed with the next sequence number; without one, the whole
    // index is built from the edges once Indexed() holds.
    if (fIndex) File(TEntry{fIndex->NextSeq++, to, type}, child);
    else if (Indexed()) Build(edges);
}

void TAlphaChildren::Removed(TReteNode* to) {
    auto* child = dynamic_cast<TPatternMatchNode*>(to);
    // Without an index only the count changes, and the guard keeps it from dropping below zero.
    if (!fIndex) {
        // An alpha child is connected once.
        if (child && child->AlphaParent && Indexable(*child) && fIndexedCount > 0) --fIndexedCount;
    } else {
        // With an index, the edge is taken out of Plain and out of every bucket, the count drops
        // by the indexed entries removed, and buckets and groups left empty are dropped.
        std::erase_if(fIndex->Plain, [to](const TEntry& e) { return e.To == to; });
        for (TGroup& g : fIndex->Groups)
            for (auto it = g.ByValue.begin(); it != g.ByValue.end();) {
                const size_t before = it->second.size();
                std::erase_if(it->second, [to](const TEntry& e) { return e.To == to; });
                fIndexedCount -= uint32_t(before - it->second.size());
                it = it->second.empty() ? g.ByValue.erase(it) : std::next(it);
            }
        std::erase_if(fIndex->Groups, [](const TGroup& g) { return g.ByValue.empty(); });
    }
    // The sharing structures are cleaned whether or not an index exists.
    std::erase_if(fFew, [to](const TFew& f) { return f.Node == to; });
    if (fShared)
        for (auto it = fShared->begin(); it != fShared->end();)
            it = it->second.second == to ? fShared->erase(it) : std::next(it);
}

TPatternMatchNode* TAlphaChildren::FindShared(TPatternMatchTest test, const TIEValue* value,
                                              const std::vector<std::string>& args) const {
    const uint64_t hash = AlphaTestHash(test, value, args);
    // In the list, the first match in arrival order wins.
    if (!fShared) {
        for (const TFew& f : fFew)
            if (f.Hash == hash && f.Node->SameTest(test, value, args)) return f.Node;
        return nullptr;
    }
    TPatternMatchNode* found = nullptr;
    uint64_t seq = 0;
    auto [b, e] = fShared->equal_range(hash);
    for (auto it = b; it != e; ++it) {
        TPatternMatchNode* n = it->second.second;
        // Among the same-hash candidates, the one with the lowest sequence number that passes
        // SameTest wins, so the earliest child added is found, as it would be in the list.
        if ((!found || it->second.first < seq) && n->SameTest(test, value, args)) {
            found = n;
            seq = it->second.first;
        }
    }
    return found;
}

bool TAlphaChildren::Forward(TIEToken* token, TTokenAction action) {
    const TFact& fact = *token->Fact();
    // Up to 16 matched entries are held on the stack; from the 17th on, those 16 are copied into
    // `many` and the rest are appended after them.
    TEntry few[16];
    std::vector<TEntry> many;
    size_t n = 0;
    const std::vector<TEntry>& plain = fIndex->Plain;
    for (TGroup& g : fIndex->Groups) {
        const TIEValue* v = g.Ref.Read(fact);
        // For an element test, the value must be a list long enough to have element Sub; otherwise
        // it is treated as missing.
        if (v && g.Sub >= 0) {
            const TValueVector* list = v->Is(TIEType::dtList) ? v->RawList() : nullptr;
            v = list && g.Sub < list->Count() ? (*list)[g.Sub].Get() : nullptr;
        }
        if (!v) continue;  // no such slot or element: no equality passes
        // A fuzzy value makes this return false before any child has received the token, because
        // every group is checked before anything is sent.
        if (v->Is(TIEType::dtFuzzy)) return false;
        auto it = g.ByValue.find(v->HashCode());
        if (it == g.ByValue.end()) continue;
        for (const TEntry& e : it->second) {
            if (n < std::size(few)) few[n] = e;
            else {
                if (many.empty()) many.assign(few, few + n);
                many.push_back(e);
            }
            ++n;
        }
    }
    TEntry* matched = many.empty() ? few : many.data();
    // The matches come out grouped by bucket, not by edge order, so they are sorted by sequence
    // number.
    std::sort(matched, matched + n, [](const TEntry& a, const TEntry& b) { return a.Seq < b.Seq; });
    // The plain edges and the matched ones merged back into edge order.
    size_t p = 0, m = 0;
    while (p < plain.size() || m < n) {
        // Merges two lists that are each sorted by sequence number: plain sequences 0 and 3 with a
        // matched 1 send the token to 0, then 1, then 3.
        const bool fromPlain = m == n || (p < plain.size() && plain[p].Seq < matched[m].Seq);
        const TEntry e = fromPlain ? plain[p++] : matched[m++];
        e.To->Receive(token, action, e.Type);
    }
    return true;
}

}  // namespace ie
