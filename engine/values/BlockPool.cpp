#include "values/BlockPool.h"

#include <sys/mman.h>

#include <cstdlib>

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
    if (tTotal <= kSmallTotal || bytes > kRegion / 8) return ::operator new(bytes);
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
