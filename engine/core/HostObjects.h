// The host's object model as the object package sees it: classes found by
// name, objects created and destroyed, components owned by components,
// published properties read and written by name, and actions. The engine
// holds one IHostObjects set by its host; the terminal shell offers a small
// model of its own (core/BasicHostObjects.h), the windows one over their
// widgets.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "values/ValueInterfaces.h"

namespace ie {

class THostObject;

// A class of the host; `dtClass` values refer to it. A class lives as long
// as the host that answered it.
class THostClass : public TIEClass {
public:
    // The class this one derives from; nullptr for a root class.
    virtual const THostClass* ParentClass() const = 0;
    // True for this class and for every class derived from it.
    bool InheritsFrom(const THostClass& ancestor) const;
};

// How a published property's value reads as a value of the language.
enum class THostPropertyKind : uint8_t {
    hpkBoolean,      // TRUE / FALSE
    hpkInteger,      // integer
    hpkFloat,        // float
    hpkString,       // string
    hpkEnumeration,  // atom: the name of the member
    hpkObject,       // object value (not owned)
    hpkOther,        // anything else: read as its text, never set
};

struct THostProperty {
    std::string Name;
    THostPropertyKind Kind = THostPropertyKind::hpkOther;
    // The host's name of the property's type (for messages).
    std::string TypeName;
    bool Writable = false;
};

// A property value as the host gives and takes it: hpkBoolean -> bool,
// hpkInteger -> int64_t, hpkFloat -> double, hpkString, hpkEnumeration and
// hpkOther -> std::string, hpkObject -> THostObject* (nullptr for none);
// monostate for no value.
using THostValue = std::variant<std::monostate, bool, int64_t, double, std::string, THostObject*>;

// An object of the host; `dtObject` values refer to it without owning it.
// Because it is a component (IsComponent), a value holding it is told when
// it is destroyed and then holds nothing, so no value dangles.
class THostObject : public TIEObject {
public:
    virtual const THostClass& HostClass() const = 0;
    std::string ClassName() const override;
    bool IsComponent() const override { return true; }

    // ---- ownership
    // The component's name ("" when unnamed).
    virtual std::string Name() const { return {}; }
    // The component that owns this one, nullptr when none.
    virtual THostObject* Owner() const { return nullptr; }
    // The components this one owns, in creation order.
    virtual std::vector<THostObject*> Components() const { return {}; }
    // The owned component of a name (compared without case); nullptr when none.
    THostObject* FindComponent(const std::string& name) const;
    // True for a control that can parent other controls.
    virtual bool IsWindowedControl() const { return false; }

    // ---- published properties
    // False for an object that publishes no property information at all.
    virtual bool HasPropertyInfo() const { return true; }
    virtual std::vector<THostProperty> Properties() const { return {}; }
    // The published property of a name (compared without case); false when none.
    bool FindProperty(const std::string& name, THostProperty& out) const;
    // Reads a property; called only with a property of Properties().
    virtual THostValue GetProperty(const THostProperty& property) const;
    // Writes a writable property of Properties() with a value of its kind's
    // alternative. Raises EIEException when the host refuses the value (an
    // unknown enumeration member, a value out of range).
    virtual void SetProperty(const THostProperty& property, const THostValue& value);

    // ---- actions
    virtual bool IsAction() const { return false; }
    // Runs the action; true when it reported that it handled the execution.
    virtual bool ExecuteAction() { return false; }
};

// Implemented by the engine's host and set with
// TInferenceEngine::SetHostObjects; the engine does not own it, and the host
// keeps it, its classes and its objects alive while it is set. Calls come
// from the engine's thread.
class IHostObjects {
public:
    virtual ~IHostObjects() = default;

    // The class registered under a name (compared without case); nullptr when none.
    virtual const THostClass* FindClass(const std::string& name) const = 0;
    // A new object of the class, kept by the host until DestroyObject or the
    // host's end. Raises EIEException when the class cannot be created.
    virtual THostObject* CreateObject(const THostClass& cls) = 0;
    // A new component of the class owned by `owner`; when `parent` is given
    // (a windowed control), the new control's parent. Raises EIEException
    // when the class is no component class or the parent cannot parent it.
    virtual THostObject* CreateComponent(const THostClass& cls, THostObject& owner, THostObject* parent) = 0;
    // Destroys the object and the components it owns; every value holding
    // one of them then holds nothing. Raises EIEException for an object the
    // host does not let go (the engine's owner).
    virtual void DestroyObject(THostObject* object) = 0;
    // The component that owns the engine; nullptr when none.
    virtual THostObject* EngineOwner() = 0;
};

// The THostValue of a value of the language for a property of `kind`
// (TRUE/FALSE, numbers, texts, objects); raises EIEException with "Invalid
// property type: %s" when the kind cannot be set.
THostValue HostValueFromValue(const TIEValue& value, const THostProperty& property);
// The value of the language of a property value.
TRef<TIEValue> ValueFromHostValue(const THostValue& value, THostPropertyKind kind);

}  // namespace ie
