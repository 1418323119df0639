#include "services/folder_sync.h"

namespace vexo {

FolderSync &FolderSync::instance()
{
    static FolderSync s;
    return s;
}

QCoro::Task<> FolderSync::autoSyncIfEnabled() { co_return; }

} // namespace vexo
