#include "values/BlockPool.h"

#include "values/HeapPages.h"

#include <sys/mman.h>

#include <cstdlib>
#include <cstdint>
#include <new>

// A leak checker scans the allocator's blocks, not our mappings: the values
// in the pools refer to heap blocks (texts), which it must see as reachable.
#if defined(__SANITIZE_ADDRESS__)
#define IE_HAS_LEAK_CHECKER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define IE_HAS_LEAK_CHECKER 1
#endif
#endif
#ifdef IE_HAS_LEAK_CHECKER
#include <sanitizer/lsan_interface.h>
#define IE_LEAK_CHECKER_ROOT(p, size) __lsan_register_root_region(p, size)
#else
#define IE_LEAK_CHECKER_ROOT(p, size) ((void)0)
#endif

namespace ie {

// Chunks are cut one after the other from regions of their own. The first
// megabytes come from 256 KiB regions, and each chunk's pages are mapped in
// one call as it is cut (a pool fills its chunk front to back), rather than
// a page fault per page and one more for the general allocator's next
// block: a small program's memory grows by what it uses. Beyond that, the
// regions are 2 MiB that the kernel is asked to back with huge pages: a
// large network then takes a fraction of the page faults and TLB misses, for
// at most one partly used region per thread.
void* PoolChunk(size_t bytes) {
    constexpr size_t kSmallRegion = size_t(256) << 10;
    constexpr size_t kRegion = size_t(2) << 20;
    constexpr size_t kSmallTotal = size_t(24) << 20;
    static thread_local size_t tTotal = 0;
    static thread_local char* tNext = nullptr;
    static thread_local size_t tLeft = 0;
    tTotal += bytes;
    const bool huge = tTotal > kSmallTotal;
    const size_t region = huge ? kRegion : kSmallRegion;
    if (bytes > region / 8) {
        void* p = ::operator new(bytes);
        if (!huge) PopulatePages(p, bytes);
        return p;
    }
    if (bytes > tLeft) {
        void* fresh;
        if (huge) {
            fresh = std::aligned_alloc(kRegion, kRegion);
            if (!fresh) throw std::bad_alloc();
            madvise(fresh, kRegion, MADV_HUGEPAGE);  // a hint: failure changes nothing
            tLeft = kRegion;
        } else {
            // A mapping of its own: no allocator header takes a page of it,
            // and the part never cut is never backed.
            fresh = mmap(nullptr, region, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (fresh == MAP_FAILED) throw std::bad_alloc();
            IE_LEAK_CHECKER_ROOT(fresh, region);
            tLeft = region;
        }
        tNext = static_cast<char*>(fresh);
    }
    void* p = tNext;
    tNext += bytes;
    tLeft -= bytes;
    if (!huge) PopulatePages(p, bytes);
    return p;
}

}  // namespace ie
