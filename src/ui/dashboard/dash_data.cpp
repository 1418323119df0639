#include "ui/dashboard/dash_data.h"

#include "core/app_db.h"
#include "core/clock.h"
#include "core/iso_time.h"
#include "core/ops/dashboard_ops.h"
#include "core/settings/dashboard_settings.h"
#include "ui/dashboard/dash_layout.h"
#include "ui/dashboard/dash_rules.h"

namespace vexo {

QDateTime weekStartOf(const QDateTime &now)
{
    const QDate today = now.date();
    return QDateTime(today.addDays(-(today.dayOfWeek() - 1)), QTime(0, 0));
}

QStringList dashPartTables(quint32 parts)
{
    static const QList<QPair<quint32, QStringList>> tables = {
        {DashTodos, {QStringLiteral("todos"), QStringLiteral("settings/") + QLatin1String(dash_settings::kTodoSort)}},
        {DashNotes, {QStringLiteral("notes")}},
        {DashReminders, {QStringLiteral("reminders")}},
        {DashProjects, {QStringLiteral("projects")}},
        {DashProfile, {QStringLiteral("settings/") + QLatin1String(dash_settings::kUserName)}},
        {DashJournal, {QStringLiteral("journal")}},
        {DashGoals, {QStringLiteral("goals"), QStringLiteral("goal_milestones")}},
        {DashFocus, {QStringLiteral("focus_sessions")}},
        {DashReading, {QStringLiteral("books")}},
        {DashLaunchers,
         {QStringLiteral("launchers"), QStringLiteral("settings/") + QLatin1String(dash_settings::kGamePicks)}},
        {DashMoney, {QStringLiteral("fin_entries"), QStringLiteral("subscriptions")}},
        {DashEvents, {QStringLiteral("events")}},
        {DashHabits, {QStringLiteral("habits"), QStringLiteral("habit_log"), QStringLiteral("workout_log")}},
    };
    QStringList out;
    for (const auto &[part, names] : tables)
        if (parts & part)
            out << names;
    return out;
}

QCoro::Task<DashSnapshot> loadDashSnapshot(QString sort, bool withSettings, quint32 parts,
                                           std::shared_ptr<const DashSnapshot> base, int todoRows)
{
    AppDb &db = AppDb::instance();
    DashSnapshot s = base ? *base : DashSnapshot{};
    if (!base)
        parts = kAllDashParts;
    s.now = Clock::current();
    const QDate todayDate = s.now.date();
    const QDateTime today(todayDate, QTime(0, 0));
    const QDateTime tomorrow(todayDate.addDays(1), QTime(0, 0));
    const QDateTime weekStart = weekStartOf(s.now);
    const QDateTime monthStart(QDate(todayDate.year(), todayDate.month(), 1), QTime(0, 0));
    const QDateTime yearStart(QDate(todayDate.year(), 1, 1), QTime(0, 0));
    const QString todayKey = dayKey(todayDate);

    if (withSettings) {
        s.todoSort = co_await db.getSetting(QString::fromLatin1(dash_settings::kTodoSort));
        s.showDone = co_await db.getSetting(QString::fromLatin1(dash_settings::kShowDone));
        s.layout = co_await db.getSetting(dashLayoutKey(false));
        if (s.todoSort && !s.todoSort->isEmpty())
            sort = *s.todoSort;
    }

    if (parts & DashTodos) {
        // A page and a count, not every open to-do: the list reads further pages as it scrolls.
        TodoPage page = co_await dashboardTodoPage(db, sort, 0, std::max(todoRows, kTodoPage));
        s.todos = std::move(page.rows);
        s.openTodos = page.total;
        s.dueToday = co_await dashboardTodosDue(db, tomorrow, 5);
        const CompletedCounts done = co_await completedCounts(db, weekStart, monthStart, yearStart);
        s.doneWeek = done.week;
        s.doneMonth = done.month;
        s.doneYear = done.year;
        s.perDay = co_await db.completionsPerDay();
        s.recentDone = co_await db.completedTodos(8);
    }
    if (parts & DashNotes) {
        NotePage page = co_await dashboardNotePage(db, QString(), std::nullopt, 0, kNotePage, true);
        s.notes = std::move(page.rows);
        s.noteCount = page.total;
        s.noteFolders = std::move(page.folders);
    }
    if (parts & DashReminders)
        s.reminders = co_await db.reminders();
    if (parts & DashProjects) {
        const QList<Project> projects = co_await db.projects();
        s.projects.clear();
        for (const Project &p : projects)
            if (p.id)
                s.projects.insert(*p.id, p);
    }
    if (parts & DashProfile)
        s.userName =
            (co_await db.getSetting(QString::fromLatin1(dash_settings::kUserName))).value_or(QString()).trimmed();

    if (parts & DashJournal) {
        const QList<JournalEntry> journal = co_await db.journalEntries(60);
        QSet<QString> days;
        s.todayEntry.reset();
        for (const auto &e : journal) {
            days.insert(e.day);
            if (!s.todayEntry && e.day == todayKey)
                s.todayEntry = e;
        }
        s.streak = dash::journalStreak(days, todayDate);
    }

    if (parts & DashGoals) {
        const QList<Goal> goals = co_await db.goals();
        s.goals.clear();
        for (const Goal &g : goals) {
            if (g.status == QLatin1String("active") && s.goals.size() < 4)
                s.goals << g;
        }
        s.milestones = co_await db.allMilestones();
    }
    if (parts & DashFocus) {
        const QList<FocusSession> sessions = co_await db.focusSessions(weekStart);
        s.focusWeek = s.focusToday = 0;
        for (const FocusSession &f : sessions) {
            s.focusWeek += f.minutes;
            if (f.startedAt >= today)
                s.focusToday += f.minutes;
        }
    }
    if (parts & DashReading) {
        const QList<Book> books = co_await db.books();
        s.reading.clear();
        for (const Book &b : books) {
            if (b.status == QLatin1String("Reading") && s.reading.size() < 3)
                s.reading << b;
        }
    }
    if (parts & DashLaunchers) {
        s.launchers = co_await db.launchers();
        const QString picks =
            (co_await db.getSetting(QString::fromLatin1(dash_settings::kGamePicks))).value_or(QString());
        s.picks.clear();
        for (qint64 id : dash::parseGamePicks(picks)) {
            for (const auto &l : s.launchers)
                if (l.id == id)
                    s.picks << l;
        }
    }

    if (parts & DashMoney) {
        // This month's money, summed by the store rather than handed over entry by entry.
        const MoneyTotals money =
            co_await moneyTotals(db, monthStart, QDateTime(monthStart.date().addMonths(1), QTime(0, 0)));
        s.income = money.income;
        s.expenses = money.expenses;
        s.subs = 0;
        const QList<Subscription> subscriptions = co_await db.subscriptions();
        for (const Subscription &sub : subscriptions) {
            if (!sub.activeOn(todayDate))
                continue;
            s.subs += sub.cycle.toLower().startsWith(QLatin1Char('y')) ? sub.price / 12 : sub.price;
        }
    }

    if (parts & DashEvents) {
        QList<EventItem> next = co_await db.eventsInRange(s.now, s.now.addDays(14));
        std::stable_sort(next.begin(), next.end(),
                         [](const EventItem &a, const EventItem &b) { return a.startAt < b.startAt; });
        s.upcoming = next.mid(0, 8);
        s.todayEvents = co_await db.eventsInRange(today, tomorrow);
    }

    if (parts & DashHabits) {
        const QList<Habit> habits = co_await db.habits();
        s.habitsTotal = s.habitsDone = 0;
        for (const Habit &h : habits) {
            if (!h.id || !h.appliesOn(todayDate))
                continue;
            ++s.habitsTotal;
            const QSet<QString> kept = co_await db.habitDays(*h.id);
            if (kept.contains(todayKey))
                ++s.habitsDone;
        }
        s.workoutDone = (co_await db.workoutDays()).contains(todayKey);
    }
    co_return s;
}

QList<Reminder> dueReminders(const DashSnapshot &s)
{
    const QDateTime tomorrow(s.now.date().addDays(1), QTime(0, 0));
    QList<Reminder> out;
    for (const auto &r : s.reminders)
        if (!r.done && r.remindAt < tomorrow)
            out << r;
    return out;
}

} // namespace vexo
