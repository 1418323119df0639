// A full disk in the middle of a write: the store's connection is capped at the file's current
// size (PRAGMA max_page_count), so the first page the write needs fails with SQLITE_FULL. The
// caller must get the error, the file must keep the state from before the write, and the one
// connection must be left without an open transaction for the writes that follow.
#include "core/settings/finance_settings.h"
#include "support/case_name.h"
#include "support/test_env.h"

#include <sqlite3.h>

using namespace vexo;
using vexo::test::StoreTest;

namespace {

// Every row of the tables the writes touch, one line each (a string, so that gtest shows a diff).
std::string dump(Sql &s)
{
    QStringList out;
    for (const char *t : {"projects", "todos", "notes", "set_log", "exercise_log", "tombstones", "settings"}) {
        for (const Row &r : s.query(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(QLatin1String(t)))) {
            QStringList vals;
            for (int i = 0; i < r.size(); ++i)
                vals << r.at(i).toString();
            out << QLatin1String(t) + QStringLiteral(": ") + vals.join(QLatin1Char('|'));
        }
    }
    return out.join(QLatin1Char('\n')).toStdString();
}

void capAtCurrentSize(Sql &s, qint64 extraPages = 0)
{
    const qint64 pages = s.scalar(QStringLiteral("PRAGMA page_count")).toLongLong();
    s.scalar(QStringLiteral("PRAGMA max_page_count = %1").arg(pages + extraPages));
}

// Two projects whose to-dos and notes share pages, so deleting one project's rows frees no page
// while every delete adds a tombstone.
void seedProjects(Sql &s)
{
    const qint64 a = s.insert(QStringLiteral("projects"), {{QStringLiteral("name"), QStringLiteral("A")}});
    const qint64 b = s.insert(QStringLiteral("projects"), {{QStringLiteral("name"), QStringLiteral("B")}});
    Transaction tx(s);
    for (int i = 0; i < 600; ++i) {
        s.exec(
            QStringLiteral("INSERT INTO todos (title, projectId, createdAt) VALUES (?, ?, '2026-03-01T09:00:00.000')"),
            {QStringLiteral("t%1").arg(i), i % 2 ? b : a});
        if (i % 3 == 0)
            s.exec(QStringLiteral("INSERT INTO notes (text, projectId) VALUES (?, ?)"),
                   {QStringLiteral("n%1").arg(i), i % 2 ? b : a});
    }
    tx.commit();
}

// The project delete with its cascade, as one unit.
void deleteProjectA(Sql &s)
{
    const qint64 a = s.scalar(QStringLiteral("SELECT id FROM projects WHERE name = 'A'")).toLongLong();
    Transaction tx(s);
    s.exec(QStringLiteral("DELETE FROM projects WHERE id = ?"), {a});
    s.exec(QStringLiteral("DELETE FROM todos WHERE projectId = ?"), {a});
    s.exec(QStringLiteral("DELETE FROM notes WHERE projectId = ?"), {a});
    tx.commit();
}

void seedSets(Sql &s)
{
    for (int i = 0; i < 3; ++i)
        s.exec(
            QStringLiteral("INSERT INTO set_log (exerciseId, day, idx, reps, kg) VALUES (1, '2026-03-02', ?, 8, 60)"),
            {i});
    s.exec(QStringLiteral("INSERT INTO exercise_log (exerciseId, day, kg) VALUES (1, '2026-03-02', 60)"));
}

// A workout day's sets replaced, as one unit: the old sets go, the new ones need new pages.
void saveManySets(Sql &s)
{
    Transaction tx(s);
    s.exec(QStringLiteral("DELETE FROM set_log WHERE exerciseId = 1 AND day = '2026-03-02'"));
    for (int i = 0; i < 400; ++i)
        s.exec(
            QStringLiteral("INSERT INTO set_log (exerciseId, day, idx, reps, kg) VALUES (1, '2026-03-02', ?, 5, 70)"),
            {i});
    s.exec(QStringLiteral("INSERT OR REPLACE INTO exercise_log (exerciseId, day, kg) VALUES (1, '2026-03-02', 70)"));
    tx.commit();
}

struct FullDiskCase {
    const char *name;
    void (*seed)(Sql &);
    void (*write)(Sql &);
};
void PrintTo(const FullDiskCase &c, std::ostream *os) { *os << c.name; }

} // namespace

class FullDisk : public StoreTest, public ::testing::WithParamInterface<FullDiskCase> {};

TEST_P(FullDisk, WriteFailsAndLeavesTheFileAsItWas)
{
    const FullDiskCase c = GetParam();
    sql([&](Sql &s) { c.seed(s); });
    const std::string before = sql([](Sql &s) { return dump(s); });
    sql([](Sql &s) { capAtCurrentSize(s); });

    try {
        sql([&](Sql &s) {
            c.write(s);
            return 0;
        });
        FAIL() << "the write fitted into the capped file";
    } catch (const SqlError &e) {
        EXPECT_EQ(e.code() & 0xff, SQLITE_FULL);
        EXPECT_EQ(e.message(), QStringLiteral("database or disk is full"));
    }
    EXPECT_TRUE(sql([](Sql &s) { return sqlite3_get_autocommit(s.handle()) != 0; })) << "a transaction was left open";
    EXPECT_EQ(sql([](Sql &s) { return dump(s); }), before);

    // Once there is room again, the same write goes through on the same connection.
    sql([](Sql &s) { s.scalar(QStringLiteral("PRAGMA max_page_count = 1073741823")); });
    sql([&](Sql &s) {
        c.write(s);
        return 0;
    });
    const std::string after = sql([](Sql &s) { return dump(s); });
    EXPECT_NE(after, before);

    // And what a fresh start reads is the state after it, intact.
    reopen();
    EXPECT_EQ(sql([](Sql &s) { return s.scalar(QStringLiteral("PRAGMA integrity_check")).toString(); }),
              QStringLiteral("ok"));
    EXPECT_EQ(sql([](Sql &s) { return dump(s); }), after);
}

INSTANTIATE_TEST_SUITE_P(Writes, FullDisk,
                         ::testing::Values(FullDiskCase{"ProjectDeleteCascade", seedProjects, deleteProjectA},
                                           FullDiskCase{"WorkoutDaySets", seedSets, saveManySets}),
                         vexo::test::caseName);

// Through the store's own operation: the failure reaches the caller, the old value stays and no
// counter announces a change that did not happen.
TEST_F(FullDisk, SettingWriteOnAFullDiskFailsWithoutAnnouncingAChange)
{
    test::storeText(fin::kCurrency, QStringLiteral("EUR"));
    const int changed = store().changed.value();
    const int dataChanged = store().dataChanged.value();
    sql([](Sql &s) { capAtCurrentSize(s); });

    const QString big(200000, QLatin1Char('x'));
    EXPECT_THROW(test::storeText(fin::kCurrency, big), SqlError);
    EXPECT_EQ(store().changed.value(), changed);
    EXPECT_EQ(store().dataChanged.value(), dataChanged);

    reopen();
    EXPECT_EQ(test::storedText(fin::kCurrency), std::optional<QString>(QStringLiteral("EUR")));
}
