// Kinds, conversions, equalities, hash code, printed form and copying of values.
#include "values/Value.h"

#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "functions/FunctionCall.h"
#include "values/Exceptions.h"
#include "values/Format.h"
#include "values/NumberText.h"
#include "values/ValueVector.h"

namespace ie {

// ---------------------------------------------------------------- helpers

uint32_t StringHash(const std::string& s) {
    // The multiplier is 31. Texts under 16 characters hash every byte. Longer ones hash every
    // (len/8)-th byte from 0: a 20-byte text with step 2 hashes only its 10 even positions, so
    // texts that differ only elsewhere share a hash.
    uint32_t h = 0;
    const size_t len = s.size();
    if (len < 16) {
        for (unsigned char c : s) h = h * 31u + c;
    } else {
        const size_t step = len / 8;
        for (size_t i = 0; i < len; i += step) h = h * 31u + static_cast<unsigned char>(s[i]);
    }
    return h;
}

std::string FloatToText4(double v) {
    if (std::isnan(v)) return "NAN";
    if (std::isinf(v)) return v > 0 ? "INF" : "-INF";
    char buf[400];
    // Always four decimals, so 2.5 prints as "2.5000".
    std::snprintf(buf, sizeof buf, "%.4f", v);
    return buf;
}

bool TryParseInteger(const std::string& text, int32_t& out) { return TryTextToInteger(text, out); }

bool TryParseFloat(const std::string& text, double& out) { return TryTextToFloat(text, out); }

// ---------------------------------------------------------------- TIEObject

TIEObject::~TIEObject() {
    // Set first so that an owning value's DropContent, if reached while this destructor runs, does
    // not delete the object a second time.
    fDestroying = true;
    if (TIEValue* first = fWatcher) {
        // The first watcher is cleared before it is told.
        fWatcher = nullptr;
        first->ObjectDestroyed(this);
    }
    if (fMore) {
        // The list is moved out before notifying, so any removal during the calls finds fMore
        // empty and does not disturb the loop.
        const auto more = std::move(fMore);
        for (TIEValue* v : *more) v->ObjectDestroyed(this);
    }
}

std::string TIEObject::ValuePrintForm() const { return "<Object: " + ClassName() + ">"; }

TRef<TIEValue> TIEObject::EvaluateIn(TIEContext*) const { return nullptr; }

// The first watcher is kept inline, and the vector is allocated only for a second. Duplicates are
// not checked: adding the same value twice records it twice.
void TIEObject::AddFreeNotification(TIEValue* value) {
    if (!fWatcher) {
        fWatcher = value;
        return;
    }
    if (!fMore) fMore = std::make_unique<std::vector<TIEValue*>>();
    fMore->push_back(value);
}

// The watchers keep their order: a later one moves up into the first place.
void TIEObject::RemoveFreeNotification(TIEValue* value) {
    // Removes only the first occurrence of the value.
    if (fWatcher == value) {
        fWatcher = nullptr;
        if (fMore && !fMore->empty()) {
            fWatcher = fMore->front();
            fMore->erase(fMore->begin());
        }
        return;
    }
    if (!fMore) return;
    for (size_t i = 0; i < fMore->size(); ++i)
        if ((*fMore)[i] == value) {
            fMore->erase(fMore->begin() + long(i));
            return;
        }
}

// ---------------------------------------------------------------- construction

TIEValue::TIEValue(int32_t value, TIEType kind) {
    // Only the three integer-payload kinds may be built from an int32_t.
    if (kind != TIEType::dtInteger && kind != TIEType::dtFactId && kind != TIEType::dtDescriptor)
        throw EIEException("Value and type mismatch");
    fType = kind;
    fData.i = value;
}

TIEValue::TIEValue(std::string text, TIEType kind) {
    if (!TextKinds.Contains(kind)) throw EIEException("Value and type mismatch");
    fType = kind;
    fText = std::move(text);
}

TIEValue::TIEValue(double value) : fType(TIEType::dtFloat) { fData.d = value; }

// The constructors take over the caller's reference through Detach, so no AddRef is needed.
TIEValue::TIEValue(IValueVector list) { SetCounted(list.Detach(), TIEType::dtList); }
TIEValue::TIEValue(TRef<IFuzzySet> fuzzy) { SetCounted(fuzzy.Detach(), TIEType::dtFuzzy); }
TIEValue::TIEValue(TRef<IFact> fact) { SetCounted(fact.Detach(), TIEType::dtFact); }
TIEValue::TIEValue(IFunCall call) { SetCounted(call.Detach(), TIEType::dtFunCall); }
TIEValue::TIEValue(ISingletonsVector points) { SetCounted(points.Detach(), TIEType::dtSingletons); }

// Takes over one reference that the caller already holds.
void TIEValue::SetCounted(TCounted* content, TIEType kind) {
    // Does not release any old content; every caller has already released or cleared it.
    fType = kind;
    fData.p = content;
}

TIEValue::~TIEValue() {
    fOnChange.reset();
    DropContent();  // a shared value is never destroyed, save one that lost the race to be shared
}

// Every setter starts here. The shared constants and the values facts share
// (small integers, symbols) belong to every engine: changing one in place
// would change every fact holding it.
void TIEValue::CheckWritable() const {
    // Shared values throw here, so no setter can reach them.
    if (Immortal()) throw EIEException(Format("Shared value %s cannot be changed", PrintForm()));
}

// Every setter releases through this checked path. The destructor calls DropContent directly,
// skipping the writable check.
void TIEValue::ReleaseContent() {
    CheckWritable();
    DropContent();
}

void TIEValue::DropContent() {
    // Counted kinds give back their one reference. An owned object is unregistered and deleted,
    // unless its destructor is already running; a watched object is only unregistered.
    if (InterfaceKinds.Contains(fType)) {
        if (TCounted* c = Counted()) c->Release();
    } else if (fType == TIEType::dtObject) {
        auto* obj = static_cast<TIEObject*>(fData.p);
        if (obj && fOwned) {
            obj->RemoveFreeNotification(this);
            if (!obj->Destroying()) delete obj;
        } else if (obj && fWatching) {
            obj->RemoveFreeNotification(this);
        }
        fOwned = false;
        fWatching = false;
    }
    fData.p = nullptr;
    // For text kinds the payload holds a cached hash, so clearing it makes the cache invalid.
    fHashValid = false;
    fType = TIEType::dtNone;
}

void TIEValue::ObjectDestroyed(TIEObject* obj) {
    // Acts only if this value still points at the dying object. There is nothing to unregister,
    // because the object has already dropped its list.
    if (fType == TIEType::dtObject && fData.p == obj) {
        fData.p = nullptr;
        fOwned = false;
        fWatching = false;
        fType = TIEType::dtNone;
    }
}

void TIEValue::WatchComponent() {
    auto* obj = static_cast<TIEObject*>(fData.p);
    // Only unowned objects that report IsComponent are watched, so the value is cleared when they
    // are destroyed.
    if (fType == TIEType::dtObject && obj && !fOwned && obj->IsComponent()) {
        obj->AddFreeNotification(this);
        fWatching = true;
    }
}

void TIEValue::Changed() {
    fHashValid = false;
    // Invalidates the cached hash before the handler runs, so the handler sees a current HashCode.
    // The handler gets a new reference to this value.
    if (fOnChange && *fOnChange) (*fOnChange)(IIEValue(this));
}

void TIEValue::SetOnChange(TIEValueChangeEvent handler) {
    CheckWritable();
    // An empty handler removes the stored one instead of keeping an empty function.
    if (handler) fOnChange = std::make_unique<TIEValueChangeEvent>(std::move(handler));
    else fOnChange.reset();
}

void TIEValue::Clear() {
    ReleaseContent();
    fText.clear();
}

// ---------------------------------------------------------------- setters

void TIEValue::SetText(const std::string& v, TIEType kind) {
    std::string copy = v;  // v may be our own text
    ReleaseContent();
    fText = std::move(copy);
    fType = kind;
    Changed();
}

// Unlike the constructor, the kind is not checked against the integer kinds here.
void TIEValue::SetInt(int32_t v, TIEType kind) {
    ReleaseContent();
    fText.clear();
    fType = kind;
    fData.i = v;
    Changed();
}

void TIEValue::SetAsFloat(double v) {
    ReleaseContent();
    fText.clear();
    fType = TIEType::dtFloat;
    fData.d = v;
    Changed();
}

void TIEValue::SetAsExternalAddress(uintptr_t v) {
    ReleaseContent();
    fText.clear();
    fType = TIEType::dtExternalAddress;
    fData.addr = v;
    Changed();
}

void TIEValue::SetAsObject(TIEObject* obj) {
    ReleaseContent();
    fText.clear();
    fType = TIEType::dtObject;
    fData.p = obj;
    fOwned = false;
    WatchComponent();
    Changed();
}

void TIEValue::SetAsOwnedObject(TIEObject* obj) {
    ReleaseContent();
    fText.clear();
    fType = TIEType::dtObject;
    fData.p = obj;
    // The value owns only a non-null object, and only then registers for its destruction.
    fOwned = obj != nullptr;
    if (obj) obj->AddFreeNotification(this);
    Changed();
}

void TIEValue::SetAsClass(const TIEClass* cls) {
    ReleaseContent();
    fText.clear();
    fType = TIEType::dtClass;
    // The class is referenced, never owned or released.
    fData.p = const_cast<TIEClass*>(cls);
    Changed();
}

// The parameter's reference is moved into `keep` before the old content is released, so setting a
// value to its own list or fact does not free it on the way.
#define IE_SET_COUNTED(Name, Type, Kind)          \
    void TIEValue::Name(Type v) {                 \
        Type keep = std::move(v);                 \
        ReleaseContent();                         \
        fText.clear();                            \
        SetCounted(keep.Detach(), TIEType::Kind); \
        Changed();                                \
    }
IE_SET_COUNTED(SetAsFact, TRef<IFact>, dtFact)
IE_SET_COUNTED(SetAsFunCall, IFunCall, dtFunCall)
IE_SET_COUNTED(SetAsList, IValueVector, dtList)
IE_SET_COUNTED(SetAsFuzzy, TRef<IFuzzySet>, dtFuzzy)
IE_SET_COUNTED(SetAsSingletons, ISingletonsVector, dtSingletons)
#undef IE_SET_COUNTED

// ---------------------------------------------------------------- getters

TValueVector* TIEValue::RawList() const noexcept {
    // The raw getters take no reference and return null for any other kind.
    return fType == TIEType::dtList ? static_cast<TValueVector*>(Counted()) : nullptr;
}

IFact* TIEValue::RawFact() const noexcept {
    return fType == TIEType::dtFact ? static_cast<IFact*>(Counted()) : nullptr;
}

IFuzzySet* TIEValue::RawFuzzy() const noexcept {
    return fType == TIEType::dtFuzzy ? static_cast<IFuzzySet*>(Counted()) : nullptr;
}

void TIEValue::NotA(const char* word) const {
    throw EIEException(Format("Not a %s type.  Value (%s) is a %s type", word, PrintForm(), KindName(fType)));
}

// Text kinds return their text, integers their decimal form, floats four decimals, and fuzzy sets
// their printed form; every other kind throws.
std::string TIEValue::AsText() const {
    if (TextKinds.Contains(fType)) return fText;
    switch (fType) {
    case TIEType::dtInteger: return std::to_string(fData.i);
    case TIEType::dtFloat: return FloatToText4(fData.d);
    case TIEType::dtFuzzy: return Counted() ? static_cast<IFuzzySet*>(Counted())->PrintForm() : std::string();
    default: NotA("string");
    }
}

int32_t TIEValue::AsInteger() const {
    switch (fType) {
    case TIEType::dtInteger:
    case TIEType::dtFactId:
    case TIEType::dtDescriptor: return fData.i;
    // An external address keeps only its low 32 bits.
    case TIEType::dtExternalAddress: return int32_t(fData.addr);
    case TIEType::dtFloat: {
        // Truncates toward zero, so -2.7 gives -2; values outside the 32-bit range throw.
        double t = std::trunc(fData.d);
        if (!(t >= -2147483648.0 && t <= 2147483647.0)) NotA("integer");
        return int32_t(t);
    }
    case TIEType::dtAtom:
    case TIEType::dtString: {
        int32_t i;
        // The integer reading is tried first, so "$10" gives 16. Only then is the text read as a
        // float and truncated: "3.9" gives 3.
        if (TryParseInteger(fText, i)) return i;
        double d;
        if (TryParseFloat(fText, d)) {
            double t = std::trunc(d);
            if (t >= -2147483648.0 && t <= 2147483647.0) return int32_t(t);
        }
        NotA("integer");
    }
    case TIEType::dtFuzzy: {
        double d = static_cast<IFuzzySet*>(Counted())->Defuzzify();
        // Example: a defuzzified 2.5 gives 2, and 3.5 gives 4.
        double r = std::nearbyint(d);  // ties to even under the default rounding mode
        if (!(r >= -2147483648.0 && r <= 2147483647.0)) NotA("integer");
        return int32_t(r);
    }
    default: NotA("integer");
    }
}

double TIEValue::AsNumeric() const {
    switch (fType) {
    case TIEType::dtInteger:
    case TIEType::dtFactId:
    case TIEType::dtDescriptor: return fData.i;
    case TIEType::dtFloat: return fData.d;
    case TIEType::dtAtom:
    case TIEType::dtString: {
        // Nil reads as 0 because it is identical to the shared Nil object, not because of its
        // text.
        if (this == NilValue().Get()) return 0.0;
        int32_t i;
        if (TryParseInteger(fText, i)) return i;
        double d;
        if (TryParseFloat(fText, d)) return d;
        NotA("numeric");
    }
    case TIEType::dtFuzzy: return static_cast<IFuzzySet*>(Counted())->Defuzzify();
    default: NotA("numeric");
    }
}

// Integers, fact ids and floats are accepted; descriptors are not.
int32_t TIEValue::AsFactId() const {
    switch (fType) {
    case TIEType::dtInteger:
    case TIEType::dtFactId: return fData.i;
    case TIEType::dtFloat: {
        double t = std::trunc(fData.d);
        if (!(t >= -2147483648.0 && t <= 2147483647.0)) NotA("fact id");
        return int32_t(t);
    }
    default: NotA("fact id");
    }
}

int32_t TIEValue::AsDescriptor() const {
    if (fType != TIEType::dtDescriptor) NotA("descriptor");
    return fData.i;
}

uintptr_t TIEValue::AsExternalAddress() const {
    // An object value yields its pointer as the address.
    if (fType == TIEType::dtObject) return reinterpret_cast<uintptr_t>(fData.p);
    if (fType != TIEType::dtExternalAddress) NotA("External Address");
    return fData.addr;
}

TIEObject* TIEValue::AsObject() const {
    if (fType != TIEType::dtObject) NotA("object");
    return static_cast<TIEObject*>(fData.p);
}

const TIEClass* TIEValue::AsClass() const {
    if (fType != TIEType::dtClass) NotA("class");
    return static_cast<const TIEClass*>(fData.p);
}

TRef<IFact> TIEValue::AsFact() const {
    if (fType != TIEType::dtFact) NotA("fact");
    // Returning a TRef adds a reference, unlike RawFact.
    return TRef<IFact>(static_cast<IFact*>(Counted()));
}

IFunCall TIEValue::AsFunCall() const {
    if (fType != TIEType::dtFunCall) NotA("function call");
    return IFunCall(static_cast<TFunctionCall*>(Counted()));
}

IValueVector TIEValue::AsList() const {
    if (fType != TIEType::dtList) NotA("list");
    return IValueVector(static_cast<TValueVector*>(Counted()));
}

TRef<IFuzzySet> TIEValue::AsFuzzy() const {
    if (fType != TIEType::dtFuzzy) NotA("fuzzy value");
    return TRef<IFuzzySet>(static_cast<IFuzzySet*>(Counted()));
}

ISingletonsVector TIEValue::AsSingletons() const {
    if (fType != TIEType::dtSingletons) NotA("singletons");
    return ISingletonsVector(static_cast<TSingletonsVector*>(Counted()));
}

// ---------------------------------------------------------------- printed form

static std::string QuoteString(const std::string& s) {
    std::string out;
    out.reserve(s.size() + 2);
    out += '"';
    for (char c : s) {
        if (c == '\\') out += "\\\\";
        else if (c == '"') out += "\\\"";
        else out += c;
    }
    out += '"';
    return out;
}

namespace {
inline uint32_t HashChars(const char* b, const char* e, uint32_t h) {
    for (; b != e; ++b) h = h * 31u + static_cast<unsigned char>(*b);
    return h;
}

inline uint32_t HashText(const std::string& s, uint32_t h) { return HashChars(s.data(), s.data() + s.size(), h); }

// The decimal digits std::to_string gives, without the string.
inline uint32_t HashDecimal(int32_t v, uint32_t h) {
    char buf[12];
    char* end = buf + sizeof buf;
    char* p = end;
    uint32_t u = v < 0 ? 0u - uint32_t(v) : uint32_t(v);
    do {
        *--p = char('0' + u % 10u);
        u /= 10u;
    } while (u != 0);
    if (v < 0) *--p = '-';
    return HashChars(p, end, h);
}
}  // namespace

// Chains h through nested calls, so a list's items extend one running hash. Common kinds are
// hashed without building their printed text.
uint32_t HashPrintForm(const TIEValue& v, uint32_t h) {
    switch (v.DType()) {
    case TIEType::dtNone: return h;
    case TIEType::dtAtom:
    case TIEType::dtSlot:
    case TIEType::dtMultiSlot: return HashText(v.Text(), h);
    case TIEType::dtString: {
        // As QuoteString prints it: backslashes and quotes escaped.
        h = h * 31u + '"';
        for (char c : v.Text()) {
            if (c == '\\' || c == '"') h = h * 31u + '\\';
            h = h * 31u + static_cast<unsigned char>(c);
        }
        return h * 31u + '"';
    }
    case TIEType::dtInteger: return HashDecimal(v.RawInteger(), h);
    case TIEType::dtVariable: return HashText(v.Text(), h * 31u + '?');
    case TIEType::dtMultiVariable: return HashText(v.Text(), (h * 31u + '$') * 31u + '?');
    case TIEType::dtList: {
        if (const TValueVector* list = v.RawList())
            for (const IIEValue& item : *list) {
                if (item) h = HashPrintForm(*item, h);
                // Every item, including a null one, is followed by a space in the hash.
                h = h * 31u + ' ';
            }
        return h;
    }
    // Other kinds build their printed form and hash that.
    default: return HashText(v.PrintForm(), h);
    }
}

// Fact ids print as "<Fact-3>", descriptors as "<UNKNOWN>", floats with four decimals, and
// variables with their "?" or "$?" prefix.
std::string TIEValue::PrintForm() const {
    switch (fType) {
    case TIEType::dtNone: return std::string();
    case TIEType::dtAtom:
    case TIEType::dtSlot:
    case TIEType::dtMultiSlot: return fText;
    case TIEType::dtString: return QuoteString(fText);
    case TIEType::dtInteger: return std::to_string(fData.i);
    case TIEType::dtVariable: return "?" + fText;
    case TIEType::dtMultiVariable: return "$?" + fText;
    case TIEType::dtFactId: return "<Fact-" + std::to_string(fData.i) + ">";
    case TIEType::dtFloat: return FloatToText4(fData.d);
    case TIEType::dtFunCall: return Counted() ? static_cast<TFunctionCall*>(Counted())->PrintForm() : std::string();
    case TIEType::dtFact: return Counted() ? static_cast<IFact*>(Counted())->PrintForm() : std::string();
    case TIEType::dtList: return Counted() ? static_cast<TValueVector*>(Counted())->PrintForm() : std::string();
    case TIEType::dtDescriptor: return "<UNKNOWN>";
    case TIEType::dtObject: {
        auto* obj = static_cast<TIEObject*>(fData.p);
        return obj ? obj->ValuePrintForm() : std::string();
    }
    case TIEType::dtClass: {
        auto* cls = static_cast<const TIEClass*>(fData.p);
        return cls ? cls->ClassName() : std::string();
    }
    case TIEType::dtExternalAddress: return "<External-Address: " + std::to_string(fData.addr) + ">";
    case TIEType::dtSingletons:
        return Counted() ? static_cast<TSingletonsVector*>(Counted())->PrintForm() : std::string();
    case TIEType::dtFuzzy: return Counted() ? static_cast<IFuzzySet*>(Counted())->PrintForm() : std::string();
    }
    return std::string();
}

// ---------------------------------------------------------------- equality and hash

// Compares by this value's kind, reading `b` through the getter of that kind.
static bool CompareByKind(const TIEValue& a, const TIEValue& b) {
    switch (a.DType()) {
    case TIEType::dtNone: return true;
    case TIEType::dtInteger:
    case TIEType::dtFactId:
    case TIEType::dtDescriptor: return b.AsInteger() == a.RawInteger();
    case TIEType::dtFloat: return b.AsFloat() == a.RawFloat();
    case TIEType::dtFunCall: {
        if (!b.Is(TIEType::dtFunCall)) return false;
        auto x = a.AsFunCall(), y = b.AsFunCall();
        if (!x || !y) return x == y;
        return x->Equals(*y);
    }
    case TIEType::dtFact: {
        IFact* x = a.RawFact();
        IFact* y = b.RawFact();
        // Two facts whose pointers are null are equal only when both are null.
        if (!b.Is(TIEType::dtFact)) return false;
        if (!x || !y) return x == y;
        return x == y || x->FactEquals(*y);
    }
    case TIEType::dtList: {
        if (!b.Is(TIEType::dtList)) return false;
        TValueVector* x = a.RawList();
        TValueVector* y = b.RawList();
        if (!x || !y) return x == y;
        return x->Equals(*y);
    }
    case TIEType::dtObject: return b.Is(TIEType::dtObject) && a.AsObject() == b.AsObject();
    case TIEType::dtExternalAddress: return b.AsExternalAddress() == a.AsExternalAddress();
    case TIEType::dtSingletons: {
        if (!b.Is(TIEType::dtSingletons)) return false;
        auto x = a.AsSingletons(), y = b.AsSingletons();
        if (!x || !y) return x == y;
        return x->Equals(*y);
    }
    case TIEType::dtFuzzy: {
        auto f = a.AsFuzzy();
        return f ? f->Equals(b) : b.Is(TIEType::dtFuzzy) && !b.AsFuzzy();
    }
    // Two class values never compare equal on this path.
    case TIEType::dtClass: return false;
    default: return a.Text() == b.AsString();  // text kinds, case-sensitive
    }
}

// Stricter than ValueEquals. Different kinds are unequal unless one side is fuzzy, so integer 3
// and float 3.0 differ here.
bool TIEValue::Equals(const TIEValue* other) const {
    if (other == this) return true;
    if (!other) return false;
    if (fType == other->fType) {
        // Same kind: compare the representations directly (the hot path of matching).
        switch (fType) {
        case TIEType::dtInteger:
        case TIEType::dtFactId:
        case TIEType::dtDescriptor: return fData.i == other->fData.i;
        case TIEType::dtFloat: return fData.d == other->fData.d;
        case TIEType::dtAtom:
        case TIEType::dtString:
        case TIEType::dtVariable:
        case TIEType::dtMultiVariable:
        case TIEType::dtSlot:
        case TIEType::dtMultiSlot: return fText == other->fText;
        default: break;
        }
    }
    if (fType == other->fType || fType == TIEType::dtFuzzy) {
        try {
            return CompareByKind(*this, *other);
        } catch (const EIEException&) {
            return false;
        }
    }
    // When only the other value is fuzzy, the sides are swapped so the fuzzy value decides.
    if (other->fType == TIEType::dtFuzzy) return other->Equals(this);
    return false;
}

bool TIEValue::ValueEquals(const TIEValue* other) const {
    if (!other) return false;
    // A function call equals only another function call. A fuzzy value on either side hands the
    // comparison to its set.
    if (fType == TIEType::dtFunCall && other->fType != TIEType::dtFunCall) return false;
    if (other->fType == TIEType::dtFuzzy && fType != TIEType::dtFuzzy) return other->AsFuzzy()->ValueEquals(*this);
    if (fType == TIEType::dtFuzzy) {
        auto f = AsFuzzy();
        return f && f->ValueEquals(*other);
    }
    try {
        return CompareByKind(*this, *other);
    } catch (const EIEException&) {
        // b cannot be read as a's kind: not equal.
        return false;
    }
}

uint32_t TIEValue::HashCode() const {
    switch (fType) {
    case TIEType::dtNone: return 0;
    case TIEType::dtAtom:
    case TIEType::dtString:
    case TIEType::dtVariable:
    case TIEType::dtMultiVariable:
    case TIEType::dtSlot:
    case TIEType::dtMultiSlot:
        // Text kinds leave the payload free: it keeps the text's hash once
        // computed (matching hashes the same atoms over and over).
        if (!fHashValid) {
            // fHashValid is reset by every write, and shared values are hashed before they become
            // immortal, so this store never touches a shared value.
            fData.i = int32_t(StringHash(fText));
            fHashValid = true;
        }
        return uint32_t(fData.i);
    // A fuzzy value is hashed through its text form.
    case TIEType::dtFuzzy: return StringHash(AsString());
    case TIEType::dtFunCall: return Counted() ? static_cast<TFunctionCall*>(Counted())->HashCode() : 0;
    case TIEType::dtFact: return Counted() ? static_cast<IFact*>(Counted())->HashCode() : 0;
    case TIEType::dtList: return Counted() ? static_cast<TValueVector*>(Counted())->HashCode() : 0;
    case TIEType::dtSingletons: return Counted() ? static_cast<TSingletonsVector*>(Counted())->HashCode() : 0;
    case TIEType::dtObject:
    case TIEType::dtClass: return uint32_t(reinterpret_cast<uintptr_t>(fData.p));
    case TIEType::dtFloat: {
        double t = std::trunc(fData.d);
        // A float hashes as its truncated integer, so 3.0 and integer 3 share the hash 3. Floats
        // outside the 32-bit range hash to 0.
        return (t >= -2147483648.0 && t <= 2147483647.0) ? uint32_t(int32_t(t)) : 0;
    }
    case TIEType::dtExternalAddress: return uint32_t(fData.addr);
    default: return uint32_t(fData.i);
    }
}

// ---------------------------------------------------------------- copying

static TIEObject* CopyOwnedObject(const TIEObject* obj) {
    TIEObject* copy = obj->CloneObject();
    // CloneObject may return null; the error then names the object's class.
    if (!copy)
        throw EIEException(
            Format("Uncloneable value.  Value owned an object of %s class type", obj->ClassName()));
    return copy;
}

void TIEValue::Assign(const TIEValue& source) {
    if (&source == this) return;
    // Clear checks writability, so assigning into a shared value throws before anything changes.
    Clear();
    // An owned object is copied so that each value owns and frees its own. Every other kind shares
    // its payload, with one more reference for counted kinds.
    if (source.IsOwned()) {
        TIEObject* copy = CopyOwnedObject(static_cast<TIEObject*>(source.fData.p));
        fType = TIEType::dtObject;
        fData.p = copy;
        fOwned = true;
        copy->AddFreeNotification(this);
    } else {
        fType = source.fType;
        fText = source.fText;
        fData = source.fData;
        if (InterfaceKinds.Contains(fType) && Counted()) Counted()->AddRef();
        WatchComponent();
    }
    // The tag is copied along with the content.
    fTag = source.fTag;
    Changed();
}

void TIEValue::AssignValue(const TIEValue& source) {
    if (&source == this) return;
    Clear();
    // Unlike Assign, a list is copied through its Clone instead of being shared.
    if (source.fType == TIEType::dtList) {
        TValueVector* v = source.RawList();
        IValueVector copy = v ? v->Clone() : IValueVector();
        SetCounted(copy.Detach(), TIEType::dtList);
    } else if (source.fType == TIEType::dtClass) {
        fType = TIEType::dtClass;  // the class itself is not copied
    } else if (source.IsOwned()) {
        TIEObject* copy = CopyOwnedObject(static_cast<TIEObject*>(source.fData.p));
        fType = TIEType::dtObject;
        fData.p = copy;
        fOwned = true;
        copy->AddFreeNotification(this);
    } else {
        fType = source.fType;
        fText = source.fText;
        fData = source.fData;
        if (InterfaceKinds.Contains(fType) && Counted()) Counted()->AddRef();
        WatchComponent();
    }
    fTag = source.fTag;
    Changed();
}

IIEValue TIEValue::Clone() const {
    IIEValue copy(new TIEValue());
    // Uses Assign, so the copy shares a list with the source rather than copying it.
    copy->Assign(*this);
    return copy;
}

IIEValue MakeList(IValueVector list) { return IIEValue(new TIEValue(std::move(list))); }

// ---------------------------------------------------------------- shared constants

namespace {
struct TSharedConstants {
    // Each constant is built once and shared by all engines; Nil is an atom with empty text.
    IIEValue True{new TIEValue("TRUE", TIEType::dtAtom)};
    IIEValue False{new TIEValue("FALSE", TIEType::dtAtom)};
    IIEValue Nil{new TIEValue("", TIEType::dtAtom)};
    IIEValue EmptyList{new TIEValue(IValueVector(new TValueVector()))};
    IIEValue Catch{new TIEValue("catch", TIEType::dtAtom)};
    IIEValue Except{new TIEValue("except", TIEType::dtAtom)};
    IIEValue Finally{new TIEValue("finally", TIEType::dtAtom)};
    IIEValue Then{new TIEValue("then", TIEType::dtAtom)};
    IIEValue Else{new TIEValue("else", TIEType::dtAtom)};
    IIEValue Do{new TIEValue("do", TIEType::dtAtom)};
    IIEValue Eof{new TIEValue("EOF", TIEType::dtAtom)};
    IIEValue Pi{new TIEValue(3.141592653589793)};

    TSharedConstants() {
        for (const IIEValue* k : {&True, &False, &Nil, &EmptyList, &Catch, &Except, &Finally, &Then, &Else, &Do, &Eof, &Pi})
        {
            (*k)->MakeImmortal();
            (*k)->HashCode();  // caches a text's hash now: shared values are never written later
        }
        // The empty list's vector is made immortal too, so its count is never written when engines
        // share it.
        if (const TValueVector* list = EmptyList->RawList()) list->MakeImmortal();
    }
};

const TSharedConstants& Constants() {
    // Never destroyed: values referring to the constants may outlive static destruction order.
    static const TSharedConstants* c = new TSharedConstants();
    return *c;
}
}  // namespace

const IIEValue& TrueValue() { return Constants().True; }
const IIEValue& FalseValue() { return Constants().False; }
const IIEValue& NilValue() { return Constants().Nil; }
const IIEValue& EmptyListValue() { return Constants().EmptyList; }
const IIEValue& CatchValue() { return Constants().Catch; }
const IIEValue& ExceptValue() { return Constants().Except; }
const IIEValue& FinallyValue() { return Constants().Finally; }
const IIEValue& ThenValue() { return Constants().Then; }
const IIEValue& ElseValue() { return Constants().Else; }
const IIEValue& DoValue() { return Constants().Do; }
const IIEValue& EOFValue() { return Constants().Eof; }
const IIEValue& PiValue() { return Constants().Pi; }

// The constants above and the shared integers are the immortal values.
IIEValue SharedName(const std::string& name) {
    // An empty name gives a null reference.
    if (name.empty()) return nullptr;
    // The few names of a program come again and again: the shared values
    // found last are kept by a cheap key, which saves the hashing.
    static thread_local TIEValue* tRecent[64] = {};
    // A per-thread cache of 64 slots. Example: "foo" gives 3*7 + 'f'*3 + 'o' = 21 + 306 + 111 =
    // 438, and 438 & 63 = 54.
    TIEValue*& recent = tRecent[(name.size() * 7 + static_cast<unsigned char>(name.front()) * 3 +
                                 static_cast<unsigned char>(name.back())) & 63];
    // A slot is reused only when its text matches, so a collision only costs a table lookup.
    if (recent && SameText(recent->Text(), name)) return IIEValue(recent);
    const TIEValue probe(name, TIEType::dtAtom);
    if (TIEValue* shared = SharedSymbol(probe)) {
        recent = shared;  // immortal: never freed
        return IIEValue(shared);
    }
    // A name the table does not take (too long, or the table is full) gets an atom of its own.
    return MakeAtom(name);
}

bool IsSharedConstant(const TIEValue* v) { return v && v->Immortal(); }

namespace {
// Filled on first use; engines on several threads may race for a number, the
// loser drops its value. Never freed (values may outlive static destruction).
std::atomic<TIEValue*> gSharedIntegers[kSharedIntegerMax - kSharedIntegerMin + 1];
}  // namespace

// v must lie in [kSharedIntegerMin, kSharedIntegerMax]; it is used as an index without a check.
TIEValue* SharedInteger(int32_t v) {
    std::atomic<TIEValue*>& slot = gSharedIntegers[size_t(v - kSharedIntegerMin)];
    TIEValue* p = slot.load(std::memory_order_acquire);
    if (p) return p;
    auto* made = new TIEValue(v);
    made->MakeImmortal();
    // On failure compare_exchange_strong loads the winner into p, so the loser frees its copy and
    // returns the winner's value.
    if (slot.compare_exchange_strong(p, made, std::memory_order_acq_rel, std::memory_order_acquire)) return made;
    delete made;
    return p;
}

namespace {
// Open addressing over atomic slots, filled at most half (kSymbolLimit), never
// emptied: a lookup needs no lock, an insertion one compare-and-swap.
constexpr size_t kSymbolTable = 8192;
// Keeping the table at most half full means a probe always meets an empty slot and ends.
constexpr int kSymbolLimit = int(kSymbolTable / 2);
constexpr size_t kSymbolMaxLength = 64;
std::atomic<TIEValue*> gSharedSymbols[kSymbolTable];
std::atomic<int> gSharedSymbolCount{0};
}  // namespace

TIEValue* SharedSymbol(const TIEValue& v) {
    const std::string& text = v.Text();
    // Texts over 64 characters are not shared; callers get null.
    if (text.size() > kSymbolMaxLength) return nullptr;
    const uint32_t hash = v.FastHashCode();
    // The multiply spreads the hash, and its top 13 bits (32 - 19) index the 8192 slots. Probing
    // then steps linearly and wraps with the mask.
    for (size_t i = (hash * 0x9E3779B9u) >> 19;; i = (i + 1) & (kSymbolTable - 1)) {
        TIEValue* p = gSharedSymbols[i].load(std::memory_order_acquire);
        if (!p) {
            // When the table is full, nothing is inserted and null is returned.
            if (gSharedSymbolCount.load(std::memory_order_relaxed) >= kSymbolLimit) return nullptr;
            auto* made = new TIEValue(text, v.DType());
            made->HashCode();  // cached before sharing: a shared value is never written
            made->MakeImmortal();
            if (gSharedSymbols[i].compare_exchange_strong(p, made, std::memory_order_acq_rel,
                                                          std::memory_order_acquire)) {
                gSharedSymbolCount.fetch_add(1, std::memory_order_relaxed);
                return made;
            }
            delete made;  // another thread took the place: p is its symbol
        }
        // The kind is part of the match, so atom "x" and string "x" are separate entries.
        if (p->FastHashCode() == hash && p->DType() == v.DType() && SameText(p->Text(), text)) return p;
    }
}

}  // namespace ie
