// Writing variables and terms as deffuzzy text. Numbers are written "%.4f"
// with "." as decimal separator, every shape in the parameter order of the
// reader, so that what is written reads back to the same variable.
#include <cmath>

#include "fuzzy/FuzzyParser.h"
#include "values/Format.h"

namespace ie {

namespace {

// Mean of maxima without touching the degree stored by the set.
TFzyFloat PeakOf(const std::vector<TFuzzySetValue>& p) {
    if (p.empty()) return 0;
    TFzyFloat top = p[0].Y;
    for (const auto& v : p) top = std::max(top, v.Y);
    TFzyFloat sum = 0;
    int n = 0;
    for (const auto& v : p)
        if (std::fabs(v.Y - top) <= FuzzyTolerance) {
            sum += v.X;
            ++n;
        }
    return sum / n;
}

// A string literal the lexer reads back to the same text.
std::string Quoted(const std::string& s) {
    std::string r = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') r += '\\';
        r += c;
    }
    return r + "\"";
}

bool NeedsQuotes(const std::string& s) {
    if (s.empty()) return true;
    for (char c : s)
        if (static_cast<unsigned char>(c) < 33 || c == '"' || c == '&' || c == '(' || c == ')' || c == ';' ||
            c == '<' || c == '[' || c == ']' || c == '|' || c == '~' || c == '\\')
            return true;
    return false;
}

std::string PointsText(const std::vector<TFuzzySetValue>& pts) {
    std::string s = "(";
    for (const auto& p : pts) s += "(" + Format("%.4f %.4f", p.X, p.Y) + ") ";
    return s + ")";
}

std::string Definition(const TFuzzySet& set) {
    const auto& p = set.Values().Points();
    const size_t n = p.size();
    switch (set.SetType()) {
        case TFuzzySetType::fstTriangle:
            if (n >= 3) return "(tri " + Format("%.4f %.4f %.4f", p[0].X, p[1].X, p[2].X) + ")";
            break;
        case TFuzzySetType::fstDeclineCurve:
        case TFuzzySetType::fstGrowthCurve: {
            if (n < 2) break;
            std::string s = set.SetType() == TFuzzySetType::fstGrowthCurve ? "(s " : "(z ";
            s += Format("%.4f %.4f", p[0].X, p[n - 1].X);
            // The inflection point is written only when it is not the default
            // the reader gives a two-number curve.
            if (std::fabs(set.Inflection() - (p[0].X + p[n - 1].X) / 2) > FuzzyTolerance)
                s += " " + Format("%.4f", set.Inflection());
            return s + ")";
        }
        case TFuzzySetType::fstPICurve: {
            if (n < 2) break;
            const TFzyFloat c = PeakOf(p), x0 = p[0].X, x1 = p[n - 1].X;
            if (std::fabs((x1 - c) - (c - x0)) <= FuzzyTolerance)
                return "(pi " + Format("%.4f %.4f", c - x0, c) + ")";
            return "(pi " + Format("%.4f %.4f %.4f", x0, x1, c) + ")";
        }
        case TFuzzySetType::fstBetaCurve: {
            if (n < 2) break;
            const TFzyFloat c = PeakOf(p), x0 = p[0].X, i = set.Inflection();
            std::string s = "(beta " + Format("%.4f %.4f", c - x0, c) + " " + Format("%.4f", i);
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
    // A user-defined set is written as its points, which read back to the
    // same set (its expression text may name sets that are gone).
    return PointsText(p);
}

}  // namespace

std::string WriteFuzzySetText(const TFuzzySet& set, bool full) {
    std::string name = set.Name();
    if (name == FuzzyEmptySetName) name.clear();
    if (!full) return name;
    std::string s;
    if (!name.empty()) s += "(term " + name + " ";
    if (!set.Comment().empty()) s += Quoted(set.Comment()) + " ";
    s += Definition(set);
    if (!name.empty()) s += ")";
    return s;
}

std::string WriteFuzzyVariableText(const TCustomFuzzyVariable& v) {
    std::string s = "(deffuzzy " + v.Name() + " ";
    if (!v.Comment().empty()) s += "\r\n    " + Quoted(v.Comment());
    s += "\r\n";
    s += "    (range " + Format("%.4f %.4f", v.Minimum(), v.Maximum()) + ")\r\n";
    if (!v.Units().empty())
        s += "    (units " + (NeedsQuotes(v.Units()) ? Quoted(v.Units()) : v.Units()) + ")\r\n";
    s += "    (values \r\n";
    for (const auto& t : v.Items())
        if (t->Defined()) s += "        " + WriteFuzzySetText(*t, true) + "\r\n";
    s += "    )\r\n";
    s += ")";
    return s;
}

}  // namespace ie
