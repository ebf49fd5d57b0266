// The set's properties, membership, matching, defuzzification and text forms.
#include "fuzzy/FuzzySet.h"

#include <algorithm>
#include <cmath>

#include "fuzzy/FuzzySweep.h"
#include "fuzzy/FuzzyVariable.h"
#include "values/Exceptions.h"
#include "values/Format.h"

namespace ie {

// Texts under 16 characters hash every character. Longer texts hash every (len / 8)-th character.
// For example, a 20-character text has step 2 and hashes the 10 characters at indices 0, 2, …, 18.
// An empty text hashes to 0.
uint32_t FuzzyStringHash(std::string_view s) {
    uint32_t h = 0;
    const size_t len = s.size();
    if (len < 16) {
        for (unsigned char c : s) h = h * 31u + c;
    } else {
        const size_t step = len / 8;
        for (size_t i = 0; i < len; i += step) h = h * 31u + static_cast<unsigned char>(s[i]);
    }
    return h;
}

TFuzzySet::TFuzzySet() : fValues(this) {}

// The destructor unlinks the set from its variable's list so the variable keeps no pointer to a
// destroyed set.
TFuzzySet::~TFuzzySet() { SetVariable(nullptr); }

// The sets linked to a variable form an intrusive doubly linked list headed by the variable's
// fFirstLinked. A set is unlinked from its old variable, then pushed onto the front of the new
// one's list. The early return keeps a set from being inserted twice.
void TFuzzySet::SetVariable(TCustomFuzzyVariable* v) {
    if (v == fVariable) return;
    if (fVariable) {
        // A set with no predecessor is the list head, so the head moves to its successor.
        if (fPrevLinked) fPrevLinked->fNextLinked = fNextLinked;
        else fVariable->fFirstLinked = fNextLinked;
        if (fNextLinked) fNextLinked->fPrevLinked = fPrevLinked;
        fPrevLinked = fNextLinked = nullptr;
    }
    fVariable = v;
    if (v) {
        fNextLinked = v->fFirstLinked;
        if (fNextLinked) fNextLinked->fPrevLinked = this;
        v->fFirstLinked = this;
    }
}

void TFuzzySet::SetName(const std::string& name) {
    // The check runs before the assignment, so a rejected name leaves the old name in place.
    if (IsFuzzyReservedWord(name))
        throw EFzyException(Format("Invalid fuzzy set name, \"%s\" is a reserved word", name));
    fName = TFuzzyText::Leaf(name);
    Changed();
}

void TFuzzySet::SetComment(std::string v) {
    fComment = std::move(v);
    Changed();
}

void TFuzzySet::Changed() {
    // Only a set that is a term and linked to a variable notifies that variable.
    if (fIsTerm && fVariable) fVariable->FuzzySetChanged(this);
}

void TFuzzySet::PointsChanged() {
    if (!fBuildingShape) fSetType = TFuzzySetType::fstUserDefined;
    Changed();
}

TFzyFloat TFuzzySet::GetXRange(int index) const {
    switch (index) {
        case 0: return UniverseMax();
        case 1: return UniverseMin();
        default: throw EFzyException(Format("Invalid index argument to GetXRange.  Index = %d", index));
    }
}

TFzyFloat TFuzzySet::UniverseMin() const { return fVariable ? fVariable->Minimum() : FuzzyDefaultMin; }
TFzyFloat TFuzzySet::UniverseMax() const { return fVariable ? fVariable->Maximum() : FuzzyDefaultMax; }

int TFuzzySet::FunctionValueCount() const {
    return fVariable ? fVariable->NumFunctionValues() : DefaultNumFunctionValues;
}

TFzyFloat TFuzzySet::Membership(TFzyFloat x) const {
    const auto& p = fValues.Points();
    const size_t n = p.size();
    if (n == 0) return 0;
    // Outside the points the curve stays flat at the first or last Y.
    if (x < p[0].X) return p[0].Y;
    if (x > p[n - 1].X) return p[n - 1].Y;
    const size_t lo = size_t(std::lower_bound(p.begin(), p.end(), x,
                                              [](const TFuzzySetValue& v, TFzyFloat k) { return v.X < k; }) -
                             p.begin());
    // For example, with points (0,0), (5,1), (10,0), x = 2.5 gives lo = 1 and interpolates 0 +
    // 2.5/5 × (1 − 0) = 0.5. An exact hit on x = 5 returns 1.
    if (lo < n && p[lo].X == x) {
        // On a vertical step or spike the highest value wins.
        TFzyFloat y = p[lo].Y;
        // "j-- > 0" walks down to index 0 without wrapping the unsigned index.
        for (size_t j = lo; j-- > 0 && std::fabs(p[j].X - x) <= FuzzyTolerance;) y = std::max(y, p[j].Y);
        for (size_t j = lo + 1; j < n && std::fabs(p[j].X - x) <= FuzzyTolerance; ++j) y = std::max(y, p[j].Y);
        return y;
    }
    if (lo == 0) return p[0].Y;
    if (lo >= n) return p[n - 1].Y;
    const TFuzzySetValue& a = p[lo - 1];
    const TFuzzySetValue& b = p[lo];
    if (a.X == b.X) return b.Y;
    return a.Y + (x - a.X) / (b.X - a.X) * (b.Y - a.Y);
}

TFzyFloat TFuzzySet::MatchStrength(const TFuzzySet& other) const {
    TFzyFloat best = 0;
    // FuzzySweep gives both memberships at every breakpoint and segment crossing. The best minimum
    // over all of them is the match.
    FuzzySweep(fValues.Points(), other.fValues.Points(), [&best](TFzyFloat, TFzyFloat a, TFzyFloat b) {
        const TFzyFloat m = std::min(a, b);
        if (m > best) best = m;
    });
    return best;
}

// ---- defuzzification

TFzyFloat TFuzzySet::CenterOfGravity() const {
    const auto& p = fValues.Points();
    const size_t n = p.size();
    if (n == 0) {
        fDegree = 0;
        return 0;
    }
    const TFzyFloat lo = UniverseMin(), hi = UniverseMax();
    // With a single point, or with all points at one X, the result is the middle of the universe;
    // a universe of 0 to 100 gives 50.
    if (n == 1 || std::fabs(p[n - 1].X - p[0].X) <= FuzzyTolerance) {
        const TFzyFloat r = lo + (hi - lo) / 2;
        fDegree = Membership(r);
        return r;
    }
    TFzyFloat area = 0, moment = 0;
    // Each segment adds a rectangle, a right triangle or a trapezoid, together with its centroid.
    // For example, (0,0) to (6,1) is a triangle of area 3 with centroid 0 + 6 × 2/3 = 4.
    auto segment = [&](TFzyFloat x1, TFzyFloat y1, TFzyFloat x2, TFzyFloat y2) {
        const bool z1 = std::fabs(y1) <= FuzzyTolerance, z2 = std::fabs(y2) <= FuzzyTolerance;
        if (std::fabs(x2 - x1) <= FuzzyTolerance || (z1 && z2)) return;
        TFzyFloat a, c;
        if (std::fabs(y1 - y2) <= FuzzyTolerance) {
            a = (x2 - x1) * y1;
            c = (x1 + x2) / 2;
        } else if (z1) {
            a = (x2 - x1) * std::fabs(y2 - y1) / 2;
            c = x1 + (x2 - x1) * 2.0 / 3.0;
        } else if (z2) {
            a = (x2 - x1) * std::fabs(y2 - y1) / 2;
            c = x1 + (x2 - x1) / 3.0;
        } else {
            a = (x2 - x1) * (y1 + y2) / 2;
            c = x1 + (2.0 / 3.0) * (x2 - x1) * (y1 / 2 + y2) / (y1 + y2);
        }
        area += a;
        moment += a * c;
    };
    // A nonzero first or last Y is extended flat to the universe bound, so the area outside the
    // points also counts.
    if (p[0].Y > 0 && p[0].X != lo) segment(lo, p[0].Y, p[0].X, p[0].Y);
    for (size_t i = 1; i < n; ++i) segment(p[i - 1].X, p[i - 1].Y, p[i].X, p[i].Y);
    if (p[n - 1].Y > 0) segment(p[n - 1].X, p[n - 1].Y, hi, p[n - 1].Y);
    // A zero total area gives 0 rather than dividing by zero.
    const TFzyFloat r = area != 0 ? moment / area : 0;
    fDegree = Membership(r);
    return r;
}

TFzyFloat TFuzzySet::MeanOfMaxima() const {
    const auto& p = fValues.Points();
    if (p.empty()) {
        fDegree = 0;
        return 0;
    }
    TFzyFloat top = p[0].Y;
    for (const auto& v : p) top = std::max(top, v.Y);
    TFzyFloat sum = 0;
    int count = 0;
    // For example, points (2,1), (4,1), (6,0) give (2 + 4) / 2 = 3 with degree 1. The highest
    // point always matches itself, so count is at least 1.
    for (const auto& v : p)
        if (std::fabs(v.Y - top) <= FuzzyTolerance) {
            sum += v.X;
            ++count;
        }
    fDegree = top;
    return sum / count;
}

TFzyFloat TFuzzySet::DefuzzifyByVariable() const {
    if (fVariable && fVariable->DefuzzificationMethod() == TDefuzzificationMethod::dmMeanOfMaxima)
        return MeanOfMaxima();
    return CenterOfGravity();
}

// ---- text forms

namespace {
void AppendPoints(std::string& s, const std::vector<TFuzzySetValue>& pts) {
    for (const auto& p : pts) {
        s += '(';
        s += Format("%.4f %.4f", p.X, p.Y);
        s += ") ";
    }
}
}  // namespace

std::string TFuzzySet::ValuesText() const {
    std::string s = "(";
    AppendPoints(s, fValues.Points());
    s += ')';
    return s;
}

std::string TFuzzySet::TermText() const {
    // A variable with a text parser writes the set as that parser names it, instead of the point
    // list below.
    if (fVariable && fVariable->HasTextParser()) return fVariable->ParserSetName(*this);
    std::string s = "(";
    s += Name();
    s += ' ';
    AppendPoints(s, fValues.Points());
    s += ')';
    return s;
}

// The hash is taken over the printed form, so sets that print alike hash alike.
uint32_t TFuzzySet::HashCode() const { return FuzzyStringHash(PrintForm()); }

bool TFuzzySet::SamePoints(const TFuzzySet& other) const {
    const auto& a = fValues.Points();
    const auto& b = other.fValues.Points();
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!a[i].Equals(b[i])) return false;
    return true;
}

// ---- copies

TRef<TFuzzySet> TFuzzySet::NewInstance() const { return MakeRef<TFuzzySet>(); }

void TFuzzySet::Assign(const TFuzzySet& source) {
    if (&source == this) return;
    // fBuildingShape stays set while the points are copied, so PointsChanged does not turn the
    // copy user-defined. The flag is reset even when the copy throws.
    fBuildingShape = true;
    try {
        fValues.Assign(source.fValues);
    } catch (...) {
        fBuildingShape = false;
        throw;
    }
    fBuildingShape = false;
    fSetType = source.fSetType;
    fName = source.fName;
    fComment = source.fComment;
    fExpression = source.fExpression;
    fInflection = source.fInflection;
    fTag = source.fTag;
    fDegree = source.fDegree;
    Changed();
}

TRef<TFuzzySet> TFuzzySet::Clone() const {
    TRef<TFuzzySet> r = NewInstance();
    // The copy is linked first so it shares the source's universe. It is not a term, so Assign's
    // Changed notifies no one.
    r->SetVariable(fVariable);
    r->Assign(*this);
    return r;
}

TRef<TFuzzySet> TFuzzySet::CreateSibling() const {
    // A linked set gets its sibling from its variable. An unlinked set gets a new, unlinked
    // instance of its own class.
    if (fVariable) return fVariable->CreateResultSet();
    return NewInstance();
}

}  // namespace ie
