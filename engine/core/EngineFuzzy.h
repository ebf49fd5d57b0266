// The engine as fuzzy parser of the variables of its defined types: it
// evaluates linguistic expressions of a variable's terms, reads term and
// variable texts with the construct parser and writes them in the deftype
// form. One per engine, created on first use; the variables it serves forget
// it when it goes (TTypeVariableParser).
#pragma once

#include <string>
#include <vector>

#include "fuzzy/FuzzyTypeVariable.h"
#include "values/Value.h"

namespace ie {

class TInferenceEngine;

class TEngineFuzzyParser final : public TTypeVariableParser {
public:
    explicit TEngineFuzzyParser(TInferenceEngine& engine) : fEngine(engine) {}

    // ---- IFuzzyParser
    // The expression text is read as construct-language values.
    double EvalFuzzyValue(TIFuzzyVariable& variable, const std::string& expression,
                          TRef<TIFuzzySet>* result = nullptr) override;
    TRef<TIFuzzySet> EvalFuzzyExpression(TIFuzzyVariable& variable, const std::string& expression) override;
    // "(term name value)": a new named set of the variable (not yet a term).
    TRef<TIFuzzySet> ParseFuzzySet(TIFuzzyVariable& variable, const std::string& text) override;
    // The range, units and values groups of a fuzzy deftype.
    TRef<TIFuzzyVariable> ParseFuzzyVariable(const std::string& text) override;
    // Full: the deftype's term text; otherwise the name ("" for "__Empty").
    std::string FuzzySetText(const TIFuzzySet& set, bool full) override;
    std::string FuzzyVariableText(const TIFuzzyVariable& variable) override;

    // ---- terms and expressions
    // A term's value as read (a point list, a shape call, any other call, a
    // fuzzy value, or a linguistic expression of words and numbers) turned
    // into a new set of the variable, not yet a term and not yet named.
    TRef<TFuzzySet> TermSet(TIFuzzyVariable& variable, const IIEValue& value);
    // TermSet, named, marked as defined and added to the variable (a term of
    // the same name is replaced in place).
    TRef<TFuzzySet> AddTerm(TIFuzzyVariable& variable, const std::string& name, const IIEValue& value);
    // The items of a linguistic expression evaluated to one set of the
    // variable. `fresh` tells whether the set was made by this evaluation
    // (else it is a term or a value's set, which must be copied before it is
    // changed).
    TRef<TFuzzySet> EvalItems(TIFuzzyVariable& variable, const std::vector<IIEValue>& items, bool& fresh);
    // Any value as a fuzzy value of the variable: a fuzzy value stays; a
    // number becomes a singleton; a term name its term ("" and "__Empty" the
    // empty set); a point list its set; a variable or call its value, read
    // again; a list is a linguistic expression whose items are evaluated in
    // the context (when given) and which may hold several groups, giving a
    // multifield of their fuzzy values. A list with an operand of a kind that
    // has no fuzzy reading is answered unchanged; an empty list is the shared
    // empty multifield.
    IIEValue FuzzyValue(TIFuzzyVariable& variable, const IIEValue& value, TIEContext* context);

private:
    TRef<TFuzzySet> OperandSet(TIFuzzyVariable& variable, const IIEValue& item, bool& fresh);
    TRef<TFuzzySet> CallSet(TIFuzzyVariable& variable, const IIEValue& call, bool& fresh);
    TRef<TFuzzySet> PointsSet(TIFuzzyVariable& variable, const IIEValue& points);
    // The values of an expression text.
    std::vector<IIEValue> ReadItems(const std::string& text);

    TInferenceEngine& fEngine;
};

}  // namespace ie
