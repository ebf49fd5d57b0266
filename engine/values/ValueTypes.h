// Value kinds and the named kind sets shared across the engine.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

namespace ie {

enum class TIEType : uint8_t {
    dtNone,
    dtAtom,
    dtString,
    dtInteger,
    dtVariable,
    dtFactId,
    dtFloat,
    dtFunCall,
    dtFact,
    dtList,
    dtDescriptor,
    dtObject,
    dtClass,
    dtExternalAddress,
    dtSingletons,
    dtFuzzy,
    dtMultiVariable,
    dtSlot,
    dtMultiSlot,
};

constexpr int kTIETypeCount = 19;

// A set of kinds (bit i stands for the kind of ordinal i).
class TIETypes {
public:
    constexpr TIETypes() = default;
    constexpr TIETypes(std::initializer_list<TIEType> kinds) {
        for (TIEType k : kinds) fBits |= Bit(k);
    }
    static constexpr TIETypes FromBits(uint32_t bits) { TIETypes t; t.fBits = bits; return t; }
    // Every kind from `first` to `last` inclusive.
    static constexpr TIETypes Range(TIEType first, TIEType last) {
        TIETypes t;
        for (int i = int(first); i <= int(last); ++i) t.fBits |= 1u << i;
        return t;
    }

    constexpr bool Contains(TIEType k) const { return (fBits & Bit(k)) != 0; }
    constexpr bool Empty() const { return fBits == 0; }
    constexpr uint32_t Bits() const { return fBits; }
    constexpr TIETypes operator+(TIETypes o) const { return FromBits(fBits | o.fBits); }
    constexpr TIETypes operator-(TIETypes o) const { return FromBits(fBits & ~o.fBits); }
    constexpr TIETypes operator*(TIETypes o) const { return FromBits(fBits & o.fBits); }
    constexpr TIETypes& operator+=(TIEType k) { fBits |= Bit(k); return *this; }
    constexpr TIETypes& operator-=(TIEType k) { fBits &= ~Bit(k); return *this; }
    constexpr bool operator==(const TIETypes&) const = default;

private:
    static constexpr uint32_t Bit(TIEType k) { return 1u << unsigned(k); }
    uint32_t fBits = 0;
};

inline constexpr TIETypes TextKinds{TIEType::dtAtom, TIEType::dtString, TIEType::dtVariable,
                                    TIEType::dtMultiVariable, TIEType::dtSlot, TIEType::dtMultiSlot};
inline constexpr TIETypes NumericKinds{TIEType::dtInteger, TIEType::dtFloat};
inline constexpr TIETypes VariableKinds{TIEType::dtVariable, TIEType::dtMultiVariable};
inline constexpr TIETypes UnresolvedKinds{TIEType::dtNone, TIEType::dtVariable, TIEType::dtFunCall,
                                          TIEType::dtMultiVariable};
inline constexpr TIETypes MultifieldKinds{TIEType::dtList, TIEType::dtMultiSlot};
inline constexpr TIETypes InterfaceKinds{TIEType::dtFunCall, TIEType::dtFact, TIEType::dtList,
                                         TIEType::dtSingletons, TIEType::dtFuzzy};
inline constexpr TIETypes SingleFieldKinds =
    TIETypes::Range(TIEType::dtAtom, TIEType::dtExternalAddress) - TIETypes{TIEType::dtList};
inline constexpr TIETypes DefinedTypeBaseKinds =
    TIETypes::Range(TIEType::dtAtom, TIEType::dtFuzzy) - TIETypes{TIEType::dtList};

// The enumeration name of a kind, e.g. "dtAtom".
const char* KindName(TIEType kind);

// The kinds of a set without their "dt" prefix, in enumeration order, joined
// by `separator`; enclosed in "[" "]" when bracketed.
std::string KindSetText(TIETypes kinds, const std::string& separator, bool bracketed);

}  // namespace ie
