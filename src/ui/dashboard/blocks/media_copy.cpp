/*
 * Stores a media item, then shows a short confirmation if the anchor widget still exists; a save
 * that throws shows none.
 */
#include "ui/dashboard/blocks/media_copy.h"

#include "core/app_db.h"
#include "core/ops/collection_ops.h"
#include "ui/widgets/show_snack.h"

namespace vexo::dashblocks {

QCoro::Task<> saveMediaCopy(MediaItem m, QPointer<QWidget> anchor)
{
    co_await ops::saveMediaItem(AppDb::instance(), m);
    if (anchor)
        showSnack(anchor, QStringLiteral("Added to the watch list 🎬"), 2000);
}

} // namespace vexo::dashblocks
