// The triggers that give synced rows their identity and stamp, the tombstones, the guard that
// switches both off during a merge, and the one-off version-30 clean-up.
#include "core/schema.h"
#include "support/test_env.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QTimeZone>

using namespace vexo;
using vexo::test::StoreTest;

namespace {

// Old enough that expectFreshUtcStamp must refuse it, yet in the same fixed-width form as a
// trigger's stamp. A test writes it and reads it back: if it is still there, the written value was
// kept; if not, a trigger replaced it.
const QString kOld = QStringLiteral("2001-02-03T04:05:06.007");

// A trigger stamp: UTC, fixed width, close to the current time.
void expectFreshUtcStamp(const QString &stamp)
{
    static const QRegularExpression form(QStringLiteral(R"(^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\.\d{3}$)"));
    // ASSERT returns only from this helper, so the calling test carries on after a malformed
    // stamp.
    ASSERT_TRUE(form.match(stamp).hasMatch()) << stamp.toStdString();
    QDateTime t = QDateTime::fromString(stamp, Qt::ISODateWithMs);
    // The text names no zone, so fromString reads it as local time. This relabels the same clock
    // reading as UTC without converting it; otherwise the comparison would be off by the machine's
    // UTC offset.
    t.setTimeZone(QTimeZone::utc());
    // secsTo is signed, so abs accepts a stamp up to a minute on either side of now.
    EXPECT_LE(std::abs(t.secsTo(QDateTime::currentDateTimeUtc())), 60) << stamp.toStdString();
}

} // namespace

class SyncMachinery : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        blockOn(store().db());
    }
    void exec(const QString &statement, const QVariantList &params = {})
    {
        sql([statement, params](Sql &s) { s.exec(statement, params); });
    }
    QVariant scalar(const QString &query, const QVariantList &params = {})
    {
        return sql([query, params](Sql &s) { return s.scalar(query, params); });
    }
    Row row(const QString &query, const QVariantList &params = {})
    {
        // A query without a result gives a default Row, so tests can read columns without
        // unwrapping an optional.
        return sql([query, params](Sql &s) { return s.queryOne(query, params).value_or(Row()); });
    }
    // The guard is data, not a connection setting: it is on while sync_guard holds a row. A test
    // that leaves it on changes what every later statement does, so each guardOn needs its
    // guardOff before unguarded behaviour is tested.
    void guardOn() { exec(QStringLiteral("INSERT INTO sync_guard (x) VALUES (1)")); }
    void guardOff() { exec(QStringLiteral("DELETE FROM sync_guard")); }
    int tombstones() { return scalar(QStringLiteral("SELECT COUNT(*) FROM tombstones")).toInt(); }
};

TEST_F(SyncMachinery, InsertGetsUidAndUtcStamp)
{
    exec(QStringLiteral("INSERT INTO projects (name) VALUES ('P')"));
    const Row r = row(QStringLiteral("SELECT uid, updatedAt FROM projects"));
    // A generated uid is exactly 18 lower-case hex digits, which sets it apart from the
    // hand-written ones in the other tests.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{18}$")).match(r.text(u"uid")).hasMatch())
        << r.text(u"uid").toStdString();
    expectFreshUtcStamp(r.text(u"updatedAt"));

    // Launchers are not synced: no columns, no triggers, inserts work as before.
    exec(QStringLiteral("INSERT INTO launchers (name, target) VALUES ('L', 'x')"));
    EXPECT_FALSE(sql([](Sql &s) { return s.columnsOf(QStringLiteral("launchers")); }).contains(QStringLiteral("uid")));
}

TEST_F(SyncMachinery, GivenValuesOnInsertWithAndWithoutGuard)
{
    // Under the guard, 'peer-1' brings uid and stamp and keeps both. 'peer-2' brings no stamp and
    // still gets a fresh one, so the guard protects given values but does not leave the column
    // empty.
    guardOn();
    exec(QStringLiteral("INSERT INTO projects (name, uid, updatedAt) VALUES ('G', 'peer-1', ?)"), {kOld});
    exec(QStringLiteral("INSERT INTO projects (name, uid) VALUES ('H', 'peer-2')"));
    guardOff();
    exec(QStringLiteral("INSERT INTO projects (name, uid, updatedAt) VALUES ('U', 'peer-3', ?)"), {kOld});

    EXPECT_EQ(row(QStringLiteral("SELECT updatedAt FROM projects WHERE uid='peer-1'")).text(u"updatedAt"), kOld);
    expectFreshUtcStamp(row(QStringLiteral("SELECT updatedAt FROM projects WHERE uid='peer-2'")).text(u"updatedAt"));
    // Without the guard the given uid stays but the stamp is now.
    const QString stamp = row(QStringLiteral("SELECT updatedAt FROM projects WHERE uid='peer-3'")).text(u"updatedAt");
    EXPECT_NE(stamp, kOld);
    expectFreshUtcStamp(stamp);
}

TEST_F(SyncMachinery, UpdatesStampUnlessGuarded)
{
    exec(QStringLiteral("INSERT INTO todos (title) VALUES ('t')"));
    // Writing kOld explicitly is what makes the check meaningful: a fresh stamp afterwards can
    // only come from the trigger.
    exec(QStringLiteral("UPDATE todos SET title='t2', updatedAt=?"), {kOld});
    const QString stamp = scalar(QStringLiteral("SELECT updatedAt FROM todos")).toString();
    EXPECT_NE(stamp, kOld); // the trigger wins over the value the update wrote
    expectFreshUtcStamp(stamp);

    // A merge needs this: the stamp written with the row must survive, or every merged row would
    // look newly edited.
    guardOn();
    exec(QStringLiteral("UPDATE todos SET title='t3', updatedAt=?"), {kOld});
    guardOff();
    EXPECT_EQ(scalar(QStringLiteral("SELECT updatedAt FROM todos")).toString(), kOld);
}

TEST_F(SyncMachinery, DeletesLeaveOneTombstonePerUid)
{
    // The uid is given by hand so that the tombstone can be compared with a known identity.
    exec(QStringLiteral("INSERT INTO notes (text, uid) VALUES ('a', 'n-1')"));
    exec(QStringLiteral("DELETE FROM notes WHERE uid='n-1'"));
    const Row t = row(QStringLiteral("SELECT uid, tbl, deletedAt FROM tombstones"));
    EXPECT_EQ(t.text(u"uid"), QStringLiteral("n-1"));
    EXPECT_EQ(t.text(u"tbl"), QStringLiteral("notes"));
    expectFreshUtcStamp(t.text(u"deletedAt"));

    // A second deletion of the same identity replaces the tombstone.
    exec(QStringLiteral("UPDATE tombstones SET deletedAt=?"), {kOld});
    // The tombstone now carries kOld, so the second deletion shows whether it refreshed the entry
    // or merely left the existing one alone; a count of 1 would fit both.
    exec(QStringLiteral("INSERT INTO notes (text, uid) VALUES ('again', 'n-1')"));
    exec(QStringLiteral("DELETE FROM notes WHERE uid='n-1'"));
    EXPECT_EQ(tombstones(), 1);
    EXPECT_NE(scalar(QStringLiteral("SELECT deletedAt FROM tombstones")).toString(), kOld);

    // No tombstone for a row without identity, nor for a delete under the guard.
    exec(QStringLiteral("INSERT INTO notes (text) VALUES ('b')"));
    guardOn();
    // The insert gave 'b' a uid, so its identity has to be taken away here before the delete.
    exec(QStringLiteral("UPDATE notes SET uid=NULL"));
    guardOff();
    // The guard is off again, so only the NULL uid can explain that no tombstone appears.
    exec(QStringLiteral("DELETE FROM notes"));
    exec(QStringLiteral("INSERT INTO notes (text) VALUES ('c')"));
    guardOn();
    // Row 'c' does have a uid, so this time only the guard holds the tombstone back.
    exec(QStringLiteral("DELETE FROM notes"));
    guardOff();
    // The one left is still that of 'n-1'.
    EXPECT_EQ(tombstones(), 1);
}

TEST_F(SyncMachinery, SettingsInsertsAreStamped)
{
    // Settings are identified by their key and have no uid column, but an unguarded write still
    // has its given stamp replaced.
    exec(QStringLiteral("INSERT OR REPLACE INTO settings (key, value, updatedAt) VALUES ('k', 'v', ?)"), {kOld});
    expectFreshUtcStamp(scalar(QStringLiteral("SELECT updatedAt FROM settings WHERE key='k'")).toString());
    guardOn();
    exec(QStringLiteral("INSERT OR REPLACE INTO settings (key, value, updatedAt) VALUES ('k', 'w', ?)"), {kOld});
    guardOff();
    EXPECT_EQ(scalar(QStringLiteral("SELECT updatedAt FROM settings WHERE key='k'")).toString(), kOld);
    EXPECT_FALSE(sql([](Sql &s) { return s.columnsOf(QStringLiteral("settings")); }).contains(QStringLiteral("uid")));
}

TEST_F(SyncMachinery, InstallingTwiceChangesNothing)
{
    auto snapshot = [this] {
        return sql([](Sql &s) {
            QStringList out;
            // Comparing the stored SQL text as well as the names catches a trigger or index that
            // was recreated with different content.
            for (const Row &r : s.query(QStringLiteral("SELECT type, name, sql FROM sqlite_master ORDER BY name")))
                out << r.text(u"type") + u' ' + r.text(u"name") + u' ' + r.text(u"sql");
            for (const Row &r : s.query(QStringLiteral("SELECT uid, updatedAt FROM exercises ORDER BY id")))
                out << r.text(u"uid") + u' ' + r.text(u"updatedAt");
            for (const Row &r : s.query(QStringLiteral("SELECT key, updatedAt FROM settings ORDER BY key")))
                out << r.text(u"key") + u' ' + r.text(u"updatedAt");
            return out;
        });
    };
    // This row has a stamp that a repeated installation would alter if it rewrote existing rows.
    exec(QStringLiteral("INSERT INTO settings (key, value) VALUES ('currency', 'EUR')"));
    const QStringList before = snapshot();
    sql([](Sql &s) {
        schema::_syncSchema(s);
        schema::_syncSchema(s);
    });
    EXPECT_EQ(snapshot(), before);
    // That is 33 * 3 + 1 = 100 triggers over the whole schema, so adding or removing one anywhere
    // means changing this number.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type='trigger'")).toInt(), 33 * 3 + 1);
}

TEST_F(SyncMachinery, CleanUpRemovesDuplicateUidsQuietly)
{
    // Duplicates can only exist where the unique index is missing, as before version 30.
    exec(QStringLiteral("DROP INDEX ux_todos_uid"));
    guardOn();
    exec(QStringLiteral("INSERT INTO todos (title, uid) VALUES ('first', 'same'), ('second', 'same'), ('other', 'x')"));
    exec(QStringLiteral(
        "INSERT INTO subscriptions (name, cycle) VALUES ('S', 'Monthly'), ('S', 'Monthly'), ('S', 'Yearly')"));
    guardOff();

    sql([](Sql &s) { schema::_v30(s); });
    // The row with the lowest id stays: 'second' goes, 'first' and 'other' remain. The inner ORDER
    // BY feeds group_concat in id order.
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT group_concat(title) FROM (SELECT title FROM todos ORDER BY id)")).toString(),
        QStringLiteral("first,other"));
    // Rows without a shared uid are compared by content. The two Monthly ones collapse into one,
    // while Yearly differs in its cycle and stays.
    EXPECT_EQ(scalar(QStringLiteral("SELECT group_concat(cycle) FROM (SELECT cycle FROM subscriptions ORDER BY id)"))
                  .toString(),
              QStringLiteral("Monthly,Yearly"));
    // The surviving to-do still has the uid 'same', so a tombstone for its removed twin would
    // declare a living row deleted.
    EXPECT_EQ(tombstones(), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM sync_guard")).toInt(), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name='ux_todos_uid'")).toInt(), 1);
}

TEST_F(SyncMachinery, CleanUpClearsTheGuardWhenItFails)
{
    // Makes every delete on subscriptions fail, which breaks the clean-up off in the middle of its
    // work.
    exec(QStringLiteral("CREATE TRIGGER boom BEFORE DELETE ON subscriptions BEGIN SELECT RAISE(ABORT, 'no'); END"));
    // Two equal rows are needed: without a duplicate nothing would be deleted and the trigger
    // would never fire.
    exec(QStringLiteral("INSERT INTO subscriptions (name) VALUES ('S'), ('S')"));
    EXPECT_THROW(sql([](Sql &s) { schema::_v30(s); }), SqlError);
    // A guard left behind by the failure would keep later edits from being stamped and later
    // deletes from leaving tombstones.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM sync_guard")).toInt(), 0);
}
