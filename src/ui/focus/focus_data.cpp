#include "ui/focus/focus_data.h"

#include "core/app_db.h"
#include "core/clock.h"
#include "core/count_text.h"
#include "core/ops/project_ops.h"
#include "core/ops/tracking_ops.h"
#include "core/settings/focus_settings.h"

#include <algorithm>

namespace vexo {

QString focusMinutesText(qint64 minutes)
{
    if (minutes < 60)
        return QStringLiteral("%1m").arg(minutes);
    return QStringLiteral("%1h %2m").arg(minutes / 60).arg(minutes % 60);
}

QDateTime focusWeekStart(const QDateTime &now)
{
    const QDate d = now.date();
    return QDateTime(d.addDays(-(d.dayOfWeek() - 1)), QTime(0, 0));
}

QString focusGroupName(const FocusSession &s, const FocusProjects &projects, const QString &unlabeled)
{
    if (s.projectId) {
        for (const FocusProjectRef &p : projects)
            if (p.id == *s.projectId)
                return p.name;
        return QStringLiteral("Project");
    }
    return s.label.isEmpty() ? unlabeled : s.label;
}

QList<QPair<QString, int>> focusWeekTotals(const QList<FocusSession> &sessions, const FocusProjects &projects,
                                           const QDateTime &weekStart)
{
    QList<QPair<QString, int>> out;
    for (const FocusSession &s : sessions) {
        if (s.startedAt < weekStart)
            continue;
        const QString name = focusGroupName(s, projects, QStringLiteral("Unlabeled"));
        auto it = std::find_if(out.begin(), out.end(), [&](const auto &g) { return g.first == name; });
        if (it == out.end())
            out.append({name, s.minutes});
        else
            it->second += s.minutes;
    }
    return out;
}

QList<QPair<QString, int>> focusSortedGroups(QList<QPair<QString, int>> totals)
{
    std::stable_sort(totals.begin(), totals.end(), [](const auto &a, const auto &b) { return a.second > b.second; });
    return totals;
}

int focusTodayTotal(const QList<FocusSession> &recent, const QDateTime &now)
{
    const QDateTime midnight(now.date(), QTime(0, 0));
    int total = 0;
    for (const FocusSession &s : recent)
        if (s.startedAt >= midnight)
            total += s.minutes;
    return total;
}

QString focusProfileItem(const FocusBlockProfile &p)
{
    return QStringLiteral("%1 (%2 open)")
        .arg(p.name, countText(p.sections.size(), QStringLiteral("section"), QStringLiteral("sections")));
}

QString focusProfileSectionLabels(const FocusBlockProfile &p)
{
    QStringList labels;
    for (const QString &name : p.sections)
        if (const auto s = sectionFromName(name))
            labels << sectionLabel(*s);
    labels.sort();
    return labels.join(QStringLiteral(", "));
}

QCoro::Task<FocusSnapshotPtr> loadFocusSnapshot(QDateTime now)
{
    AppDb &db = AppDb::instance();
    auto snap = std::make_shared<FocusSnapshot>();
    const QList<Project> projects = co_await ops::projects(db);
    for (const Project &p : projects)
        if (p.id)
            snap->projects.append({*p.id, p.name});
    // The newest few and this week's, not every session kept: the rest shows nowhere.
    const QDateTime weekStart = focusWeekStart(now);
    FocusReads read = co_await ops::readFocus(db, weekStart, kFocusRecentShown);
    snap->weekTotals = focusWeekTotals(read.since, snap->projects, weekStart);
    snap->recent = std::move(read.recent);
    const QList<FocusBlockProfile> profiles = co_await FocusService::loadProfiles();
    for (const FocusBlockProfile &p : profiles)
        snap->profiles << std::make_shared<FocusBlockProfile>(p);
    co_return snap;
}

SectionLoader<FocusSnapshotPtr> focusLoader()
{
    return {{QStringLiteral("focus_sessions"), QStringLiteral("projects"), focus_settings::kBlockProfiles.change()},
            true,
            [](LiveReload::Ticket) { return loadFocusSnapshot(Clock::current()); }};
}

} // namespace vexo
