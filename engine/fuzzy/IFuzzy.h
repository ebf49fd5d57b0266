// The reference-counted fuzzy family used by the engine: sets carried by
// fuzzy values (TIFuzzySet), their variables (TIFuzzyVariable, handled as
// IFuzzyVariable) and the parser interface such a variable writes and reads
// its texts through (IFuzzyParser). Every algorithm is TFuzzySet's.
#pragma once

#include <atomic>
#include <functional>
#include <string>

#include "fuzzy/FuzzyVariable.h"

namespace ie {

class TIFuzzyVariable;
class TIFuzzySet;

// The interface through which a reference-counted variable evaluates
// expressions and reads and writes its texts. Implemented by the text
// parser component and by the inference engine. Not counted: whoever sets a
// variable's Parser keeps it alive while the variable uses it, and clears it
// before going away.
class IFuzzyParser {
public:
    virtual ~IFuzzyParser() = default;
    // Evaluates the expression; gives the set (when asked) and returns its
    // defuzzified number.
    virtual double EvalFuzzyValue(TIFuzzyVariable& variable, const std::string& expression,
                                  TRef<TIFuzzySet>* result = nullptr) = 0;
    virtual TRef<TIFuzzySet> EvalFuzzyExpression(TIFuzzyVariable& variable, const std::string& expression) = 0;
    virtual TRef<TIFuzzySet> ParseFuzzySet(TIFuzzyVariable& variable, const std::string& text) = 0;
    virtual TRef<TIFuzzyVariable> ParseFuzzyVariable(const std::string& text) = 0;
    virtual std::string FuzzySetText(const TIFuzzySet& set, bool full) = 0;
    virtual std::string FuzzyVariableText(const TIFuzzyVariable& variable) = 0;
};

class TIFuzzySet : public TFuzzySet {
public:
    // The variable, when it is one of the reference-counted family.
    TIFuzzyVariable* IVariable() const noexcept;
    // The cut is named after the source with " (alpha=" + "%.4f" + ")".
    TRef<TFuzzySet> AlphaCut(TFzyFloat alpha, bool strong = false) const override;

protected:
    TRef<TFuzzySet> NewInstance() const override;
};

// The terms of a reference-counted variable, typed.
class TIFuzzySets : public TFuzzySets {
public:
    using TFuzzySets::TFuzzySets;
    TIFuzzySet* Item(int index) const { return static_cast<TIFuzzySet*>(TFuzzySets::Item(index)); }
    TIFuzzySet* operator[](int index) const { return Item(index); }
    TIFuzzySet* Find(std::string_view name) const { return static_cast<TIFuzzySet*>(TFuzzySets::Find(name)); }
};

using TIFuzzyVariableEvent = std::function<void(TIFuzzyVariable* sender)>;
using TIFuzzySetEvent = std::function<void(TIFuzzyVariable* sender, TIFuzzySet* set)>;

class TIFuzzyVariable : public TCounted, public TCustomFuzzyVariable {
public:
    TIFuzzyVariable();
    ~TIFuzzyVariable() override;

    TIFuzzySets& Items() noexcept { return static_cast<TIFuzzySets&>(TCustomFuzzyVariable::Items()); }
    const TIFuzzySets& Items() const noexcept {
        return static_cast<const TIFuzzySets&>(TCustomFuzzyVariable::Items());
    }

    TDefuzzificationMethod DefuzzificationMethod() const override { return fDefuzzificationMethod; }
    void SetDefuzzificationMethod(TDefuzzificationMethod v) { fDefuzzificationMethod = v; }
    int NumFunctionValues() const override { return fNumFunctionValues; }
    void SetNumFunctionValues(int v) { fNumFunctionValues = v; }
    IFuzzyParser* Parser() const noexcept { return fParser; }
    void SetParser(IFuzzyParser* p) { fParser = p; }
    bool HasTextParser() const override { return fParser != nullptr; }
    std::string ParserSetName(const TFuzzySet& set) const override;

    // A new set of this variable (not a term); an empty name gives
    // "FuzzySet" followed by a process-wide counter.
    TRef<TIFuzzySet> CreateFuzzySet(const std::string& name = std::string());
    static std::string NextSetName();

    TIFuzzyVariableEvent OnChange, OnVariableChange;
    TIFuzzySetEvent OnFuzzySetAdded, OnFuzzySetDeleted, OnFuzzySetChange;

    void FuzzySetAdded(TFuzzySet* set) override;
    void FuzzySetDeleted(TFuzzySet* set) override;
    void FuzzySetChanged(TFuzzySet* set) override;
    void VariableChanged() override;

protected:
    TRef<TFuzzySet> NewFuzzySet() const override;

private:
    TDefuzzificationMethod fDefuzzificationMethod = TDefuzzificationMethod::dmCenterOfGravity;
    int fNumFunctionValues = DefaultNumFunctionValues;
    IFuzzyParser* fParser = nullptr;
};

// One implementation: the interface is the handle of the class.
using IFuzzyVariable = TIFuzzyVariable;

}  // namespace ie
