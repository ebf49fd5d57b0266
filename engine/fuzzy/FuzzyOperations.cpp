// Arithmetic on a set, correlation, intersection, union and alpha cuts.
#include <algorithm>
#include <cmath>

#include "fuzzy/FuzzySet.h"
#include "fuzzy/FuzzySweep.h"
#include "fuzzy/FuzzyVariable.h"
#include "values/Exceptions.h"
#include "values/Format.h"

namespace ie {

// Applies one arithmetic or limit operator to every point's Y or, with onX, its X. X is then
// clamped into the variable's range (unbounded without a variable), and Y is raised to at least 0.
void TFuzzySet::ApplyOperator(int opIndex, TFzyFloat v, bool onX) {
    if (opIndex < 0 || opIndex >= FuzzyOperatorCount) return;
    // Index 3 divides, so a zero divisor throws before any point changes.
    if (opIndex == 3 && v == 0) throw EDivByZero();
    auto& pts = fValues.Raw();
    const TFzyFloat lo = fVariable ? fVariable->Minimum() : -INFINITY;
    const TFzyFloat hi = fVariable ? fVariable->Maximum() : INFINITY;
    for (auto& p : pts) {
        TFzyFloat& c = onX ? p.X : p.Y;
        switch (opIndex) {
            case 0: c += v; break;
            case 1: c -= v; break;
            case 2: c *= v; break;
            case 3: c *= 1 / v; break;
            case 4:
                // Power changes only Y strictly between 0 and 1, or only positive X; e.g. Y 0.5
                // with v 2 becomes 0.25.
                if (onX ? c > 0 : (c > 0 && c < 1)) c = std::pow(c, v);
                break;
            // Indices 5 and 6 raise values below v up to v, and 7 and 8 cap values above v; e.g. Y
            // 0.8 capped at 0.6 becomes 0.6.
            case 5: if (c < v) c = v; break;
            case 6: if (c <= v) c = v; break;
            case 7: if (c > v) c = v; break;
            case 8: if (c >= v) c = v; break;
        }
        if (onX) p.X = std::clamp(p.X, lo, hi);
        else if (p.Y < 0) p.Y = 0;
    }
    fValues.RawChanged(onX);
    fName = TFuzzyText::Suffix(fName, onX ? FuzzyOperatorsX[opIndex] : FuzzyOperators[opIndex], v);
    Changed();
}

bool TFuzzySet::ApplyOperator(std::string_view op, TFzyFloat v) {
    int i = FuzzyOperatorIndex(op);
    if (i >= 0) {
        ApplyOperator(i, v, false);
        return true;
    }
    i = FuzzyOperatorXIndex(op);
    if (i < 0) return false;
    ApplyOperator(i, v, true);
    return true;
}

void TFuzzySet::Correlate(TFzyFloat strength, TFuzzyCorrelationMethod method) {
    // Product correlation scales every Y by strength; any other method caps Y at strength, e.g. a
    // peak of 1 becomes 0.4.
    if (method == TFuzzyCorrelationMethod::fcmProduct) ApplyOperator(2, strength);  // "*"
    else ApplyOperator(7, strength);                                              // ">"
}

TFzyFloat FuzzyOperate(TFuzzyOperation op, bool isUnion, TFzyFloat a, TFzyFloat b) {
    switch (op) {
        case TFuzzyOperation::foZadeh: return isUnion ? std::max(a, b) : std::min(a, b);
        case TFuzzyOperation::foMean:
            // The mean union weights the larger value 4 to 2: a 0.2 and b 0.8 give (0.4 + 3.2) / 6
            // = 0.6.
            return isUnion ? (2 * std::min(a, b) + 4 * std::max(a, b)) / 6 : (a + b) / 2;
        case TFuzzyOperation::foMeanSqr: {
            const TFzyFloat m = (a + b) / 2;
            return m * m;
        }
        case TFuzzyOperation::foMeanSqrt: return std::sqrt((a + b) / 2);
        case TFuzzyOperation::foProduct: return isUnion ? a + b - a * b : a * b;
        // For example, 0.7 and 0.6 give a bounded union of 1 and a bounded intersection of 0.3.
        case TFuzzyOperation::foBoundedSum: return isUnion ? std::min(1.0, a + b) : std::max(0.0, a + b - 1);
        case TFuzzyOperation::foSum: return a + b;
    }
    return 0;
}

void FuzzySweepInto(const std::vector<TFuzzySetValue>& A, const std::vector<TFuzzySetValue>& B,
                    TFuzzyOperation op, bool isUnion, std::vector<TFuzzySetValue>& out) {
    out.clear();
    out.reserve(A.size() + B.size() + 4);
    FuzzySweep(A, B, [&](TFzyFloat x, TFzyFloat a, TFzyFloat b) {
        const TFzyFloat v = FuzzyOperate(op, isUnion, a, b);
        // Drops a sweep point identical to the one before it.
        if (!out.empty() && out.back().X == x && out.back().Y == v) return;
        out.push_back({x, v});
    });
}

TRef<TFuzzySet> TFuzzySet::Combine(const TFuzzySet& other, TFuzzyOperation op, bool isUnion) const {
    const int i = int(op);
    // foSum is accepted only as a union; an out-of-range op is also rejected.
    if (i < 0 || i >= FuzzyOperationCount || (!isUnion && op == TFuzzyOperation::foSum))
        throw EFzyException(Format("Invalid fuzzy operation: \"%s:", FuzzyOperationEnumName(op)));
    std::vector<TFuzzySetValue> pts;
    FuzzySweepInto(fValues.Points(), other.fValues.Points(), op, isUnion, pts);
    TRef<TFuzzySet> r = CreateSibling();
    r->fValues.SetPoints(std::move(pts));
    const char* name = isUnion ? FuzzyUnionNames[i] : FuzzyIntersectionNames[i];
    r->fName = TFuzzyText::Binary(fName, name, other.fName);
    r->fExpression = TFuzzyText::Binary(fExpression, name, other.fExpression);
    return r;
}

TRef<TFuzzySet> TFuzzySet::Intersection(const TFuzzySet& other, TFuzzyOperation op) const {
    return Combine(other, op, false);
}

TRef<TFuzzySet> TFuzzySet::Union(const TFuzzySet& other, TFuzzyOperation op) const {
    return Combine(other, op, true);
}

TRef<TFuzzySet> TFuzzySet::AlphaCut(TFzyFloat alpha, bool strong) const {
    alpha = std::clamp(alpha, 0.0, 1.0);
    TRef<TFuzzySet> r = CreateSibling();
    r->fName = fName;
    r->fExpression = fExpression;
    r->fComment = fComment;
    // An alpha of 0 without strong keeps every point, so the cut is a full copy.
    if (alpha == 0 && !strong) {
        r->Assign(*this);
        return r;
    }
    auto keep = [&](TFzyFloat y) { return strong ? y > alpha : y >= alpha; };
    const auto& src = fValues.Points();
    std::vector<TFuzzySetValue> pts;
    pts.reserve(src.size() * 2);
    for (size_t i = 0; i < src.size(); ++i) {
        const TFuzzySetValue& p = src[i];
        if (i > 0) {
            const TFuzzySetValue& q = src[i - 1];
            const bool kq = keep(q.Y), kp = keep(p.Y);
            // Where neighbours fall on opposite sides of the cut on a sloped segment, the crossing
            // is interpolated. Example: (0,0) to (10,1) at alpha 0.5 gives xc 5, which inserts
            // (5,0) and then (5,0.5).
            if (kq != kp && q.X != p.X && q.Y != p.Y) {
                // Vertical step where the source crosses the level.
                const TFzyFloat xc = q.X + (alpha - q.Y) / (p.Y - q.Y) * (p.X - q.X);
                if (kq) {
                    pts.push_back({xc, alpha});
                    pts.push_back({xc, 0});
                } else {
                    pts.push_back({xc, 0});
                    pts.push_back({xc, alpha});
                }
            }
        }
        // Points below the cut drop to 0 but keep their X.
        pts.push_back({p.X, keep(p.Y) ? p.Y : 0});
    }
    r->fValues.SetPoints(std::move(pts));
    return r;
}

}  // namespace ie
