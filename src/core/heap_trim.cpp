#include "core/heap_trim.h"

#if defined(__linux__) && defined(__GLIBC__)
#include <malloc.h>
#endif

namespace vexo {

void releaseFreeHeap()
{
#if defined(__linux__) && defined(__GLIBC__)
    // Freed blocks inside the heap stay resident until handed back: the allocator returns only
    // its top on its own, and only past the threshold the start set.
    malloc_trim(0);
#endif
}

} // namespace vexo
