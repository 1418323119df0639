// The focus section's figures, without widgets: the minutes format, the week from Monday, the
// week's groups by project or label, today's total, session titles and the profile texts.
#pragma once

#include "core/records/projects.h"
#include "core/records/tracking.h"
#include "services/focus_service.h"
#include "ui/kit/parted_loader.h"

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace vexo {

// "0m", "45m", "1h 0m", "2h 5m".
QString focusMinutesText(qint64 minutes);
// Monday 00:00 of the week holding `now`, stepping back by calendar days.
QDateTime focusWeekStart(const QDateTime &now);

struct FocusProjectRef {
    qint64 id = 0;
    QString name;
};
using FocusProjects = QList<FocusProjectRef>; // in the store's project order

// "Project" for a project that is gone; the label, or `unlabeled` without a project.
QString focusGroupName(const FocusSession &s, const FocusProjects &projects, const QString &unlabeled);
// Minutes per group of the sessions started at or after `weekStart`, in the order first met.
QList<QPair<QString, int>> focusWeekTotals(const QList<FocusSession> &sessions, const FocusProjects &projects,
                                           const QDateTime &weekStart);
// Largest first; equal totals keep their order.
QList<QPair<QString, int>> focusSortedGroups(QList<QPair<QString, int>> totals);
int focusTodayTotal(const QList<FocusSession> &recent, const QDateTime &now);

using FocusProfilePtr = std::shared_ptr<FocusBlockProfile>;
// "Deep work (4 sections open)".
QString focusProfileItem(const FocusBlockProfile &p);
// The labels of the profile's known sections, alphabetical, joined by ", ".
QString focusProfileSectionLabels(const FocusBlockProfile &p);

struct FocusSnapshot {
    FocusProjects projects;
    QList<FocusSession> recent; // newest 15
    QList<QPair<QString, int>> weekTotals;
    QList<FocusProfilePtr> profiles;
};
using FocusSnapshotPtr = std::shared_ptr<const FocusSnapshot>;

inline constexpr int kFocusRecentShown = 15;
// The section's loader: today's and this week's time follow the day. After a write only the
// parts whose tables it touched are read again.
PartedLoader<FocusSnapshotPtr> focusLoader();

} // namespace vexo
