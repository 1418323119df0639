// The cold-start data set: `records` each of to-dos, notes and finance entries (100k by default),
// shaped as people keep them. The cold-start benchmark and the random-input soak run over it.
#pragma once

#include "core/record_io.h"
#include "core/records/finance.h"
#include "core/records/notes.h"
#include "core/records/todos.h"
#include "core/sqlite.h"

#include <QDateTime>
#include <QStringList>

namespace vexo::test {

// Fills the three tables in one pass, with each field derived from the row index, so every run
// yields the same rows. The cycles of different length mix the cases: projects, due dates,
// finished and recurring to-dos.
inline constexpr int kColdStartRecords = 100000;

inline void seedColdStartData(Sql &sql, int records = kColdStartRecords)
{
    // One transaction spans all three inserts of each round, so SQLite does not commit row by row.
    Transaction tx(sql);
    const QDateTime base(QDate(2024, 1, 1), QTime(9, 0));
    const QStringList kinds{QStringLiteral("Income"), QStringLiteral("Expense"), QStringLiteral("Investment")};
    const QStringList categories{QStringLiteral("Groceries"), QStringLiteral("Rent"),     QStringLiteral("Salary"),
                                 QStringLiteral("Travel"),    QStringLiteral("Software"), QStringLiteral("Gifts")};
    for (int i = 0; i < records; ++i) {
        Todo t;
        t.title = QStringLiteral("To-do number %1 with a title of ordinary length").arg(i);
        // Rows ending in 7, 8 or 9 get a project: 17 gives 1 + 17 = 18, and 57 gives 8 again.
        t.projectId = i % 10 < 7 ? std::nullopt : std::optional<qint64>(1 + i % 50);
        t.onDashboard = i % 10 == 9;
        t.priority = todoPriorityFromOrdinal(i % 4);
        // Scatters the order: with 100000 records, rows 1, 2 and 13 get 7919, 15838 and 2947. No
        // value repeats unless `records` is a multiple of the prime 7919.
        t.sortOrder = (qint64(i) * 7919) % records;
        if (i % 3)
            t.dueAt = base.addSecs(qint64(i) * 600);
        if (i % 10 == 3)
            t.completedAt = base.addDays(i % 700);
        t.createdAt = base.addSecs(qint64(i) * 60);
        if (i % 25 == 0)
            t.recur = QStringLiteral("daily");
        saveRow(sql, QStringLiteral("todos"), t.toRow(), std::nullopt);

        Note n;
        n.text = QStringLiteral("Note %1\nA few lines of body text, as people write them: a list,\n- [ ] one item\n"
                                "- [x] another item\nand a closing sentence of moderate length.")
                     .arg(i);
        n.pinned = i % 50 == 0;
        n.folder = i % 4 ? QStringLiteral("Inbox") : QStringLiteral("Work");
        n.updatedAt = base.addSecs(qint64(i) * 300);
        saveRow(sql, QStringLiteral("notes"), n.toRow(), std::nullopt);

        FinEntry f;
        f.title = QStringLiteral("Entry %1").arg(i);
        f.kind = kinds[i % kinds.size()];
        // Six categories over three kinds tie each category to one kind: Rent, at 1, 7 and 13, is
        // an Expense each time.
        f.category = categories[i % categories.size()];
        // The remainder is taken before the division, so amounts run from 1 to about 715.14; row 1
        // gives 1 + 37 / 7.0, about 6.29.
        f.amount = 1 + (i * 37) % 5000 / 7.0;
        f.date = base.addSecs(qint64(i) * 900);
        f.recurring = i % 40 == 0;
        saveRow(sql, QStringLiteral("fin_entries"), f.toRow(), std::nullopt);
    }
    tx.commit();
}

} // namespace vexo::test
