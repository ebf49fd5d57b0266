// Generated shapes, default shapes and the linguistic hedges.
#include <algorithm>
#include <cmath>

#include "fuzzy/FuzzySet.h"
#include "fuzzy/FuzzySweep.h"
#include "values/Exceptions.h"
#include "values/Format.h"

namespace ie {

namespace {

void CheckRange(TFzyFloat left, TFzyFloat right) {
    if (left > right)
        throw EFzyException(
            Format("Invalid range arguments.  Left (%.4f) is greater than right (%.4f)", left, right));
}

// y of the S curve at x.
TFzyFloat SValue(TFzyFloat x, TFzyFloat left, TFzyFloat right) {
    // Two parabolas meet at the midpoint with y 0.5. Example: left 0, right 10 gives 0.125 at 2.5
    // and 0.875 at 7.5; the early returns keep r = 0 from being divided by.
    if (x <= left) return 0;
    if (x >= right) return 1;
    const TFzyFloat r = right - left;
    if (x <= (left + right) / 2) {
        const TFzyFloat t = (x - left) / r;
        return 2 * t * t;
    }
    const TFzyFloat t = (x - right) / r;
    return 1 - 2 * t * t;
}

void AddCurve(TFuzzySetValues& v, int n, TFzyFloat left, TFzyFloat right, bool decline) {
    const TFzyFloat step = (right - left) / (n - 1);
    for (int i = 0; i < n; ++i) {
        // The last sample is set to right exactly, so the curve ends on its bound despite
        // rounding.
        const TFzyFloat x = i == n - 1 ? right : left + i * step;
        const TFzyFloat y = SValue(x, left, right);
        v.Add(x, decline ? 1 - y : y);
    }
}

}  // namespace

// Builds a shape inside one update bracket that keeps the shape's type when
// the points change; the bracket is closed also when building fails.
namespace {
template <class F>
void BuildShape(TFuzzySetValues& values, bool& flag, F&& body) {
    // The flag stays set until after the guard has closed the bracket, so the sort, clean and
    // owner notification run while it is set; on failure it is restored before rethrowing.
    const bool was = flag;
    flag = true;
    try {
        TFuzzyUpdateGuard guard(values);
        body();
    } catch (...) {
        flag = was;
        throw;
    }
    flag = was;
}
}  // namespace

void TFuzzySet::Triangle(TFzyFloat left, TFzyFloat middle, TFzyFloat right) {
    // Bad arguments are repaired rather than refused: a right below left collapses to left and
    // middle is pulled into the range. Example: Triangle(0, 5, 10) gives (0, 0), (5, 1), (10, 0).
    if (right < left) right = left;
    middle = std::clamp(middle, left, right);
    BuildShape(fValues, fBuildingShape, [&] {
        fValues.Clear();
        fValues.Add(left, 0);
        fValues.Add(middle, 1);
        fValues.Add(right, 0);
        fSetType = TFuzzySetType::fstTriangle;
    });
}

void TFuzzySet::SCurve(int n, TFzyFloat left, TFzyFloat right, TFzyFloat inflection) {
    // A reversed range throws before anything changes; an n below 3 is raised to 3.
    CheckRange(left, right);
    n = std::max(n, 3);
    BuildShape(fValues, fBuildingShape, [&] {
        fValues.Clear();
        AddCurve(fValues, n, left, right, false);
        fInflection = inflection;
        fSetType = TFuzzySetType::fstGrowthCurve;
    });
}

void TFuzzySet::ZCurve(int n, TFzyFloat left, TFzyFloat right, TFzyFloat inflection) {
    CheckRange(left, right);
    n = std::max(n, 3);
    BuildShape(fValues, fBuildingShape, [&] {
        fValues.Clear();
        AddCurve(fValues, n, left, right, true);
        fInflection = inflection;
        fSetType = TFuzzySetType::fstDeclineCurve;
    });
}

void TFuzzySet::PICurve(int n, TFzyFloat left, TFzyFloat right, TFzyFloat centre) {
    CheckRange(left, right);
    n = std::max(n, 3);
    centre = std::clamp(centre, left, right);
    BuildShape(fValues, fBuildingShape, [&] {
        fValues.Clear();
        // Each half samples n/2 + 1 points; the S half ends at the peak (y 1 at centre) and the Z
        // half starts there. Example n = 7: eight points, and the erase below drops the peak copy
        // at index 3.
        const int half = n / 2 + 1;
        // Built directly (not through Add) so that the points of both halves
        // are counted before the list is cleaned.
        std::vector<TFuzzySetValue> pts;
        const TFzyFloat s1 = (centre - left) / (half - 1);
        for (int i = 0; i < half; ++i) {
            const TFzyFloat x = i == half - 1 ? centre : left + i * s1;
            pts.push_back({x, SValue(x, left, centre)});
        }
        // Even n: the S half drops its peak copy. Example n = 6: half = 4, 3 + 4 = 7 points.
        if (n % 2 == 0) pts.pop_back();
        const TFzyFloat s2 = (right - centre) / (half - 1);
        for (int i = 0; i < half; ++i) {
            const TFzyFloat x = i == half - 1 ? right : centre + i * s2;
            pts.push_back({x, 1 - SValue(x, centre, right)});
        }
        // With an odd n the peak is there twice; one goes. (With an even n
        // the S half already gave up its last point, and deleting the point
        // at n div 2 would delete the peak itself, so the curve keeps n + 1
        // points.)
        if (int(pts.size()) > n && n % 2 == 1) pts.erase(pts.begin() + n / 2);
        fValues.SetPoints(std::move(pts));
        fSetType = TFuzzySetType::fstPICurve;
    });
}

void TFuzzySet::PICurveWidth(int n, TFzyFloat width, TFzyFloat centre) {
    PICurve(n, centre - width, centre + width, centre);
}

void TFuzzySet::BetaCurve(int n, TFzyFloat e, TFzyFloat d, TFzyFloat c, TFzyFloat w) {
    CheckRange(d - e, d + e);
    n = std::max(n, 3);
    BuildShape(fValues, fBuildingShape, [&] {
        fValues.Clear();
        const TFzyFloat step = 2 * e / (n - 1);
        for (int i = 0; i < n; ++i) {
            const TFzyFloat x = i == n - 1 ? d + e : d - e + i * step;
            TFzyFloat y;
            // With c = 0 the curve is a spike: only a sample within the tolerance of d gets 1.
            if (c == 0) y = std::fabs(x - d) <= FuzzyTolerance ? 1 : 0;
            else {
                const TFzyFloat t = (x - d) / c;
                // y is 1 at d and 1/(1 + w) at d ± c; w = 1 gives 0.5 there.
                y = 1 / (1 + w * t * t);
            }
            fValues.Add(x, y);
        }
        fInflection = c;
        fSetType = TFuzzySetType::fstBetaCurve;
    });
}

void TFuzzySet::Singleton(TFzyFloat x) {
    // Three points at one X, the spike the cleaning pass allows.
    Triangle(x, x, x);
    fExpression = TFuzzyText::Number(x);
}

void TFuzzySet::SetSetType(TFuzzySetType t) {
    // User-defined keeps the current points and only records the type and notifies.
    if (t == TFuzzySetType::fstUserDefined) {
        fSetType = t;
        Changed();
        return;
    }
    const TFzyFloat lo = UniverseMin(), hi = UniverseMax(), r = hi - lo;
    const int n = FunctionValueCount();
    switch (t) {
        // Defaults span the universe: example lo 0, hi 6 gives the triangle (1, 0), (3, 1), (5,
        // 0); the curves run over the middle third with inflection at the centre.
        case TFuzzySetType::fstTriangle: Triangle(lo + r / 6, lo + r / 2, lo + 5 * r / 6); break;
        case TFuzzySetType::fstDeclineCurve: ZCurve(n, lo + r / 3, lo + 2 * r / 3, lo + r / 2); break;
        case TFuzzySetType::fstGrowthCurve: SCurve(n, lo + r / 3, lo + 2 * r / 3, lo + r / 2); break;
        case TFuzzySetType::fstPICurve: PICurveWidth(n, r / 3, lo + r / 2); break;
        case TFuzzySetType::fstBetaCurve: BetaCurve(n, r / 3, lo + r / 2, r / 12, 1); break;
        default: break;
    }
}

// ---- hedges

void TFuzzySet::Normalize() {
    if (fValues.Empty()) return;
    const TFzyFloat top = fValues.MaxY();
    // A set whose peak is 0 is left alone instead of dividing by zero. Example: peak 0.5 doubles
    // every Y.
    if (top == 0) return;
    std::vector<TFuzzySetValue> pts = fValues.Points();
    for (auto& p : pts) p.Y /= top;
    fValues.SetPoints(std::move(pts));
}

void TFuzzySet::PowerHedge(TFzyFloat p) {
    // The guard folds Densify and SetPoints into one sort, clean and notification.
    TFuzzyUpdateGuard guard(fValues);
    // Corners at Y 0 and 1 are unchanged by a power, so the interpolated points carry the
    // reshaping. Example p = 2: Y 0.5 becomes 0.25.
    fValues.Densify(7);
    std::vector<TFuzzySetValue> pts = fValues.Points();
    for (auto& v : pts)
        if (v.Y > 0 && v.Y < 1) v.Y = std::pow(v.Y, p);
    fValues.SetPoints(std::move(pts));
}

void TFuzzySet::IntensifyHedge(TFzyFloat p) {
    TFuzzyUpdateGuard guard(fValues);
    fValues.Densify(7);
    std::vector<TFuzzySetValue> pts = fValues.Points();
    for (auto& v : pts) {
        // Points at 0 are left as they are when p is below 1.
        if (!(v.Y > 0 || p >= 1)) continue;
        // Example p = 2: Y 0.25 becomes 0.125 and Y 0.75 becomes 0.875, pushing values away from
        // 0.5.
        if (v.Y < 0.5) v.Y = std::min(1.0, p * std::pow(v.Y, p));
        else v.Y = std::max(0.0, 1 - p * std::pow(1 - v.Y, p));
    }
    fValues.SetPoints(std::move(pts));
}

void TFuzzySet::AboveBelowHedge(bool above) {
    std::vector<TFuzzySetValue> pts = fValues.Points();
    const int n = int(pts.size());
    if (n == 0) return;
    // The peak: scanning from the start side, the first point at 1, else the
    // last point that reached the running maximum.
    int peak = -1;
    TFzyFloat run = -1;
    for (int k = 0; k < n; ++k) {
        const int i = above ? k : n - 1 - k;
        if (pts[size_t(i)].Y >= 1) {
            peak = i;
            break;
        }
        if (pts[size_t(i)].Y >= run) {
            run = pts[size_t(i)].Y;
            peak = i;
        }
    }
    for (int i = 0; i < n; ++i) {
        const bool beforeOrAtPeak = above ? i <= peak : i >= peak;
        // Points up to the peak drop to 0; beyond it the complement is taken. Example above with Y
        // 0, 0.6, 0.4: the peak is index 1, result 0, 0, 0.6.
        pts[size_t(i)].Y = beforeOrAtPeak ? 0 : 1 - pts[size_t(i)].Y;
    }
    fValues.SetPoints(std::move(pts));
}

void TFuzzySet::AboutHedge(TFzyFloat p) {
    TFuzzyUpdateGuard guard(fValues);
    fValues.Densify(7);
    const std::vector<TFuzzySetValue> src = fValues.Points();
    const TFzyFloat lo = UniverseMin(), hi = UniverseMax();
    TFzyFloat r = 0.2;
    // r is the set's width as a fraction of the universe, 0.2 when the set or universe has no
    // width.
    if (!src.empty() && src.back().X - src.front().X > FuzzyTolerance && hi > lo)
        r = (src.back().X - src.front().X) / (hi - lo);
    // The set becomes 50 evenly spaced samples over the universe, each the largest s.Y / (1 +
    // (|dx|·r)^p) over source points above 0. Example: universe 0 to 100, set 40 to 60, r = 0.2; a
    // sample 10 from a point at Y 1 with p = 2 gets 0.2.
    fValues.SetPoints({{lo, 0}, {hi, 0}});
    fValues.Densify(50);
    std::vector<TFuzzySetValue> pts = fValues.Points();
    for (const auto& s : src) {
        if (!(s.Y > 0)) continue;
        for (auto& t : pts) {
            const TFzyFloat e = std::fabs(t.X - s.X) * r;
            t.Y = std::max(t.Y, s.Y / (1 + std::pow(e, p)));
        }
    }
    fValues.SetPoints(std::move(pts));
    Normalize();
}

void TFuzzySet::ApplyHedge(int index) {
    // An index outside the hedge table is ignored without error.
    if (index < 0 || index >= FuzzyHedgeCount) return;
    const TFzyFloat p = FuzzyHedgeParams[index];
    {
        // Hedges that open brackets of their own nest inside this one; only its close sorts,
        // cleans and notifies, before the name and expression are prefixed.
        TFuzzyUpdateGuard guard(fValues);
        switch (index) {
            case fhNot: {
                std::vector<TFuzzySetValue> pts = fValues.Points();
                for (auto& v : pts) v.Y = 1 - v.Y;
                fValues.SetPoints(std::move(pts));
                break;
            }
            case fhSomewhat: case fhMoreOrLess: case fhGreatly: case fhPlus: case fhVery: case fhExtremely:
                PowerHedge(p);
                break;
            case fhAbove: AboveBelowHedge(true); break;
            case fhBelow: AboveBelowHedge(false); break;
            case fhSlightly: {
                // intensify(normalize(plus A and not very A))
                TRef<TFuzzySet> plusA = NewInstance(), notVeryA = NewInstance();
                // The scratch sets share the variable so that their points are clamped to the same
                // universe.
                plusA->SetVariable(fVariable);
                notVeryA->SetVariable(fVariable);
                plusA->fValues.Assign(fValues);
                notVeryA->fValues.Assign(fValues);
                plusA->PowerHedge(FuzzyHedgeParams[fhPlus]);
                notVeryA->PowerHedge(FuzzyHedgeParams[fhVery]);
                {
                    std::vector<TFuzzySetValue> pts = notVeryA->fValues.Points();
                    for (auto& v : pts) v.Y = 1 - v.Y;
                    notVeryA->fValues.SetPoints(std::move(pts));
                }
                std::vector<TFuzzySetValue> both;
                // isUnion false: the Zadeh intersection of plus A and not very A.
                FuzzySweepInto(plusA->fValues.Points(), notVeryA->fValues.Points(), TFuzzyOperation::foZadeh,
                               false, both);
                fValues.SetPoints(std::move(both));
                Normalize();
                IntensifyHedge(FuzzyHedgeParams[fhPositively]);
                break;
            }
            case fhNormalize: Normalize(); break;
            case fhAbout: case fhVicinity: case fhClose: case fhNear: case fhNeighboring:
                AboutHedge(p);
                break;
            default:  // positively, absolutely, definitely, generally
                IntensifyHedge(p);
                break;
        }
    }
    fName = TFuzzyText::Prefix(FuzzyHedges[index], fName);
    fExpression = TFuzzyText::Prefix(FuzzyHedges[index], fExpression);
    Changed();
}

bool TFuzzySet::ApplyHedge(std::string_view hedge) {
    const int i = FuzzyHedgeIndex(hedge);
    if (i < 0) return false;
    ApplyHedge(i);
    return true;
}

}  // namespace ie
