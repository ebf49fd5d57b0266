#include "values/BlockPool.h"

#include <sys/mman.h>

#include <cstdlib>
#include <cstdint>

namespace ie {

// The first megabytes come from the general allocator, so a small program
// pays nothing extra. Beyond that, chunks are cut one after the other from
// 2 MiB regions that the kernel is asked to back with huge pages: a large
// network then takes a fraction of the page faults and TLB misses, for at
// most one partly used region per thread.
void* PoolChunk(size_t bytes) {
    constexpr size_t kRegion = size_t(2) << 20;
    constexpr size_t kSmallTotal = size_t(12) << 20;
    static thread_local size_t tTotal = 0;
    static thread_local char* tNext = nullptr;
    static thread_local size_t tLeft = 0;
    tTotal += bytes;
    if (tTotal <= kSmallTotal || bytes > kRegion / 8) {
        // The chunk's blocks are all linked into the free list at once, so
        // every page of it is touched now anyway: one call maps them all
        // instead of a page fault each.
        void* p = ::operator new(bytes);
        const uintptr_t from = (reinterpret_cast<uintptr_t>(p) + 4095) & ~uintptr_t(4095);
        const uintptr_t to = (reinterpret_cast<uintptr_t>(p) + bytes) & ~uintptr_t(4095);
        if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
        return p;
    }
    if (bytes > tLeft) {
        void* region = std::aligned_alloc(kRegion, kRegion);
        if (!region) throw std::bad_alloc();
        madvise(region, kRegion, MADV_HUGEPAGE);  // a hint: failure changes nothing
        tNext = static_cast<char*>(region);
        tLeft = kRegion;
    }
    void* p = tNext;
    tNext += bytes;
    tLeft -= bytes;
    return p;
}

}  // namespace ie
