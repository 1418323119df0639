/*
 * Exercises the export of the database as a JSON document and the ways back in: the replacing
 * import from bytes, from another device or from a file, and the merge. Most tests fill tables
 * through sql(), run a service call with blockOn() or take its failure text with errorOf(), then
 * compare whole tables with rows saved beforehand. An import either goes through or leaves the
 * tables as they were, and sync_guard has to be empty after it in both cases, because saves and
 * deletions that follow must be tracked again. Settings get extra checks, since secrets and
 * device-bound keys must not travel.
 */
#include "core/ops/sync_ops.h"
#include "core/schema.h"
#include "services/backup.h"
#include "services/sync_keys.h"
#include "services/sync_merge.h"
#include "support/case_name.h"
#include "sync_fixture.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonParseError>

using namespace vexo;
using namespace vexo::test;

namespace {

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class BackupExportTest : public TwoDeviceTest {
protected:
    // A small data set of every kind of value: links, a 64-bit integer, a real, a null, text
    // with quotes, line breaks and non-ASCII characters.
    void addSampleData()
    {
        sql([](Sql &s) {
            // 9007199254740993 is 2^53 + 1, the first whole number a double cannot hold. Passed
            // through a double anywhere on the way, it would come back as 9007199254740992.
            s.exec(QStringLiteral("INSERT INTO projects (name, colorValue) VALUES ('Alpha', 9007199254740993)"));
            const qint64 p = s.lastInsertId();
            s.exec(QStringLiteral("INSERT INTO todos (title, projectId, dueAt) VALUES (?, ?, NULL)"),
                   {QStringLiteral("Say \"hi\"\nthen \u00e9\u4e2d\U0001F600 \\ done"), p});
            s.exec(QStringLiteral("INSERT INTO todos (title) VALUES ('Second')"));
            // 0.1 has no exact binary form and 1e300 is far beyond any 64-bit integer, so both
            // show whether reals are written with enough digits and read back as reals.
            s.exec(QStringLiteral("INSERT INTO inventory (name, price, boughtFor) VALUES ('Lamp', 0.1, 1e300)"));
            s.exec(QStringLiteral("INSERT INTO settings (key, value) VALUES ('currency', 'USD')"));
        });
    }
};

TEST_F(BackupExportTest, EmptyDatabaseExportsEveryTableAsAnEmptyArray)
{
    clearAll();
    const QJsonObject tables = tablesOf(blockOn(BackupService::exportString()));
    QStringList names = tables.keys();
    QStringList expected = schema::allTableNames();
    // Only the set of names matters: the JSON object's key order and the schema's order need not
    // agree, so both lists are sorted first.
    names.sort();
    expected.sort();
    EXPECT_EQ(names, expected);
    // Named one by one because the comparison above would also pass if the schema's own list had
    // left them out.
    for (const QString &t : {QStringLiteral("settings"), QStringLiteral("tombstones"), QStringLiteral("sync_guard")})
        EXPECT_TRUE(tables.contains(t)) << t.toStdString();
    // An empty table has to appear as an empty list. The import replaces only the tables a
    // document holds, so a table left out would keep its old rows on the receiving side.
    for (auto it = tables.constBegin(); it != tables.constEnd(); ++it) {
        EXPECT_TRUE(it.value().isArray()) << it.key().toStdString();
        EXPECT_TRUE(it.value().toArray().isEmpty()) << it.key().toStdString();
    }
}

TEST_F(BackupExportTest, ExportThenImportElsewhereGivesTheSameRowsWithoutTombstones)
{
    useDevice(QStringLiteral("A"));
    addSampleData();
    const QByteArray doc = blockOn(BackupService::exportString());
    // Taken while device A is still selected, because rows() reads the database of the current
    // device.
    QMap<QString, QList<QVariantMap>> before;
    for (const QString &t : schema::allTableNames())
        before.insert(t, rows(t));

    useDevice(QStringLiteral("B"));
    sql([](Sql &s) {
        // Rows that A does not have. They must be gone afterwards, which tells a replacing import
        // from a merge.
        s.exec(QStringLiteral("INSERT INTO notes (text) VALUES ('only on B')"));
        s.exec(QStringLiteral("INSERT INTO projects (name) VALUES ('Beta')"));
    });
    const int changed = store().changed.value();
    const int dataChanged = store().dataChanged.value();
    qint64 total = 0;
    for (const auto &r : before)
        total += r.size();
    // The import returns the number of rows it stored, summed over all tables.
    EXPECT_EQ(blockOn(BackupService::importString(doc)), total);
    for (const QString &t : schema::allTableNames())
        EXPECT_EQ(rows(t), before.value(t)) << t.toStdString();
    // The import deleted B's note and project, yet no tombstones remain, unlike after an ordinary
    // deletion.
    EXPECT_EQ(count(QStringLiteral("tombstones")), 0);
    EXPECT_EQ(count(QStringLiteral("sync_guard")), 0);
    // The exact 64-bit integer and the real survived the text.
    EXPECT_EQ(rows(QStringLiteral("projects")).first().value(QStringLiteral("colorValue")).toLongLong(),
              9007199254740993LL);
    EXPECT_EQ(rows(QStringLiteral("inventory")).first().value(QStringLiteral("price")).toDouble(), 0.1);
    // The whole import counts as one change, however many tables and rows it touched, and
    // dataChanged does not move.
    EXPECT_EQ(store().changed.value(), changed + 1);
    EXPECT_EQ(store().dataChanged.value(), dataChanged);
}

TEST_F(BackupExportTest, ImportReplacesOnlyTheTablesTheDocumentHolds)
{
    addSampleData();
    const qint64 todos = count(QStringLiteral("todos"));
    // Without inventory rows to begin with, the zero expected after the import would prove
    // nothing.
    ASSERT_GT(count(QStringLiteral("inventory")), 0);
    // Three cases in one document: an empty list empties its table, a table the schema does not
    // know is passed over, and a list with one bad row still delivers its good one.
    const QJsonObject tables{
        {QStringLiteral("inventory"), QJsonArray()},
        {QStringLiteral("no_such_table"), QJsonArray{QJsonObject{{QStringLiteral("a"), 1}}}},
        {QStringLiteral("notes"), QJsonArray{QJsonObject{{QStringLiteral("text"), QStringLiteral("n")},
                                                         {QStringLiteral("uid"), QStringLiteral("u1")}},
                                             // a row that breaks a constraint is skipped, the rest goes in
                                             QJsonObject{{QStringLiteral("pinned"), 1}}}},
    };
    // Only the note u1 counts. Neither the row of the unknown table nor the note without a text is
    // included in the result.
    EXPECT_EQ(blockOn(BackupService::importString(text(tables))), 1);
    EXPECT_EQ(count(QStringLiteral("inventory")), 0);
    EXPECT_EQ(count(QStringLiteral("todos")), todos);
    EXPECT_TRUE(rowByUid(QStringLiteral("notes"), QStringLiteral("u1")));
    EXPECT_EQ(count(QStringLiteral("notes")), 1);
}

TEST_F(BackupExportTest, ANewerVersionsDocumentChangesNothing)
{
    addSampleData();
    const auto todos = rows(QStringLiteral("todos"));
    const auto inventory = rows(QStringLiteral("inventory"));
    // An unknown table is merely passed over, but an unknown column in a known table refuses the
    // whole document. The empty inventory list is there to show that: had any of the document been
    // applied, the inventory rows would be gone.
    const QJsonObject tables{
        {QStringLiteral("inventory"), QJsonArray()},
        {QStringLiteral("todos"),
         QJsonArray{QJsonObject{{QStringLiteral("title"), QStringLiteral("t")}, {QStringLiteral("futureColumn"), 1}}}},
    };
    EXPECT_EQ(errorOf(BackupService::importString(text(tables))), sync_ops::newerVersionMessage());
    EXPECT_EQ(rows(QStringLiteral("todos")), todos);
    EXPECT_EQ(rows(QStringLiteral("inventory")), inventory);
    EXPECT_EQ(count(QStringLiteral("sync_guard")), 0);
}

TEST_F(BackupExportTest, AFailureAfterTheFirstTableLeavesEveryTableAsBefore)
{
    addSampleData();
    sql([](Sql &s) { s.exec(QStringLiteral("INSERT INTO notes (text) VALUES ('kept')")); });
    const auto notes = rows(QStringLiteral("notes"));
    const auto todos = rows(QStringLiteral("todos"));
    // "notes" is replaced first; emptying "todos" then fails.
    sql([](Sql &s) {
        s.execScript(QStringLiteral(
            "CREATE TRIGGER fail_here BEFORE DELETE ON todos BEGIN SELECT RAISE(ABORT, 'injected failure'); END"));
    });
    const QJsonObject tables{
        {QStringLiteral("notes"), QJsonArray{QJsonObject{{QStringLiteral("text"), QStringLiteral("new")}}}},
        {QStringLiteral("todos"), QJsonArray()},
    };
    EXPECT_TRUE(errorOf(BackupService::importString(text(tables))).contains(QStringLiteral("injected failure")));
    EXPECT_EQ(rows(QStringLiteral("notes")), notes);
    EXPECT_EQ(rows(QStringLiteral("todos")), todos);
    EXPECT_EQ(count(QStringLiteral("sync_guard")), 0);

    // The next save of the user's is stamped and its deletion leaves a tombstone as usual.
    sql([](Sql &s) {
        s.execScript(QStringLiteral("DROP TRIGGER fail_here"));
        // The old updatedAt is given on purpose: normal stamping has to overwrite it. If the
        // failed import had left its guard behind, the value would stay as written.
        s.exec(QStringLiteral("INSERT INTO todos (title, uid, updatedAt) VALUES ('mine', 'mine', '2000-01-01')"));
    });
    EXPECT_NE(rowByUid(QStringLiteral("todos"), QStringLiteral("mine"))->value(QStringLiteral("updatedAt")),
              QStringLiteral("2000-01-01"));
    sql([](Sql &s) { s.exec(QStringLiteral("DELETE FROM todos WHERE uid = 'mine'")); });
    // Exactly one, from the deletion just made. The import that was rolled back left none of its
    // own.
    EXPECT_EQ(count(QStringLiteral("tombstones")), 1);
}

TEST_F(BackupExportTest, BadInputGivesTheDecodersErrorOrTheNotAnExportText)
{
    // The expected text is taken from Qt's own parser, so the test does not depend on how a Qt
    // version words its errors.
    QJsonParseError parse;
    QJsonDocument::fromJson("{not json", &parse);
    const QString decoderError = parse.errorString();
    EXPECT_EQ(errorOf(BackupService::importString("{not json")), decoderError);
    EXPECT_EQ(errorOf(SyncMerge::mergeText("{not json")), decoderError);
    // The right app name alone is not enough: a document without "tables" is refused as well, and
    // so is valid JSON whose top level is a list.
    EXPECT_EQ(errorOf(BackupService::importString("{\"app\":\"VexoPortal\"}")),
              QStringLiteral("Not a VeXo Portal export file."));
    EXPECT_EQ(errorOf(BackupService::importString("[1,2]")), QStringLiteral("Not a VeXo Portal export file."));
    // The merge words its refusal differently: it speaks of an export, the import of an export
    // file.
    EXPECT_EQ(errorOf(SyncMerge::mergeDataset(QJsonObject{{QStringLiteral("app"), QStringLiteral("x")}})),
              QStringLiteral("Not a VeXo Portal export."));
    EXPECT_EQ(count(QStringLiteral("sync_guard")), 0);
}

TEST_F(BackupExportTest, SecretsNeverLeaveInTheExport)
{
    // All these keys share one value, so a single search through the raw bytes of the document
    // covers them all.
    for (const QString &key : {QStringLiteral("ai_key_openai"), QStringLiteral("ai_key_anthropic"),
                               QStringLiteral("stt_key"), QStringLiteral("steamgriddb_key"), QStringLiteral("tmdb_key"),
                               QStringLiteral("sync_code"), QStringLiteral("sync_code_client")})
        setSettingRow(key, QStringLiteral("secret"), QStringLiteral("2026-01-01T00:00:00.000"));
    // An ordinary setting beside the secrets shows that the filter drops chosen keys and not the
    // whole table.
    setSettingRow(QStringLiteral("currency"), QStringLiteral("USD"), QStringLiteral("2026-01-01T00:00:00.000"));
    const QByteArray doc = blockOn(BackupService::exportString());
    EXPECT_FALSE(doc.contains("secret"));
    const QJsonArray settings = tablesOf(doc).value(QStringLiteral("settings")).toArray();
    // One row left means the secret settings are missing altogether, key included, and not just
    // blanked.
    ASSERT_EQ(settings.size(), 1);
    EXPECT_EQ(settings.first().toObject().value(QStringLiteral("key")).toString(), QStringLiteral("currency"));
}

TEST_F(BackupExportTest, ImportsKeepThisDevicesKeysAddressesAndSecrets)
{
    const QString t = QStringLiteral("2026-01-01T00:00:00.000");
    const QString later = QStringLiteral("2026-06-01T00:00:00.000");
    // Builds the document of another device. Its rows are stamped June while this device's are
    // stamped January, so a newer time alone must not let a device-bound key in.
    auto otherSide = [&] {
        QJsonArray settings;
        for (const auto &[k, v] : {std::pair{"sync_host", "a-host"},
                                   {"theme_mode", "dark"},
                                   {"ai_base_ollama", "http://a"},
                                   {"folder_sync_dir", "/a"},
                                   {"tmdb_key", "a-secret"},
                                   {"currency", "USD"}})
            settings.append(QJsonObject{{QStringLiteral("key"), QString::fromLatin1(k)},
                                        {QStringLiteral("value"), QString::fromLatin1(v)},
                                        {QStringLiteral("updatedAt"), later}});
        return text(QJsonObject{{QStringLiteral("settings"), settings}});
    };
    // Resets the settings before each kind of import. theme_mode and tmdb_key are left out on
    // purpose, to check that an import does not introduce such keys where there were none.
    auto prepare = [&] {
        clearAll();
        setSettingRow(QStringLiteral("sync_host"), QStringLiteral("b-host"), t);
        setSettingRow(QStringLiteral("ai_base_ollama"), QStringLiteral("http://b"), t);
        setSettingRow(QStringLiteral("folder_sync_dir"), QStringLiteral("/b"), t);
        setSettingRow(QStringLiteral("steamgriddb_key"), QStringLiteral("b-secret"), t);
    };

    prepare();
    EXPECT_EQ(blockOn(BackupService::importSynced(otherSide())), 1); // only currency goes in
    EXPECT_EQ(setting(QStringLiteral("sync_host")), QStringLiteral("b-host"));
    EXPECT_EQ(setting(QStringLiteral("theme_mode")), std::nullopt); // absent before, absent after
    EXPECT_EQ(setting(QStringLiteral("ai_base_ollama")), QStringLiteral("http://b"));
    EXPECT_EQ(setting(QStringLiteral("folder_sync_dir")), QStringLiteral("/b"));
    // The incoming document does not mention this key at all. Clearing the settings table before
    // filling it would have lost it.
    EXPECT_EQ(setting(QStringLiteral("steamgriddb_key")), QStringLiteral("b-secret"));
    EXPECT_EQ(setting(QStringLiteral("tmdb_key")), std::nullopt);
    EXPECT_EQ(setting(QStringLiteral("currency")), QStringLiteral("USD"));

    // The file import keeps them all alike: no file steers this device.
    prepare();
    const QString file = QDir(m_tmp->path()).filePath(QStringLiteral("in.json"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(otherSide());
    // Closing writes out the buffered bytes. importJson opens the file by its path and might
    // otherwise read it short.
    f.close();
    EXPECT_EQ(blockOn(BackupService::importJson(file)), 1);
    EXPECT_EQ(setting(QStringLiteral("sync_host")), QStringLiteral("b-host"));
    EXPECT_EQ(setting(QStringLiteral("theme_mode")), std::nullopt);
    EXPECT_EQ(setting(QStringLiteral("currency")), QStringLiteral("USD"));
    EXPECT_EQ(setting(QStringLiteral("ai_base_ollama")), QStringLiteral("http://b"));
    EXPECT_EQ(setting(QStringLiteral("folder_sync_dir")), QStringLiteral("/b"));
    EXPECT_EQ(setting(QStringLiteral("steamgriddb_key")), QStringLiteral("b-secret"));
    EXPECT_EQ(setting(QStringLiteral("tmdb_key")), std::nullopt);
    // Both imports ran in this test and each took its snapshot first, under a name of its own, so
    // the second did not replace the first.
    EXPECT_EQ(QDir(BackupService::snapshotDir()).entryList(QDir::Files).size(), 2); // one per import
}

// A document whose "tables" holds something other than lists of row objects is refused whole by
// the replacing import and by the merge, naming the member, before anything changes.
struct MalformedCase {
    // Part of the test's name, where GoogleTest accepts only letters, digits and underscores and
    // wants every case to differ.
    const char *name;
    const char *tables; // the "tables" object as JSON text
    const char *member; // the member the refusal names
};

// WithParamInterface adds just the parameter. TestWithParam would bring in a second
// ::testing::Test base next to the one the fixture already has.
class MalformedDocumentTest : public BackupExportTest, public ::testing::WithParamInterface<MalformedCase> {};

TEST_P(MalformedDocumentTest, IsRefusedWholeByImportAndMerge)
{
    const MalformedCase c = GetParam();
    addSampleData();
    sql([](Sql &s) {
        s.exec(QStringLiteral("INSERT INTO notes (text, uid, updatedAt) VALUES ('Kept', 'n1', '2026-01-01')"));
    });
    const auto notes = rows(QStringLiteral("notes"));
    const auto todos = rows(QStringLiteral("todos"));
    const auto settings = rows(QStringLiteral("settings"), QStringLiteral("key"));
    // The document is glued together as text so that each shape arrives exactly as the case spells
    // it. For the list row this gives {"app":"VexoPortal","tables":{"notes":[["text","x"]]}}.
    const QByteArray doc = QByteArray(R"({"app":"VexoPortal","tables":)") + c.tables + "}";
    const QString member = QString::fromLatin1(c.member);

    // Import and merge open the refusal with different sentences but must name the same member.
    EXPECT_EQ(errorOf(BackupService::importString(doc)),
              sync_ops::malformedMessage(sync_ops::notAnExportFileMessage(), member));
    EXPECT_EQ(errorOf(SyncMerge::mergeText(doc)), sync_ops::malformedMessage(sync_ops::notAnExportMessage(), member));
    // mergeDataset takes the parsed object instead of text. The sentence is written out in full
    // here, so that malformedMessage itself is checked and not only compared with its own output.
    EXPECT_EQ(errorOf(SyncMerge::mergeDataset(QJsonDocument::fromJson(doc).object())),
              QStringLiteral("Not a VeXo Portal export: \"%1\" is not a list of records.").arg(member));
    EXPECT_EQ(rows(QStringLiteral("notes")), notes);
    EXPECT_EQ(rows(QStringLiteral("todos")), todos);
    EXPECT_EQ(rows(QStringLiteral("settings"), QStringLiteral("key")), settings);
    EXPECT_EQ(count(QStringLiteral("sync_guard")), 0);
}

// The last case sets a limit to the tolerance for unknown tables: one that holds a list of row
// objects is passed over, but one that is null refuses the whole document.
INSTANTIATE_TEST_SUITE_P(
    Shapes, MalformedDocumentTest,
    ::testing::Values(MalformedCase{"a_table_as_an_object",
                                    R"({"todos":[{"uid":"t9","title":"new","updatedAt":"2030-01-01"}],"notes":{}})",
                                    "notes"},
                      MalformedCase{"a_row_that_is_a_number", R"({"todos":[],"notes":[{"text":"x"},1]})", "notes"},
                      MalformedCase{"a_row_that_is_a_list", R"({"notes":[["text","x"]]})", "notes"},
                      MalformedCase{"settings_as_text", R"({"settings":"sync_host=x"})", "settings"},
                      MalformedCase{"an_unknown_table_as_null", R"({"todos":[],"zz_future":null})", "zz_future"}),
    vexo::test::caseName);

TEST_F(BackupExportTest, ASettingWithoutAKeyIsNeverStored)
{
    clearAll();
    // The key is missing, null, empty and a number in turn, and proper text only in the last row.
    // That row alone may be stored, hence the 1 expected from both the import and the merge.
    const QJsonObject tables{
        {QStringLiteral("settings"),
         QJsonArray{
             QJsonObject{{QStringLiteral("value"), QStringLiteral("no key")}},
             QJsonObject{{QStringLiteral("key"), QJsonValue()}, {QStringLiteral("value"), QStringLiteral("null")}},
             QJsonObject{{QStringLiteral("key"), QString()}, {QStringLiteral("value"), QStringLiteral("empty")}},
             QJsonObject{{QStringLiteral("key"), 7}, {QStringLiteral("value"), QStringLiteral("number")}},
             QJsonObject{{QStringLiteral("key"), QStringLiteral("currency")},
                         {QStringLiteral("value"), QStringLiteral("EUR")},
                         {QStringLiteral("updatedAt"), QStringLiteral("2026-06-01T00:00:00.000")}}}},
    };
    EXPECT_EQ(blockOn(BackupService::importString(text(tables))), 1);
    EXPECT_EQ(count(QStringLiteral("settings")), 1);
    // Emptied again so that the setting found at the end can only have come from the merge.
    clearAll();
    EXPECT_EQ(blockOn(SyncMerge::mergeText(text(tables))).changes, 1);
    EXPECT_EQ(count(QStringLiteral("settings")), 1);
    EXPECT_EQ(setting(QStringLiteral("currency")), QStringLiteral("EUR"));
}

// Every snapshot has a name of its own, to the second and numbered within one: a merge that
// deleted everything followed by another within the same second keeps the way back.
TEST_F(BackupExportTest, SnapshotsHaveANameEachAndTheThreeNewestStay)
{
    // This stamp stops at the minute and cuts the seconds off without rounding: 09:07:59 gives
    // 0907. The snapshot names below go down to the second.
    EXPECT_EQ(BackupService::_stamp(QDateTime(QDate(2026, 3, 5), QTime(9, 7, 59))), QStringLiteral("2026-03-05_0907"));
    // The clock stands still until it is advanced, so the three snapshots of the loop fall into
    // the same second and need the numbers.
    auto clock = fixClock(QDateTime(QDate(2026, 3, 5), QTime(9, 0)));
    const QDir dir(BackupService::snapshotDir());
    // The test puts a file there before any snapshot has been taken, so it has to create the
    // folder itself.
    QDir().mkpath(dir.path());
    QFile older(dir.filePath(QStringLiteral("pre-sync-2026-03-05_0859.json"))); // as older versions named them
    ASSERT_TRUE(older.open(QIODevice::WriteOnly));
    older.close();
    sql([](Sql &s) { s.exec(QStringLiteral("INSERT INTO todos (title) VALUES ('first')")); });
    for (int i = 0; i < 3; ++i)
        blockOn(BackupService::preSyncSnapshot());
    // Four files were made and three stay: the one from 08:59 is the oldest and goes. In name
    // order "-2" and "-3" come before the unnumbered first one, because "-" sorts before ".".
    EXPECT_EQ(dir.entryList(QDir::Files, QDir::Name), (QStringList{QStringLiteral("pre-sync-2026-03-05_090000-2.json"),
                                                                   QStringLiteral("pre-sync-2026-03-05_090000-3.json"),
                                                                   QStringLiteral("pre-sync-2026-03-05_090000.json")}));
    clock->advanceMs(30'000);
    blockOn(BackupService::preSyncSnapshot());
    // The file that goes now is the unnumbered 090000, the first of its second, although it sorts
    // last among the three. Age therefore cannot be read from plain name order: the missing number
    // has to count as the lowest.
    EXPECT_EQ(dir.entryList(QDir::Files, QDir::Name), (QStringList{QStringLiteral("pre-sync-2026-03-05_090000-2.json"),
                                                                   QStringLiteral("pre-sync-2026-03-05_090000-3.json"),
                                                                   QStringLiteral("pre-sync-2026-03-05_090030.json")}));
    // A snapshot is an export document of this database.
    const QByteArray snap = readFile(dir.filePath(QStringLiteral("pre-sync-2026-03-05_090030.json")));
    EXPECT_EQ(tablesOf(snap).value(QStringLiteral("todos")).toArray().size(), count(QStringLiteral("todos")));
}

TEST_F(BackupExportTest, ASnapshotThatCannotBeWrittenStopsTheImport)
{
    addSampleData();
    const auto todos = rows(QStringLiteral("todos"));
    // A file where the snapshot folder should be.
    QFile blocker(BackupService::snapshotDir());
    // Works only while the folder does not exist yet, so no snapshot may be taken before this
    // point.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QByteArray doc = text(QJsonObject{{QStringLiteral("todos"), QJsonArray()}});
    EXPECT_TRUE(
        errorOf(BackupService::importSynced(doc)).startsWith(QStringLiteral("Could not save a pre-sync snapshot: ")));
    const QString file = QDir(m_tmp->path()).filePath(QStringLiteral("in.json"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(doc);
    f.close();
    EXPECT_TRUE(
        errorOf(BackupService::importJson(file)).startsWith(QStringLiteral("Could not save a pre-sync snapshot: ")));
    EXPECT_EQ(rows(QStringLiteral("todos")), todos);
    blockOn(BackupService::preSyncSnapshot()); // never throws
}

TEST_F(BackupExportTest, ExportJsonWritesTheFileAndCountsItsRows)
{
    clearAll();
    addSampleData();
    const QString file = QDir(m_tmp->path()).filePath(QStringLiteral("out.json"));
    EXPECT_EQ(blockOn(BackupService::exportJson(file)), 5);
    EXPECT_EQ(tablesOf(readFile(file)).value(QStringLiteral("todos")).toArray().size(), 2);
    // The export does not create missing parent folders; it fails with a message.
    EXPECT_FALSE(errorOf(BackupService::exportJson(QDir(m_tmp->path()).filePath(QStringLiteral("no/such/dir/x.json"))))
                     .isEmpty());
}

TEST_F(BackupExportTest, ALargeExportReachesItsFileInPiecesThatMakeTheSameDocument)
{
    clearAll();
    addSampleData();
    // About 6 MB of notes: several pieces.
    sql([](Sql &s) {
        // One transaction for all 3000 inserts spares a commit per row.
        Transaction tx(s);
        const QString body = QString(2000, QLatin1Char('x'));
        // The number at the end makes each row different, so a piece that was lost, repeated or
        // swapped would show in the comparison.
        for (int i = 0; i < 3000; ++i)
            s.exec(QStringLiteral("INSERT INTO notes (text) VALUES (?)"), {body + QString::number(i)});
        tx.commit();
    });
    // Both exports get the same time, otherwise the two documents could not be compared byte for
    // byte.
    const QString at = QStringLiteral("2026-05-14T12:00:00.000");
    const sync_ops::KeyFilter secret = [](const QString &key) { return sync_keys::isSecretKey(key); };
    QList<qsizetype> pieces;
    QByteArray joined;
    qint64 streamedRows = 0, wholeRows = 0;
    const bool written = sql([&](Sql &s) {
        return sync_ops::writeExportDocument(
            s, at, secret,
            [&](QByteArrayView piece) {
                pieces << piece.size();
                // The view does not own its bytes, so they are copied during the call.
                joined.append(piece);
                return true;
            },
            &streamedRows);
    });
    const QByteArray whole = sql([&](Sql &s) { return sync_ops::exportDocument(s, at, secret, &wholeRows); });
    EXPECT_TRUE(written);
    EXPECT_EQ(joined, whole);
    EXPECT_EQ(streamedRows, wholeRows);
    // 6,000,000 characters of notes divided by 1,048,576 bytes is about 5.7, so pieces of roughly
    // one mebibyte have to number at least five.
    EXPECT_GE(pieces.size(), 5);
    // A piece may run somewhat past one mebibyte: the limit is 1,048,576 + 65,536 = 1,114,112
    // bytes. This bound is what shows that a large table is not handed over in one go.
    EXPECT_LE(*std::max_element(pieces.cbegin(), pieces.cend()), (1 << 20) + (64 << 10));

    // A sink that fails stops the export there.
    int calls = 0;
    EXPECT_FALSE(sql([&](Sql &s) {
        // Accepts the first piece and refuses the second. A count that stays at 2 shows that the
        // sink is not called again after a refusal.
        return sync_ops::writeExportDocument(s, at, secret, [&](QByteArrayView) { return ++calls < 2; });
    }));
    EXPECT_EQ(calls, 2);
    const QString file = QDir(m_tmp->path()).filePath(QStringLiteral("out.json"));
    EXPECT_EQ(blockOn(BackupService::exportJson(file)), wholeRows);
    // Only the tables are compared here, since exportJson is not given the fixed time used above.
    EXPECT_EQ(tablesOf(readFile(file)), tablesOf(whole));
}
