/*
 * Models a user-defined value type: its primitive kinds, optional ancestor, numeric range, list
 * cardinality, one allowed-value list per constraint kind and, for a fuzzy type, a fuzzy variable
 * obtained through the owner interface. Most setters change one attribute, keep paired bounds
 * ordered and call Changed, which fires OnChange; EndUpdate fires one more Changed when the
 * outermost update ends. IsValidValue checks values, recursing into lists, and uses IsMember and
 * ConstraintIndex to choose the list a value is looked up in; TypeErrorText explains the same
 * failures in words. PrintForm, PrintLines and the tree methods render the type as deftype text or
 * as tree nodes.
 */
#include "types/DefinedType.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "values/Exceptions.h"
#include "values/Format.h"

namespace ie {

namespace {

// The line break of every text produced here; PrintLines splits on it.
const char* const kCRLF = "\r\n";
// The fixed order in which the loops below visit the four allowed-value lists.
constexpr TValueConstraint kAllConstraints[] = {TValueConstraint::vcAtom, TValueConstraint::vcString,
                                                TValueConstraint::vcInteger, TValueConstraint::vcFloat};
// Kinds that never get the "Not a ... type" reason in TypeErrorText, even when they lie outside
// the base types.
constexpr TIETypes kTextErrorExempt{TIEType::dtVariable, TIEType::dtFunCall, TIEType::dtMultiVariable};

[[noreturn]] void IndexOutOfBounds(int index) {
    throw EListError(Format("List index out of bounds (%d)", index));
}

// A range bound as the deftype text writes it: truncated toward zero.
std::string BoundText(double v, double unlimited) {
    // The unlimited sentinel prints as ?VARIABLE; other bounds are truncated, so -2.7 prints "-2"
    // and 3.9 prints "3".
    if (v == unlimited) return "?VARIABLE";
    return std::to_string(int64_t(std::trunc(v)));
}

}  // namespace

const char* ConstraintName(TValueConstraint c) {
    switch (c) {
    case TValueConstraint::vcAtom: return "Atom";
    case TValueConstraint::vcString: return "String";
    case TValueConstraint::vcInteger: return "Integer";
    case TValueConstraint::vcFloat: return "Float";
    }
    // Reached only for a value outside the four enumerators; it yields an empty name.
    return "";
}

std::string UpperKindText(TIETypes kinds, const std::string& separator) {
    std::string s = KindSetText(kinds, separator, false);
    // The cast to unsigned char keeps toupper away from negative char values, which it does not
    // accept.
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// ---------------------------------------------------------------- life

TIEDefinedType::TIEDefinedType(IDefinedTypeOwner* owner) : fBaseTypes(SingleFieldKinds), fOwner(owner) {}

// OnChange is cleared first so that nothing is notified during destruction, and the variable no
// longer refers to this owner's parser.
TIEDefinedType::~TIEDefinedType() {
    OnChange = nullptr;
    if (fFuzzyVariable) fFuzzyVariable->SetFuzzyParser(nullptr);
    fOwner = nullptr;
}

void TIEDefinedType::Changed() {
    if (OnChange) OnChange(this);
}

void TIEDefinedType::BeginUpdate() { ++fUpdateCount; }

void TIEDefinedType::EndUpdate() {
    // An EndUpdate without a matching BeginUpdate is ignored. Only the outermost EndUpdate calls
    // Changed; setters called in between still call Changed themselves.
    if (fUpdateCount == 0) return;
    if (--fUpdateCount == 0) Changed();
}

// ---------------------------------------------------------------- setters

void TIEDefinedType::SetBaseTypes(TIETypes kinds) {
    // Fuzzy must stand alone: {dtFuzzy, dtAtom} raises, while {dtFuzzy} is accepted.
    if (kinds.Contains(TIEType::dtFuzzy) && !(kinds - TIETypes{TIEType::dtFuzzy}).Empty())
        throw EIEException("Cannot mix fuzzy type with other primitive types");
    // Kinds outside DefinedTypeBaseKinds are dropped without error; if the rest equals the current
    // set, nothing happens and nothing is notified.
    const TIETypes stored = kinds * DefinedTypeBaseKinds;
    if (stored == fBaseTypes) return;
    fBaseTypes = stored;
    if (stored == TIETypes{TIEType::dtFuzzy}) {
        // A variable is created only when none is attached and an owner exists to make it. It gets
        // the type's range only if range-limited; otherwise AttachVariable copies the variable's
        // own bounds into the type.
        if (!fFuzzyVariable && fOwner) {
            if (IFuzzyVariableRef v = fOwner->CreateFuzzyVariable(fName)) {
                if (fRangeLimited) {
                    v->SetMinimum(fMinRange);
                    v->SetMaximum(fMaxRange);
                }
                v->SetUnits(fUnits);
                AttachVariable(std::move(v));
            }
        }
    } else if (fFuzzyVariable) {
        // Leaving the fuzzy kind detaches the variable from the parser and drops it.
        fFuzzyVariable->SetFuzzyParser(nullptr);
        fFuzzyVariable = nullptr;
    }
    Changed();
}

void TIEDefinedType::AttachVariable(IFuzzyVariableRef variable) {
    fFuzzyVariable = std::move(variable);
    // The parser is connected only when an owner supplies one.
    if (fOwner)
        if (IFuzzyParser* p = fOwner->FuzzyParser()) fFuzzyVariable->SetFuzzyParser(p);
    // From here the variable is the source of range and units: the base types become fuzzy, and
    // the bounds and units are copied back from it.
    fBaseTypes = TIETypes{TIEType::dtFuzzy};
    fMinRange = fFuzzyVariable->Minimum();
    fMaxRange = fFuzzyVariable->Maximum();
    fUnits = fFuzzyVariable->Units();
}

void TIEDefinedType::SetFuzzyVariable(IFuzzyVariableRef variable) {
    // Passing the attached reference again does nothing. Passing null detaches the variable but
    // leaves the base types as they are.
    if (variable == fFuzzyVariable) return;
    if (!variable) {
        fFuzzyVariable->SetFuzzyParser(nullptr);
        fFuzzyVariable = nullptr;
    } else {
        AttachVariable(std::move(variable));
    }
    Changed();
}

void TIEDefinedType::SetName(const std::string& name) {
    if (name == fName) return;
    fName = name;
    Changed();
}

void TIEDefinedType::SetComment(const std::string& comment) {
    if (comment == fComment) return;
    fComment = comment;
    Changed();
}

void TIEDefinedType::SetMaxRange(double v) {
    if (v == fMaxRange) return;
    fMaxRange = v;
    // Lowering the maximum below the minimum drags the minimum along: min 0, max 10, then
    // SetMaxRange(-5) leaves both at -5.
    if (v < fMinRange) fMinRange = v;
    if (fFuzzyVariable) fFuzzyVariable->SetMaximum(v);
    Changed();
}

void TIEDefinedType::SetMinRange(double v) {
    if (v == fMinRange) return;
    fMinRange = v;
    if (v > fMaxRange) fMaxRange = v;
    if (fFuzzyVariable) fFuzzyVariable->SetMinimum(v);
    Changed();
}

void TIEDefinedType::SetMaxCardinality(int32_t v) {
    // Negative cardinalities become 0, and the minimum follows the maximum down in the same way as
    // the range.
    if (v < 0) v = 0;
    if (v == fMaxCardinality) return;
    fMaxCardinality = v;
    if (v < fMinCardinality) fMinCardinality = v;
    Changed();
}

void TIEDefinedType::SetMinCardinality(int32_t v) {
    if (v < 0) v = 0;
    if (v == fMinCardinality) return;
    fMinCardinality = v;
    if (v > fMaxCardinality) fMaxCardinality = v;
    Changed();
}

void TIEDefinedType::SetConstraints(TValueConstraints cs) {
    if (cs == fConstraints) return;
    // A list comes into existence empty and is discarded with its constraint.
    for (TValueConstraint c : kAllConstraints) {
        // Only constraints being switched on or off have their lists cleared: going from {Atom} to
        // {Atom, Integer} empties the integer list and keeps the symbols.
        if (cs.Contains(c) == fConstraints.Contains(c)) continue;
        switch (c) {
        case TValueConstraint::vcAtom: fSymbols.clear(); break;
        case TValueConstraint::vcString: fStrings.clear(); break;
        case TValueConstraint::vcInteger: fIntegers.clear(); break;
        case TValueConstraint::vcFloat: fFloats.Clear(); break;
        }
    }
    fConstraints = cs;
    Changed();
}

void TIEDefinedType::SetOwner(IDefinedTypeOwner* owner) {
    if (owner == fOwner) return;
    fOwner = owner;
    // The variable is moved to the new owner's parser, or to none.
    if (fFuzzyVariable) fFuzzyVariable->SetFuzzyParser(owner ? owner->FuzzyParser() : nullptr);
    Changed();
}

void TIEDefinedType::SetRangeLimited(bool v) {
    if (v == fRangeLimited) return;
    fRangeLimited = v;
    Changed();
}

void TIEDefinedType::SetCardinalityLimited(bool v) {
    if (v == fCardinalityLimited) return;
    fCardinalityLimited = v;
    Changed();
}

void TIEDefinedType::SetUnits(const std::string& units) {
    if (units == fUnits) return;
    fUnits = units;
    if (fFuzzyVariable) fFuzzyVariable->SetUnits(units);
    Changed();
}

void TIEDefinedType::SetAncestor(IIEDefinedType ancestor) {
    if (ancestor == fAncestor) return;
    // Walks the chain of the new ancestor; meeting this type means a loop, so setting A as B's
    // ancestor raises when A already extends B, and so does setting a type as its own ancestor.
    for (const TIEDefinedType* t = ancestor.Get(); t; t = t->fAncestor.Get())
        if (t == this)
            throw EIEException(
                Format("Type inheritance loop detected, %s type cannot be an ancestor of itself", fName));
    fAncestor = std::move(ancestor);
    // An ancestor makes the type explicit. This setter does not call Changed.
    if (fAncestor) fImplicit = false;
}

// ---------------------------------------------------------------- copying

void TIEDefinedType::Assign(const TIEDefinedType& source) {
    if (&source == this) return;
    BeginUpdate();
    try {
        // An ancestor is kept only between types of the same owner. A loop error from SetAncestor
        // reaches the catch below.
        if (source.fOwner == fOwner) SetAncestor(source.fAncestor);
        else fAncestor = nullptr;
        fBaseTypes = source.fBaseTypes;
        fName = source.fName;
        fComment = source.fComment;
        fRangeLimited = source.fRangeLimited;
        fMaxRange = source.fMaxRange;
        fMinRange = source.fMinRange;
        fCardinalityLimited = source.fCardinalityLimited;
        fMaxCardinality = source.fMaxCardinality;
        fMinCardinality = source.fMinCardinality;
        fImplicit = source.fImplicit;
        // The own variable is detached and a clone of the source's attached. AttachVariable
        // overwrites the range just copied with the clone's bounds; the units are copied again
        // below.
        if (fFuzzyVariable) fFuzzyVariable->SetFuzzyParser(nullptr);
        fFuzzyVariable = nullptr;
        if (source.fFuzzyVariable) AttachVariable(source.fFuzzyVariable->CloneVariable());
        fTag = source.fTag;
        fUnits = source.fUnits;
        // SetConstraints empties the lists of toggled constraints and calls Changed; the three
        // assignments after it replace the lists anyway.
        SetConstraints(source.fConstraints);
        fSymbols = source.fSymbols;
        fStrings = source.fStrings;
        fIntegers = source.fIntegers;
        fFloats.Clear();
        // Float entries are cloned one by one so the copy shares none of them; null entries stay
        // null.
        for (const IIEValue& f : source.fFloats) fFloats.Add(f ? f->Clone() : f);
    } catch (...) {
        // The update count stays balanced when a step raises, and the error is then passed on.
        EndUpdate();
        throw;
    }
    EndUpdate();
}

IIEDefinedType TIEDefinedType::Clone() const {
    // The copy is made with the same owner, so that Assign keeps the ancestor.
    IIEDefinedType copy(new TIEDefinedType(fOwner));
    copy->Assign(*this);
    return copy;
}

// ---------------------------------------------------------------- allowed values

TValueConstraint TIEDefinedType::ConstraintIndex(const TIEValue& v) const {
    TValueConstraint c;
    switch (v.DType()) {
    case TIEType::dtAtom: c = TValueConstraint::vcAtom; break;
    case TIEType::dtString: c = TValueConstraint::vcString; break;
    case TIEType::dtInteger: c = TValueConstraint::vcInteger; break;
    case TIEType::dtFloat: c = TValueConstraint::vcFloat; break;
    default:
        // The kind name is shown without its first two characters.
        throw EIEException(
            Format("Defined Type %s cannot contain %s constraint types", fName, KindName(v.DType()) + 2));
    }
    // With only the Float list in force, the integer 3 is looked up among the floats.
    if (!fConstraints.Contains(c)) {
        // Numbers cross over to the other numeric list when only that one is in force.
        if (c == TValueConstraint::vcInteger && fConstraints.Contains(TValueConstraint::vcFloat))
            return TValueConstraint::vcFloat;
        if (c == TValueConstraint::vcFloat && fConstraints.Contains(TValueConstraint::vcInteger)) {
            double d = v.RawFloat();
            // With only the Integer list in force, 4.0 maps to it, while 4.5 or 3e10 stay vcFloat
            // and are later refused.
            if (d >= -2147483648.0 && d <= 2147483647.0 && d == std::trunc(d)) return TValueConstraint::vcInteger;
        }
    }
    return c;
}

static int32_t IntegerReading(const TIEValue& v) {
    // Floats are truncated toward zero. ConstraintIndex sends only whole floats within the 32-bit
    // range here, so nothing is lost.
    return v.Is(TIEType::dtInteger) ? v.RawInteger() : int32_t(v.RawFloat());
}

static double NumberReading(const TIEValue& v) {
    return v.Is(TIEType::dtInteger) ? double(v.RawInteger()) : v.RawFloat();
}

bool TIEDefinedType::IsMember(const TIEValue& v) const {
    switch (v.DType()) {
    case TIEType::dtAtom:
    case TIEType::dtString:
    case TIEType::dtInteger:
    case TIEType::dtFloat: break;
    // Lists and every other non-primitive kind are never refused by allowed values.
    default: return true;
    }
    const TValueConstraint c = ConstraintIndex(v);
    if (!fConstraints.Contains(c)) {
        // A number that neither numeric list in force can hold (3.5 against
        // allowed integers) is refused rather than waved through.
        const bool numericListInForce =
            fConstraints.Contains(TValueConstraint::vcInteger) || fConstraints.Contains(TValueConstraint::vcFloat);
        // A value of a kind whose list is not in force passes, a string against a type with only
        // symbols for instance. A number passes only while neither numeric list is in force.
        return !(NumericKinds.Contains(v.DType()) && numericListInForce);
    }
    switch (c) {
    // Atoms and strings are matched by exact text.
    case TValueConstraint::vcAtom: return std::find(fSymbols.begin(), fSymbols.end(), v.Text()) != fSymbols.end();
    case TValueConstraint::vcString: return std::find(fStrings.begin(), fStrings.end(), v.Text()) != fStrings.end();
    case TValueConstraint::vcInteger:
        return std::find(fIntegers.begin(), fIntegers.end(), IntegerReading(v)) != fIntegers.end();
    case TValueConstraint::vcFloat: {
        const double x = NumberReading(v);
        // Floats are matched with exact equality here, with no tolerance.
        for (const IIEValue& f : fFloats)
            if (f && f->RawFloat() == x) return true;
        return false;
    }
    }
    return true;
}

void TIEDefinedType::AddAllowedValue(const IIEValue& value) {
    if (!value) return;
    const TValueConstraint c = ConstraintIndex(*value);
    // The constraint is checked after the crossover, so an integer added under a Float-only type
    // is stored as a float.
    if (!fConstraints.Contains(c))
        throw EIEException(
            Format("Defined Type %s cannot contain %s constraint types", fName, KindName(value->DType()) + 2));
    // Values already allowed are not added twice, and nothing is notified.
    if (IsMember(*value)) return;
    switch (c) {
    case TValueConstraint::vcAtom: fSymbols.push_back(value->Text()); break;
    case TValueConstraint::vcString: fStrings.push_back(value->Text()); break;
    case TValueConstraint::vcInteger: fIntegers.push_back(IntegerReading(*value)); break;
    case TValueConstraint::vcFloat: fFloats.Add(MakeFloat(NumberReading(*value))); break;
    }
    Changed();
}

void TIEDefinedType::RemoveAllowedValue(const IIEValue& value) {
    if (!value) return;
    switch (value->DType()) {
    case TIEType::dtAtom:
    case TIEType::dtString:
    case TIEType::dtInteger:
    case TIEType::dtFloat: break;
    default: return;
    }
    const TValueConstraint c = ConstraintIndex(*value);
    // Values whose list is not in force are ignored without error.
    if (!fConstraints.Contains(c)) return;
    bool removed = false;
    auto eraseText = [&](std::vector<std::string>& list) {
        auto it = std::find(list.begin(), list.end(), value->Text());
        // Only the first equal entry is removed.
        if (it != list.end()) list.erase(it), removed = true;
    };
    switch (c) {
    case TValueConstraint::vcAtom: eraseText(fSymbols); break;
    case TValueConstraint::vcString: eraseText(fStrings); break;
    case TValueConstraint::vcInteger: {
        auto it = std::find(fIntegers.begin(), fIntegers.end(), IntegerReading(*value));
        if (it != fIntegers.end()) fIntegers.erase(it), removed = true;
        break;
    }
    case TValueConstraint::vcFloat: {
        const double x = NumberReading(*value);
        for (int i = 0; i < fFloats.Count(); ++i)
            if (fFloats[i] && fFloats[i]->RawFloat() == x) {
                fFloats.Delete(i);
                removed = true;
                break;
            }
        break;
    }
    }
    if (removed) Changed();
}

void TIEDefinedType::RequireList(TValueConstraint c) const {
    if (!fConstraints.Contains(c))
        throw EIEException(Format("Defined Type %s does not have %s constraints", fName, ConstraintName(c)));
}

void TIEDefinedType::DeleteAllowedValue(TValueConstraint c, int index) {
    RequireList(c);
    auto check = [&](int count) {
        if (index < 0 || index >= count) IndexOutOfBounds(index);
    };
    switch (c) {
    // The index is checked before erasing, so a bad index raises EListError and leaves the list
    // untouched.
    case TValueConstraint::vcAtom: check(int(fSymbols.size())); fSymbols.erase(fSymbols.begin() + index); break;
    case TValueConstraint::vcString: check(int(fStrings.size())); fStrings.erase(fStrings.begin() + index); break;
    case TValueConstraint::vcInteger: check(int(fIntegers.size())); fIntegers.erase(fIntegers.begin() + index); break;
    case TValueConstraint::vcFloat: check(fFloats.Count()); fFloats.Delete(index); break;
    }
    Changed();
}

void TIEDefinedType::ClearAllowedValues(TValueConstraints cs) {
    // Constraints in cs that are not in force are skipped. Changed still fires whenever any
    // constraint was in force, even if nothing was cleared.
    if (fConstraints.Empty()) return;
    for (TValueConstraint c : kAllConstraints) {
        if (!cs.Contains(c) || !fConstraints.Contains(c)) continue;
        switch (c) {
        case TValueConstraint::vcAtom: fSymbols.clear(); break;
        case TValueConstraint::vcString: fStrings.clear(); break;
        case TValueConstraint::vcInteger: fIntegers.clear(); break;
        case TValueConstraint::vcFloat: fFloats.Clear(); break;
        }
    }
    fConstraints = fConstraints - cs;
    Changed();
}

const std::string& TIEDefinedType::AllowedSymbol(int index) const {
    RequireList(TValueConstraint::vcAtom);
    if (index < 0 || index >= int(fSymbols.size())) IndexOutOfBounds(index);
    return fSymbols[size_t(index)];
}

const std::string& TIEDefinedType::AllowedString(int index) const {
    RequireList(TValueConstraint::vcString);
    if (index < 0 || index >= int(fStrings.size())) IndexOutOfBounds(index);
    return fStrings[size_t(index)];
}

int32_t TIEDefinedType::AllowedInteger(int index) const {
    RequireList(TValueConstraint::vcInteger);
    if (index < 0 || index >= int(fIntegers.size())) IndexOutOfBounds(index);
    return fIntegers[size_t(index)];
}

double TIEDefinedType::AllowedFloat(int index) const {
    RequireList(TValueConstraint::vcFloat);
    if (index < 0 || index >= fFloats.Count()) IndexOutOfBounds(index);
    return fFloats[index]->RawFloat();
}

// ---------------------------------------------------------------- checking

bool TIEDefinedType::IsValidValue(const IIEValue& value) const {
    // A null value is valid; TypeErrorText depends on this before it dereferences the value.
    if (!value) return true;
    const TIEValue& v = *value;
    const TIEType k = v.DType();
    if (k == TIEType::dtList) {
        const TValueVector* list = v.RawList();
        const int n = list ? list->Count() : 0;
        // Cardinality applies only to list values. Every element must pass too, and a nested list
        // is checked against the same cardinality.
        if (fCardinalityLimited && (n < fMinCardinality || n > fMaxCardinality)) return false;
        for (int i = 0; i < n; ++i)
            if (!IsValidValue((*list)[i])) return false;
        return true;
    }
    if (IsFuzzy()) {
        switch (k) {
        case TIEType::dtFuzzy: {
            IFuzzySet* set = static_cast<IFuzzySet*>(v.AsFuzzy().Get());
            // A fuzzy set must belong to the attached variable; without a variable no set passes.
            return set && fFuzzyVariable && fFuzzyVariable->OwnsSet(*set);
        }
        case TIEType::dtAtom:
        case TIEType::dtString:
        case TIEType::dtInteger:
        case TIEType::dtVariable:
        case TIEType::dtFloat:
        case TIEType::dtFunCall:
        case TIEType::dtSingletons:
        // These kinds are accepted for a fuzzy type without further checks.
        case TIEType::dtMultiVariable: return true;
        default: return false;
        }
    }
    // Unresolved kinds pass the kind test and are still checked against allowed values and range.
    if (!fBaseTypes.Contains(k) && !UnresolvedKinds.Contains(k)) return false;
    if (!IsMember(v)) return false;
    if (fRangeLimited && NumericKinds.Contains(k)) {
        const double x = NumberReading(v);
        // The bounds are inclusive: with range 1 to 10, 10 passes and 10.5 fails.
        return fMinRange <= x && x <= fMaxRange;
    }
    return true;
}

std::string TIEDefinedType::TypeErrorText(const IIEValue& value) const {
    // A valid value has nothing to explain; the multifield search below
    // relies on that to find the first offending element.
    if (IsValidValue(value)) return std::string();
    const TIEValue& v = *value;
    const TIEType k = v.DType();
    std::string reason;
    if (k == TIEType::dtList) {
        const TValueVector* list = v.RawList();
        const int n = list ? list->Count() : 0;
        if (fCardinalityLimited && (n < fMinCardinality || n > fMaxCardinality)) {
            reason = Format("Multislot must have between %d and %d elements", fMinCardinality, fMaxCardinality);
        } else {
            // The reason is the first failing element's full "Value ... is not valid" text, so the
            // messages nest.
            for (int i = 0; i < n && reason.empty(); ++i) reason = TypeErrorText((*list)[i]);
        }
    } else if (IsFuzzy()) {
        reason = "invalid fuzzy value";
    } else if (!fBaseTypes.Contains(k) && !kTextErrorExempt.Contains(k)) {
        // Exempt kinds fall through to the allowed-value and range checks, and the reason may stay
        // empty.
        reason = Format("Not a %s type.  Value (%s) is a %s type", UpperKindText(fBaseTypes, ", "), v.PrintForm(),
                        KindName(k));
    } else if (!IsMember(v)) {
        // The same test IsValidValue applies, so this case is reached exactly when membership
        // fails.
        reason = "Not in allowed values";
    } else if (fRangeLimited && NumericKinds.Contains(k)) {
        // The range reason is only reached when the range check failed.
        reason = Format("Range must be between %.4f and %.4f", fMinRange, fMaxRange);
    }
    return Format("Value \"%s\" is not valid, %s", v.PrintForm(), reason);
}

IIEValue TIEDefinedType::CreateDefaultValue(bool isMultislot) {
    if (isMultislot) {
        IValueVector list(new TValueVector());
        // Only the minimum number of elements is made: cardinality 2 to 5 gives two default
        // elements.
        if (fCardinalityLimited && fMinCardinality > 0)
            for (int i = 0; i < fMinCardinality; ++i) list->Add(CreateDefaultValue(false));
        return MakeList(list);
    }
    // The number a range-limited numeric type starts from.
    auto rangeStart = [&]() -> double {
        // With both bounds unlimited it starts at 0; otherwise at the minimum if that is set, else
        // at the maximum. A range of ?VARIABLE to 10 starts at 10.
        if (fMinRange == kUnlimitedMinRange && fMaxRange == kUnlimitedMaxRange) return 0.0;
        return fMinRange != kUnlimitedMinRange ? fMinRange : fMaxRange;
    };
    const TIETypes b = fBaseTypes;
    // The first base kind in this fixed order decides: atom, then string, integer and float. An
    // allowed list in force supplies its first entry.
    if (b.Contains(TIEType::dtAtom))
        return MakeAtom(fConstraints.Contains(TValueConstraint::vcAtom) && !fSymbols.empty() ? fSymbols[0] : "");
    if (b.Contains(TIEType::dtString))
        return MakeString(fConstraints.Contains(TValueConstraint::vcString) && !fStrings.empty() ? fStrings[0] : "");
    if (b.Contains(TIEType::dtInteger)) {
        if (fConstraints.Contains(TValueConstraint::vcInteger) && !fIntegers.empty()) return MakeInteger(fIntegers[0]);
        // The start is truncated: a minimum of 2.7 gives 2.
        return MakeInteger(fRangeLimited ? int32_t(std::trunc(rangeStart())) : 0);
    }
    if (b.Contains(TIEType::dtFloat)) {
        if (fConstraints.Contains(TValueConstraint::vcFloat) && fFloats.Count() > 0)
            return MakeFloat(fFloats[0]->RawFloat());
        return MakeFloat(fRangeLimited ? rangeStart() : 0.0);
    }
    IIEValue v(new TIEValue());
    if (b.Contains(TIEType::dtObject)) {
        v->SetAsObject(nullptr);
    } else if (b.Contains(TIEType::dtExternalAddress)) {
        v->SetAsExternalAddress(0);
    } else if (b.Contains(TIEType::dtFuzzy)) {
        // A fuzzy type without a variable yields the nil value.
        if (!fFuzzyVariable) return NilValue();
        v->SetAsFuzzy(fFuzzyVariable->EmptyTerm());
    } else if (b.Contains(TIEType::dtFactId)) {
        v->SetAsFactId(0);
    } else if (b.Contains(TIEType::dtFact)) {
        v->SetAsFact(nullptr);
    } else if (b.Contains(TIEType::dtDescriptor)) {
        v->SetAsDescriptor(0);
    } else if (b.Contains(TIEType::dtClass)) {
        v->SetAsClass(nullptr);
    } else {
        return NilValue();
    }
    return v;
}

bool TIEDefinedType::Equals(const TIEDefinedType* other) const {
    if (!other) return false;
    if (other == this) return true;
    if (fName != other->fName || fBaseTypes != other->fBaseTypes) return false;
    if (IsFuzzy())
        return fFuzzyVariable && other->fFuzzyVariable && fFuzzyVariable->VariableEquals(*other->fFuzzyVariable);
    // A variable present on only one side of two non-fuzzy types makes them unequal.
    if (other->fFuzzyVariable || fFuzzyVariable) return false;
    // Ranges and floats compare within 0.0001: 1.00005 equals 1.0, while 1.0002 does not.
    constexpr double eps = 0.0001;
    if (std::fabs(fMaxRange - other->fMaxRange) >= eps || std::fabs(fMinRange - other->fMinRange) >= eps) return false;
    if (fMaxCardinality != other->fMaxCardinality || fMinCardinality != other->fMinCardinality) return false;
    if (fConstraints != other->fConstraints || fRangeLimited != other->fRangeLimited ||
        fCardinalityLimited != other->fCardinalityLimited)
        return false;
    // The lists are compared in order, so the same values in another order are unequal.
    if (fSymbols != other->fSymbols || fStrings != other->fStrings || fIntegers != other->fIntegers) return false;
    if (fFloats.Count() != other->fFloats.Count()) return false;
    for (int i = 0; i < fFloats.Count(); ++i)
        if (std::fabs(fFloats[i]->RawFloat() - other->fFloats[i]->RawFloat()) >= eps) return false;
    return true;
}

// ---------------------------------------------------------------- text

std::string TIEDefinedType::AllowedValuesText() const {
    std::string syms, strs, ints, floats;
    for (const auto& s : fSymbols) syms += s + " ";
    for (const auto& s : fStrings) strs += "\"" + s + "\" ";
    for (int32_t i : fIntegers) ints += std::to_string(i) + " ";
    for (const IIEValue& f : fFloats) floats += FloatToText4(f->RawFloat()) + " ";
    const bool a = fConstraints.Contains(TValueConstraint::vcAtom);
    const bool s = fConstraints.Contains(TValueConstraint::vcString);
    const bool i = fConstraints.Contains(TValueConstraint::vcInteger);
    const bool f = fConstraints.Contains(TValueConstraint::vcFloat);
    std::string out;
    // With all four constraints in force, one combined clause is written. Otherwise the numeric
    // clause comes before the lexeme clause, each naming only the lists in force.
    if (a && s && i && f) return "    (allowed-values " + syms + strs + ints + floats + ")" + kCRLF;
    if (i && f) out += "    (allowed-numbers " + ints + floats + ") " + kCRLF;
    else if (i) out += "    (allowed-integers " + ints + ") " + kCRLF;
    else if (f) out += "    (allowed-floats " + floats + ") " + kCRLF;
    if (a && s) out += "    (allowed-lexemes " + syms + strs + ")" + kCRLF;
    else if (a) out += "    (allowed-symbols " + syms + ")" + kCRLF;
    else if (s) out += "    (allowed-strings " + strs + ")" + kCRLF;
    return out;
}

std::string TIEDefinedType::RangeText() const {
    if (!fRangeLimited) return std::string();
    return "    (range " + BoundText(fMinRange, kUnlimitedMinRange) + " " + BoundText(fMaxRange, kUnlimitedMaxRange) +
           ") " + kCRLF;
}

std::string TIEDefinedType::CardinalityText() const {
    if (!fCardinalityLimited) return std::string();
    std::string lo = fMinCardinality < 0 ? "?VARIABLE" : std::to_string(fMinCardinality);
    std::string hi = fMaxCardinality == kUnlimitedCardinality ? "?VARIABLE" : std::to_string(fMaxCardinality);
    return "    (cardinality " + lo + " " + hi + ") " + kCRLF;
}

std::string TIEDefinedType::UnitsText() const {
    if (fUnits.empty()) return std::string();
    // Units containing a blank are quoted.
    const bool quote = fUnits.find(' ') != std::string::npos;
    return "    (units " + (quote ? "\"" + fUnits + "\"" : fUnits) + ")" + kCRLF;
}

std::string TIEDefinedType::FuzzyVariableText() const {
    if (!fFuzzyVariable) return std::string();
    std::string s = "    (range " + Format("%.4f %.4f", fFuzzyVariable->Minimum(), fFuzzyVariable->Maximum()) + ")" +
                    kCRLF + UnitsText() + "    (values " + kCRLF;
    for (const std::string& term : fFuzzyVariable->DefinedTermTexts()) s += "        " + term + kCRLF;
    // The values clause is closed without a line break; PrintForm then adds the closing
    // parenthesis of the deftype.
    return s + "    )";
}

std::string TIEDefinedType::PrintForm() const {
    // Unresolved kinds are left out of printed kind lists.
    auto words = [](TIETypes kinds) { return UpperKindText(kinds - UnresolvedKinds, " "); };
    const TIEDefinedType* parent = fAncestor.Get();
    std::string s;
    if (fImplicit) {
        s = "(type " + words(fBaseTypes) + ")" + kCRLF;
    } else {
        s = "(deftype " + fName + " ";
        if (!fComment.empty()) s += std::string(kCRLF) + "    \"" + fComment + "\"" + kCRLF + "    ";
        s += "extends (type ";
        // With an ancestor, only the base kinds added beyond the parent's are listed after its
        // name.
        s += parent ? parent->fName + " " + words(fBaseTypes - parent->fBaseTypes) : words(fBaseTypes);
        s += std::string(")") + kCRLF;
    }
    if (IsFuzzy()) {
        s += FuzzyVariableText();
    } else {
        // A clause a parent already states identically is inherited, not repeated.
        auto clause = [&](std::string mine, std::string theirs) {
            // Empty clauses are skipped, and so is any clause whose text equals the parent's;
            // without a parent every non-empty clause is printed.
            if (!mine.empty() && (!parent || mine != theirs)) s += mine;
        };
        clause(RangeText(), parent ? parent->RangeText() : "");
        clause(UnitsText(), parent ? parent->UnitsText() : "");
        clause(CardinalityText(), parent ? parent->CardinalityText() : "");
        clause(fConstraints.Empty() ? "" : AllowedValuesText(),
               parent && !parent->fConstraints.Empty() ? parent->AllowedValuesText() : "");
    }
    if (!fImplicit) s += ")";
    return s;
}

std::vector<std::string> TIEDefinedType::PrintLines() const {
    std::vector<std::string> lines;
    // Splits on CR LF; empty lines in the middle are kept, and no empty piece follows a final line
    // break.
    const std::string text = PrintForm();
    size_t start = 0;
    while (true) {
        size_t pos = text.find(kCRLF, start);
        if (pos == std::string::npos) {
            if (start < text.size()) lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, pos - start));
        // Skips both characters of the CR LF.
        start = pos + 2;
    }
    return lines;
}

void TIEDefinedType::DescribeInto(TTreeNode& node) const {
    node.Text += fName;
    if (fAncestor) node.AddChild("Ancestor Type: " + fAncestor->fName, this);
    node.AddChild("Primitive Types: " + KindSetText(fBaseTypes, ", ", false), this);
    if (!fComment.empty()) node.AddChild("Comment: " + fComment, this);
    if (!fUnits.empty()) node.AddChild("Units: " + fUnits, this);
    if (fCardinalityLimited)
        node.AddChild("Cardinality: " + std::to_string(fMinCardinality) + "-" + std::to_string(fMaxCardinality), this);
    // A fuzzy type shows its range even when it is not range-limited.
    if (fRangeLimited || fFuzzyVariable) node.AddChild("Range: " + Format("%.4f-%.4f", fMinRange, fMaxRange), this);
    if (!fConstraints.Empty()) node.AddChild("Allowed: " + AllowedValuesText(), this);
    if (fFuzzyVariable) {
        TTreeNode& terms = node.AddChild("Fuzzy Terms: ", this);
        for (const std::string& t : fFuzzyVariable->TermPrintForms()) terms.AddChild(t, this);
    }
}

void TIEDefinedType::AssignToTree(TTreeNodes& nodes) const {
    nodes.BeginUpdate();
    // Each call adds one root node, whose text is the type's name.
    DescribeInto(nodes.Add(std::string(), this));
    nodes.EndUpdate();
}

void TIEDefinedType::AssignToNode(TTreeNode& node) const {
    // Data already set on the node is kept.
    if (!node.Data) node.Data = this;
    DescribeInto(node);
}

}  // namespace ie
