#include "core/rete/FastCompare.h"

#include "core/Context.h"
#include "core/Pattern.h"
#include "core/rete/Token.h"
#include "functions/FunctionCall.h"
#include "packages/StandardPackage.h"
#include "values/ValueVector.h"

namespace ie {

bool TFastCompare::ReadOperand(const TIEValue* arg, TOperand& out) {
    if (!arg) return false;
    switch (arg->DType()) {
    case TIEType::dtInteger:
    case TIEType::dtFloat: out.Constant = arg->AsNumeric(); return true;
    case TIEType::dtObject: {
        const auto* b = dynamic_cast<const TBindingInfo*>(arg->AsObject());
        if (!b || b->FactIndex < 0 || b->SlotIndex == kPatternMarker || b->SlotIndex == kLocalMarker) return false;
        out.IsConstant = false;
        out.FactIndex = b->FactIndex;
        out.Sub = b->SubIndex;
        out.Slot.SetName(b->SlotIndex);
        return true;
    }
    default: return false;
    }
}

std::unique_ptr<TFastCompare> TFastCompare::From(const TIESlotTest& test) {
    const auto* t = dynamic_cast<const TIEPatternMatchTest*>(&test);
    if (!t || !t->IsFunCall()) return nullptr;
    TFunctionCall* call = t->SlotValue()->AsFunCall().Get();  // kept by the test's value
    if (!call || call->ArgumentCount() != 2) return nullptr;
    const std::string& name = call->FunctionName();
    if (name != ">" && name != ">=" && name != "<" && name != "<=" && name != "=" && name != "<>") return nullptr;
    std::unique_ptr<TFastCompare> fast(new TFastCompare());
    if (!ReadOperand(call->Argument(0).Get(), fast->fA) || !ReadOperand(call->Argument(1).Get(), fast->fB))
        return nullptr;
    fast->fCall = call;
    fast->fPassOnTrue = t->SlotTestType() == TSlotTestType::sttEquals;
    return fast;
}

bool TFastCompare::OpOf(const TIEUserFunction* fn, TOp& op) {
    if (dynamic_cast<const TGtFunction*>(fn)) op = TOp::Gt;
    else if (dynamic_cast<const TGtOrEqFunction*>(fn)) op = TOp::GtOrEq;
    else if (dynamic_cast<const TLtFunction*>(fn)) op = TOp::Lt;
    else if (dynamic_cast<const TLtOrEqFunction*>(fn)) op = TOp::LtOrEq;
    else if (dynamic_cast<const TEqualsFunction*>(fn)) op = TOp::Eq;
    else if (dynamic_cast<const TNotEqualsFunction*>(fn)) op = TOp::NotEq;
    else return false;
    return true;
}

inline bool TFastCompare::Number(const TOperand& op, const TIEToken& left, const TFact* right, double& out) {
    if (op.IsConstant) {
        out = op.Constant;
        return true;
    }
    const int count = left.Count();
    const TFact* fact = op.FactIndex == count ? right : op.FactIndex < count ? left.TFactAt(op.FactIndex) : nullptr;
    if (!fact) return false;
    const TIEValue* v = op.Slot.Read(*fact);
    if (v && op.Sub != -1) {
        const TValueVector* list = v->RawList();
        v = list && op.Sub >= 0 && op.Sub < list->Count() ? (*list)[op.Sub].Get() : nullptr;
    }
    if (!v) return false;
    if (v->DType() == TIEType::dtInteger) out = v->RawInteger();
    else if (v->DType() == TIEType::dtFloat) out = v->RawFloat();
    else return false;
    return true;
}

TFastCompare::TAnswer TFastCompare::Test(const TIEToken& left, const TFact* right) {
    // The call resolves its function when first evaluated (and keeps it):
    // until then, and for any function other than the built-in comparison,
    // the general path runs.
    const TIEUserFunction* fn = fCall->Function().Get();
    if (fn != fSeen) {
        fSeen = fn;
        fBuiltIn = fn && OpOf(fn, fOp);
    }
    double a, b;
    if (!fBuiltIn || !Number(fA, left, right, a) || !Number(fB, left, right, b)) return TAnswer::Unknown;
    bool holds = false;
    switch (fOp) {
    case TOp::Gt: holds = a > b; break;
    case TOp::GtOrEq: holds = a >= b; break;
    case TOp::Lt: holds = a < b; break;
    case TOp::LtOrEq: holds = a <= b; break;
    case TOp::Eq: holds = a == b; break;
    case TOp::NotEq: holds = a != b; break;
    }
    return holds == fPassOnTrue ? TAnswer::Pass : TAnswer::Fail;
}

}  // namespace ie
