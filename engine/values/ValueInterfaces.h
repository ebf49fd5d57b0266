// Abstract interfaces of contents that a value carries but that live in
// higher layers (facts, fuzzy sets) and of host objects. The value layer
// needs only what it uses to print, hash, compare and read them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "values/Counted.h"

namespace ie {

class TIEValue;
class TIEContext;

// A fuzzy set carried by a `dtFuzzy` value (implemented by the engine's
// reference-counted fuzzy set).
class IFuzzySet : public TCounted {
public:
    // Printed form of the set (its name, or its point list when unnamed).
    virtual std::string PrintForm() const = 0;
    virtual uint32_t HashCode() const = 0;
    // Strict and value equality of a fuzzy value with any other value.
    virtual bool Equals(const TIEValue& other) const = 0;
    virtual bool ValueEquals(const TIEValue& other) const = 0;
    // The number the set gives when read as a number (defuzzified by the
    // method of its owning variable).
    virtual double Defuzzify() = 0;
    virtual TRef<IFuzzySet> CloneSet() const = 0;
    // The match strength of the set against another value (a fuzzy set or
    // a number), 0..1; the network's fuzzy pattern tests use it. A set
    // that cannot measure answers 1 for a value it equals.
    virtual double MatchStrength(const TIEValue& other) const { return Equals(other) ? 1.0 : 0.0; }
};

// A fact carried by a `dtFact` value (implemented by the fact class).
class IFact : public TCounted {
public:
    virtual std::string PrintForm() const = 0;
    virtual uint32_t HashCode() const = 0;
    virtual bool FactEquals(const IFact& other) const = 0;
    // The fact's index in its engine (-1 before it is asserted).
    virtual int32_t FactIndex() const = 0;
    // The value of a slot by name; nullptr when the fact has no such slot.
    virtual TRef<TIEValue> SlotValueByName(const std::string& slot) const = 0;
};

// A host class (`dtClass`).
class TIEClass {
public:
    virtual ~TIEClass() = default;
    virtual std::string ClassName() const = 0;
};

// A host object (`dtObject`). Objects that other parts may destroy while a
// value owns them tell the owning values through the free notification.
class TIEObject {
public:
    TIEObject() = default;
    // A copy is a new object: the values watching the original do not
    // watch the copy.
    TIEObject(const TIEObject&) {}
    TIEObject& operator=(const TIEObject&) { return *this; }
    virtual ~TIEObject();
    virtual std::string ClassName() const = 0;
    // A copy of the object, or nullptr when the object cannot be copied.
    virtual TIEObject* CloneObject() const { return nullptr; }
    // True for objects that live in a component tree (freed elsewhere too).
    virtual bool IsComponent() const { return false; }
    // Printed form inside a value; the default is "<Object: class>".
    virtual std::string ValuePrintForm() const;
    // Evaluation of a value holding this object; nullptr: the value itself.
    virtual TRef<TIEValue> EvaluateIn(TIEContext* context) const;

    void AddFreeNotification(TIEValue* value);
    void RemoveFreeNotification(TIEValue* value);
    bool Destroying() const { return fDestroying; }

private:
    // Most objects have one watcher (the value owning them) or none: the
    // first is kept in place, later ones in a list of their own.
    TIEValue* fWatcher = nullptr;
    std::unique_ptr<std::vector<TIEValue*>> fMore;
    bool fDestroying = false;
};

}  // namespace ie
