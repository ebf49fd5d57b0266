// The sweep shared by union, intersection and fuzzy matching: it walks the
// breakpoints of two point lists in order and reports, at every breakpoint,
// both memberships just left of it, at it and just right of it (so vertical
// steps and spikes of either set survive), and at every crossing of the two
// piecewise-linear functions inside an interval the common value. Constant
// extensions before the first and after the last point are included. It
// allocates nothing.
#pragma once

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "fuzzy/FuzzySetValues.h"

namespace ie {

namespace fuzzy_detail {

struct TLimits {
    TFzyFloat left, at, right;
};

// Memberships of one list around x; `i` is the index of the first point not
// yet passed, `j` becomes the index after the run of points at x.
inline TLimits LimitsAt(const std::vector<TFuzzySetValue>& p, size_t i, TFzyFloat x, size_t& j) {
    const size_t n = p.size();
    j = i;
    while (j < n && p[j].X - x <= FuzzyTolerance) ++j;
    if (n == 0) return {0, 0, 0};
    if (j > i) {
        TFzyFloat top = p[i].Y;
        for (size_t k = i + 1; k < j; ++k) top = std::max(top, p[k].Y);
        return {p[i].Y, top, p[j - 1].Y};
    }
    TFzyFloat v;
    if (i == 0) v = p[0].Y;
    else if (i >= n) v = p[n - 1].Y;
    else {
        const TFuzzySetValue& a = p[i - 1];
        const TFuzzySetValue& b = p[i];
        v = a.X == b.X ? b.Y : a.Y + (x - a.X) / (b.X - a.X) * (b.Y - a.Y);
    }
    return {v, v, v};
}

}  // namespace fuzzy_detail

// emit(x, a, b) is called in ascending x.
template <class F>
void FuzzySweep(const std::vector<TFuzzySetValue>& A, const std::vector<TFuzzySetValue>& B, F&& emit) {
    using fuzzy_detail::LimitsAt;
    constexpr TFzyFloat inf = std::numeric_limits<TFzyFloat>::infinity();
    const size_t na = A.size(), nb = B.size();
    size_t ia = 0, ib = 0;
    bool havePrev = false;
    TFzyFloat px = 0, pa = 0, pb = 0;
    while (ia < na || ib < nb) {
        const TFzyFloat x = std::min(ia < na ? A[ia].X : inf, ib < nb ? B[ib].X : inf);
        size_t ja, jb;
        const auto la = LimitsAt(A, ia, x, ja);
        const auto lb = LimitsAt(B, ib, x, jb);
        if (havePrev) {
            const TFzyFloat d0 = pa - pb, d1 = la.left - lb.left;
            if ((d0 > 0 && d1 < 0) || (d0 < 0 && d1 > 0)) {
                const TFzyFloat t = d0 / (d0 - d1);
                const TFzyFloat v = pa + t * (la.left - pa);
                emit(px + t * (x - px), v, v);
            }
        }
        emit(x, la.left, lb.left);
        if (la.at != la.left || lb.at != lb.left) emit(x, la.at, lb.at);
        if (la.right != la.at || lb.right != lb.at) emit(x, la.right, lb.right);
        havePrev = true;
        px = x;
        pa = la.right;
        pb = lb.right;
        ia = ja;
        ib = jb;
    }
}

// The value of an operation on two memberships (intersection or union);
// the caller has refused the intersection under foSum.
TFzyFloat FuzzyOperate(TFuzzyOperation op, bool isUnion, TFzyFloat a, TFzyFloat b);

// The points of the intersection or union of two point lists.
void FuzzySweepInto(const std::vector<TFuzzySetValue>& A, const std::vector<TFuzzySetValue>& B,
                    TFuzzyOperation op, bool isUnion, std::vector<TFuzzySetValue>& out);

}  // namespace ie
