// The point list of a fuzzy set: a piecewise-linear membership function.
//
// Invariants once no update is open: points are sorted by X (a point moves in
// front of an earlier one only when its X is more than the tolerance below
// it), at most three points share one X (a vertical step needs two, a spike
// three), and no two consecutive points are equal. Y is never negative. When
// the list belongs to a set of a variable, every X lies in the variable's
// universe of discourse.
#pragma once

#include <cmath>
#include <exception>
#include <vector>

#include "fuzzy/FuzzyTypes.h"

namespace ie {

class TFuzzySet;

struct TFuzzySetValue {
    TFzyFloat X = 0;
    TFzyFloat Y = 0;

    // Equal when both coordinates differ by at most the tolerance.
    bool Equals(const TFuzzySetValue& o) const noexcept {
        return std::fabs(X - o.X) <= FuzzyTolerance && std::fabs(Y - o.Y) <= FuzzyTolerance;
    }
};

class TFuzzySetValues {
public:
    explicit TFuzzySetValues(TFuzzySet* owner = nullptr) : fOwner(owner) {}
    TFuzzySetValues(const TFuzzySetValues&) = delete;
    TFuzzySetValues& operator=(const TFuzzySetValues&) = delete;

    int Count() const noexcept { return int(fPoints.size()); }
    bool Empty() const noexcept { return fPoints.empty(); }
    // Raises EListError "List index out of bounds (%d)" for a bad index.
    const TFuzzySetValue& Item(int index) const;
    const TFuzzySetValue& operator[](int index) const { return Item(index); }
    const std::vector<TFuzzySetValue>& Points() const noexcept { return fPoints; }
    TFzyFloat X(int index) const { return Item(index).X; }
    TFzyFloat Y(int index) const { return Item(index).Y; }

    // Changing a point keeps the invariants: X is clamped into the universe,
    // Y below 0 stores 0, and outside an update the list is re-sorted and
    // cleaned at once.
    void SetX(int index, TFzyFloat x);
    void SetY(int index, TFzyFloat y);
    void SetPoint(int index, TFzyFloat x, TFzyFloat y);
    void Add(TFzyFloat x, TFzyFloat y);
    void Delete(int index);
    void Clear();
    // Replaces every point (one change).
    void Assign(const TFuzzySetValues& source);
    void SetPoints(std::vector<TFuzzySetValue> points);

    // Update bracket: changes inside it are sorted and cleaned when the
    // outermost bracket closes.
    void BeginUpdate() noexcept { ++fUpdateCount; }
    void EndUpdate();
    int UpdateCount() const noexcept { return fUpdateCount; }
    bool Sorted() const noexcept { return fSorted; }
    bool Cleaned() const noexcept { return fCleaned; }

    // Largest and smallest Y; an empty list raises EFzyException
    // "Invalid operation: \"%s\".  Fuzzy set is empty".
    TFzyFloat MaxY() const;
    TFzyFloat MinY() const;

    // Inserts evenly spaced, linearly interpolated points until the list
    // holds n points (nothing when n <= 1 or the list already holds n).
    void Densify(int n);

    // Sorts and cleans now (also inside an update).
    void SortAndClean();

private:
    friend class TFuzzySet;
    // In-place access for the set's own algorithms, which keep Y >= 0 and X
    // in the universe themselves and then report the change.
    std::vector<TFuzzySetValue>& Raw() noexcept { return fPoints; }
    void RawChanged(bool xChanged) {
        if (xChanged) fSorted = false;
        fCleaned = false;
        Changed();
    }

    TFzyFloat ClampX(TFzyFloat x) const;
    void Changed();

    TFuzzySet* fOwner;
    std::vector<TFuzzySetValue> fPoints;
    int fUpdateCount = 0;
    bool fSorted = true;
    bool fCleaned = true;
};

// The point list of the reference-counted family is the same class.
using TIFSValues = TFuzzySetValues;

// Closes an update bracket also when the code inside fails.
class TFuzzyUpdateGuard {
public:
    explicit TFuzzyUpdateGuard(TFuzzySetValues& v)
        : fValues(v), fPending(std::uncaught_exceptions()) {
        fValues.BeginUpdate();
    }
    // A failure of the change notifications propagates, unless another
    // failure is already on its way.
    ~TFuzzyUpdateGuard() noexcept(false) {
        const bool unwinding = std::uncaught_exceptions() > fPending;
        try {
            fValues.EndUpdate();
        } catch (...) {
            if (!unwinding) throw;
        }
    }
    TFuzzyUpdateGuard(const TFuzzyUpdateGuard&) = delete;
    TFuzzyUpdateGuard& operator=(const TFuzzyUpdateGuard&) = delete;

private:
    TFuzzySetValues& fValues;
    int fPending;
};

}  // namespace ie
