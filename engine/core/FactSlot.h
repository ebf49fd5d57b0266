// One slot of a fact template: its name, allowed kinds, default value,
// optional defined type and the dynamic-default flag.
#pragma once

#include <cstdint>
#include <string>

#include "types/DefinedType.h"
#include "values/Value.h"

namespace ie {

class TFactSlot;
class TFactTemplate;
class IFactOwner;

using IFactSlot = TRef<TFactSlot>;
using TIEName = std::string;

enum class TTemplateSlotType : uint8_t { tstSlot, tstMultiSlot };

// Names of the implied template's slot and comment.
inline const char* const kImpliedSlotName = "__Data";
inline const char* const kImpliedComment = "(Implied)";

// SingleFieldKinds plus MultifieldKinds: the kinds of a plain multislot.
inline constexpr TIETypes AnyMultislotKinds = SingleFieldKinds + MultifieldKinds;
// Kinds whose defaults are re-read from text when a slot changes engines.
inline constexpr TIETypes RecreatedOnCopyKinds{TIEType::dtFunCall, TIEType::dtFact, TIEType::dtFuzzy};

// Raises "%s contains unexpected character: \"%c\"" for a name holding any of
// the characters the construct language reserves.
void CheckConstructName(const std::string& name);

// A value as stored in a fact or a slot: shared constants stay shared, a
// small integer or symbol becomes its shared value, a multifield gets a vector of its
// own, a call a call of its own, anything else a fresh value.
IIEValue CopyStoredValue(const IIEValue& v);

class TFactSlot : public TCounted {
public:
    explicit TFactSlot(TFactTemplate* owner = nullptr);
    ~TFactSlot() override = default;
    TFactSlot(const TFactSlot&) = delete;
    TFactSlot& operator=(const TFactSlot&) = delete;

    const TIEName& Name() const noexcept { return fName; }
    void SetName(const TIEName& name);
    TIETypes SlotType() const noexcept { return fSlotType; }
    void SetSlotType(TIETypes kinds);
    const IIEValue& SlotDefault() const noexcept { return fDefault; }
    void SetSlotDefault(const IIEValue& value);
    const IIEDefinedType& ExtendedTypeInfo() const noexcept { return fTypeInfo; }
    void SetExtendedTypeInfo(IIEDefinedType type);
    bool DefaultDynamic() const noexcept { return fDefaultDynamic; }
    void SetDefaultDynamic(bool v) noexcept { fDefaultDynamic = v; }
    int32_t Tag() const noexcept { return fTag; }
    void SetTag(int32_t tag) noexcept { fTag = tag; }

    TFactTemplate* OwnerTemplate() const noexcept { return fOwner; }
    // Set by the template that files the slot; cleared when it lets go.
    void SetOwnerTemplate(TFactTemplate* owner) noexcept { fOwner = owner; }
    std::string OwnerTemplateName() const;
    // The engine of the owner template, if any.
    IFactOwner* Engine() const noexcept;

    bool IsMultislot() const noexcept { return fSlotType.Contains(TIEType::dtMultiSlot); }
    bool IsFuzzy() const noexcept { return fSlotType.Contains(TIEType::dtFuzzy); }
    TTemplateSlotType Shape() const noexcept {
        return IsMultislot() ? TTemplateSlotType::tstMultiSlot : TTemplateSlotType::tstSlot;
    }

    bool IsValidValue(const IIEValue& value) const;
    // The explanation of a refused value, wrapped "%s for %s slot"; empty
    // for a valid value.
    std::string TypeErrorText(const IIEValue& value) const;
    IIEValue CreateDefaultValue(bool isMultislot);
    // With dynamic checks on, raises "Value \"%s\" is not valid, %s" for a
    // value the slot refuses.
    void CheckValue(const IIEValue& value) const;

    bool Equals(const TFactSlot* other) const;
    // Copies name, kinds, default, defined type, flag and tag. Into a slot of
    // another engine the defined type is looked up there by name and
    // defaults of re-created kinds are re-read from their text.
    void Assign(const TFactSlot& source);
    IFactSlot Clone() const;
    // "(slot name ...)" / "(multislot name ...)" as the template prints it.
    std::string PrintForm() const;

private:
    bool KindsAccept(const TIEValue& v) const;
    std::string DefaultPart() const;

    TFactTemplate* fOwner = nullptr;
    IIEValue fDefault;
    TIEName fName;
    TIETypes fSlotType = SingleFieldKinds;
    int32_t fTag = 0;
    IIEDefinedType fTypeInfo;
    bool fDefaultDynamic = false;
};

}  // namespace ie
