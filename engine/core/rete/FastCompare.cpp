#include "core/rete/FastCompare.h"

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
        out.FactIndex = b->FactIndex;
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
        if (n < 2) return false;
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

std::unique_ptr<TFastCompare> TFastCompare::From(const TIESlotTest& test) {
    const auto* t = dynamic_cast<const TIEPatternMatchTest*>(&test);
    if (!t || !t->IsFunCall()) return nullptr;
    std::unique_ptr<TFastCompare> fast(new TFastCompare());
    if (!Compile(t->SlotValue()->AsFunCall().Get(), fast->fRoot)) return nullptr;
    fast->fPassOnTrue = t->SlotTestType() == TSlotTestType::sttEquals;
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

inline const TIEValue* TFastCompare::Read(const TOperand& op, const TIEToken& left, const TFact* right) {
    if (op.Constant) return op.Constant;
    const int count = left.Count();
    const TFact* fact = op.FactIndex == count ? right : op.FactIndex < count ? left.TFactAt(op.FactIndex) : nullptr;
    if (!fact) return nullptr;
    const TIEValue* v = op.Slot.Read(*fact);
    if (v && op.Sub != -1) {
        const TValueVector* list = v->RawList();
        v = list && op.Sub >= 0 && op.Sub < list->Count() ? (*list)[op.Sub].Get() : nullptr;
    }
    return v;
}

// Inline in Eval: the leaves of a test are nearly all comparisons.
[[gnu::always_inline]] inline TFastCompare::TAnswer TFastCompare::Compare(const TNode& node, const TIEToken& left, const TFact* right) {
    const TIEValue* first = Read(node.Operands[0], left, right);
    if (!first) return TAnswer::Unknown;
    if (node.Kind == TKind::Eq || node.Kind == TKind::Neq) {
        // As the functions do: stop at the first argument that decides.
        for (size_t i = 1; i < node.Operands.size(); ++i) {
            const TIEValue* v = Read(node.Operands[i], left, right);
            if (!v) return TAnswer::Unknown;
            if (SameValueFast(first, v) != (node.Kind == TKind::Eq)) return TAnswer::Fail;
        }
        return TAnswer::Pass;
    }
    const TIEValue* second = Read(node.Operands[1], left, right);
    double a, b;
    if (!second || !NumberOf(first, a) || !NumberOf(second, b)) return TAnswer::Unknown;
    switch (node.Kind) {
    case TKind::Gt: return FromBool(a > b);
    case TKind::GtOrEq: return FromBool(a >= b);
    case TKind::Lt: return FromBool(a < b);
    case TKind::LtOrEq: return FromBool(a <= b);
    case TKind::NumEq: return FromBool(a == b);
    case TKind::NumNotEq: return FromBool(a != b);
    default: return TAnswer::Unknown;
    }
}

// The function's own kind set is read on every test: it may be changed
// while the function stays bound.
TFastCompare::TAnswer TFastCompare::TestType(const TNode& node, const TIEToken& left, const TFact* right) {
    const TOperand& op = node.Operands[0];
    TIEType kind;
    if (node.Address) {
        // The general evaluation makes a fact id of the position's fact.
        const int count = left.Count();
        const TFact* fact = op.FactIndex == count ? right : op.FactIndex < count ? left.TFactAt(op.FactIndex) : nullptr;
        if (!fact) return TAnswer::Unknown;
        kind = TIEType::dtFactId;
    } else {
        const TIEValue* v = Read(op, left, right);
        if (!v) return TAnswer::Unknown;
        kind = v->DType();
        if (node.Kind != TKind::Type) {
            // evenp and oddp: integers only; anything else is converted or
            // refused by the function itself.
            if (kind != TIEType::dtInteger) return TAnswer::Unknown;
            return FromBool(((v->RawInteger() & 1) == 0) == (node.Kind == TKind::Even));
        }
    }
    if (node.Kind != TKind::Type) return TAnswer::Unknown;
    return FromBool(static_cast<const TVerifyTypePFunction*>(node.Seen)->ValueTypes().Contains(kind));
}

TFastCompare::TAnswer TFastCompare::Eval(TNode& node, const TIEToken& left, const TFact* right) {
    // Until the call has run once through the general path it has no
    // function, and a redefined name may bind another one: both go the
    // general way.
    const TIEUserFunction* fn = node.Call->Function().Get();
    if (fn != node.Seen) {
        node.Seen = fn;
        TKind kind;
        node.BuiltIn = fn && KindOf(fn, kind) && kind == node.Kind;
    }
    if (!node.BuiltIn) return TAnswer::Unknown;
    switch (node.Kind) {
    case TKind::And:
    case TKind::Or: {
        // and stops at the first Fail, or at the first Pass.
        const TAnswer decides = node.Kind == TKind::And ? TAnswer::Fail : TAnswer::Pass;
        for (TNode& c : node.Children) {
            // A comparison still bound to its built-in runs here, without a
            // call of its own (Eval sees to a call whose function changed).
            const bool leaf = c.Kind <= TKind::Neq && c.BuiltIn && c.Call->Function().Get() == c.Seen;
            const TAnswer r = leaf ? Compare(c, left, right) : Eval(c, left, right);
            if (r == TAnswer::Unknown || r == decides) return r;
        }
        return node.Kind == TKind::And ? TAnswer::Pass : TAnswer::Fail;
    }
    case TKind::Not: {
        const TAnswer r = Eval(node.Children[0], left, right);
        return r == TAnswer::Unknown ? r : FromBool(r == TAnswer::Fail);
    }
    case TKind::Type:
    case TKind::Even:
    case TKind::Odd: return TestType(node, left, right);
    default: return Compare(node, left, right);
    }
}

TFastCompare::TAnswer TFastCompare::Test(const TIEToken& left, const TFact* right) {
    const TAnswer r = Eval(fRoot, left, right);
    if (r == TAnswer::Unknown) return r;
    return (r == TAnswer::Pass) == fPassOnTrue ? TAnswer::Pass : TAnswer::Fail;
}

}  // namespace ie
