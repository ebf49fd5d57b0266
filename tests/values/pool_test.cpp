// Pool blocks and tables whose pages are mapped ahead of their first writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "values/BlockPool.h"
#include "values/HeapPages.h"

using namespace ie;

// Enough blocks to cut chunks from several regions and to pass to the
// direct allocation of large chunks: every block must be distinct, inside
// the pool's block size and keep what was written into it.
TEST(BlockPool, BlocksFromManyChunksAreDistinctAndKeepTheirContents) {
    using TPool96 = TBlockPool<96>;
    using TPool200 = TBlockPool<200>;  // 256 blocks make a chunk above a small region's eighth
    std::vector<unsigned char*> blocks;
    for (int i = 0; i < 20000; ++i) {
        auto* b = static_cast<unsigned char*>(i % 3 ? TPool96::Get() : TPool200::Get());
        std::memset(b, i & 0xff, i % 3 ? 96 : 200);
        blocks.push_back(b);
    }
    for (size_t i = 0; i < blocks.size(); ++i) {
        const size_t size = i % 3 ? 96 : 200;
        for (size_t k = 0; k < size; ++k) ASSERT_EQ(blocks[i][k], i & 0xff) << "block " << i << " byte " << k;
    }
    std::vector<unsigned char*> sorted = blocks;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
    [[maybe_unused]] unsigned char* lastFreed96 = nullptr;  // pools only: sanitizer builds allocate each block
    for (size_t i = 0; i < blocks.size(); ++i) {
        if (i % 3) {
            TPool96::Put(blocks[i]);
            lastFreed96 = blocks[i];
        } else {
            TPool200::Put(blocks[i]);
        }
    }
    void* again = TPool96::Get();
#ifndef IE_NO_POOLS
    EXPECT_EQ(again, lastFreed96);  // a freed block comes back before fresh ones
#endif
    TPool96::Put(again);
}

TEST(HeapPages, AssignZeroedReplacesEveryEntry) {
    for (size_t n : {size_t(8), size_t(4096), size_t(100000)}) {
        std::vector<uintptr_t> table(n / 2 + 3, 0x5a5a);
        AssignZeroed(table, n);
        ASSERT_EQ(table.size(), n);
        for (size_t i = 0; i < n; ++i) ASSERT_EQ(table[i], 0u) << "entry " << i << " of " << n;
    }
    // Mapping keeps what the pages hold, including a block's neighbours.
    std::vector<unsigned char> data(3 * 4096 + 100, 0x77);
    PopulatePages(data.data() + 1, data.size() - 2);
    for (unsigned char c : data) ASSERT_EQ(c, 0x77);
}
