/*
 * Fills a DashSnapshot from the store through a table of parts, each naming the tables and setting
 * changes it depends on and holding a coroutine that writes its own fields. Two paths run that
 * table: loadDashSnapshot makes a single pass, over a base if it is given one, and dashLoader
 * wraps loadDashChanged, which reads over a pass kept between loads. Both build a DashPass first,
 * so that the parts agree on one instant and share the reads several of them need. Stored
 * settings, when asked for, are read before the parts, because the stored sort decides which
 * to-dos the first page holds.
 */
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
#include "core/tables.h"
#include "services/store_stats.h"
#include "ui/dashboard/dash_layout.h"
#include "ui/dashboard/dash_rules.h"

namespace vexo {

// Midnight of the Monday of that week. dayOfWeek() runs from 1 for Monday to 7 for Sunday, so a
// Thursday (4) goes back 3 days and a Monday goes back none.
QDateTime weekStartOf(const QDateTime &now)
{
    const QDate today = now.date();
    return QDateTime(today.addDays(-(today.dayOfWeek() - 1)), QTime(0, 0));
}

namespace {

// What one pass asks, and the reads its parts share (each read at most once a pass).
struct DashPass {
    QDateTime now;
    QString sort;
    int todoRows = kTodoPage;
    QDate todayDate;
    QDateTime today, tomorrow, weekStart, monthStart, yearStart;
    QString todayKey;
    std::optional<HabitLog> fortnight; // the strip's fortnight of days; the today block looks at today's alone
    // An empty optional means not read yet. A read that found nothing leaves an empty set here,
    // which still counts as read.
    std::optional<QSet<QString>> workoutDays;
    std::optional<QList<Project>> projectList;

    explicit DashPass(const QDateTime &at, QString order, int rows) : now(at), sort(std::move(order)), todoRows(rows)
    {
        todayDate = now.date();
        today = QDateTime(todayDate, QTime(0, 0));
        // Built from the next date instead of by adding 24 hours, so that a day of 23 or 25 hours
        // still ends at its own midnight.
        tomorrow = QDateTime(todayDate.addDays(1), QTime(0, 0));
        weekStart = weekStartOf(now);
        monthStart = QDateTime(QDate(todayDate.year(), todayDate.month(), 1), QTime(0, 0));
        yearStart = QDateTime(QDate(todayDate.year(), 1, 1), QTime(0, 0));
        todayKey = dayKey(todayDate);
    }
    // The pointer leads into this pass, so it is good only while the pass lives. Thirteen days
    // back plus today makes the fourteen: on the 20th the read starts at the 7th.
    QCoro::Task<const HabitLog *> habitFortnight()
    {
        if (!fortnight)
            fortnight = co_await ops::habitDaysSince(AppDb::instance(), dayKey(todayDate.addDays(-13)));
        co_return &*fortnight;
    }
    QCoro::Task<const QSet<QString> *> workouts()
    {
        if (!workoutDays)
            workoutDays = co_await ops::workoutDays(AppDb::instance());
        co_return &*workoutDays;
    }
    // Shared by the projects, top projects and ratings parts. Any of them may run without the
    // others, so whichever comes first does the read.
    QCoro::Task<const QList<Project> *> projects()
    {
        if (!projectList)
            projectList = co_await ops::projects(AppDb::instance());
        co_return &*projectList;
    }
};

using DashPartDef = LoaderPart<DashSnapshot, DashPass>;
using Rows = const PartRows &;

// The parts of a pass in the order of DashPart (bit i is the i-th), each with the tables it reads.
const QList<DashPartDef> &dashParts()
{
    // The position of an entry is its identity: money is the eleventh and answers to 1 << 10. A
    // part added here needs its bit at the same place in DashPart, and kAllDashParts has to grow
    // with it. A part may run on a snapshot that already holds an earlier pass, so it must replace
    // its fields and clear a list before appending to it.
    static const QList<DashPartDef> parts = {
        {table::kTodos,
         {table::kTodos, dash_settings::kTodoSort.change()},
         [](DashSnapshot &s, DashPass &p, Rows) -> QCoro::Task<> {
             AppDb &db = AppDb::instance();
             // A page and a count, not every open to-do: the list reads further pages as it scrolls.
             TodoPage page = co_await ops::dashboardTodoPage(db, p.sort, 0, std::max(p.todoRows, kTodoPage));
             s.todos = std::move(page.rows);
             s.openTodos = page.total;
             s.dueToday = co_await ops::dashboardTodosDue(db, p.tomorrow, 5);
             // Each count has its own start, since a week can begin before its month: on Wednesday
             // the 1st it began two days earlier, and doneWeek may then be above doneMonth.
             const CompletedCounts done = co_await ops::completedCounts(db, p.weekStart, p.monthStart, p.yearStart);
             s.doneWeek = done.week;
             s.doneMonth = done.month;
             s.doneYear = done.year;
             s.perDay = co_await ops::completionsPerDay(db);
             s.recentDone = co_await ops::completedTodos(db, 8);
         }},
        {table::kNotes,
         {table::kNotes},
         [](DashSnapshot &s, DashPass &, Rows) -> QCoro::Task<> {
             // Only the first page of cards is held. The total covers those beyond it too, so
             // noteCount can be larger than the list.
             NotePage page =
                 co_await ops::dashboardNotePage(AppDb::instance(), QString(), std::nullopt, 0, kNotePage, true);
             s.notes = std::move(page.rows);
             s.noteCount = page.total;
             s.noteFolders = std::move(page.folders);
         }},
        {table::kReminders,
         {table::kReminders, table::kProjects},
         [](DashSnapshot &s, DashPass &, Rows) -> QCoro::Task<> {
             s.reminders = co_await ops::reminders(AppDb::instance());
         }},
        {table::kProjects,
         {table::kProjects},
         [](DashSnapshot &s, DashPass &p, Rows) -> QCoro::Task<> {
             const QList<Project> *projects = co_await p.projects();
             // Without this, a project deleted since the last pass would stay in the map.
             s.projects.clear();
             for (const Project &pr : *projects)
                 if (pr.id)
                     s.projects.insert(*pr.id, pr);
         }},
        {QStringLiteral("profile"),
         {dash_settings::kUserName.change()},
         [](DashSnapshot &s, DashPass &, Rows) -> QCoro::Task<> {
             // A name of nothing but spaces ends up empty here.
             s.userName = (co_await settings::get(dash_settings::kUserName)).trimmed();
         }},
        {table::kJournal,
         {table::kJournal},
         [](DashSnapshot &s, DashPass &p, Rows) -> QCoro::Task<> {
             // The streak is worked out from the days of these 60 entries at most. As a set,
             // several entries of one day count as one day.
             const QList<JournalEntry> journal = co_await ops::journalEntries(AppDb::instance(), 60);
             QSet<QString> days;
             // An entry from an earlier pass would otherwise survive its deletion or the change of
             // day, as the loop fills this only while it is empty. The first entry with today's
             // key wins.
             s.todayEntry.reset();
             for (const auto &e : journal) {
                 days.insert(e.day);
                 if (!s.todayEntry && e.day == p.todayKey)
                     s.todayEntry = e;
             }
             s.streak = dash::journalStreak(days, p.todayDate);
         }},
        {table::kGoals,
         {table::kGoals, table::kGoalMilestones},
         [](DashSnapshot &s, DashPass &, Rows) -> QCoro::Task<> {
             const QList<Goal> goals = co_await ops::goals(AppDb::instance());
             s.goals.clear();
             for (const Goal &g : goals) {
                 // The first four active goals in the order the store gives them. The milestones
                 // below are read for all goals, not just for these four.
                 if (g.status == QLatin1String("active") && s.goals.size() < 4)
                     s.goals << g;
             }
             s.milestones = co_await ops::allMilestones(AppDb::instance());
         }},
        {QStringLiteral("focus"),
         {table::kFocusSessions},
         [](DashSnapshot &s, DashPass &p, Rows) -> QCoro::Task<> {
             const QList<FocusSession> sessions = co_await ops::focusSessions(AppDb::instance(), p.weekStart);
             // The week never starts after today, so one read serves both sums: 25 minutes
             // yesterday and 50 today, in the same week, give 75 for the week and 50 for today. On
             // a Monday the two are equal.
             s.focusWeek = s.focusToday = 0;
             for (const FocusSession &f : sessions) {
                 s.focusWeek += f.minutes;
                 if (f.startedAt >= p.today)
                     s.focusToday += f.minutes;
             }
         }},
        {QStringLiteral("reading"),
         {table::kBooks},
         [](DashSnapshot &s, DashPass &, Rows) -> QCoro::Task<> {
             const QList<Book> books = co_await ops::books(AppDb::instance());
             s.reading.clear();
             for (const Book &b : books) {
                 if (b.status == QLatin1String("Reading") && s.reading.size() < 3)
                     s.reading << b;
             }
         }},
        // Launchers and the game picks.
        {table::kLaunchers,
         {table::kLaunchers, dash_settings::kGamePicks.change()},
         [](DashSnapshot &s, DashPass &, Rows) -> QCoro::Task<> {
             s.launchers = co_await ops::launchers(AppDb::instance());
             const QString picks = co_await settings::get(dash_settings::kGamePicks);
             s.picks.clear();
             // The outer loop runs over the picks, so they keep the order of the setting and not
             // that of the launchers: picks 7, 3 stay 7, 3 even if launcher 3 is listed first. An
             // id whose launcher is gone drops out.
             for (qint64 id : dash::parseGamePicks(picks)) {
                 for (const auto &l : s.launchers)
                     if (l.id == id)
                         s.picks << l;
             }
         }},
        {QStringLiteral("money"),
         {table::kFinEntries, table::kSubscriptions},
         [](DashSnapshot &s, DashPass &p, Rows) -> QCoro::Task<> {
             // This month's money, summed by the store rather than handed over entry by entry. Income
             // and Expense only: investments count nowhere in this block.
             AppDb &db = AppDb::instance();
             // The range ends at the first of the next month, 1 January for December. Since
             // monthStart is a first, addMonths never has to shorten the day.
             const FinCents money = finTotal(
                 co_await ops::finSums(db, {p.monthStart, QDateTime(p.monthStart.date().addMonths(1), QTime(0, 0))}));
             const SubscriptionCosts costs = SubscriptionCosts::of(co_await ops::subscriptions(db), p.todayDate);
             s.income = fromCents(money.income);
             s.expenses = fromCents(money.expense);
             s.subs = costs.perMonth();
             // Starts from the sums in cents, not from the two doubles set above.
             s.net = costs.monthLeft(money.net());
         }},
        {table::kEvents,
         {table::kEvents},
         [](DashSnapshot &s, DashPass &p, Rows) -> QCoro::Task<> {
             AppDb &db = AppDb::instance();
             // The window opens at this moment, not at midnight. It has to be sorted before it is
             // cut to eight, or a nearer event could be lost; events with the same start keep the
             // store's order.
             QList<EventItem> next = co_await ops::eventsInRange(db, p.now, p.now.addDays(14));
             std::stable_sort(next.begin(), next.end(),
                              [](const EventItem &a, const EventItem &b) { return a.startAt < b.startAt; });
             s.upcoming = next.mid(0, 8);
             // Asked for separately from midnight on, because the range above starts at now and
             // today's block wants the whole day.
             s.todayEvents = co_await ops::eventsInRange(db, p.today, p.tomorrow);
         }},
        // Habits kept and the workout done today.
        {table::kHabits,
         {table::kHabits, table::kHabitLog, table::kWorkoutLog},
         [](DashSnapshot &s, DashPass &p, Rows) -> QCoro::Task<> {
             const HabitLog *fortnight = co_await p.habitFortnight();
             const QSet<QString> *workoutDays = co_await p.workouts();
             s.habitsTotal = s.habitsDone = 0;
             for (const Habit &h : fortnight->habits) {
                 // A habit that doesn't apply today counts in neither number: of five habits with
                 // two not due today and one kept, the block gets 1 of 3. A habit without an id
                 // has no key into the log.
                 if (!h.id || !h.appliesOn(p.todayDate))
                     continue;
                 ++s.habitsTotal;
                 if (fortnight->days.value(*h.id).contains(p.todayKey))
                     ++s.habitsDone;
             }
             s.workoutDone = workoutDays->contains(p.todayKey);
         }},
        {QStringLiteral("clocks"),
         {dash_settings::kClocks.change()},
         [](DashSnapshot &s, DashPass &, Rows) -> QCoro::Task<> {
             s.clocks = co_await settings::get(dash_settings::kClocks);
         }},
        {QStringLiteral("countdown"),
         {dash_settings::kCountdown.change()},
         [](DashSnapshot &s, DashPass &, Rows) -> QCoro::Task<> {
             s.countdown = co_await settings::get(dash_settings::kCountdown);
         }},
        {QStringLiteral("quotes"),
         {dash_settings::kQuotes.change()},
         [](DashSnapshot &s, DashPass &, Rows) -> QCoro::Task<> {
             s.quotes = co_await settings::get(dash_settings::kQuotes);
         }},
        {QStringLiteral("shopping"),
         {dash_settings::kShoppingList.change()},
         [](DashSnapshot &s, DashPass &, Rows) -> QCoro::Task<> {
             s.shoppingList = co_await settings::get(dash_settings::kShoppingList);
         }},
        {QStringLiteral("sticky"),
         {dash_settings::kStickyText.change(), dash_settings::kStickyInk.change()},
         [](DashSnapshot &s, DashPass &, Rows) -> QCoro::Task<> {
             s.stickyText = co_await settings::get(dash_settings::kStickyText);
             s.stickyInk = co_await settings::get(dash_settings::kStickyInk);
         }},
        {QStringLiteral("meeting"),
         {table::kMeetings},
         [](DashSnapshot &s, DashPass &, Rows) -> QCoro::Task<> {
             s.latestMeeting = co_await ops::latestMeeting(AppDb::instance());
         }},
        {QStringLiteral("next workout"),
         {workout_settings::kPerDay.change(), table::kRoutineItems, table::kExercises, table::kExerciseLog,
          table::kWorkoutLog},
         [](DashSnapshot &s, DashPass &p, Rows) -> QCoro::Task<> {
             AppDb &db = AppDb::instance();
             const QSet<QString> *workoutDays = co_await p.workouts();
             const bool perDay = co_await settings::get(workout_settings::kPerDay);
             const QList<RoutineItem> items = co_await ops::routineItems(db);
             const QList<Exercise> exercises = co_await ops::exercises(db);
             const QMap<qint64, double> last = co_await ops::lastKgAll(db);
             // With a routine per day the items carry 1 (Monday) to 7 (Sunday), so a Wednesday
             // wants 3. Otherwise the routine is the set of items stored under day 0. Items of the
             // other kind are left out, not deleted, when the setting changes.
             const int wanted = perDay ? p.todayDate.dayOfWeek() : 0;
             QHash<qint64, QString> names;
             for (const auto &e : exercises)
                 if (e.id)
                     names.insert(*e.id, e.name);
             s.nextWorkout.clear();
             for (const auto &it : items) {
                 // An item whose exercise no longer exists has no name to show and is skipped.
                 if (it.day != wanted || !names.contains(it.exerciseId))
                     continue;
                 DashWorkoutRow r;
                 r.name = names.value(it.exerciseId);
                 r.sets = it.sets;
                 r.reps = it.reps;
                 // Stays empty for an exercise without a logged weight, which keeps that apart
                 // from a logged 0.
                 if (last.contains(it.exerciseId))
                     r.lastKg = last.value(it.exerciseId);
                 s.nextWorkout << r;
             }
             s.nextWorkoutDone = workoutDays->contains(p.todayKey);
         }},
        {QStringLiteral("habit strip"),
         {table::kHabits, table::kHabitLog},
         [](DashSnapshot &s, DashPass &p, Rows) -> QCoro::Task<> {
             const HabitLog *fortnight = co_await p.habitFortnight();
             s.habitStrip.clear();
             // Takes habits that don't apply today as well, unlike the count of the habits part. A
             // habit with nothing kept gets an empty set.
             for (const Habit &h : fortnight->habits)
                 if (h.id)
                     s.habitStrip << DashHabitDays{h, fortnight->days.value(*h.id)};
         }},
        {QStringLiteral("top projects"),
         {table::kProjects, table::kTodos, table::kNotes},
         [](DashSnapshot &s, DashPass &p, Rows) -> QCoro::Task<> {
             s.projectList = *co_await p.projects();
             s.activity = co_await ops::projectActivity(AppDb::instance());
         }},
        // Every project's cached store figures.
        {QStringLiteral("ratings"),
         {table::kProjects, projects::kStoreStats.change()},
         [](DashSnapshot &s, DashPass &p, Rows) -> QCoro::Task<> {
             // The top projects part sets the same field. Both do, since a pass may run one
             // without the other and the loop below needs the list of this pass.
             s.projectList = *co_await p.projects();
             const QMap<QString, QString> cached = co_await settings::members(projects::kStoreStats);
             s.ratings.clear();
             for (const Project &pr : std::as_const(s.projectList)) {
                 if (!pr.id)
                     continue;
                 // The cached figures are filed under the project's id as text, so project 42 is
                 // looked up as "42". A project without text, or whose text gives no figures, gets
                 // no row.
                 const QString text = cached.value(QString::number(*pr.id)).trimmed();
                 if (text.isEmpty())
                     continue;
                 const auto stats = StoreStatsData::fromJsonText(text);
                 if (stats && stats->hasAny())
                     s.ratings.append({pr.name, *stats});
             }
         }},
    };
    return parts;
}

// The settings the screen reads once, on its first pass; the stored order orders that pass.
QCoro::Task<> readDashSettings(DashSnapshot &s, DashPass &pass)
{
    s.todoSort = co_await settings::get(dash_settings::kTodoSort);
    s.showDone = co_await settings::get(dash_settings::kShowDone);
    // The layout is optional, so a screen that has none stored can be told from one with a stored
    // text.
    s.layout = co_await settings::find(dash_settings::kLayout);
    // Replaces the order the caller passed in, which is why this must finish before the to-do part
    // reads its page.
    pass.sort = s.todoSort;
}

} // namespace

// The arguments are taken by value because the coroutine can be suspended after its caller has
// moved on. Without a base the `parts` mask is ignored and everything is read, as there is nothing
// to take the rest from. With one, parts 3 (to-dos and notes) reads those two and leaves the other
// fields as the base had them.
QCoro::Task<DashSnapshot> loadDashSnapshot(QString sort, bool withSettings, quint32 parts,
                                           std::shared_ptr<const DashSnapshot> base, int todoRows)
{
    DashSnapshot s = base ? *base : DashSnapshot{};
    if (!base)
        parts = kAllDashParts;
    // Set after the copy, which brought the base's older time along. The pass uses this same
    // instant.
    s.now = Clock::current();
    DashPass pass(s.now, std::move(sort), todoRows);
    if (withSettings)
        co_await readDashSettings(s, pass);
    co_await readPartsInto(dashParts(), parts, s, pass);
    co_return s;
}

namespace {

using DashParts = LoaderParts<DashSnapshot, DashPass>;

QCoro::Task<DashLoad> loadDashChanged(std::shared_ptr<DashParts> parts, DashAsk ask, LiveReload::Ticket ticket)
{
    const QDateTime now = Clock::current();
    DashPass pass(now, ask.sort, ask.todoRows);
    // The settings land in a snapshot of their own, because the one to be filled exists only once
    // readParts returns. They are read first all the same, for the sort they put into the pass.
    DashSnapshot settingsRead;
    if (ask.withSettings)
        co_await readDashSettings(settingsRead, pass);
    // No pass shown yet: everything is read.
    std::optional<PartsRead<DashSnapshot>> read = co_await readParts(parts, ticket, pass, !ask.base);
    DashSnapshot &s = read->reads;
    s.now = now;
    if (ask.withSettings) {
        s.todoSort = settingsRead.todoSort;
        s.showDone = settingsRead.showDone;
        s.layout = settingsRead.layout;
    }
    // Must come after the settings are copied in, so that the kept pass has them for later loads
    // that don't read them, and before the move below, which empties the snapshot.
    parts->keep(ticket, *read);
    DashLoad load;
    // Tells the screen which parts are new in this snapshot.
    load.parts = quint32(read->parts);
    load.snapshot = std::make_shared<const DashSnapshot>(std::move(s));
    co_return load;
}

} // namespace

PartedLoader<DashLoad> dashLoader(std::function<DashAsk()> ask)
{
    // Shared with the load function below, so the kept pass lives from one load to the next. `ask`
    // is called at the start of each load and thus gives the sort and length of that moment.
    auto parts = std::make_shared<DashParts>(dashParts());
    // The show-done flag and the layout are named apart from the parts' tables: no part reads
    // them, only readDashSettings does.
    return {
        {parts->tables(),
         true,
         [parts, ask = std::move(ask)](LiveReload::Ticket t) { return loadDashChanged(parts, ask(), std::move(t)); },
         {dash_settings::kShowDone.change(), dash_settings::kLayout.change()}},
        parts->declared()};
}

// Goes by the time of the snapshot, not by the clock. There is no lower bound, so an overdue
// reminder stays in until it is done: on a Tuesday, Sunday's and Tuesday 23:59 are in, Wednesday
// 00:00 is not.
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
