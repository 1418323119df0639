// The process heap: set up at start-up before the first large allocation, and trimmed later.
#pragma once

namespace vexo {

// Asks the kernel to back the first megabytes the heap grows into with huge pages, so that
// building the first window takes a few page faults there instead of a thousand (each costs
// microseconds). Only as much as a start surely fills, so the resident set does not grow. The
// start's allocations begin at that span: the heap below its first 2 MiB boundary is held until
// the first releaseFreeHeap() (mapped, untouched, so never resident). Call first thing in the
// process. Either way it also fixes two of the allocator's thresholds: blocks of 128 KiB and more
// get mappings of their own (its starting value), and up to twice the reserve of free space at the
// heap's top is kept rather than handed back; and every thread allocates from that one heap.
void prepareStartHeap();

// Gives the pages of the heap's free blocks back to the system (where the allocator can), so
// that space freed by a closed dialog or a replaced snapshot stops counting as resident: the
// allocator hands back only its top on its own, and only past the threshold set above. Takes a
// few milliseconds on a large heap; call it between events, not inside a burst of work.
void releaseFreeHeap();

// Drops this process's mappings of the loader's relocation tables (each loaded object's
// DT_RELA/DT_REL/DT_RELR records): the loader reads them once while it sets the object up and
// never again, yet their pages stay resident, several megabytes for the toolkit's libraries and
// this executable. Only read-only segments are touched, so a page read again later is simply
// mapped again from the file. Objects loaded after the call keep theirs. Linux only.
void releaseLoaderTables();

// What every start fills, and the span that gets huge pages (from the first 2 MiB boundary).
inline constexpr unsigned long kHugeHeapBytes = 6ul << 20;

} // namespace vexo
