// Fact templates (`deftemplate`): named slots in a fixed order. The slot
// order (names ascending) is the template's order everywhere: printed forms,
// hash codes, and the positions at which facts store their values, so the
// matcher reads a slot by position without touching its name.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/FactSlot.h"

namespace ie {

class TFact;
class TFactTemplate;
class IFactOwner;

using IFactTemplate = TRef<TFactTemplate>;

// The slots of a template in template order with a name index. A layout is
// never changed once built: a template that gains, loses or renames a slot
// gets a new layout, and facts built against the old one notice the change
// by comparing pointers and re-map their values by name.
class TSlotLayout final : public TCounted {
public:
    TSlotLayout();
    // Unique for the life of the process (never reused like an address), so
    // a cached slot position can be keyed by it.
    uint64_t Serial() const noexcept { return fSerial; }
    int Count() const noexcept { return int(fSlots.size()); }
    // Replaced in its template (or the template is gone): facts still
    // ordered by it must be brought up to date before they are read.
    bool Retired() const noexcept { return fRetired; }
    const IFactSlot& Slot(int position) const { return fSlots[size_t(position)]; }
    const std::vector<IFactSlot>& Slots() const noexcept { return fSlots; }
    // The slot's name as it was when the layout was built, as a shared
    // symbol value (patterns keep it instead of a copy of the text).
    const IIEValue& NameValue(int position) const { return fNames[size_t(position)]; }
    // Exact, case-sensitive; -1 when absent.
    int IndexOf(const std::string& name) const {
        auto it = fIndex.find(name);
        return it == fIndex.end() ? -1 : it->second;
    }

private:
    friend class TFactTemplate;
    std::vector<IFactSlot> fSlots;
    std::vector<IIEValue> fNames;
    std::unordered_map<std::string, int> fIndex;
    uint64_t fSerial;
    bool fRetired = false;
};

// The template order of two slot names: ascending, letters compared without
// case; names equal but for case fall back to byte order.
bool SlotNameLess(const std::string& a, const std::string& b);

class TFactTemplate : public TCounted {
public:
    explicit TFactTemplate(IFactOwner* owner = nullptr, const TIEName& name = TIEName());
    ~TFactTemplate() override;
    TFactTemplate(const TFactTemplate&) = delete;
    TFactTemplate& operator=(const TFactTemplate&) = delete;

    // A template for ordered facts: one multislot "__Data", comment "(Implied)".
    static IFactTemplate CreateImplied(IFactOwner* owner, const TIEName& name);

    // ---- properties
    const TIEName& Name() const noexcept { return fName; }
    void SetName(const TIEName& name);
    const std::string& Comment() const noexcept { return fComment; }
    void SetComment(const std::string& c) { fComment = c; }
    const IFactTemplate& Parent() const noexcept { return fParent; }
    void SetParent(IFactTemplate parent) { fParent = std::move(parent); }
    bool BackwardChaining() const noexcept { return fBackwardChaining; }
    void SetBackwardChaining(bool v) noexcept { fBackwardChaining = v; }
    int32_t Tag() const noexcept { return fTag; }
    void SetTag(int32_t tag) noexcept { fTag = tag; }
    IFactOwner* Owner() const noexcept { return fOwner; }
    void SetOwner(IFactOwner* owner) noexcept { fOwner = owner; }

    // ---- slots
    IFactSlot AddSlot(const TIEName& name, const IIEValue& def);
    IFactSlot AddMultiSlot(const TIEName& name, const IIEValue& def);
    // Files a copy of the slot (replacing a slot of the same name); answers the copy.
    IFactSlot AddSlotObject(const IFactSlot& slot);
    void RemoveSlot(const TIEName& name);
    void ClearSlots();
    // Raises "No such slot name: \"%s\"".
    const IFactSlot& SlotByName(const TIEName& name) const;
    // nullptr when absent.
    TFactSlot* FindSlot(const TIEName& name) const;
    TFactSlot* SlotWithTag(int32_t tag) const;
    bool HasSlot(const TIEName& name) const { return fLayout->IndexOf(name) >= 0; }
    int SlotCount() const noexcept { return fLayout->Count(); }
    const IFactSlot& Slot(int position) const { return fLayout->Slot(position); }
    // Position of a slot in template order; -1 when absent.
    int SlotIndex(const TIEName& name) const { return fLayout->IndexOf(name); }
    const TSlotLayout* Layout() const noexcept { return fLayout.Get(); }
    const TRef<TSlotLayout>& LayoutRef() const noexcept { return fLayout; }

    bool IsImplied() const noexcept { return fImplied; }
    bool HasFuzzySlots() const;
    uint32_t HashCode() const;

    // ---- facts
    TRef<TFact> CreateFact();
    void FillDefaults(TFact& fact);

    // ---- comparison, copying, text
    bool Equals(const TFactTemplate* other) const;
    IFactTemplate Clone() const;
    void Assign(const TFactTemplate& source);
    std::string PrintForm() const;

    // ---- called by the template's slots
    // Re-files a slot under the name it now carries; raises "Index does not
    // match fact slot name: %s and %s" when the slot carries another name.
    void RefileSlot(const TIEName& name, TFactSlot& slot);
    void SlotDefaultChanged(TFactSlot& slot);
    void SlotTypeChanged(TFactSlot& slot);

private:
    IFactSlot NewSlot(const TIEName& name, TIETypes kinds, const IIEValue& def);
    // Installs a new slot list (sorted here) as the current layout.
    void SetSlots(std::vector<IFactSlot> slots);
    void FileSlot(IFactSlot slot);

    bool fBackwardChaining = false;
    IFactTemplate fParent;
    std::string fComment;
    TRef<TSlotLayout> fLayout;
    TIEName fName;
    bool fImplied = false;
    IFactOwner* fOwner = nullptr;
    int32_t fTag = 0;
    mutable bool fHashDirty = true;
    mutable bool fHasFuzzyDirty = true;
    mutable bool fHasFuzzy = false;
    mutable uint32_t fHash = 0;
};

// 32-bit hash over every byte (h * 31 + byte, wrapping): template and fact
// hash codes.
uint32_t FullStringHash(const std::string& s, uint32_t seed = 0);

}  // namespace ie
