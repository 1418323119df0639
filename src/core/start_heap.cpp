#include "core/start_heap.h"

#if defined(__linux__) && defined(__GLIBC__)
#include <cstdint>
#include <cstdlib>
#include <malloc.h>
#include <sys/mman.h>
#endif

namespace vexo {

void prepareStartHeap()
{
#if defined(__linux__) && defined(__GLIBC__)
    static bool done = false;
    if (done)
        return;
    done = true;
    constexpr std::uintptr_t kHugePage = std::uintptr_t(2) << 20;
    constexpr std::size_t kReserve = kHugeHeapBytes + kHugePage; // holds the span wherever it starts
    // The reserve must come from the heap, not from a mapping of its own, and stay there once
    // freed; the allocator's own starting threshold for mappings is set back afterwards (setting
    // any of these ends its adaptation of them).
    mallopt(M_TRIM_THRESHOLD, int(2 * kReserve));
    mallopt(M_MMAP_THRESHOLD, int(2 * kReserve));
    void *reserve = std::malloc(kReserve);
    mallopt(M_MMAP_THRESHOLD, 128 << 10);
    // One heap for every thread: the start's helper threads (the font load, the bus connection,
    // the store's threads) would otherwise each open a heap of their own, whose pages stay
    // resident beside the main heap's free space.
    mallopt(M_ARENA_MAX, 1);
    if (!reserve)
        return;
    const auto start = reinterpret_cast<std::uintptr_t>(reserve);
    std::free(reserve); // back to the heap's top: still mapped, not yet touched
    const std::uintptr_t from = (start + kHugePage - 1) & ~(kHugePage - 1);
    madvise(reinterpret_cast<void *>(from), kHugeHeapBytes, MADV_HUGEPAGE); // advice; may be refused
#endif
}

void releaseFreeHeap()
{
#if defined(__linux__) && defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace vexo
