/*
 * Describes one slot of a fact template: its name, the kinds it accepts, an optional defined type
 * and a default value. Setters validate first and then tell the owning template through
 * RefileSlot, SlotDefaultChanged or SlotTypeChanged. The engine is reached through the template's
 * owner, and dynamic checks run only when it reports them on. Assign copies a slot, possibly into
 * another engine, relinking named types and re-parsing some defaults there. PrintForm emits the
 * slot or multislot clause.
 */
#include "core/FactSlot.h"

#include "core/FactOwner.h"
#include "core/FactTemplate.h"
#include "functions/FunctionCall.h"
#include "values/Exceptions.h"
#include "values/Format.h"
#include "values/ValueVector.h"

namespace ie {

namespace {
const char* const kCRLF = "\r\n";

// An empty string counts as blank.
bool IsBlankText(const std::string& s) {
    for (char c : s)
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return false;
    return true;
}

// An atom with empty text counts as nil.
bool IsNilLike(const TIEValue& v) { return v.Is(TIEType::dtAtom) && v.Text().empty(); }

bool IsEmptyList(const TIEValue& v) {
    const TValueVector* l = v.RawList();
    // A list value with no vector counts as empty too.
    return v.Is(TIEType::dtList) && (!l || l->Count() == 0);
}
}  // namespace

void CheckConstructName(const std::string& name) {
    static const char kReserved[] = " '\"#()[]?:$&;<>";
    const size_t pos = name.find_first_of(kReserved);
    // The first reserved character found is quoted in the message.
    if (pos != std::string::npos)
        throw EIEException(Format("%s contains unexpected character: \"%s\"", name, std::string(1, name[pos])));
}

IIEValue CopyStoredValue(const IIEValue& v) {
    // Null and shared constants are returned as they are, not copied.
    if (!v || IsSharedConstant(v.Get())) return v;
    switch (v->DType()) {
    case TIEType::dtList: {
        const TValueVector* l = v->RawList();
        // The elements are cloned into a new vector; a list with no vector becomes a new empty
        // one.
        return MakeList(l ? l->Clone() : IValueVector(new TValueVector()));
    }
    case TIEType::dtFunCall: {
        IFunCall call = v->AsFunCall();
        return call ? IIEValue(new TIEValue(call->Clone())) : v->Clone();
    }
    default:
        // A shared stored value, when SharedStoredFor supplies one, is used instead of a clone.
        if (TIEValue* shared = SharedStoredFor(v.Get())) return IIEValue(shared);
        return v->Clone();
    }
}

// ---------------------------------------------------------------- TFactSlot

TFactSlot::TFactSlot(TFactTemplate* owner) : fOwner(owner), fDefault(NilValue()) {}

std::string TFactSlot::OwnerTemplateName() const { return fOwner ? fOwner->Name() : std::string(); }

IFactOwner* TFactSlot::Engine() const noexcept { return fOwner ? fOwner->Owner() : nullptr; }

void TFactSlot::SetName(const TIEName& name) {
    CheckConstructName(name);
    if (name == fName) return;
    const TIEName old = fName;
    // The name is set before refiling so the template sees it, and it is restored if RefileSlot
    // throws.
    fName = name;
    if (fOwner) {
        try {
            fOwner->RefileSlot(name, *this);
        } catch (...) {
            fName = old;
            throw;
        }
    }
}

void TFactSlot::SetSlotDefault(const IIEValue& value) {
    // The value is checked only under dynamic type checks, but it is always stored as a copy.
    if (IFactOwner* e = Engine(); e && e->DynamicTypeChecks() && !IsValidValue(value))
        throw EIEException(Format("Invalid default slot value: %s", value ? value->PrintForm() : std::string()));
    fDefault = CopyStoredValue(value);
    if (fOwner) fOwner->SlotDefaultChanged(*this);
}

void TFactSlot::SetSlotType(TIETypes kinds) {
    // Fuzzy may combine only with multifield kinds, so a set of fuzzy and integer throws.
    if (kinds.Contains(TIEType::dtFuzzy) && !(kinds - MultifieldKinds - TIETypes{TIEType::dtFuzzy}).Empty())
        throw EIEException("Cannot mix fuzzy type with other primitive types");
    fSlotType = kinds;
    if (fTypeInfo) fTypeInfo->SetBaseTypes(kinds * DefinedTypeBaseKinds);
    // A default that no longer fits the new kinds is replaced by a fresh one.
    if (!fDefault || !IsValidValue(fDefault)) fDefault = CreateDefaultValue(IsMultislot());
    if (fOwner) fOwner->SlotTypeChanged(*this);
}

void TFactSlot::SetExtendedTypeInfo(IIEDefinedType type) {
    if (type == fTypeInfo) return;
    fTypeInfo = std::move(type);
    if (fTypeInfo) {
        // A multislot stays a multislot: the type constrains its elements.
        TIETypes kinds = fTypeInfo->BaseTypes();
        // A multislot, or the implied slot, keeps its multifield kinds, so the type constrains the
        // elements.
        if (IsMultislot() || fName == kImpliedSlotName) kinds = kinds + MultifieldKinds;
        SetSlotType(kinds);
    }
}

bool TFactSlot::KindsAccept(const TIEValue& v) const {
    // Unresolved kinds are accepted on top of the slot's kinds, and each list element is checked
    // the same way.
    const TIETypes accepted = fSlotType + UnresolvedKinds;
    if (!accepted.Contains(v.DType())) return false;
    if (const TValueVector* l = v.RawList())
        for (const IIEValue& e : *l)
            if (e && !accepted.Contains(e->DType())) return false;
    return true;
}

bool TFactSlot::IsValidValue(const IIEValue& value) const {
    if (!value) return true;
    const TIEValue& v = *value;
    // A nil-like value passes unless the slot allows lists, while an empty list passes when it
    // does; both are accepted before any defined type is consulted.
    if (IsNilLike(v) && !fSlotType.Contains(TIEType::dtList)) return true;
    if (IsEmptyList(v) && fSlotType.Contains(TIEType::dtList)) return true;
    if (fTypeInfo) return fTypeInfo->IsValidValue(value);
    return KindsAccept(v);
}

std::string TFactSlot::TypeErrorText(const IIEValue& value) const {
    if (IsValidValue(value)) return std::string();
    if (fTypeInfo) {
        std::string t = fTypeInfo->TypeErrorText(value);
        // An empty text from the type is passed on as it is; otherwise the slot name is added.
        return t.empty() ? t : Format("%s for %s slot", t, fName);
    }
    const TIEValue& v = *value;
    const TIETypes accepted = fSlotType + UnresolvedKinds;
    const std::string kinds = UpperKindText(fSlotType, ", ");
    if (!accepted.Contains(v.DType()))
        return Format("%s for %s slot",
                      Format("Not a %s type.  Value (%s) is a %s type", kinds, v.PrintForm(), KindName(v.DType())),
                      fName);
    if (const TValueVector* l = v.RawList())
        for (const IIEValue& e : *l)
            if (e && !accepted.Contains(e->DType()))
                return Format("%s for %s slot",
                              Format("Not a %s type.  Value (%s) is a %s type", kinds, v.PrintForm(),
                                     std::string(KindName(e->DType())) + " (" + e->PrintForm() + ")"),
                              fName);
    return std::string();
}

IIEValue TFactSlot::CreateDefaultValue(bool isMultislot) {
    if (fTypeInfo) return fTypeInfo->CreateDefaultValue(isMultislot);
    if (isMultislot) return MakeList(IValueVector(new TValueVector()));
    const TIETypes t = fSlotType;
    // The first allowed kind decides: a slot accepting integers and floats gets integer 0.
    if (t.Contains(TIEType::dtAtom)) return MakeAtom("");
    if (t.Contains(TIEType::dtString)) return MakeString("");
    if (t.Contains(TIEType::dtInteger)) return MakeInteger(0);
    if (t.Contains(TIEType::dtFloat)) return MakeFloat(0.0);
    IIEValue v(new TIEValue());
    if (t.Contains(TIEType::dtObject)) v->SetAsObject(nullptr);
    else if (t.Contains(TIEType::dtExternalAddress)) v->SetAsExternalAddress(0);
    else if (t.Contains(TIEType::dtFuzzy)) return NilValue();
    else if (t.Contains(TIEType::dtFactId)) v->SetAsFactId(0);
    else if (t.Contains(TIEType::dtFact)) v->SetAsFact(nullptr);
    else if (t.Contains(TIEType::dtDescriptor)) v->SetAsDescriptor(0);
    else if (t.Contains(TIEType::dtClass)) v->SetAsClass(nullptr);
    else return NilValue();
    return v;
}

void TFactSlot::CheckValue(const IIEValue& value) const {
    if (IFactOwner* e = Engine(); e && e->DynamicTypeChecks() && !IsValidValue(value))
        throw EIEException(Format("Value \"%s\" is not valid, %s", value->PrintForm(), fName));
}

bool TFactSlot::Equals(const TFactSlot* other) const {
    if (!other) return false;
    if (other == this) return true;
    if (fName != other->fName || fSlotType != other->fSlotType) return false;
    if (fTypeInfo != other->fTypeInfo && !(fTypeInfo && fTypeInfo->Equals(other->fTypeInfo.Get()))) return false;
    // Defaults match when they are the same value or both are present and Equals; two null
    // defaults count as equal.
    if (fDefault == other->fDefault) return true;
    return fDefault && other->fDefault && fDefault->Equals(other->fDefault.Get());
}

void TFactSlot::Assign(const TFactSlot& source) {
    if (&source == this) return;
    IFactOwner* target = Engine();
    IFactOwner* from = source.Engine();
    // Copying crosses engines only when the target slot has an engine different from the source's;
    // a slot with no engine never crosses.
    const bool crossing = target && target != from;
    fName = source.fName;
    fSlotType = source.fSlotType;
    fDefaultDynamic = source.fDefaultDynamic;
    fTag = source.fTag;
    // Type info is cleared first, so a source without one leaves none.
    fTypeInfo = nullptr;
    if (const IIEDefinedType& t = source.fTypeInfo) {
        if (t->Implicit()) {
            // An inline type belongs to its slot: the copy gets its own.
            fTypeInfo = t->Clone();
            if (crossing) fTypeInfo->SetOwner(target);
        } else if (crossing) {
            IIEDefinedType found = target->FindDefinedType(t->Name());
            // A named type is looked up by name in the target engine, falling back to the source's
            // type.
            fTypeInfo = found ? found : t;
        } else {
            fTypeInfo = t;
        }
    }
    const IIEValue& d = source.fDefault;
    // Defaults of these kinds are re-parsed from their printed text by the target engine.
    if (crossing && d && RecreatedOnCopyKinds.Contains(d->DType()))
        fDefault = target->ParseSlotValue(*this, d->PrintForm());
    else
        fDefault = CopyStoredValue(d);
}

IFactSlot TFactSlot::Clone() const {
    // The clone has no owner, so Assign never crosses: named types are shared and only inline ones
    // are cloned.
    IFactSlot copy(new TFactSlot(nullptr));
    copy->Assign(*this);
    return copy;
}

std::string TFactSlot::DefaultPart() const {
    // Nil-like, empty-list or blank defaults print no default clause.
    if (!fDefault || IsNilLike(*fDefault) || IsEmptyList(*fDefault)) return std::string();
    const std::string text = fDefault->PrintForm();
    if (IsBlankText(text)) return std::string();
    return (fDefaultDynamic ? "(default-dynamic " : "(default ") + text + ") ";
}

std::string TFactSlot::PrintForm() const {
    std::string s = (IsMultislot() ? "(multislot " : "(slot ") + fName + " ";
    const std::string dp = DefaultPart();
    if (fTypeInfo) {
        s += fTypeInfo->Implicit() ? fTypeInfo->PrintForm() : "(type " + fTypeInfo->Name() + ")";
        if (!dp.empty()) s += "        " + dp;
    } else if (fSlotType == SingleFieldKinds || fSlotType == AnyMultislotKinds) {
        s += dp;
    } else {
        // Multifield and unresolved kinds are left out of the type list.
        s += "(type " + UpperKindText(fSlotType - MultifieldKinds - UnresolvedKinds, " ") +
             (IsMultislot() ? ") " : ")");
        if (!dp.empty()) s += kCRLF + std::string("        ") + dp;
    }
    return s + ")";
}

}  // namespace ie
