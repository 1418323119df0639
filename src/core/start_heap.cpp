#include "core/start_heap.h"

#if defined(__linux__) && defined(__GLIBC__)
#include <cstdint>
#include <cstdlib>
#include <elf.h>
#include <link.h>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace vexo {

#if defined(__linux__) && defined(__GLIBC__)
namespace {
// The heap between its top at the set-up and the first 2 MiB boundary, held until the start is
// over: the start's allocations would fill it first, in 4 KiB pages, before reaching the span.
void *g_belowSpan = nullptr;
} // namespace
#endif

void prepareStartHeap()
{
#if defined(__linux__) && defined(__GLIBC__)
    static bool done = false;
    if (done)
        return;
    done = true;
    constexpr std::uintptr_t kHugePage = std::uintptr_t(2) << 20;
    constexpr std::size_t kReserve = kHugeHeapBytes + kHugePage; // holds the span wherever it starts
    // The reserve and the hold below the span must come from the heap, not from mappings of their
    // own, and the reserve must stay there once freed; the allocator's own starting threshold for
    // mappings is set back afterwards (setting any of these ends its adaptation of them).
    mallopt(M_TRIM_THRESHOLD, int(2 * kReserve));
    mallopt(M_MMAP_THRESHOLD, int(2 * kReserve));
    if (void *reserve = std::malloc(kReserve)) {
        const auto start = reinterpret_cast<std::uintptr_t>(reserve);
        std::free(reserve); // back to the heap's top: still mapped, not yet touched
        const std::uintptr_t from = (start + kHugePage - 1) & ~(kHugePage - 1);
        // Taken again from the same top: a block's size field sits just before it, so the next
        // block's header ends at the boundary and what it holds starts there.
        if (from - start > 64) {
            g_belowSpan = std::malloc(from - start - sizeof(std::size_t));
            if (reinterpret_cast<std::uintptr_t>(g_belowSpan) != start) {
                std::free(g_belowSpan);
                g_belowSpan = nullptr;
            }
        }
        madvise(reinterpret_cast<void *>(from), kHugeHeapBytes, MADV_HUGEPAGE); // advice; may be refused
    }
    mallopt(M_MMAP_THRESHOLD, 128 << 10);
    // One heap for every thread: the start's helper threads (the font load, the bus connection,
    // the store's threads) would otherwise each open a heap of their own, whose pages stay
    // resident beside the main heap's free space.
    mallopt(M_ARENA_MAX, 1);
#endif
}

#if defined(__linux__) && defined(__GLIBC__)
namespace {

// The read-only loaded segment of `info` that holds [from, to), if any: only such pages are the
// file's own, unchanged, and safe to drop.
bool inReadOnlySegment(const dl_phdr_info *info, ElfW(Addr) from, ElfW(Addr) to)
{
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr) &ph = info->dlpi_phdr[i];
        if (ph.p_type != PT_LOAD || (ph.p_flags & PF_W))
            continue;
        const ElfW(Addr) lo = info->dlpi_addr + ph.p_vaddr;
        if (from >= lo && to <= lo + ph.p_memsz)
            return true;
    }
    return false;
}

int dropRelocations(dl_phdr_info *info, size_t, void *)
{
    const ElfW(Dyn) *dyn = nullptr;
    for (int i = 0; i < info->dlpi_phnum; ++i)
        if (info->dlpi_phdr[i].p_type == PT_DYNAMIC)
            dyn = reinterpret_cast<const ElfW(Dyn) *>(info->dlpi_addr + info->dlpi_phdr[i].p_vaddr);
    if (!dyn || info->dlpi_addr == 0) // the vDSO and objects without a dynamic section
        return 0;
    struct Table {
        ElfW(Sxword) at, size;
        ElfW(Addr) ptr = 0;
        ElfW(Xword) bytes = 0;
    } tables[] = {{DT_RELA, DT_RELASZ}, {DT_REL, DT_RELSZ}, {DT_RELR, DT_RELRSZ}};
    for (; dyn->d_tag != DT_NULL; ++dyn) {
        // Text relocations mean the loader wrote into read-only segments: leave such an object be.
        if (dyn->d_tag == DT_TEXTREL || (dyn->d_tag == DT_FLAGS && (dyn->d_un.d_val & DF_TEXTREL)))
            return 0;
        for (Table &t : tables) {
            if (dyn->d_tag == t.at)
                t.ptr = dyn->d_un.d_ptr;
            else if (dyn->d_tag == t.size)
                t.bytes = dyn->d_un.d_val;
        }
    }
    const auto page = ElfW(Addr)(sysconf(_SC_PAGESIZE));
    for (const Table &t : tables) {
        if (!t.ptr || !t.bytes)
            continue;
        // The loader rewrites these entries to addresses; an entry it left alone is an offset.
        const ElfW(Addr) start = t.ptr < info->dlpi_addr ? info->dlpi_addr + t.ptr : t.ptr;
        const ElfW(Addr) end = start + t.bytes;
        if (!inReadOnlySegment(info, start, end))
            continue;
        // Whole pages inside the table only: its neighbours may still be read.
        const ElfW(Addr) from = (start + page - 1) & ~(page - 1);
        const ElfW(Addr) to = end & ~(page - 1);
        if (to > from)
            madvise(reinterpret_cast<void *>(from), to - from, MADV_DONTNEED);
    }
    return 0;
}

} // namespace
#endif

void releaseLoaderTables()
{
#if defined(__linux__) && defined(__GLIBC__)
    dl_iterate_phdr(&dropRelocations, nullptr);
#endif
}

void releaseFreeHeap()
{
#if defined(__linux__) && defined(__GLIBC__)
    // The start is over by the first call: what lay below the span is the allocator's again.
    std::free(g_belowSpan);
    g_belowSpan = nullptr;
    malloc_trim(0);
#endif
}

} // namespace vexo
