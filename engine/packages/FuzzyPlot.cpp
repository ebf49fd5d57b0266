// plot-fuzzy-value: a character plot of fuzzy values of one variable, 21
// membership levels by 50 columns, with legend and axis labels.
#include <cmath>
#include <vector>

#include "core/InferenceEngine.h"
#include "fuzzy/FuzzyTypeVariable.h"
#include "fuzzy/IFuzzy.h"
#include "packages/FuzzyLogicPackage.h"
#include "packages/StandardPackage.h"
#include "values/Exceptions.h"
#include "values/Format.h"

namespace ie {

using standard::Arg;
using standard::EngineOf;
using standard::TextOf;

namespace {

// Levels run from 0 to 20; a membership m lands on row 20 minus round(20*m), so row 0 holds full
// membership.
constexpr int kLevels = 20;
constexpr int kColumns = 50;
constexpr char kDefaultPlotChar = '*';

bool IsNumber(const IIEValue& v) { return v->Is(TIEType::dtInteger) || v->Is(TIEType::dtFloat); }

// These types make argument 4 and the ones after it fuzzy values; any other type makes argument 4
// the name of a fuzzy type.
bool NamesFuzzyValue(const IIEValue& v) {
    switch (v->DType()) {
        case TIEType::dtInteger:
        case TIEType::dtFactId:
        case TIEType::dtFact:
        case TIEType::dtFuzzy: return true;
        default: return false;
    }
}

// Gives an empty name for a set without a variable; only the mismatch message uses it.
std::string VariableName(const TFuzzySet& set) { return set.Variable() ? set.Variable()->Name() : std::string(); }

}  // namespace

TPlotFuzzySetFunction::TPlotFuzzySetFunction() {
    fName = "plot-fuzzy-value";
    fComment = "Plots fuzzy values, or the terms of a fuzzy type, with characters; returns TRUE";
    fArgumentString =
        " <logical-name> <plot-characters> <low-numeric-expression> <high-numeric-expression> "
        "<fuzzy-expression>+|<fuzzy-type-name>";
    fMin = 5;
    fMax = kUnbounded;
}

IIEValue TPlotFuzzySetFunction::Execute(TFunctionCall& call, TIEContext* context) {
    TInferenceEngine& engine = EngineOf(context, fName);
    const std::string logicalName = TextOf(Arg(call, 0, context));
    const std::string plotChars = TextOf(Arg(call, 1, context));
    const IIEValue lowArg = Arg(call, 2, context);
    const IIEValue highArg = Arg(call, 3, context);
    const IIEValue what = Arg(call, 4, context);

    std::vector<TRef<TFuzzySet>> sets;
    const TCustomFuzzyVariable* variable = nullptr;
    if (NamesFuzzyValue(what)) {
        sets.push_back(fuzzypkg::FuzzyArgument(engine, what));
        const TFuzzySet& first = *sets.front();
        variable = first.Variable();
        // Each further fuzzy value must belong to the same variable object as the first, compared
        // by pointer; the first mismatch throws and nothing is printed.
        for (int i = 5; i < call.ArgumentCount(); ++i) {
            TRef<TFuzzySet> s = fuzzypkg::FuzzyArgument(engine, Arg(call, i, context));
            if (s->Variable() != variable)
                throw EIEException(Format("Fuzzy variables are different, %s is a term from %s and %s is a term from %s",
                                          first.Name(), VariableName(first), s->Name(), VariableName(*s)));
            sets.push_back(std::move(s));
        }
    } else {
        // Only argument 4 is read in this branch, and terms that are null or not Defined() are
        // left out of the plot.
        IIEDefinedType type = engine.FindDefinedType(TextOf(what));
        const TIFuzzyVariable* v =
            type && type->IsFuzzy() ? TFuzzyTypeVariable::Of(type->FuzzyVariable().Get()) : nullptr;
        if (!v) throw EIEException("fuzzy variable is not defined");
        variable = v;
        for (int i = 0; i < v->Items().Count(); ++i)
            if (TFuzzySet* term = v->Items().Item(i); term && term->Defined()) sets.emplace_back(term);
    }

    // A fuzzy value without a variable falls back to FuzzyDefaultMin and FuzzyDefaultMax and
    // prints neither the variable line nor the universe line.
    const double minimum = variable ? variable->Minimum() : FuzzyDefaultMin;
    const double maximum = variable ? variable->Maximum() : FuzzyDefaultMax;
    double low = minimum;
    double high = maximum;
    // Limits can only narrow the universe: with a universe of 0 to 100, a low of -5 keeps 0 while
    // a low of 10 gives 10; non-numeric limits keep the bound.
    if (IsNumber(lowArg) && lowArg->AsNumeric() > minimum) low = lowArg->AsNumeric();
    if (IsNumber(highArg) && highArg->AsNumeric() < maximum) high = highArg->AsNumeric();
    // Also raised when the universe itself has zero width.
    if (!(low < high)) throw EIEException(Format("Invalid low and high limits specified: %.4f to %.4f", low, high));

    // Row 0 is the level 20/20; a later set overwrites an earlier one.
    std::vector<std::string> rows(kLevels + 1, std::string(kColumns, ' '));
    std::string legend;
    for (size_t k = 0; k < sets.size(); ++k) {
        // Set k takes character k of plotChars, and sets past its end reuse the last one: with
        // "+-" and three sets they get '+', '-', '-'.
        const char c = plotChars.empty() ? kDefaultPlotChar : plotChars[std::min(k, plotChars.size() - 1)];
        legend += " " + sets[k]->Name() + "(" + c + ")";
        for (int col = 0; col < kColumns; ++col) {
            // Columns sample the left edge of each fiftieth of the range, so high itself is never
            // sampled: low 0 and high 100 give x = 0, 2, ..., 98.
            const double x = low + col * (high - low) / kColumns;
            const double m = std::min(sets[k]->Membership(x), 1.0);
            // nearbyint rounds halves to even.
            const double level = std::nearbyint(kLevels * m);
            // With m = 0.125, 20*m is 2.5, which rounds to level 2 and row 18; a negative or NaN
            // level fails this test and marks nothing.
            if (level >= 0 && level <= kLevels) rows[size_t(kLevels - int(level))][size_t(col)] = c;
        }
    }

    // One print-out per line; each line ends as the engine's other output does.
    auto line = [&](const std::string& text) { engine.PrintOut(logicalName, text + "\r\n"); };
    if (variable) line("Fuzzy Variable: " + variable->Name());
    line("Fuzzy Values:" + legend);
    line("");
    for (int level = kLevels; level >= 0; --level)
        line(Format("%.4f", double(level) / kLevels) + rows[size_t(kLevels - level)]);
    line("    |----|----|----|----|----|----|----|----|----|----|");
    // Six axis labels at fifths of the range: low 0 and high 100 print 0.00, 20.00, 40.00, 60.00,
    // 80.00 and 100.00.
    const double d = (high - low) / 5;
    line(Format("%7.2f %9.2f %9.2f %9.2f %9.2f %9.2f", low, low + d, low + 2 * d, low + 3 * d, low + 4 * d, high));
    line("");
    // Reports the variable's whole universe, not the narrowed low and high.
    if (variable) line(Format("Universe of Discourse: From %0.2f to %.2f", minimum, maximum));
    return TrueValue();
}

}  // namespace ie
