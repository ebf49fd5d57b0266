// Shared parts of the host-object interface: class ancestry, lookups by
// name, and the conversion of property values to and from the language.
#include "core/HostObjects.h"

#include <cmath>

#include "collections/StringCompare.h"
#include "values/Exceptions.h"
#include "values/Format.h"
#include "values/Value.h"

namespace ie {

namespace {

// Name equality for both lookups below: CompareOrdinalText answering zero counts as the same name.
bool SameName(const std::string& a, const std::string& b) { return CompareOrdinalText(a, b) == 0; }

// Raises EIEException with the property's TypeName; because it is noreturn, the switch paths that
// end in it need no return value.
[[noreturn]] void InvalidPropertyType(const THostProperty& property) {
    throw EIEException(Format("Invalid property type: %s", property.TypeName));
}

}  // namespace

// Walks the parent chain starting at this class itself, so every class inherits from itself, and
// classes are compared by address; with C derived from B derived from A, C.InheritsFrom(A) is true
// on the third step, while A.InheritsFrom(C) reaches nullptr and answers false.
bool THostClass::InheritsFrom(const THostClass& ancestor) const {
    for (const THostClass* c = this; c; c = c->ParentClass())
        if (c == &ancestor) return true;
    return false;
}

std::string THostObject::ClassName() const { return HostClass().ClassName(); }

THostObject* THostObject::FindComponent(const std::string& name) const {
    // An empty name never matches, not even an unnamed component whose Name() is also "".
    if (name.empty()) return nullptr;
    for (THostObject* c : Components())
        if (SameName(c->Name(), name)) return c;
    return nullptr;
}

bool THostObject::FindProperty(const std::string& name, THostProperty& out) const {
    // Properties() answers a fresh vector, so moving its element into out touches nothing else;
    // when names repeat, the first one wins.
    for (THostProperty& p : Properties())
        if (SameName(p.Name, name)) {
            out = std::move(p);
            return true;
        }
    return false;
}

// By default every property reads as monostate, no value.
THostValue THostObject::GetProperty(const THostProperty&) const { return {}; }

// By default every write is refused with the property-type error.
void THostObject::SetProperty(const THostProperty& property, const THostValue&) { InvalidPropertyType(property); }

THostValue HostValueFromValue(const TIEValue& value, const THostProperty& property) {
    // A read-only property is refused before its kind is looked at.
    if (!property.Writable) InvalidPropertyType(property);
    switch (property.Kind) {
    // Only a value equal to TRUE gives true; any other value, numbers included, gives false.
    case THostPropertyKind::hpkBoolean: return value.Equals(TrueValue().Get());
    case THostPropertyKind::hpkInteger:
        // Floats are truncated toward zero: 2.9 gives 2 and -2.9 gives -2.
        if (value.Is(TIEType::dtFloat)) return int64_t(std::trunc(value.AsNumeric()));
        return int64_t(value.AsInteger());
    case THostPropertyKind::hpkFloat: return value.AsNumeric();
    case THostPropertyKind::hpkString:
    case THostPropertyKind::hpkEnumeration: return value.AsString();
    case THostPropertyKind::hpkObject:
        if (value.Is(TIEType::dtObject)) {
            TIEObject* obj = value.RawObject();
            // An object value holding no object sets the property to none.
            if (!obj) return static_cast<THostObject*>(nullptr);
            if (auto* host = dynamic_cast<THostObject*>(obj)) return host;
        }
        InvalidPropertyType(property);
    // hpkOther and an object value that is no THostObject both end in the property-type error.
    case THostPropertyKind::hpkOther: break;
    }
    InvalidPropertyType(property);
}

IIEValue ValueFromHostValue(const THostValue& value, THostPropertyKind kind) {
    struct TVisit {
        THostPropertyKind kind;
        IIEValue operator()(std::monostate) const { return NilValue(); }
        IIEValue operator()(bool b) const { return BoolValue(b); }
        // Only the low 32 bits are kept: 4294967301 (2^32 + 5) reads as 5, and 2147483648 as
        // -2147483648.
        IIEValue operator()(int64_t i) const { return MakeInteger(int32_t(uint32_t(uint64_t(i)))); }
        IIEValue operator()(double d) const { return MakeFloat(d); }
        IIEValue operator()(const std::string& s) const {
            // Enumeration members become atoms; other texts become strings.
            return kind == THostPropertyKind::hpkEnumeration ? MakeAtom(s) : MakeString(s);
        }
        IIEValue operator()(THostObject* obj) const {
            // A new value that refers to obj without owning it.
            IIEValue v(new TIEValue());
            v->SetAsObject(obj);
            return v;
        }
    };
    return std::visit(TVisit{kind}, value);
}

}  // namespace ie
