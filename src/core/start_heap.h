// The process heap at start-up, set up before the first large allocation.
#pragma once

namespace vexo {

// Asks the kernel to back the first megabytes the heap grows into with huge pages, so that
// building the first window takes a few page faults there instead of a thousand (each costs
// microseconds). Only as much as a start surely fills, so the resident set does not grow. Call
// first thing in the process. Either way it also fixes two of the allocator's thresholds: blocks
// of 128 KiB and more get mappings of their own (its starting value), and up to twice the
// reserve of free space at the heap's top is kept rather than handed back; and every thread
// allocates from that one heap.
void prepareStartHeap();

// What every start fills, and the span that gets huge pages (from the first 2 MiB boundary).
inline constexpr unsigned long kHugeHeapBytes = 4ul << 20;

} // namespace vexo
