#include "ui/dashboard/dash_data.h"

#include "core/app_db.h"
#include "core/clock.h"
#include "core/iso_time.h"
#include "ui/dashboard/dash_layout.h"
#include "ui/dashboard/dash_rules.h"

namespace vexo {

QDateTime weekStartOf(const QDateTime &now)
{
    const QDate today = now.date();
    return QDateTime(today.addDays(-(today.dayOfWeek() - 1)), QTime(0, 0));
}

namespace {

struct MonthMoney {
    double income = 0;
    double expenses = 0;
    double subs = 0;
};

} // namespace

QCoro::Task<DashSnapshot> loadDashSnapshot(QString sort, bool withSettings)
{
    AppDb &db = AppDb::instance();
    DashSnapshot s;
    s.now = Clock::current();
    const QDate todayDate = s.now.date();
    const QDateTime today(todayDate, QTime(0, 0));
    const QDateTime tomorrow(todayDate.addDays(1), QTime(0, 0));
    const QDateTime weekStart = weekStartOf(s.now);
    const QDateTime monthStart(QDate(todayDate.year(), todayDate.month(), 1), QTime(0, 0));
    const QDateTime yearStart(QDate(todayDate.year(), 1, 1), QTime(0, 0));

    if (withSettings) {
        s.todoSort = co_await db.getSetting(QStringLiteral("dash_todo_sort"));
        s.showDone = co_await db.getSetting(QStringLiteral("dash_show_done"));
        s.layout = co_await db.getSetting(dashLayoutKey(false));
        if (s.todoSort && !s.todoSort->isEmpty())
            sort = *s.todoSort;
    }

    s.todos = co_await db.openTodos(std::nullopt, sort);
    s.notes = co_await db.notes();
    s.reminders = co_await db.reminders();
    s.doneWeek = co_await db.completedSince(weekStart);
    s.doneMonth = co_await db.completedSince(monthStart);
    s.doneYear = co_await db.completedSince(yearStart);
    s.perDay = co_await db.completionsPerDay();
    s.recentDone = co_await db.completedTodos(8);
    const QList<Project> projects = co_await db.projects();
    for (const Project &p : projects)
        if (p.id)
            s.projects.insert(*p.id, p);
    s.userName = (co_await db.getSetting(QStringLiteral("user_name"))).value_or(QString()).trimmed();

    const QList<JournalEntry> journal = co_await db.journalEntries(60);
    QSet<QString> days;
    const QString todayKey = dayKey(todayDate);
    for (const auto &e : journal) {
        days.insert(e.day);
        if (!s.todayEntry && e.day == todayKey)
            s.todayEntry = e;
    }
    s.streak = dash::journalStreak(days, todayDate);

    const QList<Goal> goals = co_await db.goals();
    for (const Goal &g : goals) {
        if (g.status == QLatin1String("active") && s.goals.size() < 4)
            s.goals << g;
    }
    s.milestones = co_await db.allMilestones();
    const QList<FocusSession> sessions = co_await db.focusSessions(weekStart);
    for (const FocusSession &f : sessions) {
        s.focusWeek += f.minutes;
        if (f.startedAt >= today)
            s.focusToday += f.minutes;
    }
    const QList<Book> books = co_await db.books();
    for (const Book &b : books) {
        if (b.status == QLatin1String("Reading") && s.reading.size() < 3)
            s.reading << b;
    }
    s.launchers = co_await db.launchers();
    const QString picks = (co_await db.getSetting(QStringLiteral("dash_game_picks"))).value_or(QString());
    for (qint64 id : dash::parseGamePicks(picks)) {
        for (const auto &l : s.launchers)
            if (l.id == id)
                s.picks << l;
    }

    // This month's money, summed by the store rather than handed over entry by entry.
    const QString from = localIso(monthStart);
    const QString to = localIso(QDateTime(monthStart.date().addMonths(1), QTime(0, 0)));
    const QDate d = todayDate;
    auto moneyJob = db.run([from, to](Sql &sql) {
        MonthMoney m;
        for (const Row &r : sql.query(QStringLiteral("SELECT kind, TOTAL(amount) AS total FROM fin_entries "
                                                     "WHERE date >= ? AND date < ? GROUP BY kind"),
                                      {from, to})) {
            const QString kind = r.text(u"kind");
            if (kind == QLatin1String("Income"))
                m.income = r.real(u"total");
            else if (kind == QLatin1String("Expense"))
                m.expenses = r.real(u"total");
        }
        return m;
    });
    const MonthMoney money = co_await moneyJob;
    s.income = money.income;
    s.expenses = money.expenses;
    const QList<Subscription> subscriptions = co_await db.subscriptions();
    for (const Subscription &sub : subscriptions) {
        if (!sub.activeOn(d))
            continue;
        s.subs += sub.cycle.toLower().startsWith(QLatin1Char('y')) ? sub.price / 12 : sub.price;
    }

    QList<EventItem> next = co_await db.eventsInRange(s.now, s.now.addDays(14));
    std::stable_sort(next.begin(), next.end(),
                     [](const EventItem &a, const EventItem &b) { return a.startAt < b.startAt; });
    s.upcoming = next.mid(0, 8);
    s.todayEvents = co_await db.eventsInRange(today, tomorrow);

    const QList<Habit> habits = co_await db.habits();
    for (const Habit &h : habits) {
        if (!h.id || !h.appliesOn(todayDate))
            continue;
        ++s.habitsTotal;
        const QSet<QString> kept = co_await db.habitDays(*h.id);
        if (kept.contains(todayKey))
            ++s.habitsDone;
    }
    s.workoutDone = (co_await db.workoutDays()).contains(todayKey);
    co_return s;
}

QList<Todo> dueTodos(const DashSnapshot &s)
{
    const QDateTime tomorrow(s.now.date().addDays(1), QTime(0, 0));
    QList<Todo> out;
    for (const auto &t : s.todos)
        if (t.dueAt && *t.dueAt < tomorrow)
            out << t;
    return out;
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
