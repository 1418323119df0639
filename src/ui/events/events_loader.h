// The calendar section's loader: reads the window of three months around the shown one, the feed
// list and cached feed events, and the overlay's sources, then merges and indexes them off the
// interface thread. No widgets.
#pragma once

#include "ui/events/events_state.h"

#include <functional>
#include <qcoro/qcorotask.h>

namespace vexo {

// The window of a month: from the first day of the month before to the first day of the second
// month after, both at 00:00.
std::pair<QDateTime, QDateTime> eventsWindow(const QDate &month);

// `wanted` is asked after every read; once it answers false the load stops and gives null (a
// screen that went away, or a newer load), so no read is started on a store that was closed.
QCoro::Task<cal::EventsSnapshotPtr> loadEventsSnapshot(QDate month, std::function<bool()> wanted = {});

} // namespace vexo
