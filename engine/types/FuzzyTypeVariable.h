// What a defined type needs of the fuzzy variable it carries. The engine's
// fuzzy variable class implements this; the defined type never sees the
// fuzzy model itself, so this layer stays below the fuzzy subsystem.
#pragma once

#include <string>
#include <vector>

#include "values/Counted.h"
#include "values/ValueInterfaces.h"

namespace ie {

// The fuzzy subsystem's parser/printer interface; handed through opaquely.
class IFuzzyParser;

class IFuzzyTypeVariable : public TCounted {
public:
    virtual std::string Name() const = 0;
    virtual void SetName(const std::string& name) = 0;
    virtual double Minimum() const = 0;
    virtual void SetMinimum(double v) = 0;
    virtual double Maximum() const = 0;
    virtual void SetMaximum(double v) = 0;
    virtual std::string Units() const = 0;
    virtual void SetUnits(const std::string& units) = 0;
    // nullptr: the variable forgets its parser.
    virtual void SetFuzzyParser(IFuzzyParser* parser) = 0;

    virtual bool VariableEquals(const IFuzzyTypeVariable& other) const = 0;
    virtual TRef<IFuzzyTypeVariable> CloneVariable() const = 0;
    // True when the set is one of this variable's sets (a term or a set
    // computed from its terms).
    virtual bool OwnsSet(const IFuzzySet& set) const = 0;
    // The term "__Empty", created on the variable first when missing.
    virtual TRef<IFuzzySet> EmptyTerm() = 0;
    // A linguistic expression of the variable's terms read into a set
    // (raises on a text that is no expression of this variable).
    virtual TRef<IFuzzySet> EvalExpression(const std::string& text) = 0;
    // Printed form of every term, in term order (description tree).
    virtual std::vector<std::string> TermPrintForms() const = 0;
    // "(term name shape)" texts of the terms marked as defined, in the order
    // of their numbers (the deftype text form).
    virtual std::vector<std::string> DefinedTermTexts() const = 0;
};

using IFuzzyVariableRef = TRef<IFuzzyTypeVariable>;

}  // namespace ie
