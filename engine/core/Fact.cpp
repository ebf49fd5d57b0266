/*
 * Holds facts in memory. Each fact and up to 16 slot values share one pooled block, and the values
 * are ordered by a slot layout taken from the template. Every read first compares the fact's
 * layout with the template's current one. When the template has changed, SyncLayout moves the
 * values into the new order by slot name. Unset slots get a copy of their default the first time
 * they are read, and copying, hashing, equality and printing all go through ValueAt, so they see
 * synced, defaulted values. ResolveValue and ResolveCopy evaluate values against a context, and
 * TSlotRef caches a slot's position per layout for the matcher.
 */
#include "core/Fact.h"

#include <array>
#include <cstdlib>
#include <utility>

#include "core/Context.h"
#include "core/FactOwner.h"
#include "values/Exceptions.h"
#include "values/Format.h"
#include "values/ValueVector.h"

namespace ie {

namespace {
[[noreturn]] void TemplateMissing() { throw EIEException("Fact Template is missing"); }

// These are the kinds that Evaluate replaces by something else; every other kind except a list is
// its own value.
bool NeedsResolution(TIEType k) {
    return k == TIEType::dtVariable || k == TIEType::dtMultiVariable || k == TIEType::dtFunCall;
}
}  // namespace

// Answers the value object itself when nothing needs evaluation, so a constant or a list of
// constants is shared, not rebuilt. A list with work in it is rebuilt, and nested lists are
// resolved recursively. Example: [1, $?m] with $?m bound to (2 3) becomes [1 2 3], but [1, ?x]
// with ?x bound to (2 3) becomes [1 (2 3)].
IIEValue ResolveValue(const IIEValue& value, TIEContext* context) {
    if (!value) return value;
    const TIEType k = value->DType();
    if (NeedsResolution(k)) return value->Evaluate(context);
    if (k != TIEType::dtList) return value;
    const TValueVector* list = value->RawList();
    if (!list) return value;
    // A first pass decides whether any item needs work; nested lists count, since they might hold
    // variables. Without such an item the original list is answered.
    bool any = false;
    for (const IIEValue& e : *list)
        if (e && (NeedsResolution(e->DType()) || e->Is(TIEType::dtList))) any = true;
    if (!any) return value;
    IValueVector out(new TValueVector());
    out->Reserve(list->Count());
    // Null items and constants are kept as they are, while nested lists go through ResolveValue
    // again.
    for (const IIEValue& e : *list) {
        if (!e || !NeedsResolution(e->DType())) {
            out->Add(e && e->Is(TIEType::dtList) ? ResolveValue(e, context) : e);
            continue;
        }
        IIEValue r = e->Evaluate(context);
        // A multifield variable or a call answering a multifield stands for its fields.
        if (r && r->Is(TIEType::dtList) && !e->Is(TIEType::dtVariable) && r->RawList())
            out->AddAll(*r->RawList());
        else
            out->Add(r);
    }
    return MakeList(out);
}

namespace {
// ResolveValue(CopyStoredValue(value)) without the copy of what evaluation
// replaces anyway: variables and calls are evaluated in place (a copied call
// would evaluate the same function on the same arguments), constants are
// copied as CopyStoredValue copies them.
IIEValue ResolveCopy(const IIEValue& value, TIEContext* context) {
    // Shared constants are never copied: they are resolved in place.
    if (!value || IsSharedConstant(value.Get())) return ResolveValue(value, context);
    const TIEType k = value->DType();
    if (k == TIEType::dtVariable || k == TIEType::dtMultiVariable) return value->Evaluate(context);
    if (k == TIEType::dtFunCall) {
        IIEValue r = value->Evaluate(context);
        // A call value without a call evaluates to itself: answer a copy.
        return r.Get() == value.Get() ? CopyStoredValue(value) : r;
    }
    // Any other non-list kind is a constant and is copied as CopyStoredValue copies it.
    if (k != TIEType::dtList) return CopyStoredValue(value);
    const TValueVector* list = value->RawList();
    bool any = false;
    if (list)
        for (const IIEValue& e : *list)
            if (e && (NeedsResolution(e->DType()) || e->Is(TIEType::dtList))) any = true;
    // A list with nothing to evaluate is copied whole.
    if (!any) return CopyStoredValue(value);
    // The copied list's items are shallow clones (sharing calls and lists),
    // so evaluating an item of the original is evaluating the clone.
    IValueVector out(new TValueVector());
    out->Reserve(list->Count());
    for (const IIEValue& e : *list) {
        if (!e) {
            out->Add(e);
        } else if (e->Is(TIEType::dtList)) {
            out->Add(ResolveValue(e->Clone(), context));
        } else if (!NeedsResolution(e->DType())) {
            out->Add(e->Clone());
        } else {
            IIEValue r = e->Evaluate(context);
            // An item that evaluates to itself is replaced by a clone, as a copy of the stored
            // item would be.
            if (r.Get() == e.Get()) r = e->Clone();
            if (r && r->Is(TIEType::dtList) && !e->Is(TIEType::dtVariable) && r->RawList())
                out->AddAll(*r->RawList());
            else
                out->Add(r);
        }
    }
    return MakeList(out);
}
}  // namespace

// ---------------------------------------------------------------- life

namespace {
// A fact's block: the fact and room for `room` values behind it. Blocks of
// up to kPooledRoom values come from free lists, one per size.
constexpr uint32_t kPooledRoom = 16;
// Example: a template with 3 slots gets a block of sizeof(TFact) plus three IIEValue, taken from
// the pool for that size.
constexpr size_t BlockBytes(size_t room) { return sizeof(TFact) + room * sizeof(IIEValue); }

using TGetBlock = void* (*)();
using TPutBlock = void (*)(void*) noexcept;
// Expands into one getter, and below one putter, per room size from 0 through kPooledRoom. The
// pool is then chosen by indexing these arrays with the room, 17 entries in all.
template <size_t... R>
constexpr std::array<TGetBlock, sizeof...(R)> BlockGetters(std::index_sequence<R...>) {
    return {&TBlockPool<BlockBytes(R)>::Get...};
}
template <size_t... R>
constexpr std::array<TPutBlock, sizeof...(R)> BlockPutters(std::index_sequence<R...>) {
    return {&TBlockPool<BlockBytes(R)>::Put...};
}
constexpr auto kGetBlock = BlockGetters(std::make_index_sequence<kPooledRoom + 1>());
constexpr auto kPutBlock = BlockPutters(std::make_index_sequence<kPooledRoom + 1>());
// Behind() places the values right after the fact, so the fact's size must keep them aligned.
static_assert(sizeof(TFact) % alignof(IIEValue) == 0, "the values behind a fact are aligned");
}  // namespace

// The room is fixed here from the template's layout count, and a fact without a template gets no
// room. Blocks up to kPooledRoom come from the matching pool, larger ones from global new, and the
// fact is constructed in place in the block.
TRef<TFact> TFact::New(IFactTemplate tpl) {
    const uint32_t room = tpl ? uint32_t(tpl->LayoutRef()->Count()) : 0u;
    void* block = room <= kPooledRoom ? kGetBlock[room]() : ::operator new(BlockBytes(room));
    return TRef<TFact>(new (block) TFact(std::move(tpl), room));
}

// The room is read before the destructor runs because it chooses where the block goes back: its
// pool, or global delete above kPooledRoom. This matches the choice New made.
void TFact::operator delete(TFact* fact, std::destroying_delete_t) {
    const uint32_t room = fact->fRoom;
    fact->~TFact();
    if (room <= kPooledRoom) kPutBlock[room](fact);
    else ::operator delete(static_cast<void*>(fact));
}

// fValues starts out pointing behind the fact; with a template the constructor records its layout
// and makes one unset value per slot.
TFact::TFact(IFactTemplate tpl, uint32_t room) : fTemplate(std::move(tpl)), fValues(Behind()), fRoom(room) {
    if (fTemplate) {
        fLayout = fTemplate->LayoutRef();
        ResetValues(size_t(fLayout->Count()));
    }
}

TFact::~TFact() { DropValues(); }

// Values in the block are destroyed in place, last first, and the block is kept. An array of their
// own is freed and fValues points behind the fact again, so the next ResetValues starts from the
// block.
void TFact::DropValues() const noexcept {
    if (fValues == Behind()) {
        for (uint32_t i = fCount; i-- > 0;) fValues[i].~IIEValue();
    } else {
        delete[] fValues;
        fValues = Behind();
    }
    fCount = 0;
}

// More values than the block's room go to a new array of unset values; otherwise they are
// constructed in the block. Example: with room 3, n = 5 allocates an array of 5.
void TFact::ResetValues(size_t n) const {
    DropValues();
    if (n > fRoom) fValues = new IIEValue[n];
    else
        for (size_t i = 0; i < n; ++i) new (&fValues[i]) IIEValue();
    fCount = uint32_t(n);
}

// Moves the values from the layout they were stored in to the template's current one, matching
// slots by name. A slot the new layout lacks loses its value, and a slot it adds stays unset and
// later reads its default. The value hash is reset.
void TFact::SyncLayout() const {
    const TRef<TSlotLayout>& now = fTemplate->LayoutRef();
    std::vector<IIEValue> values(size_t(now->Count()));
    // The bound on fCount keeps the loop within the values actually held; without a previous
    // layout nothing is carried over.
    if (fLayout)
        for (int i = 0; i < fLayout->Count() && i < int(fCount); ++i) {
            const int j = now->IndexOf(fLayout->Slot(i)->Name());
            if (j >= 0) values[size_t(j)] = std::move(fValues[size_t(i)]);
        }
    ResetValues(values.size());
    for (size_t i = 0; i < values.size(); ++i) fValues[i] = std::move(values[i]);
    fLayout = now;
    fValueHash = 0;
}

// The default's copy is stored in the unset slot (fValues is mutable), so it is copied once and
// later reads return the stored value. A slot without a default gets NilValue.
const IIEValue& TFact::DefaultAt(int position) const {
    IIEValue& v = fValues[size_t(position)];
    v = CopyStoredValue(fLayout->Slot(position)->SlotDefault());
    if (!v) v = NilValue();
    return v;
}

// Syncing first makes the position one of the current layout; the cached hash is reset because a
// slot changed.
void TFact::SetValueAt(int position, IIEValue value) {
    if (fTemplate && fLayout.Get() != fTemplate->Layout()) SyncLayout();
    ShareStored(value);
    fValues[size_t(position)] = std::move(value);
    fValueHash = 0;
}

// Unlike SyncLayout, this fills slots the new template adds with copies of their defaults (or nil)
// instead of leaving them unset. The old values are first brought to the old template's current
// layout, so their positions match fLayout.
void TFact::SetTemplate(IFactTemplate tpl) {
    if (tpl == fTemplate) return;
    fValueHash = 0;
    if (!tpl) {
        fTemplate = nullptr;
        fLayout = nullptr;
        ResetValues(0);
        return;
    }
    if (fTemplate && fLayout.Get() != fTemplate->Layout()) SyncLayout();
    const TSlotLayout& now = *tpl->Layout();
    std::vector<IIEValue> values(size_t(now.Count()));
    if (fLayout)
        for (int i = 0; i < fLayout->Count(); ++i) {
            const int j = now.IndexOf(fLayout->Slot(i)->Name());
            if (j >= 0) values[size_t(j)] = std::move(fValues[size_t(i)]);
        }
    for (int j = 0; j < now.Count(); ++j)
        if (!values[size_t(j)]) {
            values[size_t(j)] = CopyStoredValue(now.Slot(j)->SlotDefault());
            if (!values[size_t(j)]) values[size_t(j)] = NilValue();
        }
    fTemplate = std::move(tpl);
    fLayout = fTemplate->LayoutRef();
    ResetValues(values.size());
    for (size_t i = 0; i < values.size(); ++i) fValues[i] = std::move(values[i]);
}

// ---------------------------------------------------------------- slots by name

const IIEValue& TFact::GetSlotValue(const TIEName& name) const {
    if (!fTemplate) TemplateMissing();
    const int pos = fTemplate->SlotIndex(name);
    if (pos < 0) throw EIEException(Format("No such slot name: \"%s\"", name));
    return ValueAt(pos);
}

IIEValue TFact::FindSlotValue(const TIEName& name) const {
    if (!fTemplate) TemplateMissing();
    const int pos = fTemplate->SlotIndex(name);
    return pos < 0 ? IIEValue() : ValueAt(pos);
}

// Unlike FindSlotValue, a fact without a template answers nullptr here instead of throwing.
TRef<TIEValue> TFact::SlotValueByName(const std::string& slot) const {
    if (!fTemplate) return nullptr;
    const int pos = fTemplate->SlotIndex(slot);
    return pos < 0 ? IIEValue() : ValueAt(pos);
}

void TFact::SetSlotValue(const TIEName& name, const IIEValue& value) {
    if (!fTemplate) TemplateMissing();
    const int pos = fTemplate->SlotIndex(name);
    if (pos < 0) throw EIEException(Format("No such slot name: \"%s\"", name));
    SetSlotValueAt(pos, value);
}

// A null value is stored as NilValue. Checks run only when the template has an owner with dynamic
// type checks on; otherwise the value is stored as given.
void TFact::SetSlotValueAt(int pos, const IIEValue& value) {
    if (!fTemplate) TemplateMissing();
    const TFactSlot& slot = *fTemplate->Slot(pos);
    IIEValue v = value ? value : NilValue();
    IFactOwner* engine = fTemplate->Owner();
    if (engine && engine->DynamicTypeChecks()) {
        const IIEDefinedType& type = slot.ExtendedTypeInfo();
        // A fuzzy type accepts texts as values still to be read, so a text
        // for a fuzzy slot is read into its fuzzy set here whether or not
        // the type refuses it.
        if ((v->Is(TIEType::dtAtom) || v->Is(TIEType::dtString)) && slot.IsFuzzy() && type &&
            type->FuzzyVariable() && !v->Text().empty()) {
            v = IIEValue(new TIEValue(type->FuzzyVariable()->EvalExpression(v->Text())));
        } else if (!slot.IsValidValue(v)) {
            // Example: 3 for a slot that refuses integers but whose type includes floats is stored
            // as 3.0. Any other refused value throws the slot's type error text.
            if (v->Is(TIEType::dtInteger) && slot.SlotType().Contains(TIEType::dtFloat))
                v = MakeFloat(double(v->RawInteger()));
            else
                throw EIEException(slot.TypeErrorText(v));
        }
    }
    SetValueAt(pos, std::move(v));
}

// ---------------------------------------------------------------- hash, equality

uint32_t TFact::ValueHash() const {
    // 0 is "not computed": a fact whose hash is 0 computes it every time.
    if (fValueHash) return fValueHash;
    // Chains HashPrintForm over the slots in order, starting from 0. ValueAt fills defaults first,
    // so an unset slot hashes like one holding its default.
    uint32_t h = 0;
    for (int i = 0; i < SlotCount(); ++i)
        if (const IIEValue& v = ValueAt(i)) h = HashPrintForm(*v, h);
    fValueHash = h;
    return h;
}

uint32_t TFact::IndexHash() const {
    // Starts from the template's address, so facts of different templates start from different
    // seeds. Then each slot folds in as h * 31 + its FastHashCode, and a list's items fold in one
    // by one, so (a b) and (b a) give different keys.
    uint32_t h = uint32_t(reinterpret_cast<uintptr_t>(fTemplate.Get()) >> 4);
    for (int i = 0; i < SlotCount(); ++i) {
        const IIEValue& v = ValueAt(i);
        if (v && v->Is(TIEType::dtList) && v->RawList()) {
            // In order: a list's own hash (a sum) ignores it.
            for (const IIEValue& e : *v->RawList()) h = h * 31u + (e ? e->FastHashCode() : 0u);
            h = h * 31u + uint32_t(v->RawList()->Count());
        } else {
            h = h * 31u + (v ? v->FastHashCode() : 0u);
        }
    }
    return h;
}

uint32_t TFact::HashCode() const {
    // The template's hash times 31 plus the value hash; a fact without a template counts its
    // template part as 0.
    const uint32_t t = fTemplate ? fTemplate->HashCode() : 0u;
    return t * 31u + ValueHash();
}

bool TFact::Equals(const TFact* other) const {
    if (other == this) return true;
    // Facts of different template objects are never equal, even with the same name and values. Two
    // facts without a template are equal.
    if (!other || other->fTemplate != fTemplate) return false;
    if (!fTemplate) return true;
    const bool fuzzy = fTemplate->HasFuzzySlots();
    // Cached hashes cover every slot, so they decide only without fuzzy slots.
    if (!fuzzy && fValueHash && other->fValueHash && fValueHash != other->fValueHash) return false;
    for (int i = 0; i < SlotCount(); ++i) {
        // Fuzzy slots are skipped, so facts that differ only in fuzzy values count as equal.
        if (fuzzy && fTemplate->Slot(i)->IsFuzzy()) continue;
        const IIEValue& a = ValueAt(i);
        const IIEValue& b = other->ValueAt(i);
        // The same object, or both null, is equal without a call; one null and one set is unequal.
        if (a == b) continue;
        if (!a || !b || !a->Equals(b.Get())) return false;
    }
    return true;
}

bool TFact::FactEquals(const IFact& other) const {
    // An IFact of another class casts to nullptr, which Equals answers with false.
    return Equals(dynamic_cast<const TFact*>(&other));
}

// ---------------------------------------------------------------- copying

TRef<TFact> TFact::Clone() const {
    TRef<TFact> copy = New(fTemplate);
    copy->Assign(*this);
    return copy;
}

TRef<TFact> TFact::Instantiate(TIEContext* context) const {
    // The source is synced first so that its count and positions match the layout the copy takes
    // over.
    if (fTemplate && fLayout.Get() != fTemplate->Layout()) SyncLayout();
    TRef<TFact> copy = New(fTemplate);
    copy->fLayout = fLayout;
    if (copy->fCount != fCount) copy->ResetValues(fCount);  // New made the layout's count
    copy->fIndex = fIndex;
    copy->fTag = fTag;
    for (size_t i = 0; i < fCount; ++i) {
        const IIEValue& v = fValues[i];
        // An unset slot resolves a copy of its default, as a clone would.
        IIEValue& slot = copy->fValues[i];
        slot = v ? ResolveCopy(v, context) : ResolveValue(copy->ValueAt(int(i)), context);
        ShareStored(slot);
    }
    return copy;
}

// The copy holds the same value objects, so the cached hash is carried over instead of being
// recomputed.
TRef<TFact> TFact::ShallowCopy() const {
    if (fTemplate && fLayout.Get() != fTemplate->Layout()) SyncLayout();
    TRef<TFact> copy = New(fTemplate);
    if (copy->fCount != fCount) copy->ResetValues(fCount);  // New made the layout's count
    for (size_t i = 0; i < fCount; ++i) copy->fValues[i] = fValues[i];
    copy->fIndex = fIndex;
    copy->fTag = fTag;
    copy->fValueHash = fValueHash;
    return copy;
}

// The TSplit record is made on first use only, and it holds a counted reference to the origin.
void TFact::SetSplitOrigin(TFact* origin, uint32_t variant) {
    if (!fSplit) fSplit = std::make_unique<TSplit>();
    fSplit->Origin = TRef<TFact>(origin);
    fSplit->Variant = variant;
}

// When this fact's template has an owner and the source's template has another owner, or none, the
// source is rebuilt by name and printed text in this engine. Otherwise the template is shared and
// each value is stored as a copy.
void TFact::Assign(const TFact& source) {
    if (&source == this) return;
    IFactOwner* target = fTemplate ? fTemplate->Owner() : nullptr;
    IFactOwner* from = source.fTemplate ? source.fTemplate->Owner() : nullptr;
    if (target && source.fTemplate && target != from) {
        // Another engine's fact: its template and values are re-created here.
        if (!target->FindTemplate(source.fTemplate->Name())) {
            IFactTemplate copy(new TFactTemplate(target, source.fTemplate->Name()));
            copy->Assign(*source.fTemplate);
            target->AddTemplate(copy);
        }
        // ParseFact builds the fact in this engine. Its values are taken over by reference, since
        // the parsed fact is dropped afterwards.
        TRef<TFact> parsed = target->ParseFact(source.PrintForm());
        if (parsed->fTemplate && parsed->fLayout.Get() != parsed->fTemplate->Layout()) parsed->SyncLayout();
        fTemplate = parsed->fTemplate;
        fLayout = parsed->fLayout;
        ResetValues(parsed->fCount);
        for (size_t i = 0; i < fCount; ++i) fValues[i] = parsed->fValues[i];
    } else {
        if (source.fTemplate && source.fLayout.Get() != source.fTemplate->Layout()) source.SyncLayout();
        fTemplate = source.fTemplate;
        fLayout = source.fLayout;
        ResetValues(source.fCount);
        for (size_t i = 0; i < fCount; ++i) fValues[i] = CopyStoredValue(source.fValues[i]);
    }
    // Both paths keep the index and tag; the hash is recomputed on demand.
    fIndex = source.fIndex;
    fTag = source.fTag;
    fValueHash = 0;
}

// Only the very same template object is accepted. Values go through SetValueAt, which syncs the
// layout and resets the hash.
void TFact::AssignValues(const TFact& source) {
    if (!fTemplate || !source.fTemplate) TemplateMissing();
    if (fTemplate != source.fTemplate)
        throw EIEException(Format("Unable to assign slot values, fact templates are different: %s and %s",
                                  fTemplate->Name(), source.fTemplate->Name()));
    for (int i = 0; i < source.SlotCount(); ++i) SetValueAt(i, CopyStoredValue(source.ValueAt(i)));
}

// Only a slot whose resolved value is a different object is written. When nothing changes, the
// fact keeps its value objects and its cached hash.
void TFact::ResolveValues(TIEContext* context) {
    for (int i = 0; i < SlotCount(); ++i) {
        const IIEValue& v = ValueAt(i);
        IIEValue r = ResolveValue(v, context);
        if (r != v) SetValueAt(i, std::move(r));
    }
}

// ---------------------------------------------------------------- text

std::string TFact::PrintForm() const { return PrintForm(false); }

// An implied template's fact prints its value at position 0 after the name. Other facts print
// (name (slot value) …), leaving out slots whose printed value is empty.
std::string TFact::PrintForm(bool withPrefix) const {
    std::string s = "(";
    if (fTemplate) {
        s += fTemplate->Name();
        if (fTemplate->IsImplied()) {
            const std::string t = ValueAt(0)->PrintForm();
            if (!t.empty()) s += " " + t;
        } else {
            for (int i = 0; i < SlotCount(); ++i) {
                const std::string t = ValueAt(i)->PrintForm();
                if (!t.empty()) s += " (" + fTemplate->Slot(i)->Name() + " " + t + ")";
            }
        }
    }
    s += ")";
    if (!withPrefix) return s;
    IFactOwner* engine = fTemplate ? fTemplate->Owner() : nullptr;
    // Without an engine the index is printed unpadded.
    if (!engine) return "f-" + std::to_string(fIndex) + " " + s;
    // w is the digit count of the next fact index. Example: with NextFactIndex 1234, w is 4, the
    // format is "%s%4.4d %s", and fact 7 prints as "f-0007 (…)".
    const std::string w = std::to_string(std::to_string(std::abs(int64_t(engine->NextFactIndex()))).size());
    return Format("%s%" + w + "." + w + "d %s", "f-", fIndex, s);
}

}  // namespace ie

namespace ie {

IIEValue TSlotRef::NameValue(const std::string& name) { return SharedName(name); }

// A function-local static, so Name() can answer a reference even when no name is set.
const std::string& TSlotRef::NoName() noexcept {
    static const std::string none;
    return none;
}

// Looks the slot up by name in the fact's current layout, syncing the fact first, and caches that
// layout and position for Read's fast path. A missing slot clears the cache, so the next read
// looks it up again.
const TIEValue* TSlotRef::ReadSlow(const TFact& fact) const {
    if (!fact.Template()) return nullptr;
    const TSlotLayout& layout = fact.CurrentLayout();
    const int position = layout.IndexOf(Name());
    if (position < 0) {
        fLayout = nullptr;
        return nullptr;
    }
    // The counted reference is replaced only when the layout differs, so repeated slow reads of
    // one layout leave it untouched.
    if (fLayout.Get() != &layout) fLayout = TRef<TSlotLayout>(const_cast<TSlotLayout*>(&layout));
    fPosition = position;
    return fact.ValueAtCurrent(position);
}

}  // namespace ie
