// A believable week of data for the dashboard: to-dos, notes, reminders, events, money, journal,
// goals, focus, books, games, habits, workouts, meetings, projects and the blocks' settings.
#pragma once

#include "core/app_db.h"
#include "core/async.h"
#include "core/clock.h"
#include "core/iso_time.h"
#include "core/ops/collection_ops.h"
#include "core/ops/event_ops.h"
#include "core/ops/finance_ops.h"
#include "core/ops/launcher_ops.h"
#include "core/ops/note_ops.h"
#include "core/ops/project_ops.h"
#include "core/ops/reminder_ops.h"
#include "core/ops/todo_ops.h"
#include "core/ops/tracking_ops.h"
#include "core/ops/workout_ops.h"
#include "core/settings/dashboard_settings.h"
#include "core/settings/projects_settings.h"
#include "core/settings/setting_store.h"
#include "services/store_stats.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace vexo::test {

// Fills the app's store with linked sample rows through the same save operations and settings keys
// the code includes from core. Nearly every date is worked out from one reading of the clock, so
// the data keeps its shape around whichever day it runs on. Order matters where rows refer to each
// other: projects are saved first because later steps use their ids, goals come before their
// milestones, and launchers before the setting that lists them. Each write is waited for before
// the next begins. Nothing is cleared first, so the function expects a store that has not been
// seeded yet.
inline void seedDashboard()
{
    AppDb &db = AppDb::instance();
    // The clock is read once, so a run that crosses midnight cannot put some rows on one day and
    // the rest on the next.
    const QDateTime now = Clock::current();
    const QDate today = now.date();
    // Builds a local date and time from a day offset and a clock time: at(-1, 17) is yesterday at
    // 17:00 and at(4, 7, 45) is four days ahead at 7:45. The hour is fixed, so whether an entry at
    // offset 0 lies in the past depends on the time of day of the run.
    auto at = [&](int dayOffset, int h, int m = 0) { return QDateTime(today.addDays(dayOffset), QTime(h, m)); };
    blockOn(settings::set(dash_settings::kUserName, QStringLiteral("Sam")));

    // Holds the saved ids in the order of the list below. Later code picks projects by position in
    // it, so reordering the projects moves to-dos, store stats and the meeting to other projects.
    QList<qint64> projectIds;
    const QList<QPair<QString, quint32>> projects{{QStringLiteral("Nebula Notes"), 0xFF4EA7E7},
                                                  {QStringLiteral("Pixel Forge"), 0xFFE7C84E},
                                                  {QStringLiteral("Trailhead App"), 0xFF4ADE80},
                                                  {QStringLiteral("Home Lab"), 0xFFF87171}};
    for (const auto &[name, color] : projects) {
        Project p;
        p.name = name;
        p.colorValue = color;
        p.playUrl = QStringLiteral("https://play.google.com/store/apps/details?id=x");
        // The id exists only once the save has returned it, and it is dereferenced on the next
        // line, so the save has to yield a value.
        p.id = blockOn(ops::saveProject(db, p));
        projectIds << *p.id;
    }
    // The two stats records are filled differently on purpose of coverage: the first project gets
    // pr, pc, ir and ic, the second only pi, and the other fields keep their defaults. Each is
    // stored as JSON under a key made from the project's id; the last two projects get no record.
    StoreStatsData stats;
    stats.pr = 4.6;
    stats.pc = 1284;
    stats.ir = 4.8;
    stats.ic = 312;
    stats.at = now;
    blockOn(settings::set(projects::kStoreStats(projectIds[0]), stats.toJson()));
    StoreStatsData dl;
    dl.pi = QStringLiteral("10K+");
    dl.at = now;
    blockOn(settings::set(projects::kStoreStats(projectIds[1]), dl.toJson()));

    // One row of the to-do table below. The project field is a position in projectIds, not a
    // database id, and an empty due means no due date.
    struct T {
        const char *title;
        int prio;
        std::optional<QDateTime> due;
        int project; // -1 none
    };
    const QList<T> todos{
        {"Reply to the landlord about the lease", 3, at(-1, 17), -1},
        {"Book the dentist check-up", 2, at(0, 18, 30), -1},
        {"Ship the onboarding screens", 3, at(0, 15), 0},
        {"Renew the passport photos", 1, at(3, 10), -1},
        {"Draft Q3 roadmap", 2, std::nullopt, 1},
        {"Water the balcony plants", 0, std::nullopt, -1},
        {"Back up the NAS", 1, std::nullopt, 3},
        {"Read chapter 4 of the compiler book", 0, std::nullopt, -1},
    };
    int order = 0;
    for (const T &t : todos) {
        Todo td;
        td.title = QString::fromUtf8(t.title);
        // The number is cast without a range check, so the table has to keep to values the enum
        // defines; it uses 0 to 3.
        td.priority = TodoPriority(t.prio);
        td.dueAt = t.due;
        td.sortOrder = order++;
        // The test keeps -1 from being used as an index. To-dos with a project are also the only
        // ones flagged for the dashboard here.
        if (t.project >= 0) {
            td.projectId = projectIds[t.project];
            td.onDashboard = true;
        }
        blockOn(ops::saveTodo(db, td));
    }
    const QStringList done{QStringLiteral("Pay the electricity bill"),
                           QStringLiteral("Fix the login crash"),
                           QStringLiteral("Call mum"),
                           QStringLiteral("Order new running shoes"),
                           QStringLiteral("Clean up the downloads folder"),
                           QStringLiteral("Review pull request #42"),
                           QStringLiteral("Cancel the unused VPN"),
                           QStringLiteral("Pick up the parcel"),
                           QStringLiteral("Update the CV")};
    for (int i = 0; i < done.size(); ++i) {
        Todo td;
        td.title = done[i];
        // Spreads nine completions over six days, an hour later for each index. Index 0 lands
        // today at 9:00, index 6 wraps round to today at 15:00, and index 8 falls two days ago at
        // 17:00.
        td.completedAt = at(-(i % 6), 9 + i);
        // Picks indexes 1, 4 and 7, which go to projects 1, 0 and 3, so finished to-dos appear
        // both with and without a project.
        if (i % 3 == 1)
            td.projectId = projectIds[i % 4];
        blockOn(ops::saveTodo(db, td));
    }

    // Each pair is text and folder. The heading and the body share one string, split by the first
    // line break, and a null string leaves the note without a folder.
    const QList<QPair<QString, QString>> notes{
        {QStringLiteral(
             "Trip packing list\nPassport, charger, rain jacket, the good headphones and snacks for the train."),
         QStringLiteral("Travel")},
        {QStringLiteral(
             "Ideas for the blog\nWhy local-first apps feel faster; a week with a paper planner; notes on SQLite WAL."),
         QStringLiteral("Writing")},
        {QStringLiteral("Gift ideas\nA book on bread baking for Alex, concert tickets for Jo."), QString()},
        {QStringLiteral("Meeting takeaways\nKeep the release train weekly. Move the analytics work to next sprint."),
         QStringLiteral("Work")},
        {QStringLiteral("Recipes to try\nShakshuka, miso salmon, lemon risotto."), QString()},
    };
    for (int i = 0; i < notes.size(); ++i) {
        Note n;
        n.text = notes[i].first;
        n.folder = notes[i].second;
        n.pinned = i == 0;
        blockOn(ops::saveNote(db, n));
    }

    const QList<QPair<QString, QDateTime>> rems{{QStringLiteral("Take out the recycling"), at(0, 19)},
                                                {QStringLiteral("Stand-up with the design team"), at(1, 9, 30)},
                                                {QStringLiteral("Transfer rent"), at(-1, 10)},
                                                {QStringLiteral("Stretch break"), at(2, 16)}};
    for (int i = 0; i < rems.size(); ++i) {
        Reminder r;
        r.title = rems[i].first;
        r.remindAt = rems[i].second;
        // Tied to the list position: only the last reminder repeats, so inserting one before it
        // would move the daily rule to another title.
        if (i == 3)
            r.repeat = RepeatRule::daily;
        blockOn(ops::saveReminder(db, r));
    }

    struct E {
        const char *title;
        EventTag tag;
        QDateTime start;
        bool allDay, booked;
    };
    // The all-day entry still carries a 9:00 start, because the flag is stored beside the time and
    // does not replace it.
    const QList<E> events{{"Flight to Lisbon", EventTag::flight, at(4, 7, 45), false, true},
                          {"Hotel Alfama check-in", EventTag::hotel, at(4, 15), false, true},
                          {"Dinner with Jo", EventTag::general, at(0, 20), false, false},
                          {"ETF savings plan", EventTag::investment, at(6, 9), true, false},
                          {"Design review", EventTag::general, at(2, 14), false, false}};
    for (const E &e : events) {
        EventItem ev;
        ev.title = QString::fromUtf8(e.title);
        ev.tag = e.tag;
        ev.startAt = e.start;
        ev.allDay = e.allDay;
        ev.booked = e.booked;
        blockOn(ops::saveEvent(db, ev));
    }

    // Amounts are positive for both kinds; only the kind text tells income from expense. The
    // entries add up to 4850 in and 1748.40 out.
    const QList<std::tuple<QString, QString, double>> fin{
        {QStringLiteral("Salary"), QStringLiteral("Income"), 4200},
        {QStringLiteral("Freelance invoice"), QStringLiteral("Income"), 650},
        {QStringLiteral("Rent"), QStringLiteral("Expense"), 1350},
        {QStringLiteral("Groceries"), QStringLiteral("Expense"), 312.4},
        {QStringLiteral("Train tickets"), QStringLiteral("Expense"), 86}};
    for (const auto &[title, kind, amount] : fin) {
        FinEntry e;
        e.title = title;
        e.kind = kind;
        e.amount = amount;
        // Dated noon on the first of the current month, so all entries share today's month. An
        // offset of a few days back would slip into the previous month early in a month.
        e.date = QDateTime(QDate(today.year(), today.month(), 1), QTime(12, 0));
        blockOn(ops::saveFinEntry(db, e));
    }
    for (const auto &[name, price, cycle] :
         QList<std::tuple<QString, double, QString>>{{QStringLiteral("Music"), 10.99, QStringLiteral("Monthly")},
                                                     {QStringLiteral("Cloud storage"), 99, QStringLiteral("Yearly")},
                                                     {QStringLiteral("Streaming"), 13.99, QStringLiteral("Monthly")}}) {
        Subscription s;
        s.name = name;
        s.price = price;
        s.cycle = cycle;
        // With a start 200 days ago, the yearly plan is still in its first year while the monthly
        // ones have run through several periods.
        s.startDate = at(-200, 0);
        blockOn(ops::saveSubscription(db, s));
    }

    for (int i = 0; i < 5; ++i) {
        // The key comes from the date, giving five consecutive days that end today, with one entry
        // for each.
        JournalEntry j(dayKey(today.addDays(-i)), QStringLiteral("A good day."));
        j.mood = i == 0 ? 4 : 3;
        blockOn(ops::saveJournal(db, j));
    }

    // The tuple order is title, period, quarter, colour, number of milestones, number done. The
    // quarter uses integer division: August gives (8 - 1) / 3 + 1 = 3. Yearly goals store 0
    // instead.
    const QList<std::tuple<QString, QString, int, quint32, int, int>> goals{
        {QStringLiteral("Run a half marathon"), QStringLiteral("year"), 0, 0xFF4ADE80, 4, 3},
        {QStringLiteral("Launch Pixel Forge 1.0"), QStringLiteral("quarter"), (today.month() - 1) / 3 + 1, 0xFFE7C84E,
         5, 2},
        {QStringLiteral("Read 20 books"), QStringLiteral("year"), 0, 0xFF4EA7E7, 4, 1}};
    for (const auto &[title, period, quarter, color, count, doneCount] : goals) {
        Goal g(title);
        g.period = period;
        g.quarter = quarter;
        g.colorValue = color;
        g.id = blockOn(ops::saveGoal(db, g));
        for (int i = 0; i < count; ++i) {
            GoalMilestone m;
            m.goalId = *g.id;
            m.title = QStringLiteral("Step %1").arg(i + 1);
            // The first doneCount steps are the finished ones, so the goals stand at 3 of 4, 2 of
            // 5 and 1 of 4.
            m.done = i < doneCount;
            blockOn(ops::saveMilestone(db, m));
        }
    }

    for (int i = 0; i < 4; ++i) {
        // One session a day at 10:00, today's of 50 and the three before it of 25, 125 in total.
        FocusSession f(i == 0 ? 50 : 25);
        f.startedAt = at(-i, 10);
        blockOn(ops::saveFocusSession(db, f));
    }

    const QList<std::tuple<QString, int, int>> books{{QStringLiteral("Crafting Interpreters"), 640, 212},
                                                     {QStringLiteral("The Left Hand of Darkness"), 304, 250}};
    for (const auto &[title, pages, read] : books) {
        Book b;
        b.title = title;
        b.pages = pages;
        b.pagesRead = read;
        b.status = QStringLiteral("Reading");
        blockOn(ops::saveBook(db, b));
    }

    QStringList picks;
    for (const QString &name : {QStringLiteral("Hades"), QStringLiteral("Celeste"), QStringLiteral("Stardew Valley")}) {
        Launcher l;
        l.name = name;
        l.target = QStringLiteral("steam://rungameid/1");
        l.source = QStringLiteral("steam");
        l.id = blockOn(ops::saveLauncher(db, l));
        // Ids are collected in save order and stored below as one comma-separated string, such as
        // 1,2,3 for ids 1 to 3.
        picks << QString::number(*l.id);
    }
    blockOn(settings::set(dash_settings::kGamePicks, picks.join(QLatin1Char(','))));

    const QStringList habits{QStringLiteral("Meditate"), QStringLiteral("Stretch"), QStringLiteral("No sugar"),
                             QStringLiteral("Read 20 pages")};
    for (int i = 0; i < habits.size(); ++i) {
        Habit h(habits[i]);
        if (i == 2)
            h.schedule = {1, 2, 3, 4, 5};
        h.id = blockOn(ops::saveHabit(db, h));
        // Marks three days in every five, shifted for each habit. For habit 0 the remainders from
        // today backwards run 0, 2, 4, 1, 3, so today, yesterday and three days ago are marked.
        // Today, habits 0 and 2 are marked and the other two are open. The call toggles, so no
        // habit and day pair may be visited twice.
        for (int d = 0; d < 14; ++d)
            if ((d * 7 + i * 3) % 5 < 3 && !(d == 0 && i == 3))
                blockOn(ops::toggleHabitDay(db, *h.id, dayKey(today.addDays(-d))));
    }

    // Exercises are read from the store, not created here; with an empty list, no routine items or
    // weights are added.
    const QList<Exercise> exercises = blockOn(ops::exercises(db));
    for (int i = 0; i < 4 && i < exercises.size(); ++i) {
        RoutineItem it;
        it.day = 0;
        it.exerciseId = *exercises[i * 7].id;
        it.sets = i == 3 ? 4 : 3;
        it.reps = i == 3 ? 8 : 10;
        blockOn(ops::saveRoutineItem(db, it));
        // The first three exercises get a weight dated two days ago: 40, 52.5 and 65. The fourth
        // has none, which leaves one routine item without a logged weight.
        if (i < 3)
            blockOn(ops::setExerciseKg(db, *exercises[i * 7].id, dayKey(today.addDays(-2)), 40 + i * 12.5));
    }

    QJsonArray shop;
    const QList<std::tuple<QString, QString, double, int>> items{
        {QStringLiteral("Oat milk"), QStringLiteral("l"), 2.0, 0},
        {QStringLiteral("Eggs"), QString(), 0, 1},
        {QStringLiteral("Basil"), QString(), 0, 0},
        {QStringLiteral("Tomatoes"), QStringLiteral("g"), 500, 0},
        {QStringLiteral("Coffee beans"), QString(), 0, 0}};
    // The whole list becomes one compact JSON string in a single setting, not rows. The first item
    // is written as {"c":0,"n":"Oat milk","q":2,"u":"l"}; items without a unit or amount still
    // carry an empty string and 0, so all objects have the same keys.
    for (const auto &[n, u, q, c] : items)
        shop.append(QJsonObject{{"n", n}, {"u", u}, {"q", q}, {"c", c}});
    blockOn(settings::set(dash_settings::kShoppingList,
                          QString::fromUtf8(QJsonDocument(shop).toJson(QJsonDocument::Compact))));

    Meeting m;
    m.title = QStringLiteral("Sprint planning");
    m.startedAt = at(-1, 11);
    // In seconds: 2460 is 41 minutes, so the meeting runs from 11:00 to 11:41 yesterday.
    m.durationSec = 2460;
    m.transcript = QStringLiteral("We agreed to ship the onboarding screens on Friday. Priya takes the release notes; "
                                  "Marco looks into the crash on older Android phones. Next planning on the 14th.");
    m.projectId = projectIds[0];
    blockOn(ops::saveMeeting(db, m));

    // Date and label share one string, split by a bar. If today is 2026-03-01, the value is
    // 2026-03-13|Lisbon trip.
    blockOn(settings::set(dash_settings::kCountdown,
                          today.addDays(12).toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("|Lisbon trip")));
    blockOn(settings::set(dash_settings::kStickyText,
                          QStringLiteral("Call the bike shop before 6\nIdeas: dark mode toggle in the tray menu")));
    // An empty JSON array as text, so the setting holds parseable JSON with no elements.
    blockOn(settings::set(dash_settings::kStickyInk, QStringLiteral("[]")));
}

} // namespace vexo::test
