#include "core/start_heap.h"

#include <QThreadPool>
#include <QtGlobal>
#include <atomic>
#include <cstdlib>

// __GLIBC__ comes from <features.h>, which must be read before the test below, with or without
// the precompiled header.
#if __has_include(<features.h>)
#include <features.h>
#endif
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace vexo {

void prepareStartHeap()
{
#if defined(__GLIBC__)
    if (qEnvironmentVariableIsSet("MALLOC_ARENA_MAX"))
        return; // the allocator has read it already
    if (mallopt(M_ARENA_MAX, 1) == 0)
        qWarning("The allocator refused one arena for all threads (mallopt M_ARENA_MAX).");
#endif
}

void releaseFreeHeap()
{
#if defined(__GLIBC__)
    static std::atomic_bool pending{false};
    if (pending.exchange(true))
        return;
    QThreadPool::globalInstance()->start([] {
        pending = false; // a later release may have more to give back than this one finds
        malloc_trim(0);
    });
#endif
}

} // namespace vexo
