/*
 * Keeps a fact template's slots as a sorted, immutable layout, and builds a new layout through
 * SetSlots for every change. The old layout is marked retired so facts still ordered by it can
 * re-map their values. Each slot's back pointer is set when it is filed and cleared when it is
 * replaced or removed, or when the template dies. The hash code and fuzzy flag are cached and
 * recomputed lazily behind dirty flags. Facts get their values from slot defaults in layout
 * position order.
 */
#include "core/FactTemplate.h"

#include <algorithm>
#include <atomic>

#include "core/Fact.h"
#include "core/FactOwner.h"
#include "values/Exceptions.h"
#include "values/Format.h"
#include "values/ValueVector.h"

namespace ie {

namespace {
// Separates lines in printed forms and is also folded into the hash after each slot name.
const char* const kCRLF = "\r\n";

// Blank or all-whitespace input gives an empty string, so AddSlot and AddMultiSlot reject such
// names.
std::string Trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return std::string();
    size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

// Every CR LF inside followed by the indent.
std::string IndentLines(const std::string& text, const std::string& indent) {
    // Only a CR LF pair gets the indent; a bare LF does not. "a\r\nb" with "    " gives "a\r\n
    // b", and a trailing CR LF also gets the indent appended.
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        out += text[i];
        if (text[i] == '\n' && i > 0 && text[i - 1] == '\r') out += indent;
    }
    return out;
}

[[noreturn]] void NoSuchSlot(const std::string& name) {
    throw EIEException(Format("No such slot name: \"%s\"", name));
}
}  // namespace

uint32_t FullStringHash(const std::string& s, uint32_t seed) {
    // Arithmetic wraps modulo 2^32. From seed 0, "ab" gives 97*31+98 = 3105. Passing the previous
    // result as seed chains several strings into one hash.
    uint32_t h = seed;
    for (unsigned char c : s) h = h * 31u + c;
    return h;
}

bool SlotNameLess(const std::string& a, const std::string& b) {
    // Only ASCII A-Z is folded; other bytes compare raw. "abc" sorts before "ABD", a prefix sorts
    // first, and "Ab" sorts before "ab" because 'A' (65) is below 'a' (97), so distinct names
    // never tie.
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x + 32);
        if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y + 32);
        if (x != y) return x < y;
    }
    if (a.size() != b.size()) return a.size() < b.size();
    return a < b;
}

// ---------------------------------------------------------------- life

TSlotLayout::TSlotLayout() {
    // Relaxed ordering is enough because only uniqueness is needed, not ordering with other
    // memory; serials start at 1.
    static std::atomic<uint64_t> next{1};
    fSerial = next.fetch_add(1, std::memory_order_relaxed);
}

TFactTemplate::TFactTemplate(IFactOwner* owner, const TIEName& name)
    : fLayout(new TSlotLayout()), fName(name), fOwner(owner) {}

TFactTemplate::~TFactTemplate() {
    // The layout can outlive the template through facts that hold it. Marking it retired tells
    // them it is no longer current.
    fLayout->fRetired = true;
    // Facts may keep the last layout alive; its slots must not point here.
    for (const IFactSlot& s : fLayout->Slots())
        if (s->OwnerTemplate() == this) s->SetOwnerTemplate(nullptr);
}

IFactTemplate TFactTemplate::CreateImplied(IFactOwner* owner, const TIEName& name) {
    IFactTemplate t(new TFactTemplate(owner, name));
    t->SetComment(kImpliedComment);
    // SetSlots then sees a single slot named "__Data" and sets fImplied.
    t->AddMultiSlot(kImpliedSlotName, EmptyListValue());
    return t;
}

void TFactTemplate::SetName(const TIEName& name) {
    CheckConstructName(name);
    // An unchanged name returns before the owner is told. The owner is called while the template
    // still carries the old name, and the hash is marked dirty because it covers the name.
    if (name == fName) return;
    if (fOwner) fOwner->TemplateRenaming(*this, name);
    fName = name;
    fHashDirty = true;
}

// ---------------------------------------------------------------- slot list

void TFactTemplate::SetSlots(std::vector<IFactSlot> slots) {
    // Sorting here is what fixes template order. The position of each slot in fSlots becomes its
    // index in fIndex and in facts.
    std::sort(slots.begin(), slots.end(),
              [](const IFactSlot& a, const IFactSlot& b) { return SlotNameLess(a->Name(), b->Name()); });
    TRef<TSlotLayout> layout(new TSlotLayout());
    layout->fSlots = std::move(slots);
    layout->fNames.reserve(layout->fSlots.size());
    for (int i = 0; i < layout->Count(); ++i) {
        const std::string& name = layout->fSlots[size_t(i)]->Name();
        layout->fIndex.emplace(name, i);
        // Each name is made into a shared symbol once per layout, so patterns can keep it rather
        // than copy the text.
        IIEValue v = MakeAtom(name);
        ShareStored(v);
        layout->fNames.push_back(std::move(v));
    }
    // The old layout is retired only after the new one is complete. Both caches are invalidated
    // because the slot set changed.
    fLayout->fRetired = true;
    fLayout = std::move(layout);
    fImplied = fLayout->Count() == 1 && fLayout->Slot(0)->Name() == kImpliedSlotName;
    fHashDirty = true;
    fHasFuzzyDirty = true;
}

// Files a slot, replacing one of the same name.
void TFactTemplate::FileSlot(IFactSlot slot) {
    // Drops any other slot with the same name, unlinking it if it points here, and drops the slot
    // itself if already present, then re-sorts. With {a, b}, filing a new b' unlinks b and yields
    // {a, b'}.
    std::vector<IFactSlot> slots;
    slots.reserve(size_t(SlotCount() + 1));
    for (const IFactSlot& s : fLayout->Slots()) {
        if (s->Name() == slot->Name() && s != slot) {
            if (s->OwnerTemplate() == this) s->SetOwnerTemplate(nullptr);
            continue;
        }
        if (s != slot) slots.push_back(s);
    }
    slot->SetOwnerTemplate(this);
    slots.push_back(std::move(slot));
    SetSlots(std::move(slots));
}

IFactSlot TFactTemplate::NewSlot(const TIEName& name, TIETypes kinds, const IIEValue& def) {
    CheckConstructName(name);
    IFactSlot slot(new TFactSlot(this));
    // Not filed yet: naming it does not re-file anything.
    slot->SetName(name);
    slot->SetSlotType(kinds);
    slot->SetSlotDefault(def);
    FileSlot(slot);
    return slot;
}

IFactSlot TFactTemplate::AddMultiSlot(const TIEName& name, const IIEValue& def) {
    // A null default is refused before anything else.
    if (!def) throw EIEException("Bad Slot Type");
    if (!def->Is(TIEType::dtList))
        throw EIEException(Format("Invalid default value for a multislot, must be a multifield: %s", def->PrintForm()));
    if (Trim(name).empty()) throw EIEException(Format("Bad Slot Name: %s", name));
    // An existing slot keeps its kinds and only gets the new default. Its shape is judged by
    // whether its current default is a list, so a null current default is refused here.
    if (TFactSlot* existing = FindSlot(name)) {
        const IIEValue& cur = existing->SlotDefault();
        if (!cur || !cur->Is(TIEType::dtList))
            throw EIEException("Invalid value for existing slot, slot is not multislot");
        existing->SetSlotDefault(def);
        return IFactSlot(existing);
    }
    return NewSlot(name, AnyMultislotKinds, def);
}

IFactSlot TFactTemplate::AddSlot(const TIEName& name, const IIEValue& def) {
    if (!def) throw EIEException("Bad Slot Type");
    if (def->Is(TIEType::dtList)) throw EIEException(Format("Invalid default slot value: %s", def->PrintForm()));
    if (Trim(name).empty()) throw EIEException(Format("Bad Slot Name: %s", name));
    if (TFactSlot* existing = FindSlot(name)) {
        const IIEValue& cur = existing->SlotDefault();
        // Here a null current default passes, and the slot takes the new default.
        if (cur && cur->Is(TIEType::dtList))
            throw EIEException("Invalid value for existing slot, multislot is not slot");
        existing->SetSlotDefault(def);
        return IFactSlot(existing);
    }
    return NewSlot(name, SingleFieldKinds, def);
}

IFactSlot TFactTemplate::AddSlotObject(const IFactSlot& slot) {
    // The copy is owned by this template before Assign runs, so any engine-dependent lookup uses
    // this template's engine.
    IFactSlot copy(new TFactSlot(this));
    copy->Assign(*slot);
    FileSlot(copy);
    return copy;
}

void TFactTemplate::RemoveSlot(const TIEName& name) {
    const int pos = fLayout->IndexOf(name);
    if (pos < 0) NoSuchSlot(name);
    // pos indexes the same sorted vector that Slots() copies, so erasing at pos removes exactly
    // the named slot.
    std::vector<IFactSlot> slots = fLayout->Slots();
    if (slots[size_t(pos)]->OwnerTemplate() == this) slots[size_t(pos)]->SetOwnerTemplate(nullptr);
    slots.erase(slots.begin() + pos);
    SetSlots(std::move(slots));
}

void TFactTemplate::ClearSlots() {
    for (const IFactSlot& s : fLayout->Slots())
        if (s->OwnerTemplate() == this) s->SetOwnerTemplate(nullptr);
    // An empty layout also clears fImplied.
    SetSlots({});
}

const IFactSlot& TFactTemplate::SlotByName(const TIEName& name) const {
    const int pos = fLayout->IndexOf(name);
    if (pos < 0) NoSuchSlot(name);
    return fLayout->Slot(pos);
}

TFactSlot* TFactTemplate::FindSlot(const TIEName& name) const {
    const int pos = fLayout->IndexOf(name);
    return pos < 0 ? nullptr : fLayout->Slot(pos).Get();
}

TFactSlot* TFactTemplate::SlotWithTag(int32_t tag) const {
    for (const IFactSlot& s : fLayout->Slots())
        if (s->Tag() == tag) return s.Get();
    return nullptr;
}

void TFactTemplate::RefileSlot(const TIEName& name, TFactSlot& slot) {
    if (slot.Name() != name)
        throw EIEException(Format("Index does not match fact slot name: %s and %s", name, slot.Name()));
    // Only a slot in the current layout is re-filed. FileSlot re-sorts it under its new name and
    // replaces any other slot already carrying that name.
    for (const IFactSlot& s : fLayout->Slots())
        if (s.Get() == &slot) {
            FileSlot(IFactSlot(&slot));
            return;
        }
    // A slot being built is filed by its template afterwards.
}

void TFactTemplate::SlotDefaultChanged(TFactSlot&) {}

// A change of kinds can add or remove dtFuzzy. The hash stays valid because it covers only names.
void TFactTemplate::SlotTypeChanged(TFactSlot&) { fHasFuzzyDirty = true; }

bool TFactTemplate::HasFuzzySlots() const {
    if (fHasFuzzyDirty) {
        fHasFuzzy = std::any_of(fLayout->Slots().begin(), fLayout->Slots().end(),
                                [](const IFactSlot& s) { return s->IsFuzzy(); });
        fHasFuzzyDirty = false;
    }
    return fHasFuzzy;
}

uint32_t TFactTemplate::HashCode() const {
    if (fHashDirty) {
        uint32_t h = FullStringHash(fName);
        // The template name is hashed, then each slot name, then CR LF, in layout order. Templates
        // whose slots were added in different orders therefore get the same code.
        for (const IFactSlot& s : fLayout->Slots()) h = FullStringHash(kCRLF, FullStringHash(s->Name(), h));
        fHash = h;
        fHashDirty = false;
    }
    return fHash;
}

// ---------------------------------------------------------------- facts

TRef<TFact> TFactTemplate::CreateFact() {
    TRef<TFact> fact = TFact::New(IFactTemplate(this));
    FillDefaults(*fact);
    return fact;
}

void TFactTemplate::FillDefaults(TFact& fact) {
    if (!fact.Template()) throw EIEException("Fact Template is missing");
    if (fact.Template().Get() != this)
        throw EIEException(Format("Unable to assign slot values, fact templates are different: %s and %s",
                                  fact.Template()->Name(), fName));
    for (int i = 0; i < SlotCount(); ++i) {
        const IFactSlot& slot = fLayout->Slot(i);
        // A dynamic default is resolved again for each fact in the owner's context. Without an
        // owner, the stored copy is used as it is.
        if (slot->DefaultDynamic() && fOwner)
            fact.SetValueAt(i, ResolveValue(CopyStoredValue(slot->SlotDefault()), fOwner->OwnerContext()));
        else
            fact.SetValueAt(i, CopyStoredValue(slot->SlotDefault()));
    }
}

// ---------------------------------------------------------------- comparison, copying

bool TFactTemplate::Equals(const TFactTemplate* other) const {
    if (!other) return false;
    if (other == this) return true;
    if (fImplied != other->fImplied || fName != other->fName) return false;
    // Both ways: the other may not have slots this one lacks.
    if (SlotCount() != other->SlotCount()) return false;
    // Names are unique in a layout, so equal counts plus every name found in the other means the
    // same slot set. Slots are matched by name, not by position.
    for (const IFactSlot& s : fLayout->Slots()) {
        TFactSlot* o = other->FindSlot(s->Name());
        if (!o || !s->Equals(o)) return false;
    }
    return true;
}

IFactTemplate TFactTemplate::Clone() const {
    // Created under a distinct name while it is being filled; the
    // assignment then gives it this template's name.
    IFactTemplate copy(new TFactTemplate(fOwner, fOwner ? fName + " Copy" : fName));
    copy->Assign(*this);
    return copy;
}

void TFactTemplate::Assign(const TFactTemplate& source) {
    if (&source == this) return;
    // Tag and owner are not copied. The parent is kept only when it belongs to this template's
    // owner, otherwise it is dropped.
    fBackwardChaining = source.fBackwardChaining;
    fComment = source.fComment;
    fName = source.fName;
    fParent = source.fParent && source.fParent->Owner() == fOwner ? source.fParent : nullptr;
    // The old slots are unlinked before fresh copies replace them. SetSlots then recomputes
    // fImplied and marks the hash dirty for the new name.
    for (const IFactSlot& s : fLayout->Slots())
        if (s->OwnerTemplate() == this) s->SetOwnerTemplate(nullptr);
    std::vector<IFactSlot> slots;
    for (const IFactSlot& s : source.fLayout->Slots()) {
        IFactSlot copy(new TFactSlot(this));
        copy->Assign(*s);
        slots.push_back(std::move(copy));
    }
    SetSlots(std::move(slots));
}

std::string TFactTemplate::PrintForm() const {
    std::string s = "(deftemplate " + fName;
    if (!fComment.empty()) s += " \"" + fComment + "\"";
    if (fParent) s += std::string(kCRLF) + "    extends " + fParent->Name();
    // An implied template prints nothing after its name when the slot has no defined type. An
    // implicit type prints the slot form, and otherwise "is-a" and the type name.
    if (fImplied) {
        const IFactSlot& data = fLayout->Slot(0);
        if (const IIEDefinedType& t = data->ExtendedTypeInfo())
            s += t->Implicit() ? " " + data->PrintForm() : " is-a " + t->Name();
    } else {
        s += kCRLF;
        // Each slot goes on its own line indented four spaces, and its continuation lines get the
        // same indent.
        for (const IFactSlot& slot : fLayout->Slots())
            s += "    " + IndentLines(slot->PrintForm(), "    ") + kCRLF;
    }
    return s + ")";
}

}  // namespace ie
