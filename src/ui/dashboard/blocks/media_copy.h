// A media item added from a block, confirmed with a message.
#pragma once

#include "core/records/collections.h"

#include <QPointer>
#include <QWidget>
#include <qcoro/qcorotask.h>

namespace vexo::dashblocks {

QCoro::Task<> saveMediaCopy(MediaItem m, QPointer<QWidget> anchor);

} // namespace vexo::dashblocks
