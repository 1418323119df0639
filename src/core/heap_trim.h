// Handing free heap back to the system.
#pragma once

namespace vexo {

// Gives the pages of the heap's free blocks back to the system (where the allocator can), so
// that space freed by a closed dialog or a replaced snapshot stops counting as resident. Takes a
// few milliseconds on a large heap; call it between events, not inside a burst of work.
void releaseFreeHeap();

} // namespace vexo
