// The process heap: how the app sets up glibc's allocator, and where it hands free pages back.
#pragma once

namespace vexo {

// One arena for every thread (glibc's M_ARENA_MAX): the helper threads of the start (fonts, the
// bus connection, the store's threads) would otherwise each open an arena of their own, whose
// free pages stay resident beside the main one's. MALLOC_ARENA_MAX in the environment, when set,
// is left to decide instead. Call first thing in the process. Nothing elsewhere than glibc.
void prepareStartHeap();

// Hands the free pages inside the heap back to the system (glibc's malloc_trim), on a thread of
// the global pool, so that the interface thread never waits for it; a call while one is pending
// adds nothing. The allocator gives back only the top of its heap on its own, so call this where
// something large has just gone away: a section left, a dialog closed, a snapshot replaced.
void releaseFreeHeap();

} // namespace vexo
