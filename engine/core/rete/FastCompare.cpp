#include "core/rete/FastCompare.h"

#include <algorithm>
#include <functional>
#include <string_view>

#include "core/Context.h"
#include "core/Pattern.h"
#include "core/rete/Token.h"
#include "functions/FunctionCall.h"
#include "packages/PredicatePackage.h"
#include "packages/StandardPackage.h"
#include "values/ValueVector.h"

namespace ie {

namespace {
using TAnswer = TFastCompare::TAnswer;

inline TAnswer FromBool(bool b) { return b ? TAnswer::Pass : TAnswer::Fail; }

// The number of a plain integer or float; false for any other value.
inline bool NumberOf(const TIEValue* v, double& out) {
    if (v->DType() == TIEType::dtInteger) out = v->RawInteger();
    else if (v->DType() == TIEType::dtFloat) out = v->RawFloat();
    else return false;
    return true;
}
}  // namespace

// `address`: where a fact address operand is accepted (nullptr: refused).
bool TFastCompare::ReadOperand(const TIEValue* arg, TOperand& out, bool* address) {
    if (!arg) return false;
    switch (arg->DType()) {
    case TIEType::dtInteger:
    case TIEType::dtFloat:
    case TIEType::dtAtom:
    case TIEType::dtString: out.Constant = arg; return true;
    case TIEType::dtObject: {
        const auto* b = dynamic_cast<const TBindingInfo*>(arg->AsObject());
        if (!b || b->FactIndex < 0 || b->SlotIndex == kLocalMarker) return false;
        out.Place = b->FactIndex;
        if (b->SlotIndex == kPatternMarker) {
            if (address) *address = true;
            return address != nullptr;
        }
        out.Sub = b->SubIndex;
        out.Slot.SetName(b->SlotIndex);
        return true;
    }
    default: return false;
    }
}

bool TFastCompare::Compile(TFunctionCall* call, TNode& out) {
    if (!call) return false;
    static const std::pair<std::string_view, TKind> kinds[] = {
        {">", TKind::Gt},       {">=", TKind::GtOrEq},    {"<", TKind::Lt},   {"<=", TKind::LtOrEq},
        {"=", TKind::NumEq},    {"<>", TKind::NumNotEq},  {"eq", TKind::Eq},  {"neq", TKind::Neq},
        {"and", TKind::And},    {"or", TKind::Or},        {"not", TKind::Not},
        {"evenp", TKind::Even}, {"oddp", TKind::Odd},
        // The type predicates of the predicate package.
        {"numberp", TKind::Type}, {"integerp", TKind::Type}, {"floatp", TKind::Type}, {"symbolp", TKind::Type},
        {"stringp", TKind::Type}, {"lexemep", TKind::Type}, {"multifieldp", TKind::Type}, {"fuzzyp", TKind::Type},
        {"external-addressp", TKind::Type}, {"objectp", TKind::Type},
    };
    const std::string& name = call->FunctionName();
    bool known = false;
    for (const auto& [text, kind] : kinds)
        if (name == text) {
            out.Kind = kind;
            known = true;
        }
    if (!known) return false;
    out.Call = call;
    const int n = call->ArgumentCount();
    switch (out.Kind) {
    case TKind::And:
    case TKind::Or:
    case TKind::Not:
        if (n < 1 || (out.Kind == TKind::Not && n != 1)) return false;
        out.Children.resize(size_t(n));
        for (int i = 0; i < n; ++i) {
            const TIEValue* arg = call->Argument(i).Get();
            if (!arg || !arg->Is(TIEType::dtFunCall) || !Compile(arg->AsFunCall().Get(), out.Children[size_t(i)]))
                return false;
        }
        return true;
    case TKind::Eq:
    case TKind::Neq:
        if (n < 2 || n > UINT16_MAX) return false;
        break;
    case TKind::Type:
    case TKind::Even:
    case TKind::Odd:
        if (n != 1) return false;
        break;
    default:
        if (n != 2) return false;
    }
    out.Operands.resize(size_t(n));
    for (int i = 0; i < n; ++i)
        if (!ReadOperand(call->Argument(i).Get(), out.Operands[size_t(i)],
                         out.Kind == TKind::Type ? &out.Address : nullptr))
            return false;
    return true;
}

// The steps of a node: one per predicate (and, or and not have none).
int32_t TFastCompare::Size(const TNode& node) {
    if (node.Children.empty()) return 1;
    int32_t n = 0;
    for (const TNode& c : node.Children) n += Size(c);
    return n;
}

// Appends the steps of `node`, in the order the calls are reached;
// `onPass` and `onFail` are where its answer leads. `checks` are the and,
// or and not calls entered together with this node: its first step checks
// their binding too.
void TFastCompare::Layout(TNode& node, int32_t onPass, int32_t onFail, std::vector<TBinding>& checks) {
    if (!node.Children.empty()) {
        checks.push_back({node.Call, nullptr, kNotBuiltIn, node.Kind});
        if (node.Kind == TKind::Not) {
            Layout(node.Children[0], onFail, onPass, checks);
            return;
        }
        int32_t next = int32_t(fSteps.size());
        for (size_t i = 0; i < node.Children.size(); ++i) {
            TNode& c = node.Children[i];
            next += Size(c);
            const bool last = i + 1 == node.Children.size();
            // and: a pass leads to the next child; or: a fail does.
            if (node.Kind == TKind::And) Layout(c, last ? onPass : next, onFail, checks);
            else Layout(c, onPass, last ? onFail : next, checks);
        }
        return;
    }
    TStep& step = fSteps.emplace_back();
    step.Kind = node.Kind;
    step.Own = {node.Call, nullptr, kNotBuiltIn, node.Kind};
    step.Address = node.Address;
    step.Equal = node.Equal;
    step.OnPass = onPass;
    step.OnFail = onFail;
    step.FirstOperand = int32_t(fOperands.size());
    step.OperandCount = uint16_t(node.Operands.size());
    for (TOperand& op : node.Operands) {
        // The position becomes the place of that position's fact.
        if (!op.Constant)
            op.Place = int32_t(std::find(fPositions.begin(), fPositions.end(), op.Place) - fPositions.begin());
        fOperands.push_back(std::move(op));
    }
    step.FirstCheck = int32_t(fChecks.size());
    step.CheckCount = uint16_t(checks.size());
    fChecks.insert(fChecks.end(), checks.begin(), checks.end());
    checks.clear();
}

void TFastCompare::Collect(const TNode& node, std::vector<int32_t>& positions) {
    for (const TOperand& op : node.Operands)
        if (!op.Constant) positions.push_back(op.Place);
    for (const TNode& c : node.Children) Collect(c, positions);
}

std::unique_ptr<TFastCompare> TFastCompare::From(const TIESlotTest& test) {
    size_t count = 0;
    return FromAll({}, {&test}, count);
}

namespace {
// The call of a test of the form `:(call)` or `~:(call)`; nullptr for any other.
TFunctionCall* CallOf(const TIESlotTest* test) {
    const auto* t = dynamic_cast<const TIEPatternMatchTest*>(test);
    return t && t->IsFunCall() ? t->SlotValue()->AsFunCall().Get() : nullptr;
}
}  // namespace

std::unique_ptr<TFastCompare> TFastCompare::FromAll(const std::vector<TJoinPart>& joins,
                                                    const std::vector<const TIESlotTest*>& tests, size_t& count) {
    std::vector<TNode> roots;
    for (const TIESlotTest* t : tests) {
        TNode& root = roots.emplace_back();
        if (!Compile(CallOf(t), root)) {
            roots.pop_back();
            break;
        }
    }
    count = roots.size();
    if (roots.empty()) return nullptr;
    std::unique_ptr<TFastCompare> fast(new TFastCompare());
    // Join tests first: a left operand and a right one each.
    std::vector<TNode> parts;
    for (const TJoinPart& j : joins) {
        TNode& part = parts.emplace_back();
        part.Kind = TKind::Join;
        part.Equal = j.Equal;
        part.Operands.resize(2);
        part.Operands[0].Place = j.LeftPosition;
        part.Operands[0].Sub = j.LeftSub < 0 ? -1 : j.LeftSub;
        part.Operands[0].Slot = *j.Left;
        part.Operands[1].Place = kRightPosition;
        part.Operands[1].Sub = j.RightSub < 0 ? -1 : j.RightSub;
        part.Operands[1].Slot = *j.Right;
        fast->fJoinDeepest = std::max(fast->fJoinDeepest, j.LeftPosition);
        fast->fPositions.push_back(j.LeftPosition);
        fast->fPositions.push_back(kRightPosition);
    }
    int32_t size = int32_t(parts.size());
    for (const TNode& root : roots) {
        Collect(root, fast->fPositions);
        size += Size(root);
    }
    std::sort(fast->fPositions.begin(), fast->fPositions.end(), std::greater<>());
    fast->fPositions.erase(std::unique(fast->fPositions.begin(), fast->fPositions.end()), fast->fPositions.end());
    fast->fFound.resize(fast->fPositions.size());
    fast->fSteps.reserve(size_t(size));
    std::vector<TBinding> checks;
    for (TNode& part : parts) fast->Layout(part, int32_t(fast->fSteps.size()) + 1, kFail, checks);
    // Each test passes on to the next; a `~:` test passes when its call
    // answers FALSE.
    for (size_t i = 0; i < roots.size(); ++i) {
        const int32_t next = i + 1 == roots.size() ? kPass : int32_t(fast->fSteps.size()) + Size(roots[i]);
        if (static_cast<const TIEPatternMatchTest*>(tests[i])->SlotTestType() == TSlotTestType::sttEquals)
            fast->Layout(roots[i], next, kFail, checks);
        else
            fast->Layout(roots[i], kFail, next, checks);
    }
    return fast;
}

bool TFastCompare::KindOf(const TIEUserFunction* fn, TKind& kind) {
    if (dynamic_cast<const TGtFunction*>(fn)) kind = TKind::Gt;
    else if (dynamic_cast<const TGtOrEqFunction*>(fn)) kind = TKind::GtOrEq;
    else if (dynamic_cast<const TLtFunction*>(fn)) kind = TKind::Lt;
    else if (dynamic_cast<const TLtOrEqFunction*>(fn)) kind = TKind::LtOrEq;
    else if (dynamic_cast<const TEqualsFunction*>(fn)) kind = TKind::NumEq;
    else if (dynamic_cast<const TNotEqualsFunction*>(fn)) kind = TKind::NumNotEq;
    else if (dynamic_cast<const TEqFunction*>(fn)) kind = TKind::Eq;
    else if (dynamic_cast<const TNeqFunction*>(fn)) kind = TKind::Neq;
    else if (dynamic_cast<const TVerifyTypePFunction*>(fn)) kind = TKind::Type;
    else if (dynamic_cast<const TEvenPFunction*>(fn)) kind = TKind::Even;
    else if (dynamic_cast<const TOddPFunction*>(fn)) kind = TKind::Odd;
    else if (dynamic_cast<const TAndFunction*>(fn)) kind = TKind::And;
    else if (dynamic_cast<const TOrFunction*>(fn)) kind = TKind::Or;
    else if (dynamic_cast<const TNotFunction*>(fn)) kind = TKind::Not;
    else return false;
    return true;
}

// Works out, for a token of `count` facts, how each place is reached: the
// right fact, none, or that many links down from the place before.
void TFastCompare::Plan(int32_t count) {
    fCount = count;
    // A join test reading past the token's facts goes the usual way.
    fPlanned = fJoinDeepest < count;
    fHops.resize(fPositions.size());
    int32_t at = count - 1;  // the position of the link the walk stands on
    for (size_t i = 0; i < fPositions.size(); ++i) {
        const int32_t position = fPositions[i];
        if (position >= count) {
            fHops[i] = position == count || position == kRightPosition ? kRight : kNone;
            continue;
        }
        fHops[i] = at - position;
        at = position;
    }
}

// The facts of every place, in one walk down the token's links.
[[gnu::always_inline]] inline void TFastCompare::Find(const TIEToken& left, const TFact* right, const TFact** found) {
    const int32_t count = left.Count();
    if (count != fCount) [[unlikely]]
        Plan(count);
    const TIEToken* t = &left;
    const int32_t* hops = fHops.data();
    for (size_t i = 0, n = fHops.size(); i < n; ++i) {
        int32_t h = hops[i];
        if (h < 0) {
            found[i] = h == kRight ? right : nullptr;
            continue;
        }
        for (; h > 0 && t; --h) t = t->Parent();
        found[i] = t ? t->Fact() : nullptr;
    }
}

[[gnu::always_inline]] inline const TIEValue* TFastCompare::Read(const TOperand& op, const TFact* const* facts) {
    if (op.Constant) return op.Constant;
    const TFact* fact = facts[op.Place];
    if (!fact) return nullptr;
    const TIEValue* v = op.Slot.Read(*fact);
    if (v && op.Sub != -1) [[unlikely]] {
        const TValueVector* list = v->RawList();
        v = list && op.Sub >= 0 && op.Sub < list->Count() ? (*list)[op.Sub].Get() : nullptr;
    }
    return v;
}

// A comparison's answer on two numbers of one kind.
template <class T>
[[gnu::always_inline]] inline TFastCompare::TAnswer TFastCompare::Ordered(TKind kind, T a, T b) {
    switch (kind) {
    case TKind::Gt: return FromBool(a > b);
    case TKind::GtOrEq: return FromBool(a >= b);
    case TKind::Lt: return FromBool(a < b);
    case TKind::LtOrEq: return FromBool(a <= b);
    case TKind::NumEq: return FromBool(a == b);
    case TKind::NumNotEq: return FromBool(a != b);
    default: return TAnswer::Unknown;
    }
}

[[gnu::always_inline]] inline TFastCompare::TAnswer TFastCompare::Compare(const TStep& step, const TFact* const* facts) const {
    const TOperand* ops = fOperands.data() + step.FirstOperand;
    const TIEValue* first = Read(ops[0], facts);
    if (!first) return TAnswer::Unknown;
    if (step.Kind == TKind::Eq || step.Kind == TKind::Neq) {
        // As the functions do: stop at the first argument that decides.
        const bool eq = step.Kind == TKind::Eq;
        if (step.OperandCount == 2) {
            const TIEValue* v = Read(ops[1], facts);
            if (!v) return TAnswer::Unknown;
            return FromBool(SameValueFast(first, v) == eq);
        }
        for (uint16_t i = 1; i < step.OperandCount; ++i) {
            const TIEValue* v = Read(ops[i], facts);
            if (!v) return TAnswer::Unknown;
            if (SameValueFast(first, v) != eq) return TAnswer::Fail;
        }
        return TAnswer::Pass;
    }
    const TIEValue* second = Read(ops[1], facts);
    if (!second) return TAnswer::Unknown;
    if (first->DType() == TIEType::dtInteger && second->DType() == TIEType::dtInteger) {
        // Two integers: every 32-bit integer is exact as a double, so
        // comparing them directly answers as the functions do.
        return Ordered(step.Kind, first->RawInteger(), second->RawInteger());
    }
    double a, b;
    if (!NumberOf(first, a) || !NumberOf(second, b)) return TAnswer::Unknown;
    return Ordered(step.Kind, a, b);
}

// The function's own kind set is read on every test: it may be changed
// while the function stays bound.
TFastCompare::TAnswer TFastCompare::TestType(const TStep& step, const TFact* const* facts) const {
    const TOperand& op = fOperands[size_t(step.FirstOperand)];
    TIEType kind;
    if (step.Address) {
        // The general evaluation makes a fact id of the position's fact.
        if (!facts[op.Place]) return TAnswer::Unknown;
        kind = TIEType::dtFactId;
    } else {
        const TIEValue* v = Read(op, facts);
        if (!v) return TAnswer::Unknown;
        kind = v->DType();
        if (step.Kind != TKind::Type) {
            // evenp and oddp: integers only; anything else is converted or
            // refused by the function itself.
            if (kind != TIEType::dtInteger) return TAnswer::Unknown;
            return FromBool(((v->RawInteger() & 1) == 0) == (step.Kind == TKind::Even));
        }
    }
    if (step.Kind != TKind::Type) return TAnswer::Unknown;
    return FromBool(static_cast<const TVerifyTypePFunction*>(step.Own.BuiltIn)->ValueTypes().Contains(kind));
}

// Until the call has run once through the general path it has no
// function, and a redefined name may bind another one: both go the general
// way.
bool TFastCompare::Rebind(TBinding& b) {
    const TIEUserFunction* fn = b.Call->Function().Get();
    if (fn == b.Seen) return false;  // known, and not the built-in
    b.Seen = fn;
    TKind kind;
    b.BuiltIn = fn && KindOf(fn, kind) && kind == b.Kind ? fn : kNotBuiltIn;
    return b.BuiltIn == fn;
}

[[gnu::always_inline]] inline bool TFastCompare::Bound(TBinding& b) {
    return b.Call->Function().Get() == b.BuiltIn || Rebind(b);
}

[[gnu::always_inline]] inline TFastCompare::TAnswer TFastCompare::Run(const TFact* const* facts) {
    if (!fPlanned) [[unlikely]]
        return TAnswer::Unknown;
    int32_t at = 0;
    do {
        TStep& step = fSteps[size_t(at)];
        TAnswer r;
        if (step.Kind == TKind::Join) {
            // As the join's own pair loop: a missing left fact passes.
            const TOperand* ops = fOperands.data() + step.FirstOperand;
            if (facts[ops[0].Place]) {
                const TIEValue* a = Read(ops[1], facts);
                const TIEValue* b = Read(ops[0], facts);
                r = FromBool(SameValueFast(a, b) == step.Equal);
            } else {
                r = TAnswer::Pass;
            }
            at = r == TAnswer::Pass ? step.OnPass : step.OnFail;
            continue;
        }
        if (step.CheckCount) [[unlikely]] {
            TBinding* checks = fChecks.data() + step.FirstCheck;
            for (uint16_t i = 0; i < step.CheckCount; ++i)
                if (!Bound(checks[i])) return TAnswer::Unknown;
        }
        if (!Bound(step.Own)) return TAnswer::Unknown;
        switch (step.Kind) {
        case TKind::Type:
        case TKind::Even:
        case TKind::Odd: r = TestType(step, facts); break;
        default: r = Compare(step, facts);
        }
        if (r == TAnswer::Unknown) return r;
        at = r == TAnswer::Pass ? step.OnPass : step.OnFail;
    } while (at >= 0);
    return at == kPass ? TAnswer::Pass : TAnswer::Fail;
}

TFastCompare::TAnswer TFastCompare::Test(const TIEToken& left, const TFact* right) {
    // Most tests read a few facts: their places fit on the stack.
    const TFact* local[TLeftFacts::kPlaces];
    const TFact** facts = fPositions.size() <= TLeftFacts::kPlaces ? local : fFound.data();
    Find(left, right, facts);
    return Run(facts);
}

TFastCompare::TAnswer TFastCompare::TestKept(TLeftFacts& kept, const TIEToken& left, const TFact* right) {
    if (fPositions.size() > TLeftFacts::kPlaces) return Test(left, right);
    // The same token planned the same way: only the right fact's places change.
    if (kept.Token == &left && kept.Count == fCount) {
        for (size_t i = 0, n = fHops.size(); i < n; ++i)
            if (fHops[i] == kRight) kept.Facts[i] = right;
    } else {
        Find(left, right, kept.Facts);
        kept.Token = &left;
        kept.Count = fCount;
    }
    return Run(kept.Facts);
}


}  // namespace ie
