/*
 * Adapts a TIFuzzyVariable to the IFuzzyTypeVariable interface and writes its terms back as
 * fuzzy-logic text. An adapter registers itself with a TTypeVariableParser it is given, and both
 * destructors unlink the pair, so neither keeps a pointer to the other once it is gone.
 * Comparison, cloning and expression evaluation work on the wrapped variable. FuzzyTermShapeText
 * writes each shape's arguments in the order BuildFuzzyShape takes them, so a written term can be
 * built again from its name and numbers.
 */
#include "fuzzy/FuzzyTypeVariable.h"

#include <algorithm>
#include <cmath>

#include "fuzzy/FuzzyParser.h"
#include "values/Exceptions.h"
#include "values/Format.h"

namespace ie {

namespace {

const char* const kCRLF = "\r\n";

bool Near(double a, double b) { return std::fabs(a - b) <= FuzzyTolerance; }

// Mean of maxima without touching the degree the set stores.
TFzyFloat PeakOf(const std::vector<TFuzzySetValue>& p) {
    // p must not be empty, since p[0] is read. The point holding the maximum always passes Near,
    // so n is at least 1; for example points (0,0) (1,1) (2,1) (3,0) give 1.5.
    TFzyFloat top = p[0].Y;
    for (const auto& v : p) top = std::max(top, v.Y);
    TFzyFloat sum = 0;
    int n = 0;
    for (const auto& v : p)
        if (Near(v.Y, top)) {
            sum += v.X;
            ++n;
        }
    return sum / n;
}

// For example {1, 2.5} gives "1.0000 2.5000".
std::string Numbers(std::initializer_list<double> xs) {
    std::string s;
    for (double x : xs) {
        if (!s.empty()) s += " ";
        s += Format("%.4f", x);
    }
    return s;
}

}  // namespace

// ---------------------------------------------------------------- parser lifetime

TTypeVariableParser::~TTypeVariableParser() {
    // The list is swapped out and each user's fTracked is cleared, so a user's later
    // SetFuzzyParser does not try to erase itself from this parser's list. The variable's parser
    // is cleared only while it still points here.
    std::vector<TFuzzyTypeVariable*> users;
    users.swap(fUsers);
    for (TFuzzyTypeVariable* u : users) {
        u->fTracked = nullptr;
        if (u->Variable().Parser() == this) u->Variable().SetParser(nullptr);
    }
}

// ---------------------------------------------------------------- the adapter

TFuzzyTypeVariable::TFuzzyTypeVariable(TRef<TIFuzzyVariable> variable)
    : fVariable(variable ? std::move(variable) : MakeRef<TIFuzzyVariable>()) {}

// Unregisters from any tracked parser and clears the variable's parser.
TFuzzyTypeVariable::~TFuzzyTypeVariable() { SetFuzzyParser(nullptr); }

TIFuzzyVariable* TFuzzyTypeVariable::Of(const IFuzzyTypeVariable* variable) {
    auto* v = dynamic_cast<const TFuzzyTypeVariable*>(variable);
    return v ? v->fVariable.Get() : nullptr;
}

void TFuzzyTypeVariable::SetFuzzyParser(IFuzzyParser* parser) {
    // The old tracked parser is left before the new one is joined; passing the same parser again
    // neither unregisters nor registers twice.
    if (fTracked && fTracked != parser) {
        auto& users = fTracked->fUsers;
        users.erase(std::remove(users.begin(), users.end(), this), users.end());
        fTracked = nullptr;
    }
    // Only a TTypeVariableParser keeps a user list; other parsers are set on the variable but are
    // not tracked.
    auto* tracked = dynamic_cast<TTypeVariableParser*>(parser);
    if (tracked && tracked != fTracked) {
        tracked->fUsers.push_back(this);
        fTracked = tracked;
    }
    fVariable->SetParser(parser);
}

bool TFuzzyTypeVariable::VariableEquals(const IFuzzyTypeVariable& other) const {
    const TIFuzzyVariable* o = Of(&other);
    if (!o) return false;
    const TIFuzzyVariable& v = *fVariable;
    // The very same variable is equal at once. Otherwise terms are compared pairwise by position,
    // so the same terms in a different order are unequal.
    if (o == &v) return true;
    if (v.Name() != o->Name() || v.Units() != o->Units() || !Near(v.Minimum(), o->Minimum()) ||
        !Near(v.Maximum(), o->Maximum()) || v.Items().Count() != o->Items().Count())
        return false;
    for (int i = 0; i < v.Items().Count(); ++i) {
        const TFuzzySet& a = *v.Items()[i];
        const TFuzzySet& b = *o->Items()[i];
        if (a.Name() != b.Name() || a.Defined() != b.Defined() || !a.SamePoints(b)) return false;
    }
    return true;
}

TRef<IFuzzyTypeVariable> TFuzzyTypeVariable::CloneVariable() const {
    const TIFuzzyVariable& v = *fVariable;
    // Settings and terms are copied into a new variable, and the copy gets no parser here. Each
    // term's defined flag is set explicitly from its source term.
    auto copy = MakeRef<TIFuzzyVariable>();
    copy->SetName(v.Name());
    copy->SetComment(v.Comment());
    copy->SetUnits(v.Units());
    copy->SetMinimum(v.Minimum());
    copy->SetMaximum(v.Maximum());
    copy->SetThreshold(v.Threshold());
    copy->SetDefuzzificationMethod(v.DefuzzificationMethod());
    copy->SetNumFunctionValues(v.NumFunctionValues());
    for (const auto& term : v.Items()) {
        TRef<TFuzzySet> t = copy->CopySet(*term);
        t->SetDefined(term->Defined());
        copy->Items().Add(std::move(t));
    }
    return TRef<IFuzzyTypeVariable>(new TFuzzyTypeVariable(copy));
}

bool TFuzzyTypeVariable::OwnsSet(const IFuzzySet& set) const {
    auto* s = dynamic_cast<const TFuzzySet*>(&set);
    // A set belongs here only when it points at this very variable; an equal copy does not.
    return s && s->Variable() == fVariable.Get();
}

TRef<IFuzzySet> TFuzzyTypeVariable::EmptyTerm() { return TRef<IFuzzySet>(fVariable->EmptySet()); }

TRef<IFuzzySet> TFuzzyTypeVariable::EvalExpression(const std::string& text) {
    // Without an attached parser, a per-thread parser is used, created on the thread's first call
    // and reused after that.
    if (IFuzzyParser* p = fVariable->Parser()) return TRef<IFuzzySet>(p->EvalFuzzyExpression(*fVariable, text).Get());
    thread_local TOXFuzzyLogicParser reader;
    return TRef<IFuzzySet>(reader.EvalFuzzyExpression(*fVariable, text).Get());
}

std::vector<std::string> TFuzzyTypeVariable::TermPrintForms() const {
    std::vector<std::string> out;
    for (const auto& term : fVariable->Items()) out.push_back(term->PrintForm());
    return out;
}

std::vector<std::string> TFuzzyTypeVariable::DefinedTermTexts() const {
    std::vector<std::string> out;
    for (const auto& term : fVariable->Items())
        if (term->Defined()) out.push_back(FuzzyTermText(*term));
    return out;
}

// ---------------------------------------------------------------- term texts

std::string FuzzyTermShapeText(const TFuzzySet& set) {
    const auto& p = set.Values().Points();
    const size_t n = p.size();
    switch (set.SetType()) {
        case TFuzzySetType::fstTriangle:
            // For example points at x = 0, 5, 10 give "(tri 0.0000 5.0000 10.0000)"; the second
            // point is taken as the peak.
            if (n >= 3) return "(tri " + Numbers({p[0].X, p[1].X, p[n - 1].X}) + ")";
            break;
        case TFuzzySetType::fstGrowthCurve:
            if (n >= 2) return "(s " + Numbers({p[0].X, p[n - 1].X}) + ")";
            break;
        case TFuzzySetType::fstDeclineCurve:
            if (n >= 2) return "(z " + Numbers({p[0].X, p[n - 1].X}) + ")";
            break;
        case TFuzzySetType::fstPICurve: {
            if (n < 2) break;
            const TFzyFloat c = PeakOf(p), l = p[0].X, r = p[n - 1].X;
            // A symmetric pi is written as center and half width, which BuildFuzzyShape reads with
            // two arguments; for example 0, 5, 10 gives "(pi 5.0000 5.0000)".
            if (Near(r - c, c - l)) return "(pi " + Numbers({c, c - l}) + ")";
            return "(pi " + Numbers({l, c, r}) + ")";
        }
        case TFuzzySetType::fstBetaCurve: {
            if (n < 2) break;
            // The inflection is always written: a two-number beta reads back
            // with another inflection.
            const TFzyFloat c = PeakOf(p), i = set.Inflection();
            std::string s = "(beta " + Numbers({c, c - p[0].X, i});
            // The weight is recovered from the second point: with c = 5, i = 2 and point (3, 0.2),
            // t = -1 and w = (5 - 1) / 1 = 4, which is written as a fourth number. A weight of 1
            // is left out because it is the default. The checks keep every division away from
            // zero.
            const TFzyFloat x = p[1].X, y = p[1].Y;
            if (i != 0 && y > 0 && x != c) {
                const TFzyFloat t = (x - c) / i;
                const TFzyFloat w = (1 / y - 1) / (t * t);
                if (std::fabs(w - 1) > FuzzyTolerance) s += " " + Format("%.4f", w);
            }
            return s + ")";
        }
        default: break;
    }
    // Shapes with too few points and all other set types fall through to here: a user-defined set
    // with an expression writes that expression, and anything else writes its point values.
    const std::string expression = set.ExpressionText();
    if (set.SetType() == TFuzzySetType::fstUserDefined && !expression.empty()) return expression;
    return set.ValuesText();
}

std::string FuzzyTermText(const TFuzzySet& set) { return "(term " + set.Name() + " " + FuzzyTermShapeText(set) + ")"; }

std::string FuzzyTypeVariableText(const TCustomFuzzyVariable& v) {
    // Lines end in CR LF and are indented four spaces, with terms indented eight. Units containing
    // a blank are quoted, and the text ends at the closing parenthesis without a line break.
    std::string s = "    (range " + Format("%.4f %.4f", v.Minimum(), v.Maximum()) + ")" + kCRLF;
    if (!v.Units().empty()) {
        const bool quote = v.Units().find(' ') != std::string::npos;
        s += "    (units " + (quote ? "\"" + v.Units() + "\"" : v.Units()) + ")" + kCRLF;
    }
    s += std::string("    (values ") + kCRLF;
    for (const auto& term : v.Items())
        if (term->Defined()) s += "        " + FuzzyTermText(*term) + kCRLF;
    return s + "    )";
}

// ---------------------------------------------------------------- shapes

bool IsFuzzyShapeName(const std::string& name) {
    return name == "s" || name == "z" || name == "pi" || name == "tri" || name == "beta";
}

void BuildFuzzyShape(TFuzzySet& set, const std::string& name, const std::vector<double>& a) {
    // Each curve is sampled with the set's function value count; the triangle does not use it.
    const int n = set.FunctionValueCount();
    const size_t c = a.size();
    // Throws before the set is touched.
    auto wrong = [&](const char* expected) {
        throw EFzyException(
            Format("Number of arguments for function, %s, incorrect.  Expected \"%s\"", name, expected));
    };
    if (name == "s" || name == "z") {
        if (c != 2) wrong("Left Right");
        // The third argument is the mean of the two ends, for example 5 for (s 0 10).
        if (name == "s") set.SCurve(n, a[0], a[1], (a[0] + a[1]) / 2);
        else set.ZCurve(n, a[0], a[1], (a[0] + a[1]) / 2);
    } else if (name == "pi") {
        // Two arguments are Center Range, passed on as width then center. Three arguments are Left
        // Center Right, passed on as left, right, center.
        if (c == 2) set.PICurveWidth(n, a[1], a[0]);
        else if (c == 3) set.PICurve(n, a[0], a[2], a[1]);
        else wrong("Center Range\" or \"Left Center Right");
    } else if (name == "tri") {
        if (c != 3) wrong("Left Center Right");
        set.Triangle(a[0], a[1], a[2]);
    } else if (name == "beta") {
        if (c < 2 || c > 4) wrong("Center Range [Inflection [Weight]]");
        // Without a third argument the inflection is the mean of center and range, so (beta 5 2)
        // gives 3.5; the weight defaults to 1.
        const double inflection = c >= 3 ? a[2] : (a[0] + a[1]) / 2;
        set.BetaCurve(n, a[1], a[0], inflection, c == 4 ? a[3] : 1.0);
    } else {
        throw EFzyException(Format("Unknown function name: \"%s\"", name));
    }
}

}  // namespace ie
