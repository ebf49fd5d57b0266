// The fuzzy calculator's model: fuzzy variables read from deffuzzy text,
// and linguistic expressions ("very slow or fast") evaluated over one of
// them into sets with their defuzzified values.
#pragma once

#include "fuzzy/FuzzyLogic.h"
#include "fuzzy/FuzzyParser.h"
#include "fuzzy/FuzzySet.h"

#include <string>
#include <vector>

namespace ie {

struct TFuzzyResult {
    std::string Variable;
    std::string Expression;
    std::vector<std::pair<double, double>> Points;
    double CenterOfGravity = 0;
    double MeanOfMaxima = 0;
};

class TFuzzyCalculator {
public:
    TFuzzyCalculator();
    ~TFuzzyCalculator();

    // Reads deffuzzy constructs; a variable read again replaces the old
    // one. Raises the parser's error (nothing read is kept then).
    void Define(const std::string& text);
    // Evaluates an expression over the variable; raises on an unknown
    // variable or a malformed expression.
    TFuzzyResult Evaluate(const std::string& variable, const std::string& expression);

    std::vector<std::string> VariableNames() const;
    const TFuzzyVariable* Variable(const std::string& name) const;
    // The deffuzzy text of a variable as the writer writes it.
    std::string VariableText(const std::string& name);

    static const char* const ExampleText;

private:
    TFuzzyLogic fLogic;
    TOXFuzzyLogicParser fParser;
};

}  // namespace ie
