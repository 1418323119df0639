// Everything the dashboard's built-in blocks show, read in one pass. The pass also reads what
// the month, today and coming-up blocks need, so that a rebuild never waits on the store.
// No widgets: the screen applies a snapshot; the benchmark and tests run the pass alone.
#pragma once

#include "core/ops/dashboard_ops.h"
#include "core/records/collections.h"
#include "core/records/events.h"
#include "core/records/launchers.h"
#include "core/records/notes.h"
#include "core/records/projects.h"
#include "core/records/reminders.h"
#include "core/records/todos.h"
#include "core/records/tracking.h"
#include "services/store_stats_data.h"
#include "ui/kit/parted_loader.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace vexo {

// A habit of the habit strip with its kept days of the strip's fortnight.
struct DashHabitDays {
    Habit habit;
    QSet<QString> days;
};

// One exercise of today's routine in the next-workout block.
struct DashWorkoutRow {
    std::optional<double> lastKg;
    QString name;
    int reps = 0;
    int sets = 0;
};

struct DashSnapshot {
    QDateTime now;
    QList<Todo> todos;       // the first rows of the open ones without a project or marked for the dashboard
    qint64 openTodos = 0;    // how many open ones there are in all
    QList<Todo> dueToday;    // the first 5 of them due before tomorrow, in manual order
    QList<Note> notes;       // the first page of those without a project, pinned first, newest change first
    qint64 noteCount = 0;    // how many notes there are without a project
    QStringList noteFolders; // their folders in use, by character codes
    QList<Todo> recentDone;  // the 8 newest completed
    QList<Reminder> reminders;
    QHash<qint64, Project> projects;
    qint64 doneWeek = 0, doneMonth = 0, doneYear = 0;
    QList<int> perDay;
    QString userName;
    std::optional<JournalEntry> todayEntry;
    int streak = 0;
    QList<Goal> goals; // up to 4 active
    MilestonesByGoal milestones;
    int focusToday = 0, focusWeek = 0;
    QList<Book> reading; // up to 3
    QList<Launcher> picks;
    QList<Launcher> launchers;
    // This month's money.
    double income = 0, expenses = 0, subs = 0, net = 0; // this month's; net = income − expenses − subs
    // Today and the next two weeks.
    QList<EventItem> upcoming;    // first 8 of the next 14 days
    QList<EventItem> todayEvents; // events touching today
    int habitsDone = 0, habitsTotal = 0;
    bool workoutDone = false;
    // The blocks that show one stored setting each, as stored.
    QString clocks, countdown, quotes;
    QString shoppingList = QStringLiteral("[]");
    QString stickyText, stickyInk;
    std::optional<Meeting> latestMeeting;
    QList<DashHabitDays> habitStrip;
    QList<DashWorkoutRow> nextWorkout; // today's routine
    bool nextWorkoutDone = false;
    QList<Project> projectList; // in the store's order, for the top-projects block
    ProjectActivity activity;
    QList<QPair<QString, StoreStatsData>> ratings; // project name and its cached store figures
    // Settings the screen reads once.
    QString todoSort;
    bool showDone = true;
    std::optional<QString> layout;
};

// The parts of a pass, each read from its own tables (dash_data.cpp lists them in this order):
// after a write, only the parts whose tables it touched are read again.
enum DashPart : quint32 {
    DashTodos = 1 << 0, // open, recently done, completion counts and the week's bars
    DashNotes = 1 << 1,
    DashReminders = 1 << 2,
    DashProjects = 1 << 3,
    DashProfile = 1 << 4, // the user's name
    DashJournal = 1 << 5,
    DashGoals = 1 << 6,
    DashFocus = 1 << 7,
    DashReading = 1 << 8,
    DashLaunchers = 1 << 9, // launchers and the game picks
    DashMoney = 1 << 10,
    DashEvents = 1 << 11,
    DashHabits = 1 << 12, // habits kept and the workout done today
    DashClocks = 1 << 13,
    DashCountdown = 1 << 14,
    DashQuotes = 1 << 15,
    DashShopping = 1 << 16,
    DashSticky = 1 << 17,
    DashMeeting = 1 << 18,
    DashNextWorkout = 1 << 19,
    DashHabitStrip = 1 << 20,
    DashTopProjects = 1 << 21,
    DashRatings = 1 << 22,
};
inline constexpr quint32 kAllDashParts = (1u << 23) - 1;
// The to-do block reads the open to-dos this many at a time.
inline constexpr int kTodoPage = 100;
// The notes block reads its cards this many at a time.
inline constexpr int kNotePage = 40;

// One pass over the store. `sort` orders the open to-dos, of which the first `todoRows` are read;
// `withSettings` also reads the stored sort, show-done flag and layout (the first pass of a
// screen). With a `base`, only `parts` are read and the rest is taken from it.
QCoro::Task<DashSnapshot> loadDashSnapshot(QString sort, bool withSettings = false, quint32 parts = kAllDashParts,
                                           std::shared_ptr<const DashSnapshot> base = {}, int todoRows = kTodoPage);

// What the screen asks of a load: the list's order and length, whether the stored settings are
// still to be read, and the pass last shown (none: read everything; else the loader reads over
// the pass it kept).
struct DashAsk {
    QString sort;
    bool withSettings = false;
    int todoRows = kTodoPage;
    std::shared_ptr<const DashSnapshot> base;
};
// A finished load: the pass, and the parts it read anew.
struct DashLoad {
    std::shared_ptr<const DashSnapshot> snapshot;
    quint32 parts = kAllDashParts;
};
// The dashboard's loader: after a burst of writes it reads only the parts whose tables were
// touched (and those of a load dropped for a newer one), the rest is taken from the pass it kept.
PartedLoader<DashLoad> dashLoader(std::function<DashAsk()> ask);

// Helpers of the today block, on a snapshot.
QList<Reminder> dueReminders(const DashSnapshot &s); // before tomorrow
QDateTime weekStartOf(const QDateTime &now);

} // namespace vexo
