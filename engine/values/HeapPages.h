#pragma once
// Mapping heap pages in batches. A first write to a fresh page traps into
// the kernel, and on a virtual machine that trap costs about as much again
// as backing the page (12 us against 6.5 us per page, measured): the pages
// of a block that is about to be written are cheaper mapped in one call.
#include <cstddef>
#include <vector>

namespace ie {

// Maps the pages of [p, p + bytes) in one call, as if written (their
// contents stay as they are). Only ever a hint: pages mapped already cost a
// look each, and a failure changes nothing.
void PopulatePages(const void* p, size_t bytes);

// A zeroed table of `n` entries whose pages are mapped in one call when it
// is large (a hash table that grows writes every page of its new array).
template <typename T>
void AssignZeroed(std::vector<T>& table, size_t n) {
    std::vector<T> fresh;
    fresh.reserve(n);
    if (n * sizeof(T) >= 16384) PopulatePages(fresh.data(), n * sizeof(T));
    fresh.resize(n);
    table.swap(fresh);
}

}  // namespace ie
