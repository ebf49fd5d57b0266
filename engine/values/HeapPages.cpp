#include "values/HeapPages.h"

#include <sys/mman.h>

#include <cstdint>

namespace ie {

void PopulatePages(const void* p, size_t bytes) {
    constexpr uintptr_t kPage = 4096;
    const uintptr_t at = reinterpret_cast<uintptr_t>(p);
    // The partial pages at either end are mapped too: mapping writes
    // nothing, and the pages hold part of the block, so they exist.
    const uintptr_t from = at & ~(kPage - 1);
    const uintptr_t to = (at + bytes + kPage - 1) & ~(kPage - 1);
    if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
}

}  // namespace ie
