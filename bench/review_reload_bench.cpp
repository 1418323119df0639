// The weekly review with 10,000 rows in each table it counts (to-dos done, focus sessions,
// finance entries, journal entries, habit days): its reload after a to-do is completed, beside
// the plain SQL read of the same rows.
#include "core/async.h"
#include "core/ops/todo_ops.h"
#include "core/records/finance.h"
#include "core/records/habit_day.h"
#include "core/records/todos.h"
#include "section_bench.h"
#include "ui/habits/habits_data.h"
#include "ui/journal/journal_data.h"
#include "ui/reviews/review_screen.h"

using namespace vexo;

// Describes the benchmark in a SectionBench and hands it to runSectionBench, which calls fill
// before it builds the ReviewScreen, then times the reloads that write sets off and, separately,
// the baseline queries. The seeded rows are dated back from one shared instant, so the tables
// overlap in time. Fill and write are tied together by a fixed row id.
int main(int argc, char **argv)
{
    constexpr int kRows = 10000;
    const QDateTime now = QDateTime::currentDateTime();
    bench::SectionBench b;
    b.section = "review";
    b.scale = "10000 rows each of done to-dos, focus sessions, finance entries, journal entries, habit days";
    b.fill = [&] {
        // Completions lie 3000 s apart, so 10,000 of them reach back about 347 days and some 200
        // fall within one week.
        bench::insertRecords(QStringLiteral("todos"), kRows, [&](int i) {
            Todo t;
            t.title = QStringLiteral("Done to-do %1").arg(i);
            t.createdAt = now.addSecs(-qint64(i) * 3000 - 7200);
            t.completedAt = now.addSecs(-qint64(i) * 3000);
            return t;
        });
        bench::insertRecords(QStringLiteral("focus_sessions"), kRows, [&](int i) {
            FocusSession s(30);
            s.startedAt = now.addSecs(-qint64(i) * 3000);
            return s;
        });
        bench::insertRecords(QStringLiteral("fin_entries"), kRows, [&](int i) {
            FinEntry e;
            e.title = QStringLiteral("Entry %1").arg(i);
            e.kind = i % 3 ? QStringLiteral("Expense") : QStringLiteral("Income");
            e.amount = 10 + i % 90;
            e.date = now.addSecs(-qint64(i) * 3000);
            return e;
        });
        bench::insertRecords(QStringLiteral("journal"), kRows, [&](int i) {
            // One entry per day keeps the day keys distinct, which takes the oldest back about 27
            // years.
            JournalEntry e(journalDayKey(now.date().addDays(-i)), QStringLiteral("An entry"));
            e.createdAt = now.addDays(-i);
            return e;
        });
        bench::insertRecords(QStringLiteral("habits"), 10, [&](int i) {
            // Created before the oldest day logged below, which is 999 days back.
            return Habit(QStringLiteral("Habit %1").arg(i), std::nullopt, now.addYears(-3));
        });
        AppDb::instance().runBlocking([&](Sql &sql) {
            Transaction tx(sql);
            // i = 0 to 9 log today for habits 1 to 10, i = 10 moves to yesterday, and i = 9999 is
            // habit 10, 999 days ago, so no pair of habit and day repeats.
            for (int i = 0; i < kRows; ++i)
                sql.insert(QStringLiteral("habit_log"),
                           {{QStringLiteral("habitId"), 1 + i % 10},
                            {QStringLiteral("day"), habitDayKey(now.date().addDays(-i / 10))}});
            tx.commit();
        });
        // Must follow the kRows finished to-dos: in a table that began empty it then gets id
        // 10001, the row that write saves.
        bench::insertRecords(QStringLiteral("todos"), 1, [&](int) {
            Todo t;
            t.title = QStringLiteral("The one ticked");
            t.createdAt = now;
            return t;
        });
    };
    b.write = [](int i) {
        Todo t;
        // Equals kRows + 1, so it has to change along with kRows.
        t.id = 10001;
        t.title = QStringLiteral("The one ticked");
        t.createdAt = QDateTime::currentDateTime().addDays(-1);
        // Odd calls complete the to-do and even ones reopen it, so every write changes the row.
        if (i % 2)
            t.completedAt = QDateTime::currentDateTime();
        blockOn(ops::saveTodo(AppDb::instance(), t));
    };
    b.baseline = {{"SELECT completedAt FROM todos WHERE completedAt IS NOT NULL", {}},
                  {"SELECT startedAt, minutes FROM focus_sessions", {}},
                  {"SELECT kind, amount, date FROM fin_entries", {}},
                  {"SELECT day FROM journal ORDER BY day DESC LIMIT 30", {}},
                  {"SELECT habitId, day FROM habit_log", {}},
                  {"SELECT * FROM goals", {}}};
    return bench::runSectionBench<ReviewScreen>(argc, argv, b);
}
