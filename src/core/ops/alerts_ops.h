// The alert list's reads. Each gives what the full list would give after the alert rules, read
// with narrower statements so that 100k-row tables stay cheap: every narrowing only drops rows
// the rules would drop anyway, and anything the SQL cannot judge safely (odd text, mistyped
// columns) is read and left to those rules. Statements for the alert scan's one job (the store's
// worker and its reader beside it).
#pragma once

#include "core/records/collections.h"
#include "core/records/events.h"
#include "core/records/finance.h"
#include "core/records/reminders.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <optional>

namespace vexo {
class Sql;
}

namespace vexo::ops::detail {

// Open reminders due by `until`, a project's too (the summary notification names them all), in
// remindAt order. The bound is read a day wider than
// asked (clock changes, microseconds), and forms other than the stored one are always read.
QList<Reminder> remindersDueBy(Sql &sql, const QDateTime &until);

// Events between `from` and `to` (as the store's eventsInRange) that are not plainly booked: a
// booked flag stored as anything but the integer 1 is left to the record.
QList<EventItem> unbookedEvents(Sql &sql, const QDateTime &from, const QDateTime &to);

// Series whose seasons could give an alert, in name order: only plain integer seasons that
// plainly fail the rule are left out (the record reads other values its own way).
QList<MediaItem> seriesWithSeasonsAhead(Sql &sql);

// Active subscriptions, in name order, whose next payment could fall within about a week of
// `today`, of the cycles asked for (yearly ones, the others, or both).
QList<Subscription> renewalCandidates(Sql &sql, const QDate &today, bool monthly, bool yearly);

} // namespace vexo::ops::detail
