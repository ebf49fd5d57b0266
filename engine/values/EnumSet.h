// A small set over an enumeration of at most 32 values (bit i for the value
// of ordinal i), the form of every set-typed property of the engine.
#pragma once

#include <cstdint>
#include <initializer_list>

namespace ie {

template <class E>
class TEnumSet {
public:
    constexpr TEnumSet() = default;
    constexpr TEnumSet(std::initializer_list<E> items) {
        for (E e : items) fBits |= 1u << unsigned(e);
    }
    constexpr bool Contains(E e) const { return (fBits >> unsigned(e)) & 1u; }
    constexpr void Include(E e) { fBits |= 1u << unsigned(e); }
    constexpr void Exclude(E e) { fBits &= ~(1u << unsigned(e)); }
    constexpr bool Empty() const { return fBits == 0; }
    constexpr uint32_t Bits() const { return fBits; }
    constexpr bool operator==(const TEnumSet&) const = default;

private:
    uint32_t fBits = 0;
};

}  // namespace ie
