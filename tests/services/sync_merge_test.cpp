/*
 * Drives merges between two device databases, A and B, and checks what each holds afterwards. Rows
 * are written with chosen change times, one device's data is exported as a document or a document
 * is built by hand, the other device merges it, and the rows are read back by uid, because local
 * ids differ between devices. The selected device is shared state: a helper that takes a device
 * name leaves that device selected, so a test must call useDevice() again before reading or
 * writing the other one. Several tests also check that the sync_guard table is empty once the work
 * is done or has failed.
 */
#include "core/ops/sync_ops.h"
#include "services/backup.h"
#include "services/sync_merge.h"
#include "sync_fixture.h"

using namespace vexo;
using namespace vexo::test;

namespace {
// Fixed-width text with the largest unit first sorts in the same order as the times it stands for,
// so January < February < March < December holds even when compared as strings.
const QString kJan = QStringLiteral("2026-01-01T00:00:00.000");
const QString kFeb = QStringLiteral("2026-02-01T00:00:00.000");
const QString kMar = QStringLiteral("2026-03-01T00:00:00.000");
const QString kDec = QStringLiteral("2026-12-01T00:00:00.000");

// A member left out of the list is absent from the object, not null; tests below rely on that for
// a row without a title or without updatedAt. A key given twice keeps its last value.
QJsonObject rowObj(std::initializer_list<std::pair<const char *, QJsonValue>> members)
{
    QJsonObject o;
    for (const auto &[k, v] : members)
        o.insert(QString::fromLatin1(k), v);
    return o;
}
} // namespace

class SyncMergeTest : public TwoDeviceTest {
protected:
    // Leaves the named device selected, so a following read or write goes to it. blockOn waits for
    // the export, which makes the returned document complete.
    QByteArray exportOn(const QString &device)
    {
        useDevice(device);
        return blockOn(BackupService::exportString());
    }
    // Selects the device before the merge starts, so the document is merged into that device's
    // rows, and leaves it selected for the checks that follow.
    MergeResult mergeOn(const QString &device, const QByteArray &doc)
    {
        useDevice(device);
        return blockOn(SyncMerge::mergeText(doc));
    }
    // A and B start from the same rows: B takes A's export.
    void share()
    {
        // The export must come before the switch to B, since both calls act on the selected
        // device. The method ends with B selected, which is why callers that go on with A select
        // it again.
        const QByteArray doc = exportOn(QStringLiteral("A"));
        useDevice(QStringLiteral("B"));
        blockOn(BackupService::importString(doc));
    }
    QString field(const QString &table, const QString &uid, const QString &column)
    {
        const auto r = rowByUid(table, uid);
        return r ? r->value(column).toString() : QStringLiteral("<none>");
    }
};

TEST_F(SyncMergeTest, ARecordEditedOnBothSidesHoldsTheLaterEditOnBoth)
{
    // The titles are what A and B should hold after both merges, not what was typed there: A
    // always writes "from A" and B "from B".
    struct Case {
        QString timeA, timeB, titleOnA, titleOnB;
    };
    const QList<Case> cases = {
        {kFeb, kMar, QStringLiteral("from B"), QStringLiteral("from B")},
        {kMar, kFeb, QStringLiteral("from A"), QStringLiteral("from A")},
        {kFeb, kFeb, QStringLiteral("from A"), QStringLiteral("from B")}, // equal times: each keeps its own
    };
    for (const Case &c : cases) {
        useDevice(QStringLiteral("A"));
        clearAll();
        guarded(QStringLiteral("INSERT INTO todos (title, uid, updatedAt) VALUES ('base', 't1', ?)"), {kJan});
        share();
        // Both devices run the same statement with their own title and time. The row is found by
        // uid, the one identity that the two databases share.
        const QString edit = QStringLiteral("UPDATE todos SET title = ?, updatedAt = ? WHERE uid = 't1'");
        useDevice(QStringLiteral("A"));
        guarded(edit, {QStringLiteral("from A"), c.timeA});
        useDevice(QStringLiteral("B"));
        guarded(edit, {QStringLiteral("from B"), c.timeB});

        // Both documents are taken before either merge, so each carries its own device's edit. Had
        // B been exported after merging, with A at March and B at February it would already hold
        // "from A", and A would face no conflicting edit.
        const QByteArray fromA = exportOn(QStringLiteral("A"));
        const QByteArray fromB = exportOn(QStringLiteral("B"));
        mergeOn(QStringLiteral("B"), fromA);
        mergeOn(QStringLiteral("A"), fromB);
        useDevice(QStringLiteral("A"));
        EXPECT_EQ(field(QStringLiteral("todos"), QStringLiteral("t1"), QStringLiteral("title")), c.titleOnA);
        // Still one row: the merge matched the two versions by uid instead of inserting the
        // incoming one beside the local one.
        EXPECT_EQ(count(QStringLiteral("todos")), 1);
        useDevice(QStringLiteral("B"));
        EXPECT_EQ(field(QStringLiteral("todos"), QStringLiteral("t1"), QStringLiteral("title")), c.titleOnB);
        EXPECT_EQ(count(QStringLiteral("todos")), 1);
        // The guard must not outlast the merge, whichever side won.
        EXPECT_EQ(count(QStringLiteral("sync_guard")), 0);
    }
}

TEST_F(SyncMergeTest, ATombstoneDeletesAnOlderRowAndARowEditedLaterComesBack)
{
    useDevice(QStringLiteral("A"));
    clearAll();
    guarded(QStringLiteral("INSERT INTO notes (text, uid, updatedAt) VALUES ('one', 'n1', ?), ('two', 'n2', ?)"),
            {kJan, kJan});
    share();
    useDevice(QStringLiteral("A"));
    // A plain delete outside guarded() leaves the tombstones that the next statement dates.
    // February is then later than both rows' January and earlier than B's coming March edit.
    sql([](Sql &s) { s.exec(QStringLiteral("DELETE FROM notes")); });
    guarded(QStringLiteral("UPDATE tombstones SET deletedAt = ?"), {kFeb});
    useDevice(QStringLiteral("B"));
    // Only n2 moves to March, so the two tombstones meet one older row and one newer row on B.
    guarded(QStringLiteral("UPDATE notes SET text = 'edited', updatedAt = ? WHERE uid = 'n2'"), {kMar});

    const QByteArray fromA = exportOn(QStringLiteral("A"));
    const MergeResult onB = mergeOn(QStringLiteral("B"), fromA);
    // The single change is the removal of n1: January is before the February deletion. For n2,
    // March is after it, so the row stays as it was.
    EXPECT_EQ(onB.changes, 1);
    EXPECT_FALSE(rowByUid(QStringLiteral("notes"), QStringLiteral("n1")));
    EXPECT_EQ(field(QStringLiteral("notes"), QStringLiteral("n2"), QStringLiteral("text")), QStringLiteral("edited"));

    // A now has no n2, only its February tombstone; B's March row must win over that and be
    // inserted again.
    const QByteArray fromB = exportOn(QStringLiteral("B"));
    mergeOn(QStringLiteral("A"), fromB);
    EXPECT_FALSE(rowByUid(QStringLiteral("notes"), QStringLiteral("n1")));
    EXPECT_EQ(field(QStringLiteral("notes"), QStringLiteral("n2"), QStringLiteral("text")), QStringLiteral("edited"));
    // The returning row keeps its March time instead of the time of the merge, which would make it
    // look like a newer edit.
    EXPECT_EQ(field(QStringLiteral("notes"), QStringLiteral("n2"), QStringLiteral("updatedAt")), kMar);
}

TEST_F(SyncMergeTest, ATombstoneNamingTheWrongTableForALiveRowIsIgnored)
{
    // Found by fuzzing: a damaged document's deletion of a "to-do" whose identity is a project here.
    useDevice(QStringLiteral("B"));
    clearAll();
    guarded(QStringLiteral("INSERT INTO projects (name, uid, updatedAt) VALUES ('Portal', 'p1', ?)"), {kJan});
    QJsonObject stone = rowObj({{"uid", QStringLiteral("p1")}, {"tbl", QStringLiteral("todos")}, {"deletedAt", kFeb}});
    QJsonObject tables;
    tables.insert(QStringLiteral("tombstones"), QJsonArray{stone});
    const QByteArray doc = QJsonDocument(QJsonObject{{QStringLiteral("tables"), tables}}).toJson();
    // The second pass shows that the first left nothing behind that would make the same document
    // take effect later.
    for (int pass = 0; pass < 2; ++pass) {
        EXPECT_EQ(mergeOn(QStringLiteral("B"), doc).changes, 0);
        EXPECT_EQ(field(QStringLiteral("projects"), QStringLiteral("p1"), QStringLiteral("name")),
                  QStringLiteral("Portal"));
        // The ignored tombstone isn't stored either; if it were, this device would pass it on in
        // its own exports.
        EXPECT_EQ(count(QStringLiteral("tombstones")), 0);
    }
}

TEST_F(SyncMergeTest, AnIdentityListedTwiceTakesItsLatestRowAndMergingAgainChangesNothing)
{
    // Found by fuzzing: the later row cannot be stored (no title), the older one can.
    useDevice(QStringLiteral("B"));
    clearAll();
    // Both entries name t1: the March one has no title, the February one is complete.
    QJsonArray todos{rowObj({{"uid", QStringLiteral("t1")}, {"updatedAt", kMar}}),
                     rowObj({{"title", QStringLiteral("Older")}, {"uid", QStringLiteral("t1")}, {"updatedAt", kFeb}})};
    const QByteArray doc =
        QJsonDocument(QJsonObject{{QStringLiteral("tables"), QJsonObject{{QStringLiteral("todos"), todos}}}}).toJson();
    mergeOn(QStringLiteral("B"), doc);
    // The time is read back instead of being written in as a constant, because the point here is
    // stability: the second merge must report no change and leave the same time.
    const QString after = field(QStringLiteral("todos"), QStringLiteral("t1"), QStringLiteral("updatedAt"));
    EXPECT_EQ(mergeOn(QStringLiteral("B"), doc).changes, 0);
    EXPECT_EQ(field(QStringLiteral("todos"), QStringLiteral("t1"), QStringLiteral("updatedAt")), after);
}

TEST_F(SyncMergeTest, ANewProjectAndItsTodoArriveTogetherAndTheTodoPointsAtTheLocalProject)
{
    useDevice(QStringLiteral("A"));
    clearAll();
    // 9007199254740993 is 2^53 + 1, the first positive whole number a double can't hold. A path
    // through floating point would turn it into 9007199254740992, so this value shows that the
    // number survives the document exactly.
    guarded(QStringLiteral("INSERT INTO projects (id, name, uid, updatedAt, colorValue) VALUES "
                           "(1, 'Far', 'p1', ?, 9007199254740993)"),
            {kJan});
    guarded(QStringLiteral("INSERT INTO todos (title, projectId, uid, updatedAt) VALUES ('task', 1, 't1', ?)"), {kJan});
    const QByteArray fromA = exportOn(QStringLiteral("A"));

    useDevice(QStringLiteral("B"));
    clearAll();
    // B's own projects go in first so that the incoming project can't get id 1, the id it has on
    // A.
    sql([](Sql &s) {
        for (int i = 0; i < 3; ++i)
            s.exec(QStringLiteral("INSERT INTO projects (name) VALUES ('local')"));
    });
    // Read after the set-up and just before the merge, so the differences checked below come from
    // the merge alone.
    const int changed = store().changed.value();
    const int dataChanged = store().dataChanged.value();
    const MergeResult r = blockOn(SyncMerge::mergeText(fromA));
    EXPECT_EQ(r.changes, 2);
    const auto project = rowByUid(QStringLiteral("projects"), QStringLiteral("p1"));
    ASSERT_TRUE(project);
    const qint64 local = project->value(QStringLiteral("id")).toLongLong();
    // If the local id were also 1, a projectId copied without translation would pass the check on
    // the to-do.
    EXPECT_NE(local, 1);
    EXPECT_EQ(project->value(QStringLiteral("colorValue")).toLongLong(), 9007199254740993LL);
    // The document says projectId 1, A's id. The merge has to go from 1 to uid p1 and from there
    // to the id B gave that project.
    EXPECT_EQ(rowByUid(QStringLiteral("todos"), QStringLiteral("t1"))->value(QStringLiteral("projectId")).toLongLong(),
              local);
    EXPECT_EQ(rowByUid(QStringLiteral("todos"), QStringLiteral("t1"))->value(QStringLiteral("updatedAt")), kJan);
    // Two rows were written but the store announces one change, and dataChanged doesn't move for a
    // merge.
    EXPECT_EQ(store().changed.value(), changed + 1);
    EXPECT_EQ(store().dataChanged.value(), dataChanged);
}

TEST_F(SyncMergeTest, LinksAreTranslatedThroughUidOrClearedOrTheRowIsSkipped)
{
    // Every id and link here is the sender's. 500 and 600 have a row in the document that supplies
    // a uid to translate through; 77, 99, 501 and 601 have none.
    const QJsonObject tables{
        {QStringLiteral("notes"), QJsonArray{rowObj({{"uid", QStringLiteral("n1")},
                                                     {"text", QStringLiteral("project row missing")},
                                                     {"projectId", 77},
                                                     {"updatedAt", kJan}})}},
        {QStringLiteral("todos"), QJsonArray{rowObj({{"id", 3},
                                                     {"uid", QStringLiteral("t1")},
                                                     {"title", QStringLiteral("unknown build")},
                                                     {"buildId", 99},
                                                     {"updatedAt", kJan}})}},
        {QStringLiteral("exercises"), QJsonArray{rowObj({{"id", 500},
                                                         {"uid", QStringLiteral("e1")},
                                                         {"name", QStringLiteral("Merge test row")},
                                                         {"updatedAt", kJan}})}},
        {QStringLiteral("set_log"), QJsonArray{rowObj({{"uid", QStringLiteral("s1")},
                                                       {"exerciseId", 500},
                                                       {"day", QStringLiteral("2026-01-02")},
                                                       {"idx", 0},
                                                       {"updatedAt", kJan}}),
                                               rowObj({{"uid", QStringLiteral("s2")},
                                                       {"exerciseId", 501},
                                                       {"day", QStringLiteral("2026-01-02")},
                                                       {"idx", 1},
                                                       {"updatedAt", kJan}})}},
        {QStringLiteral("inventory"),
         QJsonArray{rowObj(
             {{"id", 600}, {"uid", QStringLiteral("i1")}, {"name", QStringLiteral("Lamp")}, {"updatedAt", kJan}})}},
        {QStringLiteral("attachments"), QJsonArray{rowObj({{"uid", QStringLiteral("a1")},
                                                           {"entityType", QStringLiteral("inventory")},
                                                           {"entityId", 600},
                                                           {"name", QStringLiteral("r.pdf")},
                                                           {"path", QStringLiteral("/x/r.pdf")},
                                                           {"updatedAt", kJan}}),
                                                   rowObj({{"uid", QStringLiteral("a2")},
                                                           {"entityType", QStringLiteral("inventory")},
                                                           {"entityId", 601},
                                                           {"name", QStringLiteral("s.pdf")},
                                                           {"path", QStringLiteral("/x/s.pdf")},
                                                           {"updatedAt", kJan}})}},
    };
    // Local rows first, so no local id equals the other side's.
    sql([](Sql &s) {
        s.exec(QStringLiteral("INSERT INTO inventory (name) VALUES ('local one')"));
        s.exec(QStringLiteral("INSERT INTO projects (name) VALUES ('local')"));
    });
    const MergeResult r = blockOn(SyncMerge::mergeDataset(document(tables)));
    // The five are t1, e1, s1, i1 and a1. The rows n1, s2 and a2 are skipped, because their links
    // lead to no row.
    EXPECT_EQ(r.changes, 5);
    EXPECT_FALSE(rowByUid(QStringLiteral("notes"), QStringLiteral("n1")));
    const auto todo = rowByUid(QStringLiteral("todos"), QStringLiteral("t1"));
    ASSERT_TRUE(todo);
    // An unknown build costs the to-do its link but not the row, unlike the unknown project of
    // note n1 above.
    EXPECT_TRUE(todo->value(QStringLiteral("buildId")).isNull());
    const qint64 exercise =
        rowByUid(QStringLiteral("exercises"), QStringLiteral("e1"))->value(QStringLiteral("id")).toLongLong();
    // The ids must differ for the next check to mean anything: with equal ids, an untranslated
    // link would look right.
    ASSERT_NE(exercise, 500);
    EXPECT_EQ(
        rowByUid(QStringLiteral("set_log"), QStringLiteral("s1"))->value(QStringLiteral("exerciseId")).toLongLong(),
        exercise);
    EXPECT_FALSE(rowByUid(QStringLiteral("set_log"), QStringLiteral("s2")));
    const qint64 item =
        rowByUid(QStringLiteral("inventory"), QStringLiteral("i1"))->value(QStringLiteral("id")).toLongLong();
    ASSERT_NE(item, 600);
    // An attachment's link has two parts: entityType names the table in which entityId is looked
    // up, so 600 leads to i1 and then to its local id.
    EXPECT_EQ(
        rowByUid(QStringLiteral("attachments"), QStringLiteral("a1"))->value(QStringLiteral("entityId")).toLongLong(),
        item);
    EXPECT_FALSE(rowByUid(QStringLiteral("attachments"), QStringLiteral("a2")));
}

TEST_F(SyncMergeTest, SettingsFollowTheLaterTimeExceptTheKeysThisDeviceKeeps)
{
    clearAll();
    // These four start in January, so the March values below are later for each of them. What
    // keeps the first three local is the key, not the time.
    for (const char *k : {"data_rev", "sync_host", "ai_base_ollama", "currency"})
        setSettingRow(QString::fromLatin1(k), QStringLiteral("local"), kJan);
    // The opposite case: an ordinary key whose local December value is later than the incoming
    // February one.
    setSettingRow(QStringLiteral("unit_weight"), QStringLiteral("local"), kDec);
    QJsonArray settings;
    for (const char *k : {"data_rev", "sync_host", "ai_base_ollama", "tmdb_key", "folder_sync_auto", "currency"})
        settings.append(
            rowObj({{"key", QString::fromLatin1(k)}, {"value", QStringLiteral("theirs")}, {"updatedAt", kMar}}));
    settings.append(
        rowObj({{"key", QStringLiteral("unit_weight")}, {"value", QStringLiteral("theirs")}, {"updatedAt", kFeb}}));
    // No updatedAt at all: with no local row to compare against, the setting is still taken.
    settings.append(rowObj({{"key", QStringLiteral("new_key")}, {"value", QStringLiteral("theirs")}}));
    const MergeResult r =
        blockOn(SyncMerge::mergeDataset(document(QJsonObject{{QStringLiteral("settings"), settings}})));
    // Only currency and new_key are written. A setting that is held back isn't counted as a
    // change.
    EXPECT_EQ(r.changes, 2);
    for (const char *k : {"data_rev", "sync_host", "ai_base_ollama", "unit_weight"})
        EXPECT_EQ(setting(QString::fromLatin1(k)), QStringLiteral("local")) << k;
    // Keys that a device keeps to itself aren't created either when it has no value yet, so the
    // result is no row, not an empty one.
    for (const char *k : {"tmdb_key", "folder_sync_auto"})
        EXPECT_EQ(setting(QString::fromLatin1(k)), std::nullopt) << k;
    EXPECT_EQ(setting(QStringLiteral("currency")), QStringLiteral("theirs"));
    EXPECT_EQ(setting(QStringLiteral("new_key")), QStringLiteral("theirs"));
}

// A newer version's rows carry members this one lacks: they merge with the members it knows,
// an update as well as an insert, and are counted; the count is no failure.
TEST_F(SyncMergeTest, RowsWithMembersThisVersionLacksMergeWithTheRest)
{
    clearAll();
    // n2 exists here with an older time, so its entry below goes through the update path, while n1
    // and n3 are inserts.
    guarded(QStringLiteral("INSERT INTO notes (text, uid, updatedAt) VALUES ('old', 'n2', ?)"), {kJan});
    const QJsonObject tables{
        {QStringLiteral("notes"),
         QJsonArray{rowObj({{"uid", QStringLiteral("n1")},
                            {"text", QStringLiteral("from a newer version")},
                            {"updatedAt", kFeb},
                            {"moodColour", QStringLiteral("teal")}}),
                    rowObj({{"uid", QStringLiteral("n2")},
                            {"text", QStringLiteral("edited there")},
                            {"updatedAt", kMar},
                            {"moodColour", QStringLiteral("red")},
                            {"pinnedOrder", 3}}),
                    rowObj({{"uid", QStringLiteral("n3")}, {"text", QStringLiteral("plain")}, {"updatedAt", kFeb}})}},
        {QStringLiteral("settings"), QJsonArray{rowObj({{"key", QStringLiteral("currency")},
                                                        {"value", QStringLiteral("EUR")},
                                                        {"updatedAt", kFeb},
                                                        {"scope", QStringLiteral("synced")}})}},
    };
    const MergeResult r = blockOn(SyncMerge::mergeDataset(document(tables)));
    // All four rows count as changes: n1, n2, n3 and the currency setting. Unknown members don't
    // hold a row back.
    EXPECT_EQ(r.changes, 4);
    // Counted by row, not by member: n1, n2 and currency make three, although n2 carries two
    // unknown members. n3 has none and isn't counted.
    EXPECT_EQ(r.newerRows, 3);
    EXPECT_EQ(field(QStringLiteral("notes"), QStringLiteral("n1"), QStringLiteral("text")),
              QStringLiteral("from a newer version"));
    EXPECT_EQ(field(QStringLiteral("notes"), QStringLiteral("n1"), QStringLiteral("updatedAt")), kFeb);
    EXPECT_EQ(field(QStringLiteral("notes"), QStringLiteral("n2"), QStringLiteral("text")),
              QStringLiteral("edited there"));
    EXPECT_EQ(field(QStringLiteral("notes"), QStringLiteral("n3"), QStringLiteral("text")), QStringLiteral("plain"));
    EXPECT_EQ(setting(QStringLiteral("currency")), QStringLiteral("EUR"));
    // Merging the same document again changes nothing.
    EXPECT_EQ(blockOn(SyncMerge::mergeDataset(document(tables))).changes, 0);
}

TEST_F(SyncMergeTest, AFailureRollsBackTheWholeMerge)
{
    // Taken as the baseline because this test doesn't clear the database first.
    const qint64 projects = count(QStringLiteral("projects"));
    sql([](Sql &s) {
        // In SQLite, RAISE(ABORT) undoes just the failing statement and leaves the transaction
        // open with its earlier writes, so the new project disappears only if the merge itself
        // rolls back.
        s.execScript(QStringLiteral(
            "CREATE TRIGGER fail_here BEFORE INSERT ON settings BEGIN SELECT RAISE(ABORT, 'injected failure'); END"));
    });
    const QJsonObject tables{
        {QStringLiteral("projects"),
         QJsonArray{rowObj({{"uid", QStringLiteral("p9")}, {"name", QStringLiteral("new")}})}},
        {QStringLiteral("settings"),
         QJsonArray{
             rowObj({{"key", QStringLiteral("currency")}, {"value", QStringLiteral("USD")}, {"updatedAt", kMar}})}},
    };
    try {
        blockOn(SyncMerge::mergeDataset(document(tables)));
        // ADD_FAILURE records the failure without throwing, so the catch below doesn't see it and
        // the checks at the end still run.
        ADD_FAILURE() << "the merge went through";
    } catch (const std::exception &e) {
        // The message proves that the trigger stopped the merge and not some earlier error, which
        // would leave the rollback untested.
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("injected failure")));
    }
    EXPECT_EQ(count(QStringLiteral("projects")), projects);
    EXPECT_EQ(count(QStringLiteral("sync_guard")), 0);
}

TEST_F(SyncMergeTest, AFullDiskFailsTheWholeMergeOrImportInsteadOfSkippingRows)
{
    QJsonArray todos;
    // 2000 titles of 200 characters are about 400,000 bytes. Four added pages hold at most 262,144
    // bytes even at SQLite's largest page size of 65,536, so the limit set below is reached
    // partway through the rows.
    for (int i = 0; i < 2000; ++i)
        todos.append(rowObj({{"uid", QStringLiteral("t%1").arg(i)}, {"title", QString(200, QLatin1Char('x'))}}));
    const QJsonObject tables{{QStringLiteral("todos"), todos}};
    // The device's own row, which has to survive both failed operations.
    sql([](Sql &s) { s.exec(QStringLiteral("INSERT INTO todos (title) VALUES ('mine')")); });
    // Round 0 merges and round 1 imports the same rows, so both are held to the same rule.
    for (int op = 0; op < 2; ++op) {
        // Room for a few more pages only, on this connection.
        sql([](Sql &s) {
            const qint64 pages = s.scalar(QStringLiteral("PRAGMA page_count")).toLongLong();
            s.scalar(QStringLiteral("PRAGMA max_page_count = %1").arg(pages + 4));
        });
        try {
            if (op == 0)
                blockOn(SyncMerge::mergeDataset(document(tables)));
            else
                blockOn(BackupService::importString(text(tables)));
            ADD_FAILURE() << "operation " << op << " reported success";
        } catch (const std::exception &) {
        }
        // Exactly one row means that none of the 2000 stayed behind and that the device's own row
        // wasn't lost along the way.
        EXPECT_EQ(count(QStringLiteral("todos")), 1) << op;
        EXPECT_EQ(count(QStringLiteral("sync_guard")), 0) << op;
    }
}
