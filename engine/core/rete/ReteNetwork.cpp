// The network: rule compilation (alpha chains, joins, nested negation,
// terminal), priming, rule removal, token delivery and the tree view.
#include "core/rete/ReteNetwork.h"

#include <algorithm>
#include <map>
#include <set>

#include "core/Agenda.h"
#include "core/FactOwner.h"
#include "values/Exceptions.h"
#include "values/Format.h"

namespace ie {

namespace {

// True only for a non-null value whose type is a single- or multi-field variable, so callers may
// pass a slot value without checking it for null first.
bool IsVariableKind(const IIEValue& v) {
    return v && (v->Is(TIEType::dtVariable) || v->Is(TIEType::dtMultiVariable));
}

// Wraps a TBindingInfo of fact index, slot and sub index in a value that owns it; resolved calls
// carry these in place of variable names, so a node can read the argument from the token's fact at
// that index.
IIEValue BindingRef(int32_t factIndex, const std::string& slot, int32_t sub) {
    IIEValue v(new TIEValue());
    auto* info = new TBindingInfo(factIndex, slot, sub);
    v->SetAsOwnedObject(info);
    return v;
}

// Returns null both for non-object values and for objects that are not a TBindingInfo, so it
// serves as the type check as well as the cast.
TBindingInfo* AsBindingRef(const IIEValue& v) {
    if (!v || !v->Is(TIEType::dtObject)) return nullptr;
    return dynamic_cast<TBindingInfo*>(v->AsObject());
}

}  // namespace

// Compiles one rule into the network (build trace marks: "+1" new alpha
// node, "=1" shared one, "+2"/"=2" join or test node, "+t" terminal).
class TReteCompiler {
public:
    // `list` is the rule's entry in the network's rule-node map; nodes are appended in build
    // order, which RemoveRule later walks backwards.
    TReteCompiler(TReteNetwork& net, TRule& rule, std::vector<TReteNode*>& list)
        : fNet(net), fRule(rule), fList(list), fEngine(net.Engine()) {}

    void Compile();
    void Prime();

private:
    struct TOccurrence {
        std::string Slot;
        int32_t Sub;
        TSlotTestType Type;
    };

    TPatternMatchNode* Alpha(TPatternMatchNode* parent, TPatternMatchTest test, const IIEValue& value,
                             const std::vector<std::string>& args,
                             const std::function<void(TPatternMatchNode&)>& configure);
    TPatternMatchNode* AlphaChain(const TIEPattern& p, int index);
    IIEValue ResolveCall(const IIEValue& value, int index, bool& refersOther);
    void Use(TReteNode* node, bool fresh);
    TReteNode* Join(TReteNode* left, TPatternMatchNode* out, const TIEPattern& p, int index);
    void ShareRightMemory(TJoinNode& join, const TPatternMatchNode& out);
    void Frontier(TReteNode* from, TReteNode* to, TCallType type);

    TReteNetwork& fNet;
    TRule& fRule;
    std::vector<TReteNode*>& fList;
    IRuleEngine& fEngine;
    // Nodes this compile created; Frontier uses it to tell made nodes from found ones.
    std::set<TReteNode*> fNew;
    // Edges from nodes the rule found to nodes it made: priming enters here.
    struct TEntry {
        TReteNode* From;
        TReteNode* To;
        TCallType Type;
    };
    std::vector<TEntry> fEntries;
    // Set by Compile and marked initialized at the end of Prime, so Prime must run after Compile.
    TPatternMatchTerminalNode* fTerminal = nullptr;
};

// A found node gets its use count raised so that removing another rule leaves it in place; a fresh
// node's count is not touched here. Both kinds go on the rule's list, so RemoveRule later
// decrements every node the rule touched.
void TReteCompiler::Use(TReteNode* node, bool fresh) {
    if (fresh) fNew.insert(node);
    else ++node->RuleUseCount;
    fList.push_back(node);
}

// Records an edge only when it runs from a node that existed before this compile into one it made;
// edges between two new nodes are filled by ordinary propagation while priming, and edges between
// old nodes already carry their tokens.
void TReteCompiler::Frontier(TReteNode* from, TReteNode* to, TCallType type) {
    if (!fNew.count(from) && fNew.count(to)) fEntries.push_back({from, to, type});
}

// Reuses a node with the same test, value and arguments, looked up under `parent` with FindChild
// or, for a root, by scanning the roots in order; only when none matches is a node made,
// configured, linked and traced "+1".
TPatternMatchNode* TReteCompiler::Alpha(TPatternMatchNode* parent, TPatternMatchTest test, const IIEValue& value,
                                        const std::vector<std::string>& args,
                                        const std::function<void(TPatternMatchNode&)>& configure) {
    auto consider = [&](TReteNode* n) -> TPatternMatchNode* {
        auto* pm = dynamic_cast<TPatternMatchNode*>(n);
        return pm && pm->SameTest(test, value.Get(), args) ? pm : nullptr;
    };
    TPatternMatchNode* found = nullptr;
    if (parent) {
        found = parent->FindChild(test, value.Get(), args);
    } else {
        for (TReteNode* r : fNet.fRoots)
            if ((found = consider(r))) break;
    }
    if (found) {
        fRule.BuildTrace += "=1";
        Use(found, false);
        return found;
    }
    auto node = std::make_unique<TPatternMatchNode>(fNet, test, value);
    configure(*node);
    node->AlphaParent = parent;
    auto* n = static_cast<TPatternMatchNode*>(fNet.Own(std::move(node)));
    if (parent) parent->ConnectTo(n, TCallType::ctSingle);
    else {
        fNet.fRoots.push_back(n);
        // A new root may match templates whose root list RootsFor has already cached, so the whole
        // cache is dropped.
        fNet.fDispatch.clear();
    }
    fRule.BuildTrace += "+1";
    Use(n, true);
    // A new root hears the facts themselves.
    if (parent) Frontier(parent, n, TCallType::ctSingle);
    else fEntries.push_back({nullptr, n, TCallType::ctSingle});
    return n;
}

// A call of the rule's patterns for the network: variables become binding
// references (globals stay); `refersOther` tells whether any reference
// points at a pattern other than `index`.
IIEValue TReteCompiler::ResolveCall(const IIEValue& value, int index, bool& refersOther) {
    // Works on a clone so the pattern keeps its variable names. Nested calls recurse and share
    // `refersOther`. A variable with a rule binding becomes a binding reference; a name only the
    // root context knows stays as it is; anything else throws. Example: in pattern 2, ?x bound in
    // pattern 0 becomes a reference with fact index 0 and sets `refersOther`.
    IFunCall call = value->AsFunCall()->Clone();
    TIEContext* root = fEngine.FactOwner().OwnerContext();
    for (int i = 0; i < call->ArgumentCount(); ++i) {
        const IIEValue& a = call->Argument(i);
        if (!a) continue;
        if (a->Is(TIEType::dtFunCall)) {
            call->SetArgument(i, ResolveCall(a, index, refersOther));
        } else if (IsVariableKind(a)) {
            const std::string& name = a->Text();
            if (TBinding* b = fRule.FindBinding(name, index)) {
                if (b->FactIndex != index) refersOther = true;
                call->SetArgument(i, BindingRef(b->FactIndex, b->SlotIndex, b->SubIndex));
            } else if (!root || !root->FindBinding(name)) {
                throw EIEException(Format("Unknown variable name: %s", name));
            }
        }
    }
    // The resolved clone goes back wrapped in a new value; the caller's value is left as it was.
    return IIEValue(new TIEValue(call));
}

// Points every binding reference of a call at the token's only fact.
static void RedirectToSingleFact(const IIEValue& value) {
    // Only reached for calls whose references all point at the pattern being tested, where an
    // alpha token holds that one fact, so index 0 is its position. It edits the call in place,
    // which here is the clone from ResolveCall.
    IFunCall call = value->AsFunCall();
    for (int i = 0; i < call->ArgumentCount(); ++i) {
        const IIEValue& a = call->Argument(i);
        if (!a) continue;
        if (a->Is(TIEType::dtFunCall)) RedirectToSingleFact(a);
        else if (TBindingInfo* b = AsBindingRef(a)) b->FactIndex = 0;
    }
}

// Builds the alpha path for one pattern as a root test followed by multifield splits, length
// tests, constant and call tests, and tests between two slots of the same pattern. Every step goes
// through Alpha, so two patterns share nodes up to the first step where they differ.
TPatternMatchNode* TReteCompiler::AlphaChain(const TIEPattern& p, int index) {
    if (p.Name() == kTestPatternName) {
        // All `test` patterns share one root with an unknown test; their conditions run in the
        // node Join makes for them.
        return Alpha(nullptr, TPatternMatchTest::pmtUnknown, MakeAtom(kTestPatternName), {"0", "0"},
                     [](TPatternMatchNode& n) { n.SetClassArgs(); });
    }
    // RootsFor matches this name against a fact's template and the template's ancestors.
    const std::string tplName = p.FactTemplate() ? p.FactTemplate()->Name() : p.Name();
    TPatternMatchNode* node = Alpha(nullptr, TPatternMatchTest::pmtTestClassType, MakeAtom(tplName), {"0", "0"},
                                    [](TPatternMatchNode& n) { n.SetClassArgs(); });
    // One split per multifield variable.
    for (int s = 0; s < p.SlotCount(); ++s)
        for (const auto& t : p.SlotTests(s))
            if (t->SlotValue() && t->SlotValue()->Is(TIEType::dtMultiVariable)) {
                const std::string slot = p.SlotName(s);
                // A negative sub index is treated as position 0 for the split.
                const int32_t pos = t->MultiSlotSubIndex() < 0 ? 0 : t->MultiSlotSubIndex();
                node = Alpha(node, TPatternMatchTest::pmtTestMultiSlotMultiField, nullptr, {slot, std::to_string(pos)},
                             [&](TPatternMatchNode& n) { n.SetMultiField(slot, pos); });
            }
    for (int s = 0; s < p.SlotCount(); ++s)
        if (p.MultislotLength(s) >= 0) {
            const std::string slot = p.SlotName(s);
            const int32_t len = p.MultislotLength(s);
            node = Alpha(node, TPatternMatchTest::pmtTestMultiSlotLength, nullptr, {slot, std::to_string(len)},
                         [&](TPatternMatchNode& n) { n.SetLength(slot, len); });
        }
    const bool backward = p.FactTemplate() && p.FactTemplate()->BackwardChaining();
    for (int s = 0; s < p.SlotCount(); ++s)
        for (const auto& t : p.SlotTests(s)) {
            IIEValue value = t->SlotValue();
            if (!value || IsVariableKind(value)) continue;
            const std::string slot = p.SlotName(s);
            const int32_t sub = t->MultiSlotSubIndex();
            if (value->Is(TIEType::dtFunCall)) {
                // In backward-chaining templates, calls are accepted only in patterns whose name
                // passes IsNeedName.
                if (backward && !IsNeedName(p.Name()))
                    throw EIEException(Format("Cannot use Function calls in backchained patterns: %s", p.Name()));
                // Set by ResolveCall when any reference points at another pattern; such a call
                // cannot run on one fact, so Join adds it instead.
                bool other = false;
                value = ResolveCall(value, index, other);
                if (other) continue;  // a join test
                RedirectToSingleFact(value);
            }
            // Plain slots (sub < 0) get the single-slot tests and multislot positions get the
            // multislot ones; a "~" test picks the not-equal form.
            const bool neg = t->SlotTestType() == TSlotTestType::sttNotEquals;
            const TPatternMatchTest test = sub < 0 ? (neg ? TPatternMatchTest::pmtTestNotEqual : TPatternMatchTest::pmtTestEqual)
                                                   : (neg ? TPatternMatchTest::pmtTestMultiSlotNotEqual
                                                          : TPatternMatchTest::pmtTestMultiSlotEqual);
            node = Alpha(node, test, value, {slot, std::to_string(sub)},
                         [&](TPatternMatchNode& n) { n.SetSlot(slot, sub); });
        }
    // A variable first bound in this pattern and used again in it: the
    // other occurrences must equal (or, after "~", differ from) the binding.
    for (int s = 0; s < p.SlotCount(); ++s)
        for (const auto& t : p.SlotTests(s)) {
            if (!IsVariableKind(t->SlotValue())) continue;
            const TBinding* b = fRule.FindBinding(t->SlotValue()->Text(), index);
            // Bindings from other patterns are join tests, and a binding at kPatternMarker names
            // the whole fact rather than a slot, so neither needs a slot-to-slot test here.
            if (!b || b->FactIndex != index || b->SlotIndex == kPatternMarker) continue;
            const std::string slot = p.SlotName(s);
            const int32_t sub = t->MultiSlotSubIndex();
            // The occurrence that is the binding itself needs no test unless it is written as a
            // not-equal.
            if (slot == b->SlotIndex && sub == b->SubIndex) {
                if (t->SlotTestType() == TSlotTestType::sttEquals) continue;
            }
            const bool neg = t->SlotTestType() == TSlotTestType::sttNotEquals;
            const TPatternMatchTest test =
                neg ? TPatternMatchTest::pmtTestSlotValueNotEqual : TPatternMatchTest::pmtTestSlotValueEqual;
            // Example: if ?x is bound at slot a, sub -1, then (b ?x) in the same pattern adds an
            // equal test with arguments {a, b, -1, -1}.
            const std::string slot1 = b->SlotIndex;
            const int32_t sub1 = b->SubIndex;
            node = Alpha(node, test, nullptr, {slot1, slot, std::to_string(sub1), std::to_string(sub)},
                         [&](TPatternMatchNode& n) { n.SetSlots(slot1, slot, sub1, sub); });
        }
    return node;
}

// A new join takes the right memory of another join of the same alpha node
// with the same right key, unless one of the two feeds the other: a token
// passing through the first would then meet the second's memory at a time
// when the second had not yet filed (or had already dropped) it.
void TReteCompiler::ShareRightMemory(TJoinNode& join, const TPatternMatchNode& out) {
    // Nested negation joins neither lend nor take a right memory.
    if (join.Nested) return;
    // The nodes that feed the new join (through join and test nodes), found
    // once: a memory one of them uses is not for the new join.
    std::vector<const TReteNode*> upstream;
    // A depth-first walk back through the inputs, each node recorded once; test and join nodes are
    // both TTestNode, so the walk passes through joins and stops at alpha nodes.
    for (std::vector<const TReteNode*> work{&join}; !work.empty();) {
        const TReteNode* n = work.back();
        work.pop_back();
        for (const TReteNode* in : n->Inputs()) {
            if (std::find(upstream.begin(), upstream.end(), in) != upstream.end()) continue;
            upstream.push_back(in);
            if (dynamic_cast<const TTestNode*>(in)) work.push_back(in);  // alpha nodes end the walk
        }
    }
    std::vector<const void*> blocked;
    for (const TReteNode* n : upstream)
        if (auto* j = dynamic_cast<const TJoinNode*>(n); j && !j->Nested) blocked.push_back(&j->RightMemory());
    // The memories of the other joins of the alpha node, in edge order, each once.
    std::vector<const void*> tried;
    // The new join is already connected to `out`, so its own edge is skipped; each candidate
    // memory is tried once even if several joins hold it.
    for (const TReteEdge& e : out.Edges()) {
        if (e.CallType != TCallType::ctRight || e.To == &join) continue;
        auto* other = dynamic_cast<const TJoinNode*>(e.To);
        if (!other || other->Nested) continue;
        const void* memory = &other->RightMemory();
        if (std::find(tried.begin(), tried.end(), memory) != tried.end()) continue;
        tried.push_back(memory);
        if (std::find(blocked.begin(), blocked.end(), memory) != blocked.end()) continue;
        // The join decides whether the keys match; a false return moves on to the next candidate.
        if (join.ShareRightMemory(*other)) return;
    }
}

// A `test` pattern gets a plain test node; any other pattern gets a join that is negated when
// NegatedCount > 0. Join tests are collected from variables bound in earlier patterns and from
// calls that refer to another pattern (or, for `test`, from every call). An equal existing join is
// then reused, or the new one is connected.
TReteNode* TReteCompiler::Join(TReteNode* left, TPatternMatchNode* out, const TIEPattern& p, int index) {
    const bool isTest = p.Name() == kTestPatternName;
    const bool backward = p.FactTemplate() && p.FactTemplate()->BackwardChaining() && !IsNeedName(p.Name());
    std::unique_ptr<TTestNode> node;
    TJoinNode* join = nullptr;
    if (isTest) {
        node = std::make_unique<TTestNode>(fNet);
    } else {
        auto j = std::make_unique<TJoinNode>(fNet, p.NegatedCount() > 0, &fRule, p.Unique());
        join = j.get();
        node = std::move(j);
    }
    for (int s = 0; s < p.SlotCount(); ++s)
        for (const auto& t : p.SlotTests(s)) {
            const IIEValue& value = t->SlotValue();
            if (!value) continue;
            if (IsVariableKind(value)) {
                if (isTest) continue;
                const std::string& name = value->Text();
                const TBinding* b = fRule.FindBinding(name, index);
                if (!b) throw EIEException(Format("Corrupted Binding, variable not found: %s", name));
                // A binding at this pattern or later was handled by AlphaChain's slot tests.
                if (b->FactIndex >= index) continue;  // bound here: alpha tests
                node->AddTest(std::make_unique<TIEJoinTest>(t->SlotTestType(), b->FactIndex, b->SlotIndex, b->SubIndex,
                                                            p.SlotName(s), t->MultiSlotSubIndex()));
            } else if (value->Is(TIEType::dtFunCall)) {
                // Unlike AlphaChain, a need pattern is already excluded by `backward` itself.
                if (backward) throw EIEException(Format("Cannot use Function calls in backchained patterns: %s", p.Name()));
                bool other = false;
                IIEValue resolved = ResolveCall(value, index, other);
                if (!isTest && !other) continue;  // an alpha test
                node->AddTest(std::make_unique<TIEPatternMatchTest>(resolved, t->MultiSlotSubIndex(), t->Conjunction(),
                                                                    t->SlotTestType()));
            }
        }

    // Sharing: a positive join reached from the same two inputs with equal tests.
    if (p.NegatedCount() == 0) {
        // Only positive joins are shared; a candidate must hang off the same left input with equal
        // tests, agree on uniqueness, and neither side may be a backward pattern or nested.
        for (const TReteEdge& e : left->Edges()) {
            if (e.CallType != TCallType::ctLeft) continue;
            auto* other = dynamic_cast<TTestNode*>(e.To);
            if (!other || !other->SameTests(*node)) continue;
            if (auto* oj = dynamic_cast<TJoinNode*>(other)) {
                if (oj->NegatedPattern() || oj->Nested || !join || oj->Unique() != join->Unique()) continue;
                if (oj->BackwardPattern || backward) continue;
            }
            // The candidate must also take its right input from this pattern's alpha node, or it
            // would be matching other facts.
            bool fromOut = false;
            for (const TReteEdge& oe : out->Edges())
                if (oe.To == other && oe.CallType == TCallType::ctRight) fromOut = true;
            if (!fromOut) continue;
            fRule.BuildTrace += "=2";
            Use(other, false);
            return other;
        }
    }
    // A `test` right after a join this rule made: the join runs its tests.
    auto* adopter = isTest ? dynamic_cast<TJoinNode*>(left) : nullptr;
    // When the preceding join can adopt them, the test node's calls are handed to it.
    if (adopter && adopter->CanAdoptTests() && node->HasCalls()) adopter->AdoptTests(*node);
    TTestNode* n = static_cast<TTestNode*>(fNet.Own(std::move(node)));
    left->ConnectTo(n, TCallType::ctLeft);
    out->ConnectTo(n, TCallType::ctRight);
    if (join) {
        // Joins that carry a backward pattern are excluded from sharing above.
        if (backward && !p.Explicit()) join->BackwardPattern = &p;
        join->Setup(fNet.HashKey);
        if (auto* input = dynamic_cast<TJoinNode*>(left)) {
            // A left join with this node as its only successor feeds nothing else, and
            // LeftHoldsOriginals is set only in that case.
            if (left->Edges().size() == 1) join->LeftHoldsOriginals();
            join->KeyFromParent(*input, index);
        }
        // Runs after `out` is connected, so the walk over out's edges sees the new join and skips
        // it.
        ShareRightMemory(*join, *out);
    }
    fRule.BuildTrace += "+2";
    Use(n, true);
    Frontier(left, n, TCallType::ctLeft);
    Frontier(out, n, TCallType::ctRight);

    // Nested negation: one more negated join per further level, fed by the
    // previous one on the right and by the same left input.
    TReteNode* last = n;
    // Example: NegatedCount 3 gives the first join plus nested joins for j = 1 and 2, each fed on
    // the left by `left` and on the right by the previous one; the chain continues from the last.
    // Only the left edge can cross from an older node, since the right input was just made.
    for (int j = 1; j < p.NegatedCount(); ++j) {
        auto nested = std::make_unique<TJoinNode>(fNet, p.NegatedCount() - j > 0, &fRule, false);
        nested->Nested = true;
        nested->Setup(fNet.HashKey);
        TReteNode* nn = fNet.Own(std::move(nested));
        left->ConnectTo(nn, TCallType::ctLeft);
        last->ConnectTo(nn, TCallType::ctRight);
        fRule.BuildTrace += "+2";
        Use(nn, true);
        Frontier(left, nn, TCallType::ctLeft);
        last = nn;
    }
    return last;
}

void TReteCompiler::Compile() {
    // Tokens hold at most kMaxPatterns facts, so longer rules are refused before any node is
    // built.
    if (fRule.PatternCount() > TIEToken::kMaxPatterns)
        throw EIEException(Format("Rule %s has more than %d patterns", fRule.RuleName(), TIEToken::kMaxPatterns));
    fRule.BuildTrace = fRule.RuleName() + ": ";
    TReteNode* left = nullptr;
    for (int i = 0; i < fRule.PatternCount(); ++i) {
        const TIEPattern& p = fRule.Pattern(i);
        TPatternMatchNode* out = AlphaChain(p, i);
        // The first pattern's alpha node becomes the left input of the second pattern's join, and
        // so on; a one-pattern rule activates straight from its alpha node.
        left = i == 0 ? static_cast<TReteNode*>(out) : Join(left, out, p, i);
    }
    auto terminal = std::make_unique<TPatternMatchTerminalNode>(fNet, &fRule);
    fTerminal = terminal.get();
    TReteNode* t = fNet.Own(std::move(terminal));
    left->ConnectTo(t, TCallType::ctActivate);
    fRule.BuildTrace += "+t";
    Use(t, true);
    // Example trace for two unshared one-test patterns: "r: +1+1+2+t".
    Frontier(left, t, TCallType::ctActivate);
}

// Sends the facts already asserted through the rule's own nodes only:
// every edge from a node the rule shares into one it made gets what that
// node passes on now, fact by fact in index order.
void TReteCompiler::Prime() {
    std::vector<TFact*> facts;
    // Facts are snapshotted once, so priming sees a fixed set even if rules fire changes.
    fEngine.ForEachFact([&](TFact& f) { facts.push_back(&f); });
    // What shared joins and test nodes pass on now, by the newest fact index they hold.
    std::map<TReteNode*, std::map<int32_t, std::vector<TTokenRef>>> replay;
    // Computes what a found node passes on now. A join reads its memories. An alpha node
    // re-filters every fact from the root down its parent path. A test node recomputes its left
    // input and extends each passing token with the network's placeholder fact.
    std::function<void(TReteNode*, std::vector<TTokenRef>&)> outputs = [&](TReteNode* node,
                                                                         std::vector<TTokenRef>& out) {
        if (auto* j = dynamic_cast<TJoinNode*>(node)) {
            j->Outputs(out);
        } else if (auto* pm = dynamic_cast<TPatternMatchNode*>(node)) {
            std::vector<TPatternMatchNode*> path;
            // The path is gathered leaf first and walked from its end, so the root filter runs
            // first.
            for (TPatternMatchNode* a = pm; a; a = a->AlphaParent) path.push_back(a);
            for (TFact* f : facts) {
                std::vector<TTokenRef> cur{TTokenRef(TIEToken::New(f))};
                for (size_t k = path.size(); k-- > 0 && !cur.empty();) {
                    std::vector<TTokenRef> next;
                    for (TTokenRef& t : cur) path[k]->Filter(t.Get(), next);
                    cur.swap(next);
                }
                for (TTokenRef& t : cur) out.push_back(t);
            }
        } else if (auto* tn = dynamic_cast<TTestNode*>(node)) {
            // A test node passes what its left input passes, extended.
            TReteNode* in = nullptr;
            for (TReteNode* i : node->Inputs())
                for (const TReteEdge& e : i->Edges())
                    if (e.To == node && e.CallType == TCallType::ctLeft) in = i;
            // A test node with no left input passes nothing.
            if (!in) return;
            std::vector<TTokenRef> upstream;
            outputs(in, upstream);
            TFact& ph = fNet.Placeholder();
            for (TTokenRef& t : upstream)
                if (tn->Passes(t.Get())) out.emplace_back(TIEToken::New(t.Get(), &ph, t->Strength()));
        }
    };
    // Newest fact index among the token's real facts, ignoring placeholders; a token of
    // placeholders alone gives -1.
    auto newest = [&](const TIEToken& t) {
        int32_t m = -1;
        TFact* ph = &fNet.Placeholder();
        for (const TIEToken* k = &t; k; k = k->Parent())
            if (k->Fact() != ph) m = std::max(m, k->Fact()->FactIndex());
        return m;
    };
    // Each found join or test source is computed once, before any delivery, so tokens produced
    // while priming do not change what is replayed; alpha sources are filtered per fact below
    // instead.
    for (const TEntry& e : fEntries)
        if (e.From && !dynamic_cast<TPatternMatchNode*>(e.From) && !replay.count(e.From)) {
            std::vector<TTokenRef> all;
            outputs(e.From, all);
            auto& byFact = replay[e.From];
            for (TTokenRef& t : all) byFact[newest(*t)].push_back(t);
        }
    // For each fact in turn, every entry edge gets that fact's share: a new root gets a fresh
    // token, an alpha source the fact filtered down its path, and a join or test source the tokens
    // whose newest fact it is. So a token joining facts 3 and 7 arrives with fact 7, after fact 3
    // has reached the other inputs.
    for (TFact* f : facts) {
        for (const TEntry& e : fEntries) {
            if (!e.From) {
                TTokenRef t(TIEToken::New(f));
                e.To->Receive(t.Get(), TTokenAction::taAdd, e.Type);
            } else if (auto* pm = dynamic_cast<TPatternMatchNode*>(e.From)) {
                std::vector<TPatternMatchNode*> path;
                for (TPatternMatchNode* a = pm; a; a = a->AlphaParent) path.push_back(a);
                std::vector<TTokenRef> cur{TTokenRef(TIEToken::New(f))};
                for (size_t k = path.size(); k-- > 0 && !cur.empty();) {
                    std::vector<TTokenRef> next;
                    for (TTokenRef& t : cur) path[k]->Filter(t.Get(), next);
                    cur.swap(next);
                }
                for (TTokenRef& t : cur) e.To->Receive(t.Get(), TTokenAction::taAdd, e.Type);
            } else {
                auto& byFact = replay[e.From];
                auto it = byFact.find(f->FactIndex());
                if (it == byFact.end()) continue;
                for (TTokenRef& t : it->second) e.To->Receive(t.Get(), TTokenAction::taAdd, e.Type);
            }
        }
    }
    // Set only after every replayed token has arrived.
    fTerminal->Initialized = true;
}

// ---------------------------------------------------------------- TReteNetwork

TReteNetwork::TReteNetwork(IRuleEngine& engine) : fEngine(engine) {
    // The network's context is a child of the fact owner's context when there is one, else a
    // context with no parent.
    TIEContext* root = engine.FactOwner().OwnerContext();
    fContext = root ? root->CreateChild() : std::make_unique<TIEContext>(nullptr);
}

TReteNetwork::~TReteNetwork() {
    // The maps of raw node pointers go before fNodes, which owns and destroys the nodes.
    fRuleNodes.clear();
    fRoots.clear();
    fNodes.clear();
}

TReteNode* TReteNetwork::Own(std::unique_ptr<TReteNode> node) {
    // The counter only grows, so a number is not reused after FreeNode.
    node->fNumber = ++fCaptionCounter;
    fNodes.push_back(std::move(node));
    return fNodes.back().get();
}

const std::vector<TReteNode*>* TReteNetwork::RuleNodes(const TRule& rule) const {
    auto it = fRuleNodes.find(&rule);
    // Null for a rule that is not compiled into this network.
    return it == fRuleNodes.end() ? nullptr : &it->second;
}

// Does nothing while disabled. A rule with no patterns gets a copy of the initial-fact pattern,
// unless it is already compiled. A compiled rule is removed and rebuilt. If compiling or priming
// throws, the partly built nodes are removed and the exception passes on.
void TReteNetwork::AddRule(TRule& rule) {
    if (!fEnabled) return;
    if (rule.PatternCount() == 0) {
        if (fRuleNodes.count(&rule)) return;
        rule.BeginUpdate();
        rule.AddPattern(fEngine.InitialFactPattern().CloneFor(nullptr, &rule));
        rule.EndUpdate();
    }
    if (fRuleNodes.count(&rule)) RemoveRule(rule);
    // The list is created in the map before compiling, so RemoveRule on failure finds every node
    // already recorded.
    std::vector<TReteNode*>& list = fRuleNodes[&rule];
    TReteCompiler compiler(*this, rule, list);
    try {
        compiler.Compile();
        compiler.Prime();
    } catch (...) {
        RemoveRule(rule);
        throw;
    }
}

void TReteNetwork::RemoveRule(TRule& rule) {
    auto it = fRuleNodes.find(&rule);
    if (it == fRuleNodes.end()) return;
    // The list is moved out and its entry erased first, so FreeNode's sweep over the rule lists
    // does not edit the list being walked.
    std::vector<TReteNode*> list = std::move(it->second);
    fRuleNodes.erase(it);
    // Downstream first, so a freed node's successors are gone before it.
    for (size_t i = list.size(); i-- > 0;) {
        TReteNode* n = list[i];
        // A node another rule still uses keeps a positive count and stays; the count is clamped so
        // it does not go below zero.
        if (--n->RuleUseCount <= 0) {
            n->RuleUseCount = 0;
            FreeNode(n);
        }
    }
}

void TReteNetwork::FreeNode(TReteNode* node) {
    // A terminal first drops everything it holds.
    if (auto* t = dynamic_cast<TPatternMatchTerminalNode*>(node)) t->RemoveAll();
    // Inputs and edges are copied because Disconnect changes them while they are walked.
    for (TReteNode* in : std::vector<TReteNode*>(node->Inputs())) in->Disconnect(node);
    for (const TReteEdge& e : std::vector<TReteEdge>(node->Edges())) node->Disconnect(e.To);
    // Removing a root invalidates the dispatch cache.
    if (std::erase(fRoots, node)) fDispatch.clear();
    for (auto& [r, list] : fRuleNodes) std::erase(list, node);
    for (size_t i = 0; i < fNodes.size(); ++i)
        if (fNodes[i].get() == node) {
            // Erasing the owning pointer destroys the node, so this comes after it is unlinked
            // from every list.
            fNodes.erase(fNodes.begin() + long(i));
            break;
        }
}

void TReteNetwork::Clear() {
    for (auto& n : fNodes)
        if (auto* t = dynamic_cast<TPatternMatchTerminalNode*>(n.get())) t->RemoveAll();
    fRuleNodes.clear();
    fRoots.clear();
    fDispatch.clear();
    fNodes.clear();
}

void TReteNetwork::SetEnabled(bool v) {
    if (v == fEnabled) return;
    fEnabled = v;
    // Disabling drops the whole network; enabling again rebuilds nothing, so rules must be added
    // anew.
    if (!v) Clear();
}

const std::vector<TPatternMatchNode*>& TReteNetwork::RootsFor(const TFactTemplate* tpl) {
    auto it = fDispatch.find(tpl);
    // The cache is keyed by template pointer and checked against name and parent, so a template
    // changed under the same pointer is recomputed.
    if (it != fDispatch.end() && it->second.Name == tpl->Name() && it->second.Parent == tpl->Parent().Get())
        return it->second.Roots;
    TDispatch d;
    d.Name = tpl->Name();
    d.Parent = tpl->Parent().Get();
    for (TReteNode* r : fRoots) {
        // Only Alpha adds roots, and it adds pattern match nodes.
        auto* pm = static_cast<TPatternMatchNode*>(r);
        // Class-type roots whose value names the template or one of its ancestors are kept; the
        // shared `test` root has a different test and is never dispatched a fact.
        if (pm->Test() != TPatternMatchTest::pmtTestClassType) continue;
        for (const TFactTemplate* t = tpl; t; t = t->Parent().Get())
            if (t->Name() == pm->Value()->Text()) {
                d.Roots.push_back(pm);
                break;
            }
    }
    return (fDispatch[tpl] = std::move(d)).Roots;
}

void TReteNetwork::Send(TFact& fact, TTokenAction action) {
    // Removals still pass while disabled so that memories can drop their tokens.
    if (!fEnabled && action != TTokenAction::taRemove) return;
    if (!fact.Template()) return;
    // A retraction travels with the token of the assertion (still held by
    // the memories that stored it) when there is one.
    TTokenRef token(action == TTokenAction::taRemove && fact.SentToken() ? fact.SentToken() : TIEToken::New(&fact));
    // The added token is kept on the fact so its later removal can reuse it.
    if (action == TTokenAction::taAdd) fact.SetSentToken(token.Get());
    // The roots may change while the token travels (a call that adds a
    // rule): walk a copy, on the stack for the usual few roots.
    const std::vector<TPatternMatchNode*>& cached = RootsFor(fact.Template().Get());
    const size_t n = cached.size();
    // Up to 16 roots are copied into a stack array; more go into a vector.
    TPatternMatchNode* few[16];
    std::vector<TPatternMatchNode*> many;
    TPatternMatchNode** roots = few;
    if (n <= std::size(few)) std::copy(cached.begin(), cached.end(), few);
    else {
        many = cached;
        roots = many.data();
    }
    for (size_t i = 0; i < n; ++i) roots[i]->Receive(token.Get(), action, TCallType::ctSingle);
}

bool TReteNetwork::AssertToken(TIEToken* token, TTokenAction action) {
    if (action == TTokenAction::taClear) {
        // Each node once, in the order the clearing reaches it.
        static uint32_t epochs = 0;
        // The counter is static, shared by every network; each clear gets a fresh number, so a
        // node reached along several paths is cleared once without resetting marks.
        const uint32_t epoch = ++epochs;
        std::function<void(TReteNode*)> visit = [&](TReteNode* n) {
            if (n->ClearEpoch == epoch) return;
            n->ClearEpoch = epoch;
            if (auto* j = dynamic_cast<TJoinNode*>(n)) j->ClearMemories();
            else if (auto* t = dynamic_cast<TPatternMatchTerminalNode*>(n)) t->RemoveAll();
            for (const TReteEdge& e : n->Edges()) visit(e.To);
        };
        std::vector<TReteNode*> roots = fRoots;
        for (TReteNode* r : roots) visit(r);
        // Reports whether there was any root to clear from.
        return !roots.empty();
    }
    if (!token || !token->Fact()) throw EIEException("Invalid Token Action");
    // As in Send, removals still pass while disabled.
    if (!fEnabled && (action == TTokenAction::taAdd || action == TTokenAction::taUpdate)) return false;
    if (!token->Fact()->Template()) return false;
    // A copy, because Receive may change the cached list.
    std::vector<TPatternMatchNode*> roots = RootsFor(token->Fact()->Template().Get());
    for (TPatternMatchNode* r : roots) r->Receive(token, action, TCallType::ctSingle);
    return !roots.empty();
}

std::vector<TReteTreeItem> TReteNetwork::Tree() const {
    // Each edge becomes a child labelled with its call type and the target's description; a node
    // reached along several paths appears under each.
    std::function<void(TReteTreeItem&, const TReteNode*)> fill = [&](TReteTreeItem& item, const TReteNode* n) {
        for (const TReteEdge& e : n->Edges()) {
            TReteTreeItem child;
            child.Text = std::string(CallTypeName(e.CallType)) + " " + e.To->Description();
            child.Node = e.To;
            fill(child, e.To);
            item.Children.push_back(std::move(child));
        }
    };
    std::vector<TReteTreeItem> out;
    for (const TReteNode* r : fRoots) {
        TReteTreeItem item;
        item.Text = r->Description();
        item.Node = r;
        fill(item, r);
        out.push_back(std::move(item));
    }
    return out;
}

}  // namespace ie
