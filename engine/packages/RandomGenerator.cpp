// The shared seed is read and written without a lock, as the generator has
// always been; an atomic with relaxed order keeps concurrent users free of
// data races without ordering them (two threads may draw the same number).
#include "packages/RandomGenerator.h"

#include <atomic>
#include <chrono>

namespace ie {
namespace {

std::atomic<uint32_t> gSeed{0};

}  // namespace

uint32_t RandomSeed() noexcept { return gSeed.load(std::memory_order_relaxed); }

void SetRandomSeed(uint32_t seed) noexcept { gSeed.store(seed, std::memory_order_relaxed); }

void RandomizeSeed() noexcept {
    const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
    SetRandomSeed(uint32_t(uint64_t(ticks)));
}

uint32_t RandomDraw(uint32_t range) noexcept {
    const uint32_t next = RandomSeed() * 134775813u + 1u;
    SetRandomSeed(next);
    return uint32_t((uint64_t(next) * uint64_t(range)) >> 32);
}

}  // namespace ie
