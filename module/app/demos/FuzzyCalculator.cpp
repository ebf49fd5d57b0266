/*
 * Holds a fuzzy logic component and its parser, each linked to the other. It reads deffuzzy
 * definitions into the component and evaluates expressions over one of its variables. Define
 * parses into a throwaway component and writes each variable back out as text. It then removes
 * kept variables with the same names and parses that text into the kept component. A parse error
 * in the given text therefore leaves existing definitions untouched. Evaluate removes any sets
 * that evaluation added to the variable, so a variable keeps only the terms it was defined with.
 */
#include "demos/FuzzyCalculator.h"

#include "values/Exceptions.h"

namespace ie {

const char* const TFuzzyCalculator::ExampleText =
    "(deffuzzy speed (range 0 120) (units kmh)\n"
    "  (values (term slow (z 20 50)) (term medium (pi 20 60)) (term fast (s 60 100))))\n"
    "(deffuzzy temperature (range -10 50) (units C)\n"
    "  (values (term cold (z 0 15)) (term warm (pi 8 22)) (term hot (s 25 40))))\n";

TFuzzyCalculator::TFuzzyCalculator() {
    fParser.SetFuzzyLogic(&fLogic);
    fLogic.SetParser(&fParser);
    fLogic.SetAutoTerms(false);
}

TFuzzyCalculator::~TFuzzyCalculator() {
    // The variables are cleared and both links unset before the members are destroyed, the same
    // teardown Define uses for its scratch pair.
    fLogic.Items().Clear();
    fLogic.SetParser(nullptr);
    fParser.SetFuzzyLogic(nullptr);
}

void TFuzzyCalculator::Define(const std::string& text) {
    // Read into a scratch component first, so a failure keeps what was
    // defined, then move each variable's text over.
    TFuzzyLogic scratch;
    TOXFuzzyLogicParser parser;
    parser.SetFuzzyLogic(&scratch);
    scratch.SetParser(&parser);
    scratch.SetAutoTerms(false);
    std::string written;
    try {
        parser.ParseFuzzyLogic(text);
        // Each parsed variable is written back out, with CRLF line ends; this text is what gets
        // parsed into fLogic.
        for (const auto& v : scratch.Items()) written += parser.FuzzyVariableText(*v) + "\r\n";
    } catch (...) {
        scratch.Items().Clear();
        scratch.SetParser(nullptr);
        parser.SetFuzzyLogic(nullptr);
        // The scratch pair is torn down before the rethrow, and fLogic has not been touched yet.
        throw;
    }
    std::vector<std::string> names;
    for (const auto& v : scratch.Items()) names.push_back(v->Name());
    scratch.Items().Clear();
    scratch.SetParser(nullptr);
    parser.SetFuzzyLogic(nullptr);
    // Only variables named in the new text are removed. Example: redefining speed while
    // temperature exists replaces speed and keeps temperature.
    for (const std::string& name : names)
        if (TFuzzyVariable* old = fLogic.Items().Find(name))
            fLogic.Items().Delete(fLogic.Items().IndexOf(old));
    fParser.ParseFuzzyLogic(written);
}

TFuzzyResult TFuzzyCalculator::Evaluate(const std::string& variable, const std::string& expression) {
    TFuzzyVariable* v = fLogic.Items().Find(variable);
    if (!v) throw EFzyException("Unknown fuzzy variable: " + variable);
    // The term count is recorded so that sets appended while evaluating can be removed, whether
    // evaluation fails or succeeds. Example: speed has 3 terms; if 5 remain afterwards, the last 2
    // are deleted.
    const int terms = v->Items().Count();
    TRef<TFuzzySet> set;
    try {
        set = fParser.EvalFuzzyExpression(*v, expression);
    } catch (...) {
        while (v->Items().Count() > terms) v->Items().Delete(v->Items().Count() - 1);
        throw;
    }
    TFuzzyResult r;
    r.Variable = variable;
    r.Expression = expression;
    for (int i = 0; i < set->Values().Count(); ++i)
        r.Points.emplace_back(set->Values().X(i), set->Values().Y(i));
    r.CenterOfGravity = set->CenterOfGravity();
    r.MeanOfMaxima = set->MeanOfMaxima();
    // Sets made while evaluating do not become terms of the variable.
    while (v->Items().Count() > terms) v->Items().Delete(v->Items().Count() - 1);
    return r;
}

std::vector<std::string> TFuzzyCalculator::VariableNames() const {
    std::vector<std::string> names;
    for (const auto& v : fLogic.Items()) names.push_back(v->Name());
    return names;
}

const TFuzzyVariable* TFuzzyCalculator::Variable(const std::string& name) const {
    return fLogic.Items().Find(name);
}

std::string TFuzzyCalculator::VariableText(const std::string& name) {
    TFuzzyVariable* v = fLogic.Items().Find(name);
    // An unknown name gives an empty string.
    return v ? fParser.FuzzyVariableText(*v) : std::string();
}

}  // namespace ie
