// What facts, templates, slots, fact sets and patterns need of the engine
// that owns them. The engine implements it; everything here reaches the
// engine only through this interface, so these classes do not depend on it.
// Owners are plain (not counted) pointers: the engine holds its templates and
// fact sets, and detaches them (SetOwner/SetEngine(nullptr)) before it goes.
#pragma once

#include <cstdint>
#include <string>

#include "types/DefinedType.h"
#include "values/Value.h"

namespace ie {

class TIEContext;
class TFact;
class TFactSet;
class TFactSlot;
class TFactTemplate;

class IFactOwner : public IDefinedTypeOwner {
public:
    // The engine's TypeChecks contains tcDynamic: slot values and defaults
    // are checked when they are set.
    virtual bool DynamicTypeChecks() const = 0;
    // The index the next assertion gets; its digit count is the width of
    // printed fact indices ("f-007").
    virtual int32_t NextFactIndex() const = 0;
    // The root evaluation context: dynamic defaults, fact-set resolution.
    virtual TIEContext* OwnerContext() = 0;

    // A template of this owner is about to be renamed; the owner re-files it
    // (and may refuse by raising).
    virtual void TemplateRenaming(TFactTemplate& tpl, const std::string& newName) = 0;
    virtual TRef<TFactTemplate> FindTemplate(const std::string& name) = 0;
    // Files a template created while copying into this owner.
    virtual void AddTemplate(const TRef<TFactTemplate>& tpl) = 0;
    virtual IIEDefinedType FindDefinedType(const std::string& name) = 0;

    // Reads one fact from its text (fact sets, copies between engines).
    virtual TRef<TFact> ParseFact(const std::string& text) = 0;
    // Reads a slot value from its printed text (defaults re-created when a
    // slot is copied between engines).
    virtual IIEValue ParseSlotValue(TFactSlot& slot, const std::string& text) = 0;
    // Asserts a fact; the new index, or -1 when refused as a duplicate.
    virtual int32_t AssertFact(const TRef<TFact>& fact) = 0;

    // A fact set joined or left this owner's fact-set list.
    virtual void FactSetAdded(TFactSet& set) = 0;
    virtual void FactSetRemoved(TFactSet& set) = 0;
};

}  // namespace ie
