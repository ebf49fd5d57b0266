// The tagged value of the language: every symbol, number, string, variable,
// call, fact, multifield and fuzzy set the engine handles is one TIEValue,
// shared through counted references (IIEValue).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "values/BlockPool.h"
#include "values/Counted.h"
#include "values/ValueInterfaces.h"
#include "values/ValueTypes.h"

namespace ie {

class TIEValue;
class TValueVector;
class TSingletonsVector;
class TFunctionCall;

using IIEValue = TRef<TIEValue>;
using IValueVector = TRef<TValueVector>;
using ISingletonsVector = TRef<TSingletonsVector>;
using IFunCall = TRef<TFunctionCall>;

using TIEValueChangeEvent = std::function<void(const IIEValue& sender)>;

class TIEValue final : public TCounted {
public:
    IE_POOLED_ALLOCATION(TIEValue)
    TIEValue() = default;
    // kind: dtInteger, dtFactId or dtDescriptor; others raise "Value and type mismatch".
    explicit TIEValue(int32_t value, TIEType kind = TIEType::dtInteger);
    // kind: one of TextKinds.
    TIEValue(std::string text, TIEType kind);
    explicit TIEValue(double value);
    explicit TIEValue(IValueVector list);
    explicit TIEValue(TRef<IFuzzySet> fuzzy);
    explicit TIEValue(TRef<IFact> fact);
    explicit TIEValue(IFunCall call);
    explicit TIEValue(ISingletonsVector points);
    TIEValue(const TIEValue&) = delete;
    TIEValue& operator=(const TIEValue&) = delete;
    ~TIEValue() override;

    TIEType DType() const noexcept { return fType; }
    bool Is(TIEType k) const noexcept { return fType == k; }

    // Raw access without conversion, for hot paths that know the kind.
    const std::string& Text() const noexcept { return fText; }
    int32_t RawInteger() const noexcept { return fData.i; }
    double RawFloat() const noexcept { return fData.d; }
    TValueVector* RawList() const noexcept;
    IFact* RawFact() const noexcept;
    // The set of a dtFuzzy value (held by the value), else nullptr.
    IFuzzySet* RawFuzzy() const noexcept;
    // The object of a dtObject value, else nullptr.
    TIEObject* RawObject() const noexcept {
        return fType == TIEType::dtObject ? static_cast<TIEObject*>(fData.p) : nullptr;
    }

    // Converting getters (see the kind table); a kind not accepted raises
    // "Not a %s type.  Value (%s) is a %s type".
    std::string AsAtom() const { return AsText(); }
    std::string AsString() const { return AsText(); }
    std::string AsVariable() const { return AsText(); }
    std::string AsMultiVariable() const { return AsText(); }
    std::string AsSlot() const { return AsText(); }
    std::string AsMultiSlot() const { return AsText(); }
    int32_t AsInteger() const;
    double AsFloat() const { return AsNumeric(); }
    double AsNumeric() const;
    int32_t AsFactId() const;
    int32_t AsDescriptor() const;
    uintptr_t AsExternalAddress() const;
    TIEObject* AsObject() const;
    TIEObject* AsOwnedObject() const { return AsObject(); }
    const TIEClass* AsClass() const;
    TRef<IFact> AsFact() const;
    IFunCall AsFunCall() const;
    IValueVector AsList() const;
    TRef<IFuzzySet> AsFuzzy() const;
    ISingletonsVector AsSingletons() const;

    // Setters: release the current content, store the new kind and content,
    // then fire OnChange.
    void SetAsAtom(const std::string& v) { SetText(v, TIEType::dtAtom); }
    void SetAsString(const std::string& v) { SetText(v, TIEType::dtString); }
    void SetAsVariable(const std::string& v) { SetText(v, TIEType::dtVariable); }
    void SetAsMultiVariable(const std::string& v) { SetText(v, TIEType::dtMultiVariable); }
    void SetAsSlot(const std::string& v) { SetText(v, TIEType::dtSlot); }
    void SetAsMultiSlot(const std::string& v) { SetText(v, TIEType::dtMultiSlot); }
    void SetAsInteger(int32_t v) { SetInt(v, TIEType::dtInteger); }
    void SetAsFactId(int32_t v) { SetInt(v, TIEType::dtFactId); }
    void SetAsDescriptor(int32_t v) { SetInt(v, TIEType::dtDescriptor); }
    void SetAsFloat(double v);
    void SetAsExternalAddress(uintptr_t v);
    void SetAsObject(TIEObject* obj);
    void SetAsOwnedObject(TIEObject* obj);
    void SetAsClass(const TIEClass* cls);
    void SetAsFact(TRef<IFact> fact);
    void SetAsFunCall(IFunCall call);
    void SetAsList(IValueVector list);
    void SetAsFuzzy(TRef<IFuzzySet> fuzzy);
    void SetAsSingletons(ISingletonsVector points);

    int32_t Tag() const noexcept { return fTag; }
    void SetTag(int32_t tag) {
        CheckWritable();
        fTag = tag;
    }
    const TIEValueChangeEvent* OnChange() const noexcept { return fOnChange.get(); }
    void SetOnChange(TIEValueChangeEvent handler);

    bool IsOwned() const noexcept { return fType == TIEType::dtObject && fOwned; }

    // Strict equality (eq) and value equality (eq*); both follow the kind of
    // this value.
    bool Equals(const TIEValue* other) const;
    bool ValueEquals(const TIEValue* other) const;
    uint32_t HashCode() const;
    // HashCode with the matcher's common cases inline (integers, and texts
    // whose hash is cached).
    uint32_t FastHashCode() const {
        if (fType == TIEType::dtInteger) return uint32_t(fData.i);
        if (fHashValid) {
            switch (fType) {
            case TIEType::dtAtom:
            case TIEType::dtString:
            case TIEType::dtVariable:
            case TIEType::dtMultiVariable:
            case TIEType::dtSlot:
            case TIEType::dtMultiSlot: return uint32_t(fData.i);
            default: break;
            }
        }
        return HashCode();
    }
    std::string PrintForm() const;
    // The value in a context: variables are looked up, calls run, binding
    // references read from the matched facts; anything else is itself.
    IIEValue Evaluate(TIEContext* context);

    // Releases the content without firing OnChange.
    void Clear();
    // A new value assigned from this one (a multifield's clone shares its vector).
    IIEValue Clone() const;
    // Copies kind, content and Tag (contents shared; owned objects copied).
    void Assign(const TIEValue& source);
    // Copies through the getters: a multifield is cloned, a class is not copied.
    void AssignValue(const TIEValue& source);

    // Called by an owned component that is being destroyed elsewhere.
    void ObjectDestroyed(TIEObject* obj);

private:
    std::string AsText() const;
    [[noreturn]] void NotA(const char* word) const;
    void SetText(const std::string& v, TIEType kind);
    void SetInt(int32_t v, TIEType kind);
    void SetCounted(TCounted* content, TIEType kind);
    void ReleaseContent();
    void DropContent();  // ReleaseContent without the check
    // Raises "Shared value %s cannot be changed" for an immortal value.
    void CheckWritable() const;
    void WatchComponent();
    void Changed();
    TCounted* Counted() const noexcept { return static_cast<TCounted*>(fData.p); }

    union Payload {
        int32_t i;
        double d;
        void* p;
        uintptr_t addr;
    };

    std::string fText;
    mutable Payload fData{};
    TIEType fType = TIEType::dtNone;
    bool fOwned = false;
    // Not owned, but a component: registered for its free notification so
    // that the value holds nothing once the component is destroyed.
    bool fWatching = false;
    mutable bool fHashValid = false;  // text kinds: fData.i holds the text's hash
    int32_t fTag = 0;
    std::unique_ptr<TIEValueChangeEvent> fOnChange;
};

// Shared constants, created once and kept for the life of the process.
const IIEValue& TrueValue();
const IIEValue& FalseValue();
const IIEValue& NilValue();
const IIEValue& EmptyListValue();
const IIEValue& CatchValue();
const IIEValue& ExceptValue();
const IIEValue& FinallyValue();
const IIEValue& ThenValue();
const IIEValue& ElseValue();
const IIEValue& DoValue();
const IIEValue& EOFValue();
const IIEValue& PiValue();
bool IsSharedConstant(const TIEValue* v);

// Values stored in facts and patterns are never changed in place (changing a
// slot stores another value), so the stored form of a small integer or of a
// symbol is one immortal value per number or text, shared by every engine: a
// fact base of codes, grades, states and names keeps one value per distinct
// constant, not one per slot. Small integers have a fixed range; symbols are
// shared up to a fixed count (the first ones met, as a program's constants
// come first), so counting or making symbols leaves little behind.
inline constexpr int32_t kSharedIntegerMin = -128;
inline constexpr int32_t kSharedIntegerMax = 1023;
// The shared value of v (kSharedIntegerMin <= v <= kSharedIntegerMax), made
// on first use.
TIEValue* SharedInteger(int32_t v);
// The shared symbol (or variable name) with the kind and text of v, or
// nullptr once the table is full (or for a long text).
TIEValue* SharedSymbol(const TIEValue& v);
// The shared value for a plain small integer, symbol or variable name (no
// tag, no change handler), else nullptr.
inline TIEValue* SharedStoredFor(const TIEValue* v) {
    if (!v || v->Immortal() || v->Tag() != 0 || v->OnChange()) return nullptr;
    if (v->Is(TIEType::dtInteger)) {
        const int32_t i = v->RawInteger();
        return i >= kSharedIntegerMin && i <= kSharedIntegerMax ? SharedInteger(i) : nullptr;
    }
    const TIEType k = v->DType();
    return k == TIEType::dtAtom || k == TIEType::dtVariable ? SharedSymbol(*v) : nullptr;
}
// A name (of a slot, a function) as a symbol value: the shared one while
// the table has room, else a value of its own; nullptr for an empty name.
IIEValue SharedName(const std::string& name);
// An integer computed by a function: a small one is the shared value (a
// result is never changed in place, and a fact stores the shared one
// anyway), so arithmetic on small numbers makes no new values.
inline IIEValue IntegerResult(int32_t v) {
    if (v >= kSharedIntegerMin && v <= kSharedIntegerMax) return IIEValue(SharedInteger(v));
    return IIEValue(new TIEValue(v));
}
// Replaces a plain small integer or symbol by its shared value.
inline void ShareStored(IIEValue& v) {
    if (TIEValue* shared = SharedStoredFor(v.Get())) v = shared;
}

// Two texts alike, compared in place: symbols are short, and a call to the
// library's compare costs more than the loop.
inline bool SameText(const std::string& x, const std::string& y) noexcept {
    const size_t n = x.size();
    if (n != y.size()) return false;
    const char* p = x.data();
    const char* q = y.data();
    if (n > 16) return std::char_traits<char>::compare(p, q, n) == 0;
    for (size_t i = 0; i < n; ++i)
        if (p[i] != q[i]) return false;
    return true;
}

// Equals, with the common cases of matching inline: the same object, two
// integers, or two symbols.
inline bool SameValueFast(const TIEValue* a, const TIEValue* b) {
    if (a == b) return true;
    if (!a || !b) return false;
    if (a->DType() == b->DType()) {
        if (a->DType() == TIEType::dtInteger) return a->RawInteger() == b->RawInteger();
        // Two symbols: equal texts (a copied slot value is another object).
        if (a->DType() == TIEType::dtAtom) return SameText(a->Text(), b->Text());
    }
    return a->Equals(b);
}

// TRUE or FALSE.
inline const IIEValue& BoolValue(bool b) { return b ? TrueValue() : FalseValue(); }

// Convenience constructors.
inline IIEValue MakeInteger(int32_t v) { return IIEValue(new TIEValue(v)); }
inline IIEValue MakeFloat(double v) { return IIEValue(new TIEValue(v)); }
inline IIEValue MakeAtom(std::string s) { return IIEValue(new TIEValue(std::move(s), TIEType::dtAtom)); }
inline IIEValue MakeString(std::string s) { return IIEValue(new TIEValue(std::move(s), TIEType::dtString)); }
IIEValue MakeList(IValueVector list);

// 32-bit string hash: h*31+c over all characters below 16 characters, else
// over every (length div 8)-th character.
uint32_t StringHash(const std::string& s);

// The hash h*31+c over every character, continued from `seed` over the
// value's printed form (PrintForm), without building the text for atoms,
// strings, numbers, variables and multifields. Because the hash runs over
// characters, hashing several values one after the other gives the hash of
// their printed forms concatenated.
uint32_t HashPrintForm(const TIEValue& value, uint32_t seed);

// The run time's "%.4f" ("." always the decimal separator).
std::string FloatToText4(double v);

// Number readings of a text (the lexer's number words); the whole text must match.
bool TryParseInteger(const std::string& text, int32_t& out);
bool TryParseFloat(const std::string& text, double& out);

}  // namespace ie
