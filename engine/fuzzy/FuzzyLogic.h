// The fuzzy-logic component: owns fuzzy variables, keeps their definitions as
// text (through its parser) and reports every change through its events.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "fuzzy/FuzzyVariable.h"

namespace ie {

class TCustomFuzzyLogicParser;

using TFuzzyNotifyEvent = std::function<void(TCustomFuzzyLogic* sender)>;
using TFuzzyVariableEvent = std::function<void(void* sender, TFuzzyVariable* variable)>;
using TFuzzySetEvent = std::function<void(void* sender, TFuzzySet* set)>;

class TCustomFuzzyLogic {
public:
    TCustomFuzzyLogic();
    virtual ~TCustomFuzzyLogic();
    TCustomFuzzyLogic(const TCustomFuzzyLogic&) = delete;
    TCustomFuzzyLogic& operator=(const TCustomFuzzyLogic&) = delete;

    TFuzzyVariables& Items() noexcept { return fItems; }
    const TFuzzyVariables& Items() const noexcept { return fItems; }

    // Number of points of generated shapes (default 7).
    int NumFunctionValues() const noexcept { return fNumFunctionValues; }
    void SetNumFunctionValues(int v) { fNumFunctionValues = v; }
    // Clamped into 0..1.
    TFzyFloat Threshold() const noexcept { return fThreshold; }
    void SetThreshold(TFzyFloat v);
    bool AutoTerms() const noexcept { return fAutoTerms; }
    void SetAutoTerms(bool v) { fAutoTerms = v; }
    TFuzzyCorrelationMethod CorrelationMethod() const noexcept { return fCorrelationMethod; }
    void SetCorrelationMethod(TFuzzyCorrelationMethod v) { fCorrelationMethod = v; }
    TFuzzyInferenceMethod InferenceMethod() const noexcept { return fInferenceMethod; }
    void SetInferenceMethod(TFuzzyInferenceMethod v) { fInferenceMethod = v; }
    TDefuzzificationMethod DefuzzificationMethod() const noexcept { return fDefuzzificationMethod; }
    void SetDefuzzificationMethod(TDefuzzificationMethod v) { fDefuzzificationMethod = v; }

    // The parser link is cleared when the parser is destroyed.
    TCustomFuzzyLogicParser* Parser() const noexcept { return fParser; }
    void SetParser(TCustomFuzzyLogicParser* p);

    // name=value lines; an expression names a value with "?" and the name.
    std::vector<std::string>& Variables() noexcept { return fVariables; }
    const std::vector<std::string>& Variables() const noexcept { return fVariables; }
    // The value of the first line whose name matches (case-insensitive), or
    // the empty text.
    std::string VariableValue(std::string_view name) const;

    // The definitions as text: one entry per variable (rebuilt when out of
    // date). Setting them deletes every variable and parses the lines; without
    // a parser it fails with "Parser not assigned.  Cannot parse".
    const std::vector<std::string>& Strings();
    void SetStrings(const std::vector<std::string>& lines);
    bool TextCurrent() const noexcept { return fTextCurrent; }

    // Events (sender first; an empty function is unassigned).
    TFuzzyNotifyEvent OnChange;
    TFuzzyVariableEvent OnVariableChange, OnVariableAdded, OnVariableDeleted;
    TFuzzySetEvent OnFuzzySetChange, OnFuzzySetAdded, OnFuzzySetDeleted;

    // Notifications from the variables and their terms.
    void VariableChanged(TFuzzyVariable* v);
    void VariableAdded(TFuzzyVariable* v);
    void VariableDeleted(TFuzzyVariable* v);
    void FuzzySetChanged(TFuzzySet* s);
    void FuzzySetAdded(TFuzzySet* s);
    void FuzzySetDeleted(TFuzzySet* s);
    void Changed();

private:
    friend class TCustomFuzzyLogicParser;

    TFuzzyVariables fItems;
    int fNumFunctionValues = DefaultNumFunctionValues;
    TFzyFloat fThreshold = 0;
    bool fAutoTerms = true;
    TFuzzyCorrelationMethod fCorrelationMethod = TFuzzyCorrelationMethod::fcmMinimum;
    TFuzzyInferenceMethod fInferenceMethod = TFuzzyInferenceMethod::fimMinMax;
    TDefuzzificationMethod fDefuzzificationMethod = TDefuzzificationMethod::dmCenterOfGravity;
    TCustomFuzzyLogicParser* fParser = nullptr;
    std::vector<TCustomFuzzyLogicParser*> fParserWatchers;  // parsers working for this component
    std::vector<std::string> fVariables;
    std::vector<std::string> fStrings;
    bool fTextCurrent = true;
    bool fDestroying = false;
};

class TFuzzyLogic : public TCustomFuzzyLogic {};

}  // namespace ie
