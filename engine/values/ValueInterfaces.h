// Abstract interfaces of the contents a value can carry that are
// implemented outside the value layer (calls, facts, fuzzy sets). The value
// layer needs only what it uses to print, hash, compare and read them.
#pragma once

#include <cstdint>
#include <string>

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
};

}  // namespace ie
