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
    constexpr size_t kSmallTotal = size_t(24) << 20;
    constexpr size_t kPopulateFrom = size_t(256) << 10;
    static thread_local size_t tTotal = 0;
    static thread_local char* tNext = nullptr;
    static thread_local size_t tLeft = 0;
    tTotal += bytes;
    if (tTotal <= kSmallTotal || bytes > kRegion / 8) {
        void* p = ::operator new(bytes);
        // Past the first megabyte, a program is filling its pools: the
        // chunk is mapped in one call rather than a page fault per page.
        if (tTotal > kPopulateFrom) {
            const uintptr_t from = (reinterpret_cast<uintptr_t>(p) + 4095) & ~uintptr_t(4095);
            const uintptr_t to = (reinterpret_cast<uintptr_t>(p) + bytes) & ~uintptr_t(4095);
            if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
        }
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
