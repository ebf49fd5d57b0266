// The fuzzy variable of a defined type: the type's view (IFuzzyTypeVariable)
// of a reference-counted TIFuzzyVariable, and the construct-language text of
// its terms ("(term name shape)"), which reads back through the rule
// language's shape functions.
#pragma once

#include <string>
#include <vector>

#include "fuzzy/IFuzzy.h"
#include "types/FuzzyTypeVariable.h"

namespace ie {

class TFuzzyTypeVariable;

// A fuzzy parser that the type variables it serves never outlive as users:
// when it goes away, every variable still using it forgets it (a printed
// fuzzy value then writes its points instead of asking a dead parser).
class TTypeVariableParser : public IFuzzyParser {
public:
    TTypeVariableParser() = default;
    TTypeVariableParser(const TTypeVariableParser&) = delete;
    TTypeVariableParser& operator=(const TTypeVariableParser&) = delete;
    ~TTypeVariableParser() override;

private:
    friend class TFuzzyTypeVariable;
    std::vector<TFuzzyTypeVariable*> fUsers;
};

class TFuzzyTypeVariable final : public IFuzzyTypeVariable {
public:
    // Over a new variable when none is given.
    explicit TFuzzyTypeVariable(TRef<TIFuzzyVariable> variable = nullptr);
    ~TFuzzyTypeVariable() override;

    TIFuzzyVariable& Variable() const noexcept { return *fVariable; }
    const TRef<TIFuzzyVariable>& VariableRef() const noexcept { return fVariable; }
    // The fuzzy variable behind a type's variable (nullptr for another kind).
    static TIFuzzyVariable* Of(const IFuzzyTypeVariable* variable);

    std::string Name() const override { return fVariable->Name(); }
    void SetName(const std::string& name) override { fVariable->SetName(name); }
    double Minimum() const override { return fVariable->Minimum(); }
    void SetMinimum(double v) override { fVariable->SetMinimum(v); }
    double Maximum() const override { return fVariable->Maximum(); }
    void SetMaximum(double v) override { fVariable->SetMaximum(v); }
    std::string Units() const override { return fVariable->Units(); }
    void SetUnits(const std::string& units) override { fVariable->SetUnits(units); }
    void SetFuzzyParser(IFuzzyParser* parser) override;

    // Name, universe, units and the same terms (names, Defined flags and
    // points, in order).
    bool VariableEquals(const IFuzzyTypeVariable& other) const override;
    // A copy with copies of every term; no parser.
    TRef<IFuzzyTypeVariable> CloneVariable() const override;
    bool OwnsSet(const IFuzzySet& set) const override;
    TRef<IFuzzySet> EmptyTerm() override;
    // Through the variable's parser; without one, the deffuzzy text
    // evaluator reads the expression.
    TRef<IFuzzySet> EvalExpression(const std::string& text) override;
    std::vector<std::string> TermPrintForms() const override;
    std::vector<std::string> DefinedTermTexts() const override;

private:
    friend class TTypeVariableParser;
    TRef<TIFuzzyVariable> fVariable;
    TTypeVariableParser* fTracked = nullptr;
};

// ---- construct-language text of terms

// The shape part of a term: a standard shape as the rule language's shape
// call ("(tri l m r)", "(s l r)", "(z l r)", "(pi c w)" or "(pi l c r)",
// "(beta c w i [weight])"), a user-defined set as its expression text, or
// else its point list.
std::string FuzzyTermShapeText(const TFuzzySet& set);
// "(term " + name + " " + shape + ")".
std::string FuzzyTermText(const TFuzzySet& set);
// The variable part of a fuzzy deftype: range, units and the defined terms,
// each line opened by four blanks and closed by CR LF, then "    )".
std::string FuzzyTypeVariableText(const TCustomFuzzyVariable& variable);

// True for the names of the rule language's shape functions.
bool IsFuzzyShapeName(const std::string& name);
// Builds a shape as the rule language's shape functions do, with the
// variable's (or the default) number of points: s and z (left, right), pi
// (centre, width) or (left, centre, right), tri (left, centre, right), beta
// (centre, width [, inflection [, weight]]). Raises EFzyException for a
// wrong number of numbers.
void BuildFuzzyShape(TFuzzySet& set, const std::string& name, const std::vector<double>& args);

}  // namespace ie
