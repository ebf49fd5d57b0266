#include "core/rete/ReteNodes.h"

#include <algorithm>
#include <charconv>
#include <string_view>

#include "core/Agenda.h"
#include "core/FactOwner.h"
#include "core/Rule.h"
#include "core/rete/ReteNetwork.h"
#include "fuzzy/FuzzySet.h"
#include "values/Exceptions.h"
#include "values/Format.h"
#include "values/ValueVector.h"

namespace ie {

const char* CallTypeName(TCallType t) {
    switch (t) {
    case TCallType::ctLeft: return "ctLeft";
    case TCallType::ctRight: return "ctRight";
    case TCallType::ctSingle: return "ctSingle";
    case TCallType::ctActivate: return "ctActivate";
    }
    return "";
}

const char* PatternMatchTestName(TPatternMatchTest t) {
    static const char* const names[] = {"pmtUnknown",
                                        "pmtTestClassType",
                                        "pmtTestEqual",
                                        "pmtTestNotEqual",
                                        "pmtTestSlotValueEqual",
                                        "pmtTestSlotValueNotEqual",
                                        "pmtTestMultiSlotEqual",
                                        "pmtTestMultiSlotNotEqual",
                                        "pmtTestMultiSlotLength",
                                        "pmtTestMultiSlotMultiField",
                                        "pmtFailTest"};
    return names[size_t(t)];
}

namespace {
// The element at a sub-index of a multifield (-1: the whole value);
// nullptr when there is no such element.
const TIEValue* ElementOf(const TIEValue* v, int32_t sub) {
    if (!v || sub < 0) return v;
    const TValueVector* list = v->RawList();
    if (!v->Is(TIEType::dtList) || !list || sub >= list->Count()) return nullptr;
    return (*list)[sub].Get();
}

bool SameValue(const TIEValue* a, const TIEValue* b) { return SameValueFast(a, b); }

bool IsFalse(const IIEValue& r) { return r && r->Equals(FalseValue().Get()); }

// Evaluates a value in the network's context with the token (and the
// fact a binding at the token's end designates), restoring the context
// afterwards: a call may assert and re-enter the network.
IIEValue EvaluateIn(TIEContext& ctx, const IIEValue& value, const IReteToken* token, TFact* fact) {
    const IReteToken* oldToken = ctx.Token();
    IFact* oldFact = ctx.Fact();
    ctx.SetToken(token);
    ctx.SetFact(fact);
    try {
        IIEValue r = value->Evaluate(&ctx);
        ctx.SetToken(oldToken);
        ctx.SetFact(oldFact);
        return r;
    } catch (...) {
        ctx.SetToken(oldToken);
        ctx.SetFact(oldFact);
        throw;
    }
}
}  // namespace

// ---------------------------------------------------------------- TReteNode

TReteNode::TReteNode(TReteNetwork& rete) : fRete(rete) {}

std::string TReteNode::Description() const {
    return Caption() + " In/Out#: " + std::to_string(InCount()) + "/" + std::to_string(fEdges.size()) +
           " RuleUse: " + std::to_string(RuleUseCount);
}

void TReteNode::ConnectTo(TReteNode* to, TCallType type) {
    fEdges.push_back({to, type});
    to->fInputs.push_back(this);
    EdgeAdded(to, type);
}

void TReteNode::Disconnect(TReteNode* to) {
    std::erase_if(fEdges, [to](const TReteEdge& e) { return e.To == to; });
    std::erase(to->fInputs, this);
    EdgesRemoved(to);
}

// ---------------------------------------------------------------- TPatternMatchNode

TPatternMatchNode::TPatternMatchNode(TReteNetwork& rete, TPatternMatchTest test, IIEValue value)
    : TReteNode(rete), fTest(test), fValue(std::move(value)) {}

std::string TPatternMatchNode::Description() const {
    std::string s = TReteNode::Description();
    if (fValue) s += " Value: " + fValue->PrintForm();
    s += std::string(" Test: ") + PatternMatchTestName(fTest);
    const std::vector<std::string> args = Args();
    if (!args.empty()) {
        s += " Args: (";
        for (size_t i = 0; i < args.size(); ++i) s += (i ? ", " : "") + args[i];
        s += ")";
    }
    return s;
}

std::vector<std::string> TPatternMatchNode::Args() const {
    switch (fArgForm) {
    case TArgForm::afNone: return {};
    case TArgForm::afClass: return {"0", "0"};
    case TArgForm::afSub: return {fSlot1.Name(), std::to_string(fSub1)};
    case TArgForm::afCount: return {fSlot1.Name(), std::to_string(fCount)};
    case TArgForm::afSlots:
        return {fSlot1.Name(), fSlot2.Name(), std::to_string(fSub1), std::to_string(fSub2)};
    }
    return {};
}

size_t TPatternMatchNode::ArgCount() const noexcept {
    switch (fArgForm) {
    case TArgForm::afNone: return 0;
    case TArgForm::afSlots: return 4;
    default: return 2;
    }
}

namespace {
// The printed number equals the text (as std::to_string prints it).
bool SameNumber(const std::string& text, int32_t n) {
    char buf[16];
    const auto r = std::to_chars(buf, buf + sizeof buf, n);
    return std::string_view(buf, size_t(r.ptr - buf)) == text;
}
}  // namespace

bool TPatternMatchNode::SameArgs(const std::vector<std::string>& args) const {
    if (args.size() != ArgCount()) return false;
    switch (fArgForm) {
    case TArgForm::afNone: return true;
    case TArgForm::afClass: return args[0] == "0" && args[1] == "0";
    case TArgForm::afSub: return args[0] == fSlot1.Name() && SameNumber(args[1], fSub1);
    case TArgForm::afCount: return args[0] == fSlot1.Name() && SameNumber(args[1], fCount);
    case TArgForm::afSlots:
        return args[0] == fSlot1.Name() && args[1] == fSlot2.Name() && SameNumber(args[2], fSub1) &&
               SameNumber(args[3], fSub2);
    }
    return false;
}

bool TPatternMatchNode::SameTest(TPatternMatchTest test, const TIEValue* value,
                                 const std::vector<std::string>& args) const {
    return test == fTest && SameArgs(args) && SameAlphaValue(fValue.Get(), value);
}

uint64_t TPatternMatchNode::TestHash() const {
    if (!fHashKnown) {
        fTestHash = AlphaTestHash(fTest, fValue.Get(), Args());
        fHashKnown = true;
    }
    return fTestHash;
}

void TPatternMatchNode::SetSlot(const std::string& slot, int32_t subIndex) {
    fSlot1.SetName(slot);
    fSub1 = subIndex;
    fArgForm = TArgForm::afSub;
    fHashKnown = false;
}

void TPatternMatchNode::SetSlots(const std::string& slot1, const std::string& slot2, int32_t sub1, int32_t sub2) {
    fSlot1.SetName(slot1);
    fSlot2.SetName(slot2);
    fSub1 = sub1;
    fSub2 = sub2;
    fArgForm = TArgForm::afSlots;
    fHashKnown = false;
}

void TPatternMatchNode::SetLength(const std::string& slot, int32_t length) {
    fSlot1.SetName(slot);
    fCount = length;
    fArgForm = TArgForm::afCount;
    fHashKnown = false;
}

void TPatternMatchNode::SetMultiField(const std::string& slot, int32_t position) {
    fSlot1.SetName(slot);
    fCount = position;
    fArgForm = TArgForm::afCount;
    fHashKnown = false;
}

void TPatternMatchNode::SetClassArgs() {
    fArgForm = TArgForm::afClass;
    fHashKnown = false;
}

bool TPatternMatchNode::ClassMatches(const TFact& fact) const {
    const std::string& name = fValue->Text();
    for (const TFactTemplate* t = fact.Template().Get(); t; t = t->Parent().Get())
        if (t->Name() == name) return true;
    return false;
}

bool TPatternMatchNode::EvaluateCall(TIEToken* token) {
    return !IsFalse(EvaluateIn(fRete.Context(), fValue, token, token->Fact()));
}

// Equality of the node's value with a slot value, with the fuzzy rule:
// a fuzzy value equals what it matches at its variable's threshold, and a
// fuzzy match weaker than the token replaces the token by a copy of that
// strength (nothing passes below the network's least strength).
bool TPatternMatchNode::Compare(const TIEValue* slotValue, TIEToken* token, TTokenRef& out) {
    const bool wantEqual = fTest == TPatternMatchTest::pmtTestEqual || fTest == TPatternMatchTest::pmtTestMultiSlotEqual;
    if (!slotValue) return !wantEqual;
    if (fValue->Is(TIEType::dtFuzzy) || slotValue->Is(TIEType::dtFuzzy)) [[unlikely]]
        return FuzzyCompare(slotValue, wantEqual, token, out);
    return fValue->Equals(slotValue) == wantEqual;
}

bool TPatternMatchNode::FuzzyCompare(const TIEValue* slotValue, bool wantEqual, TIEToken* token, TTokenRef& out) {
    const bool mineFuzzy = fValue->Is(TIEType::dtFuzzy);
    const TIEValue& fuzzy = mineFuzzy ? *fValue : *slotValue;
    const TIEValue& other = mineFuzzy ? *slotValue : *fValue;
    // The set is held by the value for the whole test: no reference taken.
    const IFuzzySet* raw = fuzzy.RawFuzzy();
    if (!raw) return (fuzzy.Equals(&other)) == wantEqual;
    const auto* set = dynamic_cast<const TFuzzySet*>(raw);
    const bool equal = set ? set->MatchesValue(other) : raw->Equals(other);
    if (!wantEqual) return !equal;
    if (!equal) return false;
    const float degree = float(raw->MatchStrength(other));
    if (token->Strength() > degree) {
        if (degree < fRete.MinActivationStrength()) return false;
        out = TTokenRef(TIEToken::New(token->Parent(), token->Fact(), degree));
    }
    return true;
}

template <class F>
void TPatternMatchNode::Dispatch(TIEToken* token, F&& pass) {
    TFact& fact = *token->Fact();
    switch (fTest) {
    case TPatternMatchTest::pmtTestClassType:
        if (ClassMatches(fact)) pass(token);
        return;
    case TPatternMatchTest::pmtTestEqual:
    case TPatternMatchTest::pmtTestNotEqual: {
        bool ok;
        TTokenRef weaker;
        if (fValue->Is(TIEType::dtFunCall)) {
            ok = EvaluateCall(token) == (fTest == TPatternMatchTest::pmtTestEqual);
        } else {
            ok = Compare(fSlot1.Read(fact), token, weaker);
        }
        if (ok) pass(weaker ? weaker.Get() : token);
        return;
    }
    case TPatternMatchTest::pmtTestSlotValueEqual:
    case TPatternMatchTest::pmtTestSlotValueNotEqual: {
        const bool equal = SameValue(ElementOf(fSlot1.Read(fact), fSub1), ElementOf(fSlot2.Read(fact), fSub2));
        if (equal == (fTest == TPatternMatchTest::pmtTestSlotValueEqual)) pass(token);
        return;
    }
    case TPatternMatchTest::pmtTestMultiSlotEqual:
    case TPatternMatchTest::pmtTestMultiSlotNotEqual: {
        const TIEValue* element = ElementOf(fSlot1.Read(fact), fSub1);
        if (!element) return;
        bool ok;
        TTokenRef weaker;
        if (fValue->Is(TIEType::dtFunCall)) {
            ok = EvaluateCall(token) == (fTest == TPatternMatchTest::pmtTestMultiSlotEqual);
        } else {
            ok = Compare(element, token, weaker);
        }
        if (ok) pass(weaker ? weaker.Get() : token);
        return;
    }
    case TPatternMatchTest::pmtTestMultiSlotLength: {
        const TIEValue* v = fSlot1.Read(fact);
        if (v && v->Is(TIEType::dtList) && v->RawList() && v->RawList()->Count() == fCount) pass(token);
        return;
    }
    case TPatternMatchTest::pmtTestMultiSlotMultiField: {
        const TIEValue* v = fSlot1.Read(fact);
        if (!v || !v->Is(TIEType::dtList) || !v->RawList()) {
            pass(token);
            return;
        }
        const TValueVector& list = *v->RawList();
        const int n = list.Count();
        const int position = fact.Template()->SlotIndex(fSlot1.Name());
        // One copy per length of the variable's segment, longest first.
        for (int len = n - fCount; len >= 0; --len) {
            IValueVector segment(new TValueVector());
            IValueVector fields(new TValueVector());
            fields->Reserve(n - len + 1);
            segment->Reserve(len);
            for (int i = 0; i < fCount; ++i) fields->Add(list[i]);
            for (int i = fCount; i < fCount + len; ++i) segment->Add(list[i]);
            fields->Add(MakeList(segment));
            for (int i = fCount + len; i < n; ++i) fields->Add(list[i]);
            TRef<TFact> copy = fact.ShallowCopy();
            copy->SetValueAt(position, MakeList(fields));
            const uint32_t variant = token->Variant() * 131u + uint32_t(len + 1);
            copy->SetSplitOrigin(token->Source(), variant);
            TTokenRef t(TIEToken::New(nullptr, copy.Get(), token->Strength()));
            pass(t.Get());
        }
        return;
    }
    case TPatternMatchTest::pmtUnknown:
    case TPatternMatchTest::pmtFailTest: return;
    }
}

template <class F>
void TPatternMatchNode::Match(TIEToken* token, F&& pass) {
    // Errors of the test itself name the node; errors further down the
    // network travel unchanged.
    std::vector<TTokenRef> passed;
    try {
        Dispatch(token, [&](TIEToken* t) { passed.emplace_back(t); });
    } catch (const EAbort&) {
        throw;
    } catch (const std::runtime_error& e) {
        throw EIEException(std::string(e.what()) + " for pattern match = " + Description());
    }
    for (TTokenRef& t : passed) pass(t.Get());
}

void TPatternMatchNode::Receive(TIEToken* token, TTokenAction action, TCallType) {
    if (action == TTokenAction::taClear || !token) {
        PassOn(nullptr, TTokenAction::taClear);
        return;
    }
    // The common tests pass or stop the token itself: no list needed.
    switch (fTest) {
    case TPatternMatchTest::pmtTestClassType:
        if (ClassMatches(*token->Fact())) Forward(token, action);
        return;
    case TPatternMatchTest::pmtTestMultiSlotLength:
    case TPatternMatchTest::pmtTestSlotValueEqual:
    case TPatternMatchTest::pmtTestSlotValueNotEqual: {
        bool ok = false;
        Dispatch(token, [&](TIEToken*) { ok = true; });
        if (ok) Forward(token, action);
        return;
    }
    case TPatternMatchTest::pmtTestEqual:
    case TPatternMatchTest::pmtTestNotEqual:
    case TPatternMatchTest::pmtTestMultiSlotEqual:
    case TPatternMatchTest::pmtTestMultiSlotNotEqual:
        // A removal passes a call test without evaluating it again: the
        // call may answer differently now (a global changed), and the
        // memories below drop only what they hold.
        if (action == TTokenAction::taRemove && fValue->Is(TIEType::dtFunCall)) {
            const bool multi = fTest == TPatternMatchTest::pmtTestMultiSlotEqual ||
                               fTest == TPatternMatchTest::pmtTestMultiSlotNotEqual;
            if (!multi || ElementOf(fSlot1.Read(*token->Fact()), fSub1)) Forward(token, action);
            return;
        }
        if (TTokenRef passed = TestOne(token)) Forward(passed.Get(), action);
        return;
    default: break;
    }
    Match(token, [&](TIEToken* t) { Forward(t, action); });
}

// An equality test passes the token itself, a weaker copy of it (fuzzy) or
// nothing; errors of the test name the node.
TTokenRef TPatternMatchNode::TestOne(TIEToken* token) {
    TTokenRef passed;
    try {
        Dispatch(token, [&](TIEToken* t) { passed = TTokenRef(t); });
    } catch (const EAbort&) {
        throw;
    } catch (const std::runtime_error& e) {
        throw EIEException(std::string(e.what()) + " for pattern match = " + Description());
    }
    return passed;
}

void TPatternMatchNode::Filter(TIEToken* token, std::vector<TTokenRef>& out) {
    Match(token, [&](TIEToken* t) { out.emplace_back(t); });
}

// ---------------------------------------------------------------- TTestNode

TTestNode::TTestNode(TReteNetwork& rete) : TReteNode(rete) {}

std::string TTestNode::Description() const {
    std::string s = TReteNode::Description() + " NumTests: " + std::to_string(fTests.size());
    for (const auto& t : fTests) s += " (" + t->PrintForm() + ")";
    return s;
}

void TTestNode::AddTest(std::unique_ptr<TIESlotTest> test) {
    if (auto* pm = dynamic_cast<TIEPatternMatchTest*>(test.get()); pm && pm->IsFunCall()) fHasCalls = true;
    fTests.push_back(std::move(test));
}

bool TTestNode::SameTests(const TTestNode& other) const {
    if (std::string(ClassName()) != other.ClassName() || fTests.size() != other.fTests.size()) return false;
    if (fHasCalls || other.fHasCalls) return false;
    for (const auto& t : fTests) {
        bool found = false;
        for (const auto& o : other.fTests)
            if (t->Equals(*o)) {
                found = true;
                break;
            }
        if (!found) return false;
    }
    return true;
}

bool TTestNode::CallsPass(const TIEToken* left, TFact* right) {
    TIEContext& ctx = fRete.Context();
    const IReteToken* oldToken = ctx.Token();
    IFact* oldFact = ctx.Fact();
    ctx.SetToken(left);
    ctx.SetFact(right);
    // The compiled form of each call test, made on first use.
    if (fFast.size() != fTests.size()) {
        fFast.clear();
        for (const auto& t : fTests) fFast.push_back(TFastCompare::From(*t));
    }
    bool ok = true;
    try {
        for (size_t i = 0; i < fTests.size(); ++i) {
            TIESlotTest* t = fTests[i].get();
            const auto fast = left && fFast[i] ? fFast[i]->Test(*left, right) : TFastCompare::TAnswer::Unknown;
            if (fast != TFastCompare::TAnswer::Unknown) {
                ok = fast == TFastCompare::TAnswer::Pass;
            } else if (auto* j = dynamic_cast<TIEJoinTest*>(t)) {
                const TFact* earlier = left ? left->TFactAt(j->TokenIndex()) : nullptr;
                if (!j->Test(right, earlier)) ok = false;
            } else if (!t->Evaluate(&ctx)) {
                ok = false;
            }
            if (!ok) break;
        }
    } catch (...) {
        ctx.SetToken(oldToken);
        ctx.SetFact(oldFact);
        throw;
    }
    ctx.SetToken(oldToken);
    ctx.SetFact(oldFact);
    return ok;
}

// A `test` pattern takes a position of its own: the token passes on
// extended by the placeholder fact, so later patterns keep their positions.
void TTestNode::Receive(TIEToken* token, TTokenAction action, TCallType type) {
    if (action == TTokenAction::taClear) {
        PassOn(nullptr, action);
        return;
    }
    if (type != TCallType::ctLeft || !token) return;
    // A removal passes without re-testing: the test may answer differently
    // now, and downstream ignores matches it does not hold.
    if (action != TTokenAction::taRemove && !fCheckedUpstream && !CallsPass(token, nullptr)) return;
    TFact& ph = fRete.Placeholder();
    TTokenHold t(TIEToken::New(token, &ph, token->Strength()));
    PassOn(t.Get(), action);
}

// ---------------------------------------------------------------- TJoinNode

TJoinNode::TJoinNode(TReteNetwork& rete, bool negated, TRule* rule, bool unique)
    : TTestNode(rete), fNegated(negated), fRule(rule), fUnique(unique) {}

std::string TJoinNode::Description() const {
    std::string s = TTestNode::Description();
    if (fNegated) s += " *NEGATED*";
    s += " Left Memory: " + fLeft.Text() + " Right Memory: " + fRight->Text();
    return s;
}

TJoinNode::~TJoinNode() {
    --fRightMemory->Sharers;
    if (!fLeft.Empty()) --fRightMemory->Busy;
}

bool TJoinNode::ShareRightMemory(const TJoinNode& other) {
    if (Nested || other.Nested || fHashed != other.fHashed || fKey.size() != other.fKey.size()) return false;
    if (other.fRightMemory->Sharers >= TIEToken::kMaxSharers) return false;
    if (fRight->HashKey() != other.fRight->HashKey() || !other.fRight->Empty()) return false;
    for (size_t i = 0; i < fKey.size(); ++i) {
        const TSide& a = fKey[i].Right;
        const TSide& b = other.fKey[i].Right;
        if (a.Sub != b.Sub || a.Slot.Name() != b.Slot.Name()) return false;
    }
    const bool busy = !fLeft.Empty();
    if (busy) --fRightMemory->Busy;
    fRightMemory = other.fRightMemory;
    fRight = &fRightMemory->Memory;
    ++fRightMemory->Sharers;
    if (busy) ++fRightMemory->Busy;
    return true;
}

void TJoinNode::Setup(int hashKey) {
    // Hash on every equality join test (whole slots and multifield
    // elements); those tests stay in place and are re-checked per pair, as
    // different keys may share a hash. A nested join pairs by parent token.
    fKey.clear();
    fTestParts.clear();
    fCallTests.clear();
    for (const auto& t : fTests)
        if (auto* j = dynamic_cast<const TIEJoinTest*>(t.get()); !j) {
            fCallTests.push_back({t.get(), TFastCompare::From(*t)});
        } else {
            // A test without an earlier fact passes (see TIEJoinTest::Test).
            if (j->TokenIndex() < 0) continue;
            const bool multi = j->JoinTestType() == TJoinTestType::tstMultiSlot;
            TTestPart& p = fTestParts.emplace_back();
            p.Left.Slot.SetName(j->LeftIndex());
            p.Left.Sub = multi ? j->LeftSubIndex() : -1;
            p.Left.TokenIndex = j->TokenIndex();
            p.Right.Slot.SetName(j->RightIndex());
            p.Right.Sub = multi ? j->RightSubIndex() : -1;
            p.Equal = j->SlotTestType() == TSlotTestType::sttEquals;
            if (Nested || j->SlotTestType() != TSlotTestType::sttEquals) continue;
            const bool whole = j->JoinTestType() == TJoinTestType::tstSlot;
            TKeyPart& k = fKey.emplace_back();
            k.Left.Slot.SetName(j->LeftIndex());
            k.Left.Sub = whole ? -1 : j->LeftSubIndex();
            k.Left.TokenIndex = j->TokenIndex();
            k.Right.Slot.SetName(j->RightIndex());
            k.Right.Sub = whole ? -1 : j->RightSubIndex();
        }
    // Newest facts first: one walk down a token's links reads them all. Of
    // the tests on one fact, inequalities come first: the key has settled
    // the equalities for nearly every pair visited, so a pair that fails
    // mostly fails an inequality.
    for (TIESlotTest* t : fAdopted) fCallTests.push_back({t, TFastCompare::From(*t)});
    std::stable_sort(fTestParts.begin(), fTestParts.end(), [](const TTestPart& a, const TTestPart& b) {
        if (a.Left.TokenIndex != b.Left.TokenIndex) return a.Left.TokenIndex > b.Left.TokenIndex;
        return !a.Equal && b.Equal;
    });
    std::stable_sort(fKey.begin(), fKey.end(),
                     [](const TKeyPart& a, const TKeyPart& b) { return a.Left.TokenIndex > b.Left.TokenIndex; });
    CompileCalls();
    fHashed = !fKey.empty();
    // A left token is mostly removed by the very token the memory holds;
    // the others are looked up in their key list, so no identity filing.
    fLeft.Setup(fHashed, hashKey, false);
    fRight->Setup(fHashed, hashKey);
}

namespace {
// Equal values hash alike (TIEValue::HashCode agrees with Equals); a
// missing value counts as 0.
inline uint32_t KeyMix(uint32_t h, const TIEValue* v) noexcept {
    const uint32_t x = v ? v->FastHashCode() : 0u;
    return (h ^ x) * 0x01000193u + (x >> 7);
}

// Reads a token's facts from the newest towards the oldest in one walk
// (positions asked for must not increase, and are never negative: a token
// of count n has n links); a position past the newest reads the newest
// fact, as TFactAt does.
class TFactCursor {
public:
    explicit TFactCursor(const TIEToken& t) : fToken(&t), fAt(t.Count() - 1) {}
    const TFact* At(int index) {
        for (; fAt > index; --fAt) fToken = fToken->Parent();
        return fToken->Fact();
    }

private:
    const TIEToken* fToken;
    int fAt;
};
}  // namespace

uint32_t TJoinNode::LeftKey(const TIEToken& t) const {
    if (fParentKeys) {
        TIEToken* p = t.Parent();
        // (The count check keeps a token that does not extend a parent as
        // expected on the general path.)
        if (p && p->Count() > fKeyTop && fParentKeys->Holds(*p)) {
            if (fPrefixParts == 0) {
                // The parent's own field keeps this join's key.
                if (const uint32_t kept = TTokenMemory::SpareKey(*p)) return kept;
                const uint32_t h = KeyOfFacts(*p);
                TTokenMemory::SetSpareKey(*p, h);
                return h;
            }
            // The parent is filed under the input's key, the start of ours.
            return MixParts(*p, TTokenMemory::KeyOf(*p), fPrefixParts);
        }
    }
    return KeyOfFacts(t);
}

void TJoinNode::KeyFromParent(TJoinNode& input, int count) {
    fParentKeys = nullptr;
    fPrefixParts = 0;
    fKeyTop = -1;
    for (const TKeyPart& k : fKey) fKeyTop = std::max(fKeyTop, k.Left.TokenIndex);
    if (!fHashed || Nested || input.Nested || fKeyTop >= count - 1) return;
    if (!input.fHashed) {
        if (input.fKeysLent) return;
        input.fKeysLent = true;
        fParentKeys = &input.fLeft;
        return;
    }
    // A keyed input: when its key reads some of the same slots of the same
    // facts, those parts go first, in its order, and hash on from the key
    // the parent is filed under.
    std::vector<TKeyPart> ordered;
    std::vector<bool> taken(fKey.size(), false);
    for (const TKeyPart& in : input.fKey) {
        size_t i = 0;
        for (; i < fKey.size(); ++i)
            if (!taken[i] && fKey[i].Left.TokenIndex == in.Left.TokenIndex && fKey[i].Left.Sub == in.Left.Sub &&
                fKey[i].Left.Slot.Name() == in.Left.Slot.Name())
                break;
        if (i == fKey.size()) return;
        taken[i] = true;
        ordered.push_back(fKey[i]);
    }
    for (size_t i = 0; i < fKey.size(); ++i)
        if (!taken[i]) ordered.push_back(fKey[i]);
    fKey = std::move(ordered);
    fPrefixParts = input.fKey.size();
    fParentKeys = &input.fLeft;
}

// The parts from `from` on, hashed on from `h`; each run of parts in
// falling position order is read in one walk down the token.
uint32_t TJoinNode::MixParts(const TIEToken& t, uint32_t h, size_t from) const {
    TFactCursor cursor(t);
    int last = t.Count();
    for (size_t i = from; i < fKey.size(); ++i) {
        const TKeyPart& k = fKey[i];
        if (k.Left.TokenIndex > last) cursor = TFactCursor(t);
        last = k.Left.TokenIndex;
        const TFact* f = cursor.At(k.Left.TokenIndex);
        h = KeyMix(h, f ? ElementOf(k.Left.Slot.Read(*f), k.Left.Sub) : nullptr);
    }
    return h;
}

uint32_t TJoinNode::KeyOfFacts(const TIEToken& t) const {
    if (fPrefixParts) return MixParts(t, 0x811c9dc5u, 0);
    uint32_t h = 0x811c9dc5u;
    TFactCursor cursor(t);
    for (const TKeyPart& k : fKey) {
        const TFact* f = cursor.At(k.Left.TokenIndex);
        h = KeyMix(h, f ? ElementOf(k.Left.Slot.Read(*f), k.Left.Sub) : nullptr);
    }
    return h;
}

uint32_t TJoinNode::RightKey(const TIEToken& t) const {
    uint32_t h = 0x811c9dc5u;
    const TFact& f = *t.Fact();
    for (const TKeyPart& k : fKey) h = KeyMix(h, ElementOf(k.Right.Slot.Read(f), k.Right.Sub));
    return h;
}

// Inline in the pair loops: most joins only compare slots.
[[gnu::always_inline]] inline bool TJoinNode::Matches(const TIEToken& left, const TIEToken& right) {
    if (Nested) return right.Parent() && right.Parent()->SameMatch(left);
    if (!fHasCalls) return fTestParts.empty() || JoinTestsPass(left, right.Fact());
    return CallsPassFrom(left, right.Fact());
}

void TJoinNode::AdoptTests(TTestNode& test) {
    for (const auto& t : test.fTests) fAdopted.push_back(t.get());
    for (TIESlotTest* t : fAdopted) fCallTests.push_back({t, TFastCompare::From(*t)});
    CompileCalls();
    fHasCalls = fHasCalls || !fAdopted.empty();
    test.fCheckedUpstream = true;
}

// TIEJoinTest::Test for each join test, inline: `right` is the newest fact.
bool TJoinNode::JoinTestsPass(const TIEToken& left, const TFact* right) const {
    if (fTestParts.empty()) return true;
    TFactCursor cursor(left);
    for (const TTestPart& p : fTestParts) {
        const TFact* l = cursor.At(p.Left.TokenIndex);
        if (!l) continue;
        const TIEValue* a = right ? JoinTestElement(p.Right.Slot.Read(*right), p.Right.Sub) : nullptr;
        const TIEValue* b = JoinTestElement(p.Left.Slot.Read(*l), p.Left.Sub);
        if (SameValueFast(a, b) != p.Equal) return false;
    }
    return true;
}

void TJoinNode::CompileCalls() {
    std::vector<TFastCompare::TJoinPart> joins;
    for (const TTestPart& p : fTestParts)
        joins.push_back({&p.Left.Slot, p.Left.Sub, p.Left.TokenIndex, &p.Right.Slot, p.Right.Sub, p.Equal});
    std::vector<const TIESlotTest*> tests;
    for (const TCallTest& c : fCallTests) tests.push_back(c.Test);
    fLeading = TFastCompare::FromAll(joins, tests, fLeadingCalls);
}

// The rest of the tests, after the compiled form answered `r`.
[[gnu::always_inline]] inline bool TJoinNode::CallsPassAfter(TFastCompare::TAnswer r, const TIEToken& left,
                                                             TFact* right) {
    if (r == TFastCompare::TAnswer::Fail) return false;
    if (r == TFastCompare::TAnswer::Pass)
        return fLeadingCalls == fCallTests.size() || CallsPassSlow(left, right, fLeadingCalls);
    return JoinTestsPass(left, right) && CallsPassSlow(left, right, 0);
}

// The join tests and the leading call tests answered by one compiled form
// where it can; else the join tests as usual, then each call test.
bool TJoinNode::CallsPassFrom(const TIEToken& left, TFact* right) {
    if (!fLeading) return JoinTestsPass(left, right) && CallsPassSlow(left, right, 0);
    return CallsPassAfter(fLeading->Test(left, right), left, right);
}

// FindBlocker for a compiled test: the left token's facts are found once
// for all the right tokens it meets.
TIEToken* TJoinNode::FindBlockerKept(const TIEToken& left, uint32_t key, const TIEToken* ignore) {
    TIEToken* blocker = nullptr;
    TFastCompare::TLeftFacts kept;
    auto check = [&](TIEToken* r) {
        if (r == ignore || !CallsPassKept(kept, left, r->Fact())) return true;
        blocker = r;
        return false;
    };
    if (fHashed) fRight->ForKey(key, check);
    else fRight->ForAll(check);
    return blocker;
}

// CallsPassFrom, with the left token's facts kept for the compiled form.
bool TJoinNode::CallsPassKept(TFastCompare::TLeftFacts& kept, const TIEToken& left, TFact* right) {
    return CallsPassAfter(fLeading->TestKept(kept, left, right), left, right);
}

bool TJoinNode::CallsPassSlow(const TIEToken& left, TFact* right, size_t first) {
    // The context is set only for a test that needs the general path.
    TIEContext& ctx = fRete.Context();
    const IReteToken* oldToken = ctx.Token();
    IFact* oldFact = ctx.Fact();
    bool set = false;
    bool ok = true;
    try {
        for (size_t i = first; i < fCallTests.size() && ok; ++i) {
            TCallTest& c = fCallTests[i];
            const auto fast = c.Fast ? c.Fast->Test(left, right) : TFastCompare::TAnswer::Unknown;
            if (fast != TFastCompare::TAnswer::Unknown) {
                ok = fast == TFastCompare::TAnswer::Pass;
                continue;
            }
            if (!set) {
                ctx.SetToken(&left);
                ctx.SetFact(right);
                set = true;
            }
            ok = c.Test->Evaluate(&ctx);
        }
    } catch (...) {
        ctx.SetToken(oldToken);
        ctx.SetFact(oldFact);
        throw;
    }
    if (set) {
        ctx.SetToken(oldToken);
        ctx.SetFact(oldFact);
    }
    return ok;
}

template <class F>
[[gnu::always_inline]] inline void TJoinNode::ForRight(const TIEToken& left, uint32_t key, F&& visit) {
    auto check = [&](TIEToken* r) { return Matches(left, *r) ? visit(r) : true; };
    if (fHashed) fRight->ForKey(key, check);
    else fRight->ForAll(check);
}

template <class F>
void TJoinNode::ForLeftCandidates(const TIEToken& right, uint32_t key, F&& visit) {
    // A nested join's right token pairs only with the left token it extends.
    if (fHashed) fLeft.ForKey(key, visit);
    else if (!Nested || right.Parent()) fLeft.ForAll(visit);
}

template <class F>
void TJoinNode::ForLeft(const TIEToken& right, uint32_t key, F&& visit) {
    ForLeftCandidates(right, key, [&](TIEToken* l) { return Matches(*l, right) ? visit(l) : true; });
}

TIEToken* TJoinNode::FindBlocker(const TIEToken& left, uint32_t key, const TIEToken* ignore) {
    if (fLeading && fHasCalls && !Nested) return FindBlockerKept(left, key, ignore);
    TIEToken* blocker = nullptr;
    ForRight(left, key, [&](TIEToken* r) {
        if (r == ignore) return true;
        blocker = r;
        return false;
    });
    return blocker;
}


// Inline in its two callers: nearly every token stored is the very one
// that arrived.
[[gnu::always_inline]] inline TIEToken* TJoinNode::Store(TTokenMemory& memory, TIEToken* token, bool left) {
    const uint32_t key = !fHashed ? 0u : left ? LeftKey(*token) : RightKey(*token);
    if (!token->Stored()) {
        memory.Add(token, key);  // the caller holds the token meanwhile
        return token;
    }
    return StoreCopy(memory, token, left, key);
}

TIEToken* TJoinNode::StoreCopy(TTokenMemory& memory, TIEToken* token, bool left, uint32_t key) {
    // Held here until the memory holds it (adding may fail).
    TTokenHold own(token->Copy());
    TIEToken* t = own.Get();
    memory.Add(t, key);
    if (!left) memory.Remember(*token, t);
    return t;
}

// Outputs are listed under the tokens they were made from, so that their
// removal needs neither the join tests nor new tokens.
void TJoinNode::PassCombined(TIEToken* left, TIEToken* right) {
    const float strength = std::min(left->Strength(), right->Strength());
    TTokenHold t(TIEToken::New(left, right->Fact(), strength));
    TIEToken::Adopt(t.Get(), right);
    if (fUnique) left->NegatedCount = 1;
    ++fProduced;
    PassOn(t.Get(), TTokenAction::taAdd);
}

void TJoinNode::PassExtended(TIEToken* left) {
    TFact& ph = fRete.Placeholder();
    TTokenHold t(TIEToken::New(left, &ph, left->Strength()));
    TIEToken::Adopt(t.Get(), nullptr);
    ++fProduced;
    PassOn(t.Get(), TTokenAction::taAdd);
}

namespace {
// The buffers in which removals hold a right token's outputs, one per
// nesting level (an event handler may retract while removals travel), kept
// from one removal to the next: a long list then costs no allocation.
struct THeldBuffers {
    std::vector<std::unique_ptr<std::vector<TIEToken*>>> Levels;
    size_t Depth = 0;
    std::vector<TIEToken*>& Enter() {
        if (Depth == Levels.size()) Levels.push_back(std::make_unique<std::vector<TIEToken*>>());
        return *Levels[Depth++];
    }
};
thread_local THeldBuffers tHeldBuffers;

// Forgets the outputs still listed under a token leaving its memory, also
// when passing on their removal stopped with an error.
struct TOutputsDropper {
    TIEToken* Token;
    ~TOutputsDropper() {
        if (Token->FirstChild()) Token->DropChildren();
    }
};
}  // namespace

// Passes on the removal of the outputs made from a stored token, oldest
// first: the order in which the token's partners arrived, which is the
// order a walk of the other memory would meet them in.
void TJoinNode::RemoveOutputs(TIEToken* from, bool left) {
    if (!left) {
        RemoveRightOutputs(from);
        return;
    }
    // Each removal takes its output off the list: the next is first.
    while (TIEToken* c = from->FirstChild()) {
        __builtin_prefetch(c->NextByLeft());
        RemoveOutput(c);
    }
}

// Kept apart: the left side's loop then saves few registers.
void TJoinNode::RemoveRightOutputs(TIEToken* from) {
    // A right token lists its outputs newest first, and a shared one also
    // lists the outputs of the other sharers. They are held while the
    // removals travel: an event handler may retract facts meanwhile.
    TIEToken* first = from->FirstChild();
    if (!first) return;
    const bool shared = fRightMemory->Sharers > 1;
    // Each output was made from a token of this join's left memory: with
    // none there, the list holds only other sharers' outputs; when no other
    // sharer holds left tokens, every output listed is this join's (no
    // output's parent needs to be read to tell).
    if (shared && fLeft.Empty()) return;
    const bool mixed = shared && fRightMemory->Busy > 1;
    // The list goes into a buffer kept from one removal to the next (one per
    // nesting level: a handler may retract while removals travel), so a long
    // list costs no allocation and no fresh pages each time.
    struct THeld {
        std::vector<TIEToken*>& Items = tHeldBuffers.Enter();
        size_t Done = 0;
        ~THeld() {
            for (size_t i = Done; i < Items.size(); ++i) Items[Items.size() - 1 - i]->Release();
            Items.clear();
            --tHeldBuffers.Depth;
        }
        size_t Count() const noexcept { return Items.size(); }
        TIEToken* At(size_t i) const { return Items[i]; }
        void Add(TIEToken* t) {
            t->AddRef();
            Items.push_back(t);
        }
    } held;
    for (TIEToken* c = first; c; c = c->NextByRight())
        if (!mixed || fLeft.Holds(*c->Parent())) held.Add(c);
    while (held.Done < held.Count()) {
        // Fetched ahead: the output two places on, and the parent of the
        // next (whose output was fetched one place ago).
        const size_t n = held.Count();
        if (held.Done + 2 < n) __builtin_prefetch(held.At(n - 3 - held.Done));
        if (held.Done + 1 < n) __builtin_prefetch(held.At(n - 2 - held.Done)->Parent());
        TIEToken* c = held.At(held.Count() - 1 - held.Done++);
        TTokenHold keep(c);
        c->Release();  // `keep` holds it now (also when a removal throws)
        if (c->Adopted()) RemoveOutput(c);
    }
}

void TJoinNode::RemoveOutput(TIEToken* c) {
    TTokenHold keep(c);
    if (fUnique) c->Parent()->NegatedCount = 0;
    TIEToken::Detach(c);
    ++fProduced;
    PassOn(c, TTokenAction::taRemove);
}

// Each kind of arrival has its own function: the common ones stay small
// and save only the registers they use.
void TJoinNode::Receive(TIEToken* token, TTokenAction action, TCallType type) {
    fProduced = 0;
    if (action != TTokenAction::taClear) {
        if (type == TCallType::ctLeft) {
            if (action == TTokenAction::taRemove) LeftRemoved(token);
            else if (fNegated) NegatedLeftAdded(token);
            else LeftAdded(token);
            return;
        }
        if (type == TCallType::ctRight) {
            if (action == TTokenAction::taRemove) RightRemoved(token);
            else RightAdded(token);
            return;
        }
        throw EIEException(Format("Invalid Call Type: %s", CallTypeName(type)));
    }
    Cleared();
}

void TJoinNode::Cleared() {
    if (!fLeft.Empty()) --fRightMemory->Busy;
    fLeft.Clear();
    fRight->Clear();
    PassOn(nullptr, TTokenAction::taClear);
}

TIEToken* TJoinNode::FindLeft(const TIEToken& token) {
    return fHashed ? fLeft.FindIn(LeftKey(token), token) : fLeft.Find(token);
}

void TJoinNode::NegatedLeftAdded(TIEToken* token) {
    TIEToken* s = Store(fLeft, token, true);
    if (fLeft.Count() == 1) ++fRightMemory->Busy;
    TTokenHold keep(s);
    s->SetBlocker(FindBlocker(*s, StoredKey(*s)));
    if (!s->Blocker()) PassExtended(s);
}

void TJoinNode::LeftRemoved(TIEToken* token) {
    TIEToken* s = fLeft.Holds(*token) ? token : FindLeft(*token);
    if (!s) return;
    // The first output (a cold token, made long ago) is fetched while the
    // token is unfiled.
    __builtin_prefetch(s->FirstChild());
    // Out of the memory first: an error while the removals travel (an event
    // handler that throws) leaves no stale match here.
    TTokenHold keep(s);
    TOutputsDropper drop{s};
    fLeft.Unfile(s);
    if (fLeft.Empty()) --fRightMemory->Busy;
    RemoveOutputs(s, true);
}

void TJoinNode::LeftAdded(TIEToken* token) {
    TIEToken* s = Store(fLeft, token, true);
    if (fLeft.Count() == 1) ++fRightMemory->Busy;
    TTokenHold keep(s);
    const uint32_t key = StoredKey(*s);
    ForRight(*s, key, [&](TIEToken* r) {
        PassCombined(s, r);
        return !fUnique;
    });
    if (BackwardPattern && fProduced == 0) RequestMissing(*s);
}

void TJoinNode::RightRemoved(TIEToken* token) {
    TIEToken* r = FindRight(*token);
    if (!r) return;
    TTokenHold keep(r);
    // A shared memory lets the token go once every sharer has seen the
    // removal (they all get it from their alpha node in turn).
    const bool last = ++r->NegatedCount >= fRightMemory->Sharers;
    if (last) r->NegatedCount = 0;
    if (!fNegated) {
        if (!last) {
            RemoveOutputs(r, false);
            return;
        }
        TOutputsDropper drop{r};
        fRight->Unfile(r);
        RemoveOutputs(r, false);
        return;
    }
    const uint32_t key = StoredKey(*r);
    if (last) fRight->Remove(r);
    // Only the left tokens this one blocked can become free.
    ForLeftCandidates(*r, key, [&](TIEToken* l) {
        if (l->Blocker() != r) return true;
        l->SetBlocker(FindBlocker(*l, StoredKey(*l), r));
        if (!l->Blocker()) PassExtended(l);
        return true;
    });
}

void TJoinNode::RightAdded(TIEToken* token) {
    // The sharer that saw the token first has stored it (usually the very token).
    TIEToken* r = fRightMemory->Sharers <= 1 ? nullptr : FindRight(*token);
    if (!r) r = Store(*fRight, token, false);
    TTokenHold keep(r);
    if (fNegated) {
        // Tokens blocked already stay blocked: no test to run for them.
        ForLeftCandidates(*r, StoredKey(*r), [&](TIEToken* l) {
            if (!l->Blocker() && Matches(*l, *r)) {
                RemoveOutputs(l, true);
                l->SetBlocker(r);
            }
            return true;
        });
        return;
    }
    ForLeft(*r, StoredKey(*r), [&](TIEToken* l) {
        if (!fUnique || l->NegatedCount == 0) PassCombined(l, r);
        return true;
    });
}

// Builds the "need-" fact describing what the backward-chaining pattern
// misses for this partial match and queues it for assertion.
void TJoinNode::RequestMissing(const TIEToken& left) {
    const TIEPattern& p = *BackwardPattern;
    if (IsNeedName(p.Name()) || !fRule) return;
    IRuleEngine& engine = fRete.Engine();
    IFactOwner& owner = engine.FactOwner();
    const std::string name = std::string(kNeedPrefix) + p.Name();
    IFactTemplate tpl = owner.FindTemplate(name);
    if (!tpl) {
        tpl = TFactTemplate::CreateImplied(&owner, name);
        owner.AddTemplate(tpl);
    }
    IFactRef fact = TFact::New(tpl);
    for (int i = 0; i < tpl->SlotCount(); ++i) {
        const IFactSlot& slot = tpl->Slot(i);
        fact->SetValueAt(i, slot->IsMultislot() ? MakeList(IValueVector(new TValueVector())) : NilValue());
    }
    for (int s = 0; s < p.SlotCount(); ++s) {
        const int pos = tpl->SlotIndex(p.SlotName(s));
        if (pos < 0) continue;
        const bool multi = tpl->Slot(pos)->IsMultislot();
        bool singleSet = false;
        for (const auto& test : p.SlotTests(s)) {
            if (test->SlotTestType() != TSlotTestType::sttEquals || !test->SlotValue() || test->IsFunCall()) continue;
            IIEValue v = test->SlotValue();
            if (test->IsVariable()) {
                const TBinding* b = fRule->FindBinding(v->Text(), int32_t(left.Count()));
                if (!b || b->FactIndex < 0 || b->FactIndex >= left.Count()) continue;
                const TFact* f = left.TFactAt(b->FactIndex);
                if (!f || f == &fRete.Placeholder()) continue;
                if (b->SlotIndex == kPatternMarker) v = IIEValue(new TIEValue(f->FactIndex(), TIEType::dtFactId));
                else {
                    IIEValue sv = f->SlotValueByName(b->SlotIndex);
                    const TIEValue* e = ElementOf(sv.Get(), b->SubIndex);
                    if (!e) continue;
                    v = IIEValue(const_cast<TIEValue*>(e));
                }
            }
            if (!multi) {
                if (!singleSet) fact->SetValueAt(pos, v);
                singleSet = true;
                continue;
            }
            IValueVector list = fact->ValueAt(pos)->AsList();
            IValueVector copy(new TValueVector(list ? list->Items() : TValueVector::TItems()));
            const int sub = test->MultiSlotSubIndex() < 0 ? copy->Count() : test->MultiSlotSubIndex();
            while (copy->Count() < sub) copy->Add(NilValue());
            if (sub < copy->Count()) copy->SetItem(sub, v);
            else copy->Add(v);
            fact->SetValueAt(pos, MakeList(copy));
        }
    }
    engine.QueueAssertion(fact);
}

// ---------------------------------------------------------------- TPatternMatchTerminalNode

TPatternMatchTerminalNode::TPatternMatchTerminalNode(TReteNetwork& rete, TRule* rule) : TReteNode(rete), fRule(rule) {}

TPatternMatchTerminalNode::~TPatternMatchTerminalNode() {
    // Activations still filed somewhere forget their node silently.
    for (TActivation* a = fHead; a;) {
        TActivation* next = a->fNext;
        a->fLinked = false;
        a->fNode = nullptr;
        a->fPrev = a->fNext = a->fIdNext = nullptr;
        a = next;
    }
}

std::string TPatternMatchTerminalNode::Description() const {
    return TReteNode::Description() + " Rule: " + (fRule ? fRule->RuleName() : std::string());
}

std::vector<TActivation*> TPatternMatchTerminalNode::Activations() const {
    std::vector<TActivation*> out;
    for (TActivation* a = fHead; a; a = a->fNext) out.push_back(a);
    return out;
}

void TPatternMatchTerminalNode::Link(TActivation* a) {
    a->fPrev = fTail;
    a->fNext = nullptr;
    if (fTail) fTail->fNext = a;
    else fHead = a;
    fTail = a;
    a->fLinked = true;
    if (size_t(fActivationCount) >= fIds.size()) {
        std::vector<TActivation*> old(std::max<size_t>(16, fIds.size() * 2), nullptr);
        old.swap(fIds);
        const size_t mask = fIds.size() - 1;
        for (TActivation* h : old)
            while (h) {
                TActivation* next = h->fIdNext;
                TActivation*& slot = fIds[h->fIdHash & mask];
                h->fIdNext = slot;
                slot = h;
                h = next;
            }
    }
    TActivation*& slot = fIds[a->fIdHash & (fIds.size() - 1)];
    a->fIdNext = slot;
    slot = a;
    ++fActivationCount;
}

void TPatternMatchTerminalNode::Unlink(TActivation* a) {
    if (!a->fLinked) return;
    TActivation** p = &fIds[a->fIdHash & (fIds.size() - 1)];
    while (*p && *p != a) p = &(*p)->fIdNext;
    Unlink(a, p);
}

void TPatternMatchTerminalNode::Unlink(TActivation* a, TActivation** idLink) {
    if (a->fPrev) a->fPrev->fNext = a->fNext;
    else fHead = a->fNext;
    if (a->fNext) a->fNext->fPrev = a->fPrev;
    else fTail = a->fPrev;
    if (*idLink) *idLink = a->fIdNext;
    a->fPrev = a->fNext = a->fIdNext = nullptr;
    a->fLinked = false;
    --fActivationCount;
}

TActivation** TPatternMatchTerminalNode::Find(const TIEToken& token) {
    if (fIds.empty()) return nullptr;
    const uint32_t id = token.IdentityHash();
    for (TActivation** p = &fIds[id & (fIds.size() - 1)]; *p; p = &(*p)->fIdNext)
        if ((*p)->fIdHash == id && ((*p)->fToken.Get() == &token || (*p)->fToken->SameMatch(token))) return p;
    return nullptr;
}

void TPatternMatchTerminalNode::Receive(TIEToken* token, TTokenAction action, TCallType) {
    switch (action) {
    case TTokenAction::taClear: RemoveAll(); return;
    case TTokenAction::taRemove:
        // The link that holds it: unlinking needs no second walk.
        if (TActivation** link = token ? Find(*token) : nullptr) {
            TActivation* a = *link;
            Unlink(a, link);
            fRete.Engine().ActivationRemoved(*a);
        }
        return;
    case TTokenAction::taUpdate:
        if (Initialized) return;
        [[fallthrough]];
    case TTokenAction::taAdd: {
        if (!token || !fRule || !fRule->Enabled() || (fRule->OneShot() && fRule->Fired())) return;
        // Tokens made before the least strength was raised may be weaker.
        if (token->Strength() < fRete.MinActivationStrength()) [[unlikely]] return;
        auto* a = new TActivation(fRule, token->Strength(), this, TTokenRef(token));
        Link(a);
        fRete.Engine().ActivationCreated(*a);
        return;
    }
    }
}

void TPatternMatchTerminalNode::Fired(TActivation& a) { Unlink(&a); }

void TPatternMatchTerminalNode::Forget(TActivation& a) { Unlink(&a); }

void TPatternMatchTerminalNode::RemoveAll() {
    while (fTail) {
        TActivation* a = fTail;
        Unlink(a);
        fRete.Engine().ActivationRemoved(*a);
    }
}

}  // namespace ie

namespace ie {

void TJoinNode::Outputs(std::vector<TTokenRef>& out) {
    TFact& ph = fRete.Placeholder();
    fLeft.ForAll([&](TIEToken* l) {
        if (fNegated) {
            if (!l->Blocker()) out.emplace_back(TIEToken::New(l, &ph, l->Strength()));
            return true;
        }
        ForRight(*l, StoredKey(*l), [&](TIEToken* r) {
            out.emplace_back(TIEToken::New(l, r->Fact(), std::min(l->Strength(), r->Strength())));
            return !fUnique;
        });
        return true;
    });
}

}  // namespace ie
