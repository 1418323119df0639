/*
 * Prepares what the focus section shows: texts for durations and profiles, totals per group, and
 * the loader that gathers it all into a snapshot. The loader reads in three parts, projects,
 * sessions and block profiles, each tied to its own table or setting. The results are kept between
 * loads, so a change can be answered by reading one part and building a new snapshot from all of
 * them. One moment is taken at the start of a load and decides the week for both the query and the
 * totals.
 */
#include "ui/focus/focus_data.h"

#include "core/app_db.h"
#include "core/clock.h"
#include "core/count_text.h"
#include "core/ops/project_ops.h"
#include "core/ops/tracking_ops.h"
#include "core/settings/focus_settings.h"
#include "core/tables.h"

#include <algorithm>

namespace vexo {

QString focusMinutesText(qint64 minutes)
{
    // 59 gives "59m", 60 gives "1h 0m" and 135 gives "2h 15m".
    if (minutes < 60)
        return QStringLiteral("%1m").arg(minutes);
    return QStringLiteral("%1h %2m").arg(minutes / 60).arg(minutes % 60);
}

QDateTime focusWeekStart(const QDateTime &now)
{
    const QDate d = now.date();
    // Weeks begin on Monday at local midnight. Qt numbers Monday 1 and Sunday 7, so a Wednesday
    // goes back two days and a Monday none.
    return QDateTime(d.addDays(-(d.dayOfWeek() - 1)), QTime(0, 0));
}

QString focusGroupName(const FocusSession &s, const FocusProjects &projects, const QString &unlabeled)
{
    // A project takes precedence over the label. An id that is not in the list still gets a name,
    // the general "Project".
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
        // Groups are matched by the shown name, not by id, so a label spelled like a project's
        // name adds to the same total. New groups are appended, which leaves them in order of
        // first appearance.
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
    // The stable sort keeps groups with equal minutes in the order they came in.
    std::stable_sort(totals.begin(), totals.end(), [](const auto &a, const auto &b) { return a.second > b.second; });
    return totals;
}

int focusTodayTotal(const QList<FocusSession> &recent, const QDateTime &now)
{
    const QDateTime midnight(now.date(), QTime(0, 0));
    int total = 0;
    // A session belongs wholly to the day it started: 30 minutes begun at 23:50 add nothing to the
    // next day.
    for (const FocusSession &s : recent)
        if (s.startedAt >= midnight)
            total += s.minutes;
    return total;
}

QString focusProfileItem(const FocusBlockProfile &p)
{
    // Passing both texts in one arg call fills the places in a single pass, so a profile name
    // containing "%2" stays as it is.
    return QStringLiteral("%1 (%2 open)")
        .arg(p.name, countText(p.sections.size(), QStringLiteral("section"), QStringLiteral("sections")));
}

QString focusProfileSectionLabels(const FocusBlockProfile &p)
{
    QStringList labels;
    // Stored names that match no section are skipped. Sorting comes after the lookup, so the order
    // follows the shown labels.
    for (const QString &name : p.sections)
        if (const auto s = sectionFromName(name))
            labels << sectionLabel(*s);
    labels.sort();
    return labels.join(QStringLiteral(", "));
}

namespace {

// What a load asks: the moment whose day and week it shows.
struct FocusAsk {
    QDateTime now;
};

// The reads of a load, each from its own tables: a logged session reads the sessions again, not
// the projects or the stored profiles.
struct FocusLoadReads {
    FocusProjects projects;
    QList<FocusSession> recent;
    QList<FocusSession> since; // this week's
    QList<FocusBlockProfile> profiles;
};

using FocusPart = LoaderPart<FocusLoadReads, FocusAsk>;
using FocusParts = LoaderParts<FocusLoadReads, FocusAsk>;

const QList<FocusPart> &focusParts()
{
    static const QList<FocusPart> parts = {
        {table::kProjects,
         {table::kProjects},
         [](FocusLoadReads &r, FocusAsk &, const PartRows &) -> QCoro::Task<> {
             const QList<Project> projects = co_await ops::projects(AppDb::instance());
             // Cleared first, because the list may still hold the projects of an earlier load.
             r.projects.clear();
             for (const Project &p : projects)
                 if (p.id)
                     r.projects.append({*p.id, p.name});
         }},
        // The newest few and this week's, not every session kept: the rest shows nowhere.
        {QStringLiteral("sessions"),
         {table::kFocusSessions},
         [](FocusLoadReads &r, FocusAsk &a, const PartRows &) -> QCoro::Task<> {
             FocusReads read = co_await ops::readFocus(AppDb::instance(), focusWeekStart(a.now), kFocusRecentShown);
             r.recent = std::move(read.recent);
             r.since = std::move(read.since);
         },
         [](const FocusAsk &a) { return QVariant(focusWeekStart(a.now)); }},
        {QStringLiteral("profiles"),
         {focus_settings::kBlockProfiles.change()},
         [](FocusLoadReads &r, FocusAsk &, const PartRows &) -> QCoro::Task<> {
             r.profiles = co_await FocusService::loadProfiles();
         }},
    };
    return parts;
}

FocusSnapshotPtr snapshotOf(const FocusLoadReads &r, const QDateTime &now)
{
    auto snap = std::make_shared<FocusSnapshot>();
    snap->projects = r.projects;
    // Names are resolved anew for each snapshot, so a renamed project shows correctly even when
    // the sessions were not read again.
    snap->weekTotals = focusWeekTotals(r.since, snap->projects, focusWeekStart(now));
    snap->recent = r.recent;
    // Objects of this snapshot's own: the profiles dialog works on them.
    for (const FocusBlockProfile &p : r.profiles)
        snap->profiles << std::make_shared<FocusBlockProfile>(p);
    return snap;
}

QCoro::Task<FocusSnapshotPtr> loadFocusChanged(std::shared_ptr<FocusParts> parts, LiveReload::Ticket ticket)
{
    // The clock is read once, before the first wait, so a load that runs past midnight still uses
    // one week throughout.
    FocusAsk ask{Clock::current()};
    std::optional<PartsRead<FocusLoadReads>> read = co_await readParts(parts, ticket, ask);
    parts->keep(ticket, *read);
    co_return snapshotOf(read->reads, ask.now);
}

} // namespace

PartedLoader<FocusSnapshotPtr> focusLoader()
{
    // Each call makes its own parts. The lambda shares their ownership, so they live as long as
    // the loader does and carry the kept reads from one load to the next.
    auto parts = std::make_shared<FocusParts>(focusParts());
    return {{parts->tables(), true, [parts](LiveReload::Ticket t) { return loadFocusChanged(parts, std::move(t)); }},
            parts->declared()};
}

} // namespace vexo
