// A fuzzy set: a piecewise-linear membership function over the universe of
// discourse of its variable. This one class holds every algorithm on sets;
// the component family uses it directly and the reference-counted family
// (TIFuzzySet) derives from it. Sets are counted objects held by TRef.
#pragma once

#include <string>
#include <string_view>

#include "fuzzy/FuzzySetValues.h"
#include "fuzzy/FuzzyText.h"
#include "fuzzy/FuzzyTypes.h"
#include "values/ValueInterfaces.h"

namespace ie {

class TCustomFuzzyVariable;
class TFuzzySets;

class TFuzzySet : public IFuzzySet {
public:
    TFuzzySet();
    ~TFuzzySet() override;
    TFuzzySet(const TFuzzySet&) = delete;
    TFuzzySet& operator=(const TFuzzySet&) = delete;

    // ---- properties
    std::string Name() const { return TFuzzyText::StrOf(fName); }
    const TFuzzyTextRef& NameText() const noexcept { return fName; }
    // Fails with "Invalid fuzzy set name, \"%s\" is a reserved word" for an
    // operator, a hedge, or an intersection or union name.
    void SetName(const std::string& name);
    const std::string& Comment() const noexcept { return fComment; }
    void SetComment(std::string v);
    TFuzzySetType SetType() const noexcept { return fSetType; }
    // A value other than fstUserDefined replaces the points by the default
    // shape of that type over the universe.
    void SetSetType(TFuzzySetType t);
    TFuzzySetValues& Values() noexcept { return fValues; }
    const TFuzzySetValues& Values() const noexcept { return fValues; }
    bool Defined() const noexcept { return fDefined; }
    void SetDefined(bool v) { fDefined = v; }
    int32_t Tag() const noexcept { return fTag; }
    void SetTag(int32_t v) { fTag = v; }
    // The linguistic expression that produced the set.
    std::string ExpressionText() const { return TFuzzyText::StrOf(fExpression); }
    const TFuzzyTextRef& ExpressionNode() const noexcept { return fExpression; }
    void SetExpressionText(const std::string& v) { fExpression = TFuzzyText::Leaf(v); }
    void SetExpressionNode(TFuzzyTextRef v) { fExpression = std::move(v); }
    // Inflection point stored by the curve shapes.
    TFzyFloat Inflection() const noexcept { return fInflection; }
    void SetInflection(TFzyFloat v) { fInflection = v; }
    // Degree found by the last defuzzification (0 before any).
    TFzyFloat Degree() const noexcept { return fDegree; }

    // The variable whose universe the set lives in (nullptr for none), and
    // whether the set is one of that variable's terms.
    TCustomFuzzyVariable* Variable() const noexcept { return fVariable; }
    bool IsTerm() const noexcept { return fIsTerm; }
    // Links the set to a variable (or unlinks it with nullptr) without making
    // it a term.
    void SetVariable(TCustomFuzzyVariable* v);

    // ---- universe
    // Index 0 gives the maximum, 1 the minimum; others fail with
    // "Invalid index argument to GetXRange.  Index = %d".
    TFzyFloat GetXRange(int index) const;
    TFzyFloat UniverseMin() const;
    TFzyFloat UniverseMax() const;
    // Number of points of generated shapes (the owning component's
    // NumFunctionValues, 7 without one).
    int FunctionValueCount() const;

    // ---- membership
    TFzyFloat Membership(TFzyFloat x) const;
    TFzyFloat MaxY() const { return fValues.MaxY(); }
    TFzyFloat MinY() const { return fValues.MinY(); }
    // Largest min(this, other) over the breakpoints of both sets and the
    // crossings of their segments; allocates nothing.
    TFzyFloat MatchStrength(const TFuzzySet& other) const;

    // ---- shapes (fail with "Invalid range arguments.  Left (%.4f) is greater
    // than right (%.4f)" where a left bound lies right of its right bound)
    void Triangle(TFzyFloat left, TFzyFloat middle, TFzyFloat right);
    void SCurve(int n, TFzyFloat left, TFzyFloat right, TFzyFloat inflection);
    void ZCurve(int n, TFzyFloat left, TFzyFloat right, TFzyFloat inflection);
    void PICurve(int n, TFzyFloat left, TFzyFloat right, TFzyFloat centre);
    void PICurveWidth(int n, TFzyFloat width, TFzyFloat centre);
    void BetaCurve(int n, TFzyFloat halfWidth, TFzyFloat centre, TFzyFloat inflection, TFzyFloat weight);
    void BetaCurve(int n, TFzyFloat halfWidth, TFzyFloat centre, TFzyFloat inflection) {
        BetaCurve(n, halfWidth, centre, inflection, 1.0);
    }
    void Singleton(TFzyFloat x);

    // ---- arithmetic, correlation, hedges
    // Operator by index of the operator table, on Y or (onX) on X.
    void ApplyOperator(int opIndex, TFzyFloat v, bool onX = false);
    // Operator by its text ("+" ... ">=", or the "X" forms); false when the
    // text is no operator.
    bool ApplyOperator(std::string_view op, TFzyFloat v);
    void Correlate(TFzyFloat strength, TFuzzyCorrelationMethod method);
    void ApplyHedge(int hedgeIndex);
    bool ApplyHedge(std::string_view hedge);
    void Normalize();

    // ---- intersection, union, alpha cut: new sets of the same class in the
    // same variable
    TRef<TFuzzySet> Intersection(const TFuzzySet& other, TFuzzyOperation op = TFuzzyOperation::foZadeh) const;
    TRef<TFuzzySet> Union(const TFuzzySet& other, TFuzzyOperation op = TFuzzyOperation::foZadeh) const;
    virtual TRef<TFuzzySet> AlphaCut(TFzyFloat alpha, bool strong = false) const;

    // ---- defuzzification (each stores the degree found)
    TFzyFloat CenterOfGravity() const;
    TFzyFloat MeanOfMaxima() const;
    // By the method of the owning variable or component.
    TFzyFloat DefuzzifyByVariable() const;

    // ---- text forms
    // "(" then "(x y) " for every point ("%.4f"), then ")".
    std::string ValuesText() const;
    // The term definition, or the name as the owning parser writes it.
    std::string TermText() const;

    // ---- copies
    // Copies points, type, name, comment, expression, inflection and tag (not
    // Defined, nor the variable link).
    virtual void Assign(const TFuzzySet& source);
    // A new set of the same class, linked to the same variable (not a term).
    TRef<TFuzzySet> Clone() const;
    // A new empty set of the same class in the same variable (added to the
    // variable's terms in the component family).
    TRef<TFuzzySet> CreateSibling() const;

    // ---- IFuzzySet
    std::string PrintForm() const override { return TermText(); }
    uint32_t HashCode() const override;
    bool Equals(const TIEValue& other) const override;
    bool ValueEquals(const TIEValue& other) const override;
    double Defuzzify() override { return DefuzzifyByVariable(); }
    TRef<IFuzzySet> CloneSet() const override { return TRef<IFuzzySet>(Clone()); }

    // Same points (each coordinate within the tolerance) in the same order.
    bool SamePoints(const TFuzzySet& other) const;
    // The graded match of fuzzy patterns: against a fuzzy value, equal when
    // the match strength reaches the variable's threshold; against a number,
    // when the membership there is above it; never against other kinds.
    bool MatchesValue(const TIEValue& other) const;
    // The match degree against another value (the network's fuzzy comparison):
    // the strength against a fuzzy value, the membership at a number.
    double MatchStrength(const TIEValue& other) const override;

protected:
    // A new, unlinked instance of the set's own class.
    virtual TRef<TFuzzySet> NewInstance() const;
    // Called after the points changed (once per update bracket).
    virtual void PointsChanged();
    // Tells the variable of a term that the set changed.
    void Changed();

private:
    friend class TFuzzySetValues;
    friend class TFuzzySets;
    friend class TCustomFuzzyVariable;

    // Shape building keeps the shape's type (fBuildingShape); any other
    // change of the points makes the set user-defined.
    TRef<TFuzzySet> Combine(const TFuzzySet& other, TFuzzyOperation op, bool isUnion) const;
    void PowerHedge(TFzyFloat p);
    void IntensifyHedge(TFzyFloat p);
    void AboutHedge(TFzyFloat p);
    void AboveBelowHedge(bool above);

    TFuzzyTextRef fName;
    TFuzzyTextRef fExpression;
    std::string fComment;
    TFuzzySetType fSetType = TFuzzySetType::fstUserDefined;
    TFuzzySetValues fValues;
    bool fDefined = false;
    bool fIsTerm = false;
    bool fBuildingShape = false;
    int32_t fTag = 0;
    TFzyFloat fInflection = 0;
    mutable TFzyFloat fDegree = 0;

    // Link in the owning variable's list of sets that point to it, so that
    // a destroyed variable can unlink them.
    TCustomFuzzyVariable* fVariable = nullptr;
    TFuzzySet* fPrevLinked = nullptr;
    TFuzzySet* fNextLinked = nullptr;
};

// StringHash of the value layer: h * 31 + c over the text (sampled for long
// texts).
uint32_t FuzzyStringHash(std::string_view s);

}  // namespace ie
