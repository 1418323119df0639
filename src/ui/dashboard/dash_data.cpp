#include "ui/dashboard/dash_data.h"

#include "core/app_db.h"
#include "core/cents.h"
#include "core/clock.h"
#include "core/iso_time.h"
#include "core/ops/collection_ops.h"
#include "core/ops/dashboard_ops.h"
#include "core/ops/event_ops.h"
#include "core/ops/fin_sums.h"
#include "core/ops/finance_ops.h"
#include "core/ops/launcher_ops.h"
#include "core/ops/project_ops.h"
#include "core/ops/reminder_ops.h"
#include "core/ops/todo_ops.h"
#include "core/ops/tracking_ops.h"
#include "core/ops/workout_ops.h"
#include "core/settings/dashboard_settings.h"
#include "core/settings/projects_settings.h"
#include "core/settings/setting_store.h"
#include "core/settings/workout_settings.h"
#include "services/store_stats.h"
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
        {DashTodos, {QStringLiteral("todos"), dash_settings::kTodoSort.change()}},
        {DashNotes, {QStringLiteral("notes")}},
        {DashReminders, {QStringLiteral("reminders")}},
        {DashProjects, {QStringLiteral("projects")}},
        {DashProfile, {dash_settings::kUserName.change()}},
        {DashJournal, {QStringLiteral("journal")}},
        {DashGoals, {QStringLiteral("goals"), QStringLiteral("goal_milestones")}},
        {DashFocus, {QStringLiteral("focus_sessions")}},
        {DashReading, {QStringLiteral("books")}},
        {DashLaunchers, {QStringLiteral("launchers"), dash_settings::kGamePicks.change()}},
        {DashMoney, {QStringLiteral("fin_entries"), QStringLiteral("subscriptions")}},
        {DashEvents, {QStringLiteral("events")}},
        {DashHabits, {QStringLiteral("habits"), QStringLiteral("habit_log"), QStringLiteral("workout_log")}},
        {DashClocks, {dash_settings::kClocks.change()}},
        {DashCountdown, {dash_settings::kCountdown.change()}},
        {DashQuotes, {dash_settings::kQuotes.change()}},
        {DashShopping, {dash_settings::kShoppingList.change()}},
        {DashSticky, {dash_settings::kStickyText.change(), dash_settings::kStickyInk.change()}},
        {DashMeeting, {QStringLiteral("meetings")}},
        {DashNextWorkout,
         {workout_settings::kPerDay.change(), QStringLiteral("routine_items"), QStringLiteral("exercises"),
          QStringLiteral("exercise_log"), QStringLiteral("workout_log")}},
        {DashHabitStrip, {QStringLiteral("habits"), QStringLiteral("habit_log")}},
        {DashTopProjects, {QStringLiteral("projects"), QStringLiteral("todos"), QStringLiteral("notes")}},
        // Every project's cached store figures.
        {DashRatings, {QStringLiteral("projects"), projects::kStoreStats.change()}},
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
        s.todoSort = co_await settings::get(dash_settings::kTodoSort);
        s.showDone = co_await settings::get(dash_settings::kShowDone);
        s.layout = co_await settings::find(dash_settings::kLayout);
        sort = s.todoSort;
    }

    if (parts & DashTodos) {
        // A page and a count, not every open to-do: the list reads further pages as it scrolls.
        TodoPage page = co_await ops::dashboardTodoPage(db, sort, 0, std::max(todoRows, kTodoPage));
        s.todos = std::move(page.rows);
        s.openTodos = page.total;
        s.dueToday = co_await ops::dashboardTodosDue(db, tomorrow, 5);
        const CompletedCounts done = co_await ops::completedCounts(db, weekStart, monthStart, yearStart);
        s.doneWeek = done.week;
        s.doneMonth = done.month;
        s.doneYear = done.year;
        s.perDay = co_await ops::completionsPerDay(db);
        s.recentDone = co_await ops::completedTodos(db, 8);
    }
    if (parts & DashNotes) {
        NotePage page = co_await ops::dashboardNotePage(db, QString(), std::nullopt, 0, kNotePage, true);
        s.notes = std::move(page.rows);
        s.noteCount = page.total;
        s.noteFolders = std::move(page.folders);
    }
    if (parts & DashReminders)
        s.reminders = co_await ops::reminders(db);
    if (parts & DashProjects) {
        const QList<Project> projects = co_await ops::projects(db);
        s.projects.clear();
        for (const Project &p : projects)
            if (p.id)
                s.projects.insert(*p.id, p);
    }
    if (parts & DashProfile)
        s.userName = (co_await settings::get(dash_settings::kUserName)).trimmed();

    if (parts & DashJournal) {
        const QList<JournalEntry> journal = co_await ops::journalEntries(db, 60);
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
        const QList<Goal> goals = co_await ops::goals(db);
        s.goals.clear();
        for (const Goal &g : goals) {
            if (g.status == QLatin1String("active") && s.goals.size() < 4)
                s.goals << g;
        }
        s.milestones = co_await ops::allMilestones(db);
    }
    if (parts & DashFocus) {
        const QList<FocusSession> sessions = co_await ops::focusSessions(db, weekStart);
        s.focusWeek = s.focusToday = 0;
        for (const FocusSession &f : sessions) {
            s.focusWeek += f.minutes;
            if (f.startedAt >= today)
                s.focusToday += f.minutes;
        }
    }
    if (parts & DashReading) {
        const QList<Book> books = co_await ops::books(db);
        s.reading.clear();
        for (const Book &b : books) {
            if (b.status == QLatin1String("Reading") && s.reading.size() < 3)
                s.reading << b;
        }
    }
    if (parts & DashLaunchers) {
        s.launchers = co_await ops::launchers(db);
        const QString picks = co_await settings::get(dash_settings::kGamePicks);
        s.picks.clear();
        for (qint64 id : dash::parseGamePicks(picks)) {
            for (const auto &l : s.launchers)
                if (l.id == id)
                    s.picks << l;
        }
    }

    if (parts & DashMoney) {
        // This month's money, summed by the store rather than handed over entry by entry. Income
        // and Expense only: investments count nowhere in this block.
        const FinCents money =
            finTotal(co_await ops::finSums(db, {monthStart, QDateTime(monthStart.date().addMonths(1), QTime(0, 0))}));
        const SubscriptionCosts costs = SubscriptionCosts::of(co_await ops::subscriptions(db), todayDate);
        s.income = fromCents(money.income);
        s.expenses = fromCents(money.expense);
        s.subs = costs.perMonth();
        s.net = costs.monthLeft(money.net());
    }

    if (parts & DashEvents) {
        QList<EventItem> next = co_await ops::eventsInRange(db, s.now, s.now.addDays(14));
        std::stable_sort(next.begin(), next.end(),
                         [](const EventItem &a, const EventItem &b) { return a.startAt < b.startAt; });
        s.upcoming = next.mid(0, 8);
        s.todayEvents = co_await ops::eventsInRange(db, today, tomorrow);
    }

    // The strip's fortnight of days; the today block looks at today's alone.
    HabitLog fortnight;
    if (parts & (DashHabits | DashHabitStrip))
        fortnight = co_await ops::habitDaysSince(db, dayKey(todayDate.addDays(-13)));
    QSet<QString> workoutDays;
    if (parts & (DashHabits | DashNextWorkout))
        workoutDays = co_await ops::workoutDays(db);
    if (parts & DashHabits) {
        s.habitsTotal = s.habitsDone = 0;
        for (const Habit &h : fortnight.habits) {
            if (!h.id || !h.appliesOn(todayDate))
                continue;
            ++s.habitsTotal;
            if (fortnight.days.value(*h.id).contains(todayKey))
                ++s.habitsDone;
        }
        s.workoutDone = workoutDays.contains(todayKey);
    }
    if (parts & DashHabitStrip) {
        s.habitStrip.clear();
        for (const Habit &h : fortnight.habits)
            if (h.id)
                s.habitStrip << DashHabitDays{h, fortnight.days.value(*h.id)};
    }

    if (parts & DashClocks)
        s.clocks = co_await settings::get(dash_settings::kClocks);
    if (parts & DashCountdown)
        s.countdown = co_await settings::get(dash_settings::kCountdown);
    if (parts & DashQuotes)
        s.quotes = co_await settings::get(dash_settings::kQuotes);
    if (parts & DashShopping)
        s.shoppingList = co_await settings::get(dash_settings::kShoppingList);
    if (parts & DashSticky) {
        s.stickyText = co_await settings::get(dash_settings::kStickyText);
        s.stickyInk = co_await settings::get(dash_settings::kStickyInk);
    }
    if (parts & DashMeeting)
        s.latestMeeting = co_await ops::latestMeeting(db);
    if (parts & DashNextWorkout) {
        const bool perDay = co_await settings::get(workout_settings::kPerDay);
        const QList<RoutineItem> items = co_await ops::routineItems(db);
        const QList<Exercise> exercises = co_await ops::exercises(db);
        const QMap<qint64, double> last = co_await ops::lastKgAll(db);
        const int wanted = perDay ? todayDate.dayOfWeek() : 0;
        QHash<qint64, QString> names;
        for (const auto &e : exercises)
            if (e.id)
                names.insert(*e.id, e.name);
        s.nextWorkout.clear();
        for (const auto &it : items) {
            if (it.day != wanted || !names.contains(it.exerciseId))
                continue;
            DashWorkoutRow r;
            r.name = names.value(it.exerciseId);
            r.sets = it.sets;
            r.reps = it.reps;
            if (last.contains(it.exerciseId))
                r.lastKg = last.value(it.exerciseId);
            s.nextWorkout << r;
        }
        s.nextWorkoutDone = workoutDays.contains(todayKey);
    }
    if (parts & (DashTopProjects | DashRatings))
        s.projectList = co_await ops::projects(db);
    if (parts & DashTopProjects)
        s.activity = co_await ops::projectActivity(db);
    if (parts & DashRatings) {
        const QMap<QString, QString> cached = co_await settings::members(projects::kStoreStats);
        s.ratings.clear();
        for (const Project &p : std::as_const(s.projectList)) {
            if (!p.id)
                continue;
            const QString text = cached.value(QString::number(*p.id)).trimmed();
            if (text.isEmpty())
                continue;
            const auto stats = StoreStatsData::fromJsonText(text);
            if (stats && stats->hasAny())
                s.ratings.append({p.name, *stats});
        }
    }
    co_return s;
}

namespace {

// What the loader keeps between loads: the parts written since the newest load that ended
// while it was the newest started (so a load dropped for a newer one loses nothing).
struct DashPending {
    quint32 parts = kAllDashParts;
};

QCoro::Task<DashLoad> loadDashChanged(std::shared_ptr<DashPending> pending, DashAsk ask, LiveReload::Ticket ticket)
{
    pending->parts |=
        ask.base ? dashPartsTouched([&](const QStringList &t) { return ticket.touches(t); }) : kAllDashParts;
    const quint32 parts = pending->parts;
    DashLoad load;
    load.parts = parts;
    load.snapshot = std::make_shared<const DashSnapshot>(
        co_await loadDashSnapshot(ask.sort, ask.withSettings, parts, ask.base, ask.todoRows));
    if (ticket.current())
        pending->parts = 0;
    co_return load;
}

} // namespace

SectionLoader<DashLoad> dashLoader(std::function<DashAsk()> ask)
{
    auto pending = std::make_shared<DashPending>();
    return {
        dashPartTables(kAllDashParts),
        true,
        [pending, ask = std::move(ask)](LiveReload::Ticket t) { return loadDashChanged(pending, ask(), std::move(t)); },
        {dash_settings::kShowDone.change(), dash_settings::kLayout.change()}};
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
