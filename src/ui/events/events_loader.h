// The calendar section's loader: reads the window of three months around the shown one, the feed
// list and cached feed events, and the overlay's sources, then merges and indexes them off the
// interface thread. No widgets.
#pragma once

#include "ui/events/events_state.h"
#include "ui/kit/parted_loader.h"

#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

namespace vexo {

// The window of a month: from the first day of the month before to the first day of the second
// month after, both at 00:00.
std::pair<QDateTime, QDateTime> eventsWindow(const QDate &month);

// `wanted` is asked after every read; once it answers false the load stops and gives null (a
// screen that went away, or a newer load), so no read is started on a store that was closed.
QCoro::Task<cal::EventsSnapshotPtr> loadEventsSnapshot(QDate month, std::function<bool()> wanted = {});

// A load of the section: the snapshot and, on the first, the stored view and overlay switch.
struct EventsLoad {
    cal::EventsSnapshotPtr snapshot;
    bool withSettings = false;
    QString view;
    bool showPortal = true;
};
// The section's loader. `month` answers the month on show, `withSettings` whether the stored
// view is still to be read.
PartedLoader<EventsLoad> eventsLoader(std::function<QDate()> month, std::function<bool()> withSettings);

} // namespace vexo
