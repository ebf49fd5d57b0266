/*
 * Handles variable bindings and evaluation contexts. Each context owns a list of bindings and may
 * link to a parent. A name is looked up in the context first and then in each ancestor, up to the
 * root. SetVariable writes to the nearest context that already holds the name, while AddVariable
 * and SetGlobal replace a binding in one chosen context. A child context passes its return state
 * back to its parent through EndChild. A binding info resolves a variable to a slot of a fact in
 * the context's token, and it caches the slot's position for each layout serial.
 */
#include "core/Context.h"

#include <atomic>

#include "core/Fact.h"
#include "core/rete/Token.h"

#include "values/Exceptions.h"
#include "values/Format.h"
#include "values/ValueVector.h"

namespace ie {

// For example, FactIndex 2, SlotIndex "age" and SubIndex -1 give "FactIdx=2 SlotIdx=age".
std::string TBindingInfo::Description() const {
    std::string s = "FactIdx=" + std::to_string(FactIndex) + " SlotIdx=" + SlotIndex;
    if (SubIndex != -1) s += " SubIdx=" + std::to_string(SubIndex);
    return s;
}

// When either value is null, the bindings are equal only if both values are null. Otherwise the
// values are compared with Equals.
bool TBinding::BindingEquals(const TBinding& o) const {
    if (!InfoEquals(o) || Name != o.Name) return false;
    if (!Value || !o.Value) return Value == o.Value;
    return Value->Equals(o.Value.Get());
}

std::string TBinding::Description() const {
    std::string s = "name=" + Name;
    if (Value) s += " value=" + Value->PrintForm();
    return s + " " + TBindingInfo::Description();
}

// The counter is atomic, so serials stay unique across threads. The first call answers 1.
uint64_t TIEContext::NewSlotLayout() noexcept {
    static std::atomic<uint64_t> serials{0};
    return ++serials;
}

TIEContext* TIEContext::Root() noexcept {
    TIEContext* c = this;
    while (c->fParent) c = c->fParent;
    return c;
}

std::unique_ptr<TIEContext> TIEContext::CreateChild() { return std::make_unique<TIEContext>(fEngine, this); }

// Copies the return flag and value to the parent and answers the parent. A root context answers
// itself and keeps its own return state.
TIEContext* TIEContext::EndChild() {
    if (!fParent) return this;
    fParent->fReturn = fReturn;
    fParent->fReturnValue = fReturnValue;
    return fParent;
}

// Variable names are short and a context holds few: an inline comparison,
// last and first character first (names of one function often share a
// prefix), beats the library call.
static bool SameName(const std::string& a, const std::string& b) {
    // Compares the sizes first, then the last and first characters, then the middle. For a
    // one-character name the end checks decide and the loop never runs.
    const size_t n = a.size();
    if (n != b.size()) return false;
    if (n == 0) return true;
    const char* p = a.data();
    const char* q = b.data();
    if (p[n - 1] != q[n - 1] || p[0] != q[0]) return false;
    for (size_t i = 1; i + 1 < n; ++i)
        if (p[i] != q[i]) return false;
    return true;
}

TBinding* TIEContext::FindLocal(const std::string& name) {
    for (auto& b : fBindings)
        if (SameName(b->Name, name)) return b.get();
    return nullptr;
}

// The innermost binding wins: a name bound in both a child and its parent resolves to the child's
// binding.
TBinding* TIEContext::FindBinding(const std::string& name) {
    for (TIEContext* c = this; c; c = c->fParent)
        if (TBinding* b = c->FindLocal(name)) return b;
    return nullptr;
}

IIEValue TIEContext::GetVariable(const std::string& name) {
    TBinding* b = FindBinding(name);
    if (!b) throw EIEException(Format("Unknown variable name: %s", name));
    return b->Value;
}

// Can write into an ancestor's binding. Only a name unknown along the whole chain creates a new
// binding, and it goes into this context.
void TIEContext::SetVariable(const std::string& name, IIEValue value) {
    if (TBinding* b = FindBinding(name)) {
        b->Value = std::move(value);
        return;
    }
    fBindings.push_back(std::make_unique<TBinding>(name, std::move(value)));
}

// When the name is not local, the work passes to SetVariable, which may still write into an
// ancestor.
void TIEContext::SetLocalVariable(const std::string& name, IIEValue value) {
    if (TBinding* b = FindLocal(name)) {
        b->Value = std::move(value);
        return;
    }
    SetVariable(name, std::move(value));
}

// Assigns a whole new binding into the existing object, so pointers to it stay valid. Any fact
// position the binding held is dropped.
void TIEContext::AddVariable(const std::string& name, IIEValue value) {
    if (TBinding* b = FindLocal(name)) {
        *b = TBinding(name, std::move(value));
        return;
    }
    fBindings.push_back(std::make_unique<TBinding>(name, std::move(value)));
}

void TIEContext::SetGlobal(const std::string& name, IIEValue value) { Root()->AddVariable(name, std::move(value)); }

void TIEContext::AddBindingInfo(const std::string& name, int32_t factIndex, int32_t subIndex,
                                const std::string& slotIndex) {
    // An existing binding of the same name is replaced by a new object, so pointers to the old
    // binding are left pointing at freed memory.
    auto b = std::make_unique<TBinding>(name, factIndex, subIndex, slotIndex);
    for (auto& old : fBindings)
        if (old->Name == name) {
            old = std::move(b);
            return;
        }
    fBindings.push_back(std::move(b));
}

// Also resets the slot layout and the return state.
void TIEContext::ClearBindings() {
    fBindings.clear();
    fSlotLayout = 0;
    ResetReturn();
}

// Removes only the first binding with the name and resets the slot layout.
bool TIEContext::RemoveBinding(const std::string& name) {
    for (size_t i = 0; i < fBindings.size(); ++i)
        if (fBindings[i]->Name == name) {
            fBindings.erase(fBindings.begin() + long(i));
            fSlotLayout = 0;
            return true;
        }
    return false;
}

}  // namespace ie

namespace ie {

// The fact is the context's current fact when the binding designates the
// position right after the token, else the token's fact at FactIndex.
TRef<TIEValue> TBindingInfo::EvaluateIn(TIEContext* context) const {
    IFact* fact = nullptr;
    const IReteToken* token = context->Token();
    const int count = token ? token->FactCount() : 0;
    // With a token of two facts, FactIndex 2 selects the context's current fact. With no token the
    // count is 0, so FactIndex 0 selects the current fact.
    if (FactIndex == count && context->Fact()) fact = context->Fact();
    else if (token && FactIndex >= 0 && FactIndex < count) fact = token->FactAt(FactIndex);
    if (!fact) throw EIEException(Format("Corrupted Binding, variable not found: %s", Description()));
    static const std::string patternMarker(kPatternMarker);
    // The pattern marker asks for the fact itself, so the answer is the fact's index as a fact-id
    // value, not a slot value.
    if (SlotIndex == patternMarker) return IIEValue(new TIEValue(fact->FactIndex(), TIEType::dtFactId));
    // TFact is the one fact class; read by cached position, not by name.
    const TFact& f = static_cast<const TFact&>(*fact);
    const TIEValue* v = nullptr;
    if (f.Template()) {
        const TSlotLayout& layout = f.CurrentLayout();
        // The slot position is looked up again only when the fact's layout serial differs from the
        // cached one. A fact without a template leaves v null and leads to the throw below.
        if (layout.Serial() != fLayoutSerial) {
            fPosition = layout.IndexOf(SlotIndex);
            fLayoutSerial = layout.Serial();
        }
        if (fPosition >= 0) v = f.ValueAtCurrent(fPosition);
    }
    if (!v) throw EIEException(Format("Corrupted Binding, variable not found: %s", SlotIndex));
    // SubIndex selects one element of a list slot. A value that is not a list, or an index out of
    // range, throws the same error.
    if (SubIndex != -1) {
        TValueVector* list = v->RawList();
        if (!list || SubIndex < 0 || SubIndex >= list->Count())
            throw EIEException(Format("Corrupted Binding, variable not found: %s", SlotIndex));
        return (*list)[SubIndex];
    }
    return IIEValue(const_cast<TIEValue*>(v));
}

}  // namespace ie
