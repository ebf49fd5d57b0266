// The process-wide 32-bit linear congruential generator behind `random`,
// `seed` and `randomize`. Every user in the process shares one seed, which
// starts at 0, so a given seed always yields the same sequence of draws.
#pragma once

#include <cstdint>

namespace ie {

uint32_t RandomSeed() noexcept;
void SetRandomSeed(uint32_t seed) noexcept;
// Seeds from the high-resolution clock (its low 32 bits).
void RandomizeSeed() noexcept;
// Advances the seed (seed * 134775813 + 1, modulo 2^32) and answers a draw
// in [0, range): the high 32 bits of the 64-bit product of the new seed and
// range. A range of 0 always answers 0.
uint32_t RandomDraw(uint32_t range) noexcept;

}  // namespace ie
