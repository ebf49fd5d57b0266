// Facts: one value per slot of their template, an index given by the engine
// on assertion, and a hash code for duplicate detection. Values are kept in
// template order, so a slot is read by position with no string work.
#pragma once

#include <new>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/FactTemplate.h"
#include "values/BlockPool.h"
#include "values/ValueInterfaces.h"

namespace ie {

class TIEContext;
class TIEToken;

class TFact final : public IFact {
public:
    // A fact of the template with every slot still unset (unset slots read as
    // a copy of their default); CreateFact of the template fills them.
    static TRef<TFact> New(IFactTemplate tpl = nullptr);
    ~TFact() override;
    // Facts are made by the million: a fact and its slot values are one
    // block from a free list (see New), given back here.
    void operator delete(TFact* fact, std::destroying_delete_t);
    TFact(const TFact&) = delete;
    TFact& operator=(const TFact&) = delete;

    // ---- IFact
    // The form without the "f-" prefix.
    std::string PrintForm() const override;
    uint32_t HashCode() const override;
    bool FactEquals(const IFact& other) const override;
    int32_t FactIndex() const override { return fIndex; }
    // nullptr when the fact has no template or the template no such slot.
    TRef<TIEValue> SlotValueByName(const std::string& slot) const override;

    // ---- template
    const IFactTemplate& Template() const noexcept { return fTemplate; }
    // Keeps the values of slots the new template also has, gives the others
    // copies of their defaults; nullptr drops every value.
    void SetTemplate(IFactTemplate tpl);

    // ---- slots by name
    // Raises "Fact Template is missing" / "No such slot name: \"%s\"".
    const IIEValue& GetSlotValue(const TIEName& name) const;
    // As GetSlotValue, but nullptr for a slot the template lacks.
    IIEValue FindSlotValue(const TIEName& name) const;
    // Stores a value (nullptr stores NilValue). With dynamic type checks an
    // integer for a float slot becomes a float, a text for a fuzzy slot is
    // read as a fuzzy expression, anything else refused raises the slot's
    // type error text.
    void SetSlotValue(const TIEName& name, const IIEValue& value);
    // SetSlotValue for the slot at a position of the template.
    void SetSlotValueAt(int position, const IIEValue& value);

    // ---- slots by position (template order)
    int SlotCount() const noexcept { return int(fCount); }
    const IIEValue& ValueAt(int position) const {
        if (fTemplate && fLayout.Get() != fTemplate->Layout()) SyncLayout();
        const IIEValue& v = fValues[size_t(position)];
        return v ? v : DefaultAt(position);
    }
    // The layout the values are ordered by, brought up to date first.
    const TSlotLayout& CurrentLayout() const {
        if (fTemplate && fLayout.Get() != fTemplate->Layout()) SyncLayout();
        return *fLayout;
    }
    // The layout the values are ordered by now, possibly retired (nullptr:
    // no template). A layout not retired is its template's current one.
    const TSlotLayout* RawLayout() const noexcept { return fLayout.Get(); }
    // The value at a position of the current layout, for a reader that has
    // just resolved the position against CurrentLayout().
    [[gnu::always_inline]] const TIEValue* ValueAtCurrent(int position) const {
        const IIEValue& v = fValues[size_t(position)];
        return v ? v.Get() : DefaultAt(position).Get();
    }
    // Stores without checks (the matcher's copies, filling defaults).
    void SetValueAt(int position, IIEValue value);

    void SetFactIndex(int32_t index) noexcept { fIndex = index; }
    int32_t Tag() const noexcept { return fTag; }
    void SetTag(int32_t tag) noexcept { fTag = tag; }

    // The fact base's duplicate index key: equal facts (Equals, without
    // fuzzy slots) have equal keys. Cheaper than HashCode, which hashes the
    // printed form.
    uint32_t IndexHash() const;
    // Same object, or same template object and equal values in every slot
    // that is not fuzzy.
    bool Equals(const TFact* other) const;
    // A fact with copies of every value, the index and the tag.
    TRef<TFact> Clone() const;
    // The fact Clone() followed by ResolveValues(context) gives, without
    // copying the calls and variables that evaluation replaces.
    TRef<TFact> Instantiate(TIEContext* context) const;
    // A fact sharing this fact's value objects (for the matcher's split copies).
    TRef<TFact> ShallowCopy() const;
    // A split copy remembers the asserted fact it was taken from and which
    // of its splits it is (the variant tells the copies of one fact apart).
    void SetSplitOrigin(TFact* origin, uint32_t variant);
    // The token the network made when the fact was asserted, while it lives
    // (not counted: the token forgets itself here when freed). A retraction
    // travels with that very token, which the memories hold, so they find
    // it without a lookup.
    TIEToken* SentToken() const noexcept { return fSentToken; }
    void SetSentToken(TIEToken* t) noexcept { fSentToken = t; }
    // The asserted fact behind this one (itself unless a split copy).
    TFact* Origin() noexcept { return fSplit ? fSplit->Origin.Get() : this; }
    uint32_t SplitVariant() const noexcept { return fSplit ? fSplit->Variant : 0; }
    // Copies template, values, index and tag; a fact of another engine is
    // re-read from its text in this fact's engine.
    void Assign(const TFact& source);
    // Copies every value from a fact of the same template.
    void AssignValues(const TFact& source);

    // With the prefix: "f-" and the index zero-padded to the digit count of
    // the engine's next fact index, a blank, then the plain form.
    std::string PrintForm(bool withPrefix) const;

    // Replaces variables and calls among the values by their values in the
    // context (multifield results of calls are spliced into multifields).
    void ResolveValues(TIEContext* context);

private:
    TFact(IFactTemplate tpl, uint32_t room);
    // The values right behind the fact in its block (`fRoom` of them).
    IIEValue* Behind() const noexcept { return reinterpret_cast<IIEValue*>(const_cast<TFact*>(this) + 1); }
    // Makes the fact hold `n` values, all unset (the old ones dropped).
    void ResetValues(size_t n) const;
    void DropValues() const noexcept;
    void SyncLayout() const;
    const IIEValue& DefaultAt(int position) const;
    uint32_t ValueHash() const;
    void Invalidate() noexcept { fValueHash = 0; }

    int32_t fIndex = -1;  // first: it fills the base's padding
    IFactTemplate fTemplate;
    // The layout the values are ordered by (see TSlotLayout).
    mutable TRef<TSlotLayout> fLayout;
    // The slot values, in the block behind the fact (a read of a slot then
    // touches the fact's own lines, not a second object); a template that
    // grows past that room moves them to an array of their own.
    mutable IIEValue* fValues = nullptr;
    mutable uint32_t fCount = 0;
    const uint32_t fRoom;
    TIEToken* fSentToken = nullptr;
    int32_t fTag = 0;
    mutable uint32_t fValueHash = 0;  // 0: not computed
    // Split copies only: most facts pay one pointer for it.
    struct TSplit {
        TRef<TFact> Origin;
        uint32_t Variant = 0;
    };
    std::unique_ptr<TSplit> fSplit;
};

using IFactRef = TRef<TFact>;

// A slot named once and read from many facts: the position is looked up by
// name the first time a fact of a given layout is read and then reused, so
// facts of one template are read by position only (facts of a template that
// extends another may order their slots differently; they get their own
// lookup).
class TSlotRef {
public:
    TSlotRef() = default;
    explicit TSlotRef(const std::string& name) : fName(NameValue(name)) {}
    const std::string& Name() const noexcept { return fName ? fName->Text() : NoName(); }
    void SetName(const std::string& name) {
        fName = NameValue(name);
        fLayout = nullptr;
    }
    // The slot's value in the fact; nullptr when the fact has no such slot.
    // A fact of the layout read last (still current) costs one comparison:
    // the matcher reads facts of one template over and over.
    [[gnu::always_inline]] const TIEValue* Read(const TFact& fact) const {
        const TSlotLayout* layout = fact.RawLayout();
        if (layout && layout == fLayout.Get() && !layout->Retired()) return fact.ValueAtCurrent(fPosition);
        return ReadSlow(fact);
    }

private:
    const TIEValue* ReadSlow(const TFact& fact) const;
    // The name as a shared symbol value (nodes, tests and firings of a
    // rule base name the same few slots thousands of times).
    static IIEValue NameValue(const std::string& name);
    static const std::string& NoName() noexcept;

    IIEValue fName;
    // Held, so that its address is never another layout's; set only when
    // the slot exists in it.
    mutable TRef<TSlotLayout> fLayout;
    mutable int fPosition = -1;
};

// A value with its variables and calls evaluated in the context.
IIEValue ResolveValue(const IIEValue& value, TIEContext* context);

}  // namespace ie
