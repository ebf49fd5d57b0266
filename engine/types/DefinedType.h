// Defined types (`deftype`): named, reusable constraints on values - allowed
// kinds, allowed values per primitive kind, a numeric range, a cardinality
// for multifields, units and, for fuzzy types, a fuzzy variable. Template
// slots check their values through them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "types/FuzzyTypeVariable.h"
#include "types/TreeNode.h"
#include "values/Value.h"
#include "values/ValueVector.h"

namespace ie {

class TIEDefinedType;
using IIEDefinedType = TRef<TIEDefinedType>;

enum class TValueConstraint : uint8_t { vcAtom, vcString, vcInteger, vcFloat };

class TValueConstraints {
public:
    constexpr TValueConstraints() = default;
    constexpr TValueConstraints(std::initializer_list<TValueConstraint> cs) {
        for (auto c : cs) fBits |= Bit(c);
    }
    constexpr bool Contains(TValueConstraint c) const { return (fBits & Bit(c)) != 0; }
    constexpr bool Empty() const { return fBits == 0; }
    constexpr TValueConstraints operator+(TValueConstraints o) const { return FromBits(fBits | o.fBits); }
    constexpr TValueConstraints operator-(TValueConstraints o) const { return FromBits(fBits & ~o.fBits); }
    constexpr TValueConstraints operator*(TValueConstraints o) const { return FromBits(fBits & o.fBits); }
    constexpr bool operator==(const TValueConstraints&) const = default;

private:
    static constexpr uint8_t Bit(TValueConstraint c) { return uint8_t(1u << unsigned(c)); }
    static constexpr TValueConstraints FromBits(uint8_t b) { TValueConstraints t; t.fBits = b; return t; }
    uint8_t fBits = 0;
};

// "Atom", "String", "Integer", "Float".
const char* ConstraintName(TValueConstraint c);

// The engine side that owns defined types (the engine implements it). Not
// counted: the owner holds its types, so a counted back reference would be a
// cycle. The owner detaches its types (SetOwner(nullptr)) before it goes.
class IDefinedTypeOwner {
public:
    virtual ~IDefinedTypeOwner() = default;
    // The parser given to the fuzzy variables of the owner's types; nullptr: none.
    virtual IFuzzyParser* FuzzyParser() { return nullptr; }
    // A new engine fuzzy variable for a type that became fuzzy; nullptr when
    // the owner cannot make one (the type then stays fuzzy without variable).
    virtual IFuzzyVariableRef CreateFuzzyVariable(const std::string& name) { return nullptr; }
};

class TIEDefinedType : public TCounted {
public:
    static constexpr double kUnlimitedMinRange = -2147483648.0;
    static constexpr double kUnlimitedMaxRange = 2147483647.0;
    static constexpr int32_t kUnlimitedCardinality = 2147483647;

    explicit TIEDefinedType(IDefinedTypeOwner* owner = nullptr);
    ~TIEDefinedType() override;
    TIEDefinedType(const TIEDefinedType&) = delete;
    TIEDefinedType& operator=(const TIEDefinedType&) = delete;

    // ---- properties
    TIETypes BaseTypes() const noexcept { return fBaseTypes; }
    void SetBaseTypes(TIETypes kinds);
    const std::string& Name() const noexcept { return fName; }
    void SetName(const std::string& name);
    const std::string& Comment() const noexcept { return fComment; }
    void SetComment(const std::string& comment);
    double MaxRange() const noexcept { return fMaxRange; }
    void SetMaxRange(double v);
    double MinRange() const noexcept { return fMinRange; }
    void SetMinRange(double v);
    int32_t MaxCardinality() const noexcept { return fMaxCardinality; }
    void SetMaxCardinality(int32_t v);
    int32_t MinCardinality() const noexcept { return fMinCardinality; }
    void SetMinCardinality(int32_t v);
    const IFuzzyVariableRef& FuzzyVariable() const noexcept { return fFuzzyVariable; }
    void SetFuzzyVariable(IFuzzyVariableRef variable);
    TValueConstraints Constraints() const noexcept { return fConstraints; }
    void SetConstraints(TValueConstraints cs);
    int32_t Tag() const noexcept { return fTag; }
    void SetTag(int32_t tag) noexcept { fTag = tag; }
    IDefinedTypeOwner* Owner() const noexcept { return fOwner; }
    void SetOwner(IDefinedTypeOwner* owner);
    bool RangeLimited() const noexcept { return fRangeLimited; }
    void SetRangeLimited(bool v);
    bool CardinalityLimited() const noexcept { return fCardinalityLimited; }
    void SetCardinalityLimited(bool v);
    const std::string& Units() const noexcept { return fUnits; }
    void SetUnits(const std::string& units);
    bool Implicit() const noexcept { return fImplicit; }
    void SetImplicit(bool v) noexcept { fImplicit = v; }
    const IIEDefinedType& Ancestor() const noexcept { return fAncestor; }
    void SetAncestor(IIEDefinedType ancestor);
    bool IsFuzzy() const noexcept { return fBaseTypes.Contains(TIEType::dtFuzzy); }

    std::function<void(TIEDefinedType* sender)> OnChange;

    // ---- updates: setters call Changed each time; the outermost EndUpdate once more
    void BeginUpdate();
    void EndUpdate();
    int UpdateCount() const noexcept { return fUpdateCount; }
    virtual void Changed();

    // ---- copying
    void Assign(const TIEDefinedType& source);
    IIEDefinedType Clone() const;

    // ---- allowed values
    void AddAllowedValue(const IIEValue& value);
    void RemoveAllowedValue(const IIEValue& value);
    void DeleteAllowedValue(TValueConstraint c, int index);
    void ClearAllowedValues(TValueConstraints cs);
    void ClearAllowedValues() { ClearAllowedValues(fConstraints); }
    int AllowedSymbolCount() const { return int(fSymbols.size()); }
    int AllowedStringCount() const { return int(fStrings.size()); }
    int AllowedIntegerCount() const { return int(fIntegers.size()); }
    int AllowedFloatCount() const { return fFloats.Count(); }
    const std::string& AllowedSymbol(int index) const;
    const std::string& AllowedString(int index) const;
    int32_t AllowedInteger(int index) const;
    double AllowedFloat(int index) const;

    // ---- checking
    bool IsValidValue(const IIEValue& value) const;
    // The explanation for a value IsValidValue refuses; empty for a valid value.
    std::string TypeErrorText(const IIEValue& value) const;
    IIEValue CreateDefaultValue(bool isMultislot);
    // Name, kinds and constraints (not comment, units, ancestor, implicit, tag).
    bool Equals(const TIEDefinedType* other) const;

    // ---- text
    std::string AllowedValuesText() const;
    // The deftype text form; an implicit type writes its inline form.
    std::string PrintForm() const;
    std::vector<std::string> PrintLines() const;
    // The description tree: into a new root node, or into a given node.
    void AssignToTree(TTreeNodes& nodes) const;
    void AssignToNode(TTreeNode& node) const;

private:
    // Index of the allowed list a value belongs to; raises for other kinds.
    TValueConstraint ConstraintIndex(const TIEValue& v) const;
    bool IsMember(const TIEValue& v) const;
    void RequireList(TValueConstraint c) const;
    void AttachVariable(IFuzzyVariableRef variable);
    std::string RangeText() const;
    std::string CardinalityText() const;
    std::string UnitsText() const;
    std::string FuzzyVariableText() const;
    void DescribeInto(TTreeNode& node) const;

    TIETypes fBaseTypes;
    std::string fName = "implicit";
    double fMaxRange = kUnlimitedMaxRange;
    double fMinRange = kUnlimitedMinRange;
    int32_t fMaxCardinality = kUnlimitedCardinality;
    int32_t fMinCardinality = 0;
    IFuzzyVariableRef fFuzzyVariable;
    TValueConstraints fConstraints;
    int32_t fTag = 0;
    // The lists exist while their constraint is in force; empty otherwise.
    std::vector<std::string> fSymbols;
    std::vector<int32_t> fIntegers;
    std::vector<std::string> fStrings;
    TValueVector fFloats;
    IDefinedTypeOwner* fOwner = nullptr;
    bool fRangeLimited = false;
    bool fCardinalityLimited = false;
    std::string fComment;
    std::string fUnits;
    bool fImplicit = false;
    IIEDefinedType fAncestor;
    int fUpdateCount = 0;
};

// Upper-cased kind names without "dt", joined by `separator` (used by
// type error texts and printed forms).
std::string UpperKindText(TIETypes kinds, const std::string& separator);

}  // namespace ie
