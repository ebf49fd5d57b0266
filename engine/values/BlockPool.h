// Free lists of fixed-size blocks for the objects the engine makes and drops
// by the million (values, facts, tokens, activations). A block freed goes
// on the free list of the thread that frees it; chunks are never handed
// back, so a block may be freed by any thread, and the per-thread list is a
// plain pointer (no exit hook, no initialisation guard on each access).
// Sanitizer builds use the general allocator, so that it sees every block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

namespace ie {

// Memory for a chunk of pool blocks (pointer-aligned, never handed back).
void* PoolChunk(size_t bytes);

template <size_t Size>
class TBlockPool {
    static_assert(Size >= sizeof(void*), "a free block holds the link to the next");

public:
    // The pooled classes need no more than pointer alignment.
    static constexpr size_t kBlockSize = (Size + alignof(void*) - 1) / alignof(void*) * alignof(void*);

    static void* Get() {
#ifdef IE_NO_POOLS
        return ::operator new(kBlockSize);
#else
        if (TBlock* b = tFree) {
            tFree = b->Next;
            // Freed blocks go cold; the next one is fetched while this one is used.
            __builtin_prefetch(tFree, 1);
            return b;
        }
        // A fresh chunk is handed out front to back.
        if (tFresh == tFreshEnd) Grow();
        void* p = tFresh;
        tFresh += kBlockSize;
        return p;
#endif
    }
    static void Put(void* p) noexcept {
#ifdef IE_NO_POOLS
        ::operator delete(p);
#else
        auto* b = static_cast<TBlock*>(p);
        b->Next = tFree;
        tFree = b;
#endif
    }

private:
    struct TBlock {
        TBlock* Next;
    };
    // Chunks grow from 16 blocks to 256: a pool that holds a few objects
    // (most of them, in a small program) takes a page or two, not 24 KiB.
    static constexpr size_t kFirstChunk = 16;
    static constexpr size_t kChunk = 256;
    static void Grow() {
        // Chunks start on a cache line, so that a block of a multiple of 32
        // bytes (a token: 96) never spans one line more than it must.
        constexpr size_t kLine = 64;
        const size_t blocks = tChunkBlocks;
        if (tChunkBlocks < kChunk) tChunkBlocks *= 2;
        const auto at = reinterpret_cast<uintptr_t>(PoolChunk(kBlockSize * blocks + kLine));
        tFresh = reinterpret_cast<char*>((at + kLine - 1) & ~uintptr_t(kLine - 1));
        tFreshEnd = tFresh + kBlockSize * blocks;
    }
    static inline thread_local size_t tChunkBlocks = kFirstChunk;
    static inline thread_local TBlock* tFree = nullptr;
    // The part of the newest chunk not handed out yet.
    static inline thread_local char* tFresh = nullptr;
    static inline thread_local char* tFreshEnd = nullptr;
};

// Class-specific allocation through the pool of the class's size; a larger
// object (none is, as the classes are final) goes to the general allocator.
#define IE_POOLED_ALLOCATION(Class)                                                  \
    static void* operator new(size_t size) {                                       \
        static_assert(alignof(Class) <= alignof(void*), "pooled blocks are pointer-aligned"); \
        return size == sizeof(Class) ? ::ie::TBlockPool<sizeof(Class)>::Get()      \
                                     : ::operator new(size);                        \
    }                                                                               \
    static void operator delete(void* p, size_t size) noexcept {                    \
        if (!p) return;                                                             \
        if (size == sizeof(Class)) ::ie::TBlockPool<sizeof(Class)>::Put(p);         \
        else ::operator delete(p);                                                  \
    }

// A standard allocator that takes small arrays (up to 64 bytes) from the
// block pools: the slot arrays of facts come and go with every assertion.
template <class T>
struct TPoolAllocator {
    using value_type = T;
    TPoolAllocator() = default;
    template <class U>
    TPoolAllocator(const TPoolAllocator<U>&) noexcept {}

    T* allocate(size_t n) {
        const size_t bytes = n * sizeof(T);
        if (bytes <= 16) return static_cast<T*>(TBlockPool<16>::Get());
        if (bytes <= 32) return static_cast<T*>(TBlockPool<32>::Get());
        if (bytes <= 64) return static_cast<T*>(TBlockPool<64>::Get());
        return static_cast<T*>(::operator new(bytes));
    }
    void deallocate(T* p, size_t n) noexcept {
        const size_t bytes = n * sizeof(T);
        if (bytes <= 16) TBlockPool<16>::Put(p);
        else if (bytes <= 32) TBlockPool<32>::Put(p);
        else if (bytes <= 64) TBlockPool<64>::Put(p);
        else ::operator delete(p);
    }
    template <class U>
    bool operator==(const TPoolAllocator<U>&) const noexcept {
        return true;
    }
};

}  // namespace ie
