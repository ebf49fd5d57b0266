/*
 * Keeps the point list of a fuzzy set in order: each edit clamps X into the owner's variable
 * range, stores negative Y as 0, clears the sort or clean flag it invalidates and calls Changed.
 * While an update bracket is open Changed does nothing; the outermost EndUpdate runs SortAndClean
 * once and then notifies the owning set through PointsChanged.
 */
#include "fuzzy/FuzzySetValues.h"

#include <algorithm>

#include "fuzzy/FuzzySet.h"
#include "fuzzy/FuzzyVariable.h"
#include "values/Exceptions.h"
#include "values/Format.h"

namespace ie {

const TFuzzySetValue& TFuzzySetValues::Item(int index) const {
    // Setters and Delete call Item first only for this check, so a bad index throws before
    // anything changes.
    if (index < 0 || index >= Count()) throw EListError(Format("List index out of bounds (%d)", index));
    return fPoints[size_t(index)];
}

TFzyFloat TFuzzySetValues::ClampX(TFzyFloat x) const {
    // Clamping needs both an owner and a variable on it; a free-standing list or a set without a
    // variable stores X as given.
    if (fOwner && fOwner->Variable()) {
        const TCustomFuzzyVariable* v = fOwner->Variable();
        if (x < v->Minimum()) return v->Minimum();
        if (x > v->Maximum()) return v->Maximum();
    }
    return x;
}

void TFuzzySetValues::SetX(int index, TFzyFloat x) {
    Item(index);
    fPoints[size_t(index)].X = ClampX(x);
    fSorted = fCleaned = false;
    Changed();
}

void TFuzzySetValues::SetY(int index, TFzyFloat y) {
    Item(index);
    // Y alone cannot break the X order, so only the clean pass is invalidated.
    fPoints[size_t(index)].Y = y < 0 ? 0 : y;
    fCleaned = false;
    Changed();
}

void TFuzzySetValues::SetPoint(int index, TFzyFloat x, TFzyFloat y) {
    Item(index);
    fPoints[size_t(index)] = {ClampX(x), y < 0 ? 0 : y};
    fSorted = fCleaned = false;
    Changed();
}

void TFuzzySetValues::Add(TFzyFloat x, TFzyFloat y) {
    fPoints.push_back({ClampX(x), y < 0 ? 0 : y});
    const size_t n = fPoints.size();
    // Appending in ascending X keeps the sorted flag, so building a shape point by point skips the
    // sort.
    if (n > 1 && fPoints[n - 2].X - fPoints[n - 1].X > FuzzyTolerance) fSorted = false;
    fCleaned = false;
    Changed();
}

void TFuzzySetValues::Delete(int index) {
    Item(index);
    fPoints.erase(fPoints.begin() + index);
    fCleaned = false;
    Changed();
}

void TFuzzySetValues::Clear() {
    // An empty list sends no notification; clearing makes it trivially sorted and clean.
    if (fPoints.empty()) return;
    fPoints.clear();
    fSorted = fCleaned = true;
    Changed();
}

void TFuzzySetValues::Assign(const TFuzzySetValues& source) {
    if (&source == this) return;
    SetPoints(source.fPoints);
}

void TFuzzySetValues::SetPoints(std::vector<TFuzzySetValue> points) {
    fPoints = std::move(points);
    for (auto& p : fPoints) {
        p.X = ClampX(p.X);
        if (p.Y < 0) p.Y = 0;
    }
    fSorted = fCleaned = false;
    Changed();
}

void TFuzzySetValues::EndUpdate() {
    // An unmatched EndUpdate is ignored rather than driving the counter negative.
    if (fUpdateCount == 0) return;
    if (--fUpdateCount == 0) Changed();
}

void TFuzzySetValues::Changed() {
    if (fUpdateCount > 0) return;
    SortAndClean();
    if (fOwner) fOwner->PointsChanged();
}

void TFuzzySetValues::SortAndClean() {
    if (!fSorted) {
        // Stable insertion sort: a point moves in front of an earlier one
        // only when it lies more than the tolerance left of it, so points of
        // one vertical step keep their order.
        for (size_t i = 1; i < fPoints.size(); ++i) {
            TFuzzySetValue p = fPoints[i];
            size_t j = i;
            while (j > 0 && fPoints[j - 1].X - p.X > FuzzyTolerance) {
                fPoints[j] = fPoints[j - 1];
                --j;
            }
            fPoints[j] = p;
        }
        fSorted = true;
    }
    if (!fCleaned) {
        std::vector<TFuzzySetValue> out;
        out.reserve(fPoints.size());
        size_t runStart = 0;  // index in out of the first point with the current X
        for (const auto& p : fPoints) {
            if (!out.empty() && out.back().Equals(p)) continue;
            // The run is measured from its first point. Example: four points at X 1 with Y 0, 0.5,
            // 1 and 0.2 keep the first three.
            if (!out.empty() && std::fabs(out[runStart].X - p.X) <= FuzzyTolerance) {
                if (out.size() - runStart >= 3) continue;  // a fourth point at one X
            } else {
                runStart = out.size();
            }
            out.push_back(p);
        }
        fPoints = std::move(out);
        fCleaned = true;
    }
}

TFzyFloat TFuzzySetValues::MaxY() const {
    if (fPoints.empty())
        throw EFzyException(Format("Invalid operation: \"%s\".  Fuzzy set is empty", "Get Maximum Y Value"));
    TFzyFloat m = fPoints[0].Y;
    for (const auto& p : fPoints) m = std::max(m, p.Y);
    return m;
}

TFzyFloat TFuzzySetValues::MinY() const {
    if (fPoints.empty())
        throw EFzyException(Format("Invalid operation: \"%s\".  Fuzzy set is empty", "Get Minimum Y Value"));
    TFzyFloat m = fPoints[0].Y;
    for (const auto& p : fPoints) m = std::min(m, p.Y);
    return m;
}

void TFuzzySetValues::Densify(int n) {
    const int count = Count();
    // Vertical steps are not gaps and get no new points; with no real gap nothing changes.
    if (n <= 1 || count >= n || count < 2) return;
    int a = 0;
    for (int i = 1; i < count; ++i)
        if (fPoints[size_t(i)].X - fPoints[size_t(i - 1)].X > FuzzyTolerance) ++a;
    if (a == 0) return;
    int r = n - count;
    std::vector<TFuzzySetValue> out;
    out.reserve(size_t(n));
    out.push_back(fPoints[0]);
    for (int i = 1; i < count; ++i) {
        const TFuzzySetValue p1 = fPoints[size_t(i - 1)], p2 = fPoints[size_t(i)];
        if (p2.X - p1.X > FuzzyTolerance && r > 0 && a > 0) {
            // The remaining r new points are shared over the a remaining gaps, earlier gaps taking
            // the rounded-up share. Example: X at 0, 1 and 2 with n = 7 gives r = 4 and a = 2, so
            // each gap gets 2 points, at 1/3, 2/3, 4/3 and 5/3.
            const int c = (r + a - 1) / a;  // ceil(r / a)
            const TFzyFloat dx = (p2.X - p1.X) / (c + 1);
            for (int k = 1; k <= c; ++k) {
                const TFzyFloat x = p1.X + k * dx;
                out.push_back({x, p1.Y + (x - p1.X) / (p2.X - p1.X) * (p2.Y - p1.Y)});
            }
            r -= c;
            --a;
        } else if (p2.X - p1.X > FuzzyTolerance) {
            --a;
        }
        out.push_back(p2);
    }
    fPoints = std::move(out);
    fCleaned = false;
    Changed();
}

}  // namespace ie
