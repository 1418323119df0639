// The Settings page: what it loads, its cards and their collapsing, and the Data tools card.
#include "core/iso_time.h"
#include "core/ops/todo_ops.h"
#include "core/settings/dashboard_settings.h"
#include "core/settings/events_settings.h"
#include "core/settings/finance_settings.h"
#include "core/settings/setting_store.h"
#include "core/settings/settings_page_settings.h"
#include "core/settings/sync_settings.h"
#include "services/backup.h"
#include "services/sync_keys.h"
#include "services/sync_merge.h"
#include "services/sync_pause.h"
#include "settings_test_kit.h"
#include "support/backup_service_probe.h"
#include "support/change_notices.h"
#include "ui/settings/appearance_card.h"
#include "ui/settings/data_tools_card.h"
#include "ui/settings/settings_card.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

using namespace vexo;
using namespace vexo::test;

namespace {

// Runs the whole Settings page: when it loads, how its cards collapse, how stored times are
// worded, and the export, import and restore of the Data tools card. A rise in page->loads() shows
// that a change reached the page, and snapshot() shows what it then holds. The fixture answers the
// file pickers and the question, and notes the exit code: a test sets nextPath and answer before
// it starts a tool, then reads pickerTitles, asked and exitCode. A load that must not come gives
// no sign, so those checks let the event loop run for 50 ms first.
class SettingsPage : public SettingsTest {
protected:
    // Counts in the database and not through the page, so it shows what an import really left
    // behind.
    qint64 todoCount()
    {
        return sql([](Sql &s) { return s.scalar(QStringLiteral("SELECT COUNT(*) FROM todos")).toLongLong(); });
    }
    void addTodo(const QString &title)
    {
        Todo t;
        t.title = title;
        blockOn(ops::saveTodo(store(), t));
    }
    QString tmpFile(const QString &name) const { return QDir(m_tmp->path()).filePath(name); }
};

// The page loads again for what another device changed of what its cards show, and for nothing
// else: not for its own writes (a name typed key by key), a merge that changed nothing, or a
// merged setting no card shows.
TEST_F(SettingsPage, AMergeLoadsThePageOnlyForWhatItsCardsShow)
{
    auto page = openPage();
    auto *appearance = qobject_cast<AppearanceCard *>(page->card(QStringLiteral("appearance"))->body());
    ASSERT_TRUE(appearance);
    // Opening the page loads it too, so later counts are measured from here.
    const int loads = page->loads();
    // Exported before the name is typed, so merging it back brings nothing newer than the store
    // and must announce no change.
    const QByteArray same = blockOn(BackupService::exportString());
    // Merges one setting as another device would send it and returns the change names announced.
    // Its time lies an hour ahead, so it counts as newer than the stored value and wins.
    const auto merge = [&](const QString &key, const QString &value) {
        const QString ahead =
            QDateTime::currentDateTimeUtc().addSecs(3600).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
        const QJsonArray settings{QJsonObject{
            {QStringLiteral("key"), key}, {QStringLiteral("value"), value}, {QStringLiteral("updatedAt"), ahead}}};
        ChangeNotices notices(store());
        blockOn(SyncMerge::mergeText(
            QJsonDocument(QJsonObject{{QStringLiteral("tables"), QJsonObject{{QStringLiteral("settings"), settings}}}})
                .toJson()));
        return notices.named;
    };

    QTest::keyClicks(appearance->nameField(), QStringLiteral("Ann"));
    ASSERT_TRUE(waitFor([&] { return test::storedText(dash_settings::kUserName) == QStringLiteral("Ann"); }));
    ChangeNotices inStep(store());
    blockOn(SyncMerge::mergeText(same));
    EXPECT_TRUE(inStep.named.isEmpty());
    // The savings value does change and is announced once under its own name, but no card shows
    // it, so the load count must stay.
    EXPECT_EQ(merge(fin::kSavings.name(), QStringLiteral("1200")), QList<QStringList>{{fin::kSavings.change()}});
    QTest::qWait(50);
    EXPECT_EQ(page->loads(), loads);

    EXPECT_EQ(merge(dash_settings::kUserName.name(), QStringLiteral("Robin")),
              QList<QStringList>{{dash_settings::kUserName.change()}});
    // One merge of a shown setting gives exactly one load.
    ASSERT_TRUE(waitFor([&] { return page->loads() == loads + 1; }));
    EXPECT_EQ(page->snapshot().userName, QStringLiteral("Robin"));
    EXPECT_EQ(appearance->nameField()->text(), QStringLiteral("Robin")); // what was typed had been stored
}

// What the services write while the page is open shows at once; what its own controls write (a
// name typed key by key) loads nothing; what another section wrote while the page was hidden is
// there when it is shown again.
TEST_F(SettingsPage, ServiceWritesShowAtOnceAndItsOwnWritesLoadNothing)
{
    auto page = openPage();
    auto *appearance = qobject_cast<AppearanceCard *>(page->card(QStringLiteral("appearance"))->body());
    ASSERT_TRUE(appearance);
    const QString at = QStringLiteral("2026-12-03T14:05:00.000");
    // Each row pairs a write with the snapshot field that must show it. The first three come back
    // as stored, while the calendar time is expected in its formatted form.
    const struct {
        const char *name;
        std::function<void()> write;
        std::function<QString(const SettingsSnapshot &)> shown;
        QString expected;
    } services[] = {
        {"a backup", [&] { blockOn(settings::set(sync_keys::kBackupLast, at)); },
         [](const SettingsSnapshot &s) { return s.backupLast; }, at},
        {"a sync", [&] { blockOn(settings::set(sync_settings::kLast, at + QStringLiteral("|merged"))); },
         [](const SettingsSnapshot &s) { return s.syncLast; }, at + QStringLiteral("|merged")},
        {"a pause after a restore", [] { blockOn(sync_pause::pause(sync_pause::Reason::restore)); },
         [](const SettingsSnapshot &s) { return s.syncPaused; }, QStringLiteral("restore")},
        {"a calendar refresh", [&] { blockOn(settings::set(kGCalLast, at)); },
         [](const SettingsSnapshot &s) { return s.gcalLast; }, fmtGcalLast(parseLocalIso(at))},
    };
    for (const auto &c : services) {
        SCOPED_TRACE(c.name);
        // Taken anew for each row. The wait asks for a rise and not for exactly one load.
        const int loads = page->loads();
        c.write();
        ASSERT_TRUE(waitFor([&] { return page->loads() > loads; }));
        EXPECT_EQ(c.shown(page->snapshot()), c.expected);
    }

    const int loads = page->loads();
    QTest::keyClicks(appearance->nameField(), QStringLiteral("Bo"));
    ASSERT_TRUE(waitFor([&] { return test::storedText(dash_settings::kUserName) == QStringLiteral("Bo"); }));
    QTest::qWait(50);
    EXPECT_EQ(page->loads(), loads);
    EXPECT_EQ(appearance->nameField()->text(), QStringLiteral("Bo"));

    page->hide();
    // A change made while the page is hidden loads nothing yet; showing the page makes up for it
    // with a single load.
    blockOn(settings::set(dash_settings::kUserName, QStringLiteral("Cy")));
    QTest::qWait(50);
    EXPECT_EQ(page->loads(), loads);
    page->show();
    ASSERT_TRUE(waitFor([&] { return page->loads() == loads + 1; }));
    EXPECT_EQ(appearance->nameField()->text(), QStringLiteral("Cy"));
}

TEST_F(SettingsPage, MissingSettingsLoadTheirDefaultsAndTheOrderSkipsWhatItCannotUse)
{
    // Of these entries only gaming can be used, and only once: the dashboard has no place in the
    // order, and foo is no section.
    test::storeText(settings_page::kSectionOrder, QStringLiteral(" gaming,dashboard,gaming,foo"));
    const SettingsSnapshot s = blockOn(loadSettingsPage());
    EXPECT_TRUE(s.syncLive);
    EXPECT_FALSE(s.syncAuto);
    EXPECT_EQ(s.backupFreq, QStringLiteral("daily"));
    EXPECT_EQ(s.localIp, QStringLiteral("192.168.1.23"));
    EXPECT_EQ(s.pairingCode, QString()); // not read before a card that shows it is used
    // The same load with Ask::background does fetch the pairing code, which has six characters.
    EXPECT_EQ(blockOn(loadSettingsPage(Ask::background)).pairingCode.size(), 6);
    EXPECT_EQ(s.dataDir, dataDir());
    // Gaming comes first and the fifteen sections the stored text did not name follow in their
    // usual order, which makes sixteen.
    ASSERT_EQ(s.order.size(), 16);
    EXPECT_EQ(s.order.first(), PortalSection::gaming);
    QList<PortalSection> rest;
    for (PortalSection p : allSections())
        if (p != PortalSection::dashboard && p != PortalSection::gaming)
            rest << p;
    EXPECT_EQ(s.order.mid(1), rest);
    EXPECT_TRUE(s.gcalLast.isEmpty());
}

TEST(SettingsText, LastSyncLastBackupAndExportName)
{
    // The stored text is a time, then a bar and what happened. Without a bar, or with nothing
    // after it, the time stands alone; if the first part is no time, the text is shown as stored.
    // The day comes before the month: 2026-12-03 gives 3/12.
    const struct {
        QString stored, shown;
    } syncs[] = {
        {QStringLiteral("2026-12-03T14:05:00.000|pulled from 192.168.1.23"),
         QStringLiteral("3/12 14:05 \u2014 pulled from 192.168.1.23")},
        {QStringLiteral("2026-12-03T14:05:00.000"), QStringLiteral("3/12 14:05")},
        {QStringLiteral("2026-01-09T08:00:00.000|"), QStringLiteral("9/1 08:00")},
        {QStringLiteral("yesterday|merged"), QStringLiteral("yesterday|merged")},
    };
    for (const auto &c : syncs)
        EXPECT_EQ(fmtSyncLast(c.stored), c.shown) << c.stored.toStdString();
    EXPECT_EQ(fmtLastBackup(QStringLiteral("2026-12-03T14:05:00.000")), QStringLiteral("3 Dec 2026 \u00B7 14:05"));
    EXPECT_EQ(fmtLastBackup(QStringLiteral("soon")), QStringLiteral("soon"));
    EXPECT_EQ(exportFileName(QDate(2026, 12, 3)), QStringLiteral("vexo-portal-export-2026-12-03.json"));
    // Empty pieces are dropped but blanks are kept, so the text gives three keys and the last one
    // begins with a space.
    EXPECT_EQ(parseShut(QStringLiteral("sync,,x y, lock")),
              (QStringList{QStringLiteral("sync"), QStringLiteral("x y"), QStringLiteral(" lock")}));
}

TEST_F(SettingsPage, SeventeenCardsInOrderEachWithItsOwnControls)
{
    auto page = openPage();
    ASSERT_EQ(page->cards().size(), 17);
    const QStringList keys = {"sections",  "appearance",    "options",   "data",        "sync",      "folder_sync",
                              "assistant", "transcription", "tags",      "lock",        "templates", "importing",
                              "gcal",      "flutter",       "shortcuts", "diagnostics", "datadir"};
    // The key list fixes the order of the cards, and each body must hold at least one widget, so a
    // card without content fails by name.
    for (int i = 0; i < 17; ++i) {
        EXPECT_EQ(page->cards()[i]->key(), keys[i]);
        EXPECT_TRUE(page->cards()[i]->isOpen());
        EXPECT_FALSE(page->cards()[i]->body()->findChildren<QWidget *>().isEmpty()) << keys[i].toStdString();
    }
    EXPECT_EQ(page->card(QStringLiteral("tags"))->title(), QStringLiteral("Categories & tags"));
    EXPECT_NE(page->card(QStringLiteral("shortcuts"))->body()->metaObject()->className(), nullptr);
    // Compared by class name, which the meta-object gives with its namespace, so the test does not
    // need the type itself.
    EXPECT_STREQ(page->card(QStringLiteral("shortcuts"))->body()->metaObject()->className(), "vexo::HotkeyList");
    EXPECT_EQ(page->card(QStringLiteral("lock"))->body()->objectName(), QStringLiteral("lockCard"));
    // Both ways lead to the same object, so the tests below may drive dataTools() directly.
    EXPECT_EQ(page->card(QStringLiteral("data"))->body(), page->dataTools());
}

TEST_F(SettingsPage, CollapsingStoresTheSetAsADataChangeAndKeepsUnknownKeys)
{
    // `gone` is the key of no card. It must stay in the stored list through every later write.
    test::storeText(settings_page::kShut, QStringLiteral("gone,sync"));
    auto page = openPage();
    ASSERT_TRUE(waitFor([&] { return !page->card(QStringLiteral("sync"))->isOpen(); }));
    EXPECT_EQ(page->shut(), (QStringList{QStringLiteral("gone"), QStringLiteral("sync")}));
    EXPECT_TRUE(page->card(QStringLiteral("data"))->isOpen());

    const int dataChanges = store().dataChanged.value();
    SettingsCard *data = page->card(QStringLiteral("data"));
    QTest::mouseClick(data->toggleButton(), Qt::LeftButton);
    EXPECT_FALSE(data->isOpen()); // at once, before the write lands
    ASSERT_TRUE(waitFor([&] { return store().dataChanged.value() > dataChanges; }));
    // The newly closed card is added at the end, and the entries already there keep their order.
    EXPECT_EQ(test::storedText(settings_page::kShut), QStringLiteral("gone,sync,data"));
    EXPECT_TRUE(test::storedText(sync_keys::kDataRev).has_value());
    // isVisibleTo asks about the card alone, so the result does not depend on the card being on
    // screen.
    EXPECT_TRUE(data->findChild<QWidget *>(QStringLiteral("settingsCardLine"))->isVisibleTo(data));
    EXPECT_FALSE(data->body()->isVisibleTo(data));
    // The chevron reaches its closing angle of -90 only when the animation has ended.
    ASSERT_TRUE(waitFor([&] { return !data->animating(); }));
    EXPECT_DOUBLE_EQ(data->chevron()->angle(), -90.0);

    blockOn(page->toggleBlock(QStringLiteral("sync")));
    EXPECT_TRUE(page->card(QStringLiteral("sync"))->isOpen());
    // Opening a card takes out its own key and no other: `gone,sync,data` becomes `gone,data`.
    EXPECT_EQ(test::storedText(settings_page::kShut), QStringLiteral("gone,data"));
}

TEST_F(SettingsPage, ExportNamesTheLocalDayAndCountsTheRows)
{
    // At 23:30 local time it is already the next day in UTC for zones west of Greenwich, so the
    // file name there tells which day was used.
    fixClock(QDateTime(QDate(2026, 12, 3), QTime(23, 30)));
    addTodo(QStringLiteral("one"));
    auto page = openPage();
    nextPath = tmpFile(QStringLiteral("out.json"));
    blockOn(page->dataTools()->exportJson());
    EXPECT_EQ(pickerTitles.value(0), QStringLiteral("Export VeXo Portal data"));
    EXPECT_EQ(suggestedName, QStringLiteral("vexo-portal-export-2026-12-03.json"));
    ASSERT_TRUE(page->lastMessage().startsWith(QStringLiteral("Exported ")));
    // Only the start and the end of the message are compared; the number between them counts the
    // rows of all exported tables.
    EXPECT_TRUE(page->lastMessage().endsWith(QStringLiteral(" rows to ") + nextPath +
                                             QStringLiteral(". API keys and pairing codes are not included.")))
        << page->lastMessage().toStdString();
    EXPECT_TRUE(QFile::exists(nextPath));

    // A cancelled save dialog shows nothing.
    page->say(QString());
    // An empty path is what a cancelled dialog gives. The message was cleared just before, so an
    // empty one afterwards means that the export said nothing.
    nextPath.clear();
    blockOn(page->dataTools()->exportJson());
    EXPECT_TRUE(page->lastMessage().isEmpty());
}

TEST_F(SettingsPage, ImportAsksThenBacksUpReplacesAndReloads)
{
    addTodo(QStringLiteral("exported"));
    const QString file = tmpFile(QStringLiteral("export.json"));
    blockOn(BackupService::exportJson(file));
    addTodo(QStringLiteral("made later"));
    const QString backups = tmpFile(QStringLiteral("backups"));
    QDir().mkpath(backups);
    // The folder has to be set before the import, as the backup made first goes there.
    test::storeText(sync_keys::kBackupDir, backups);
    auto page = openPage();
    const int loads = page->loads();

    nextPath = file;
    answer = false;
    blockOn(page->dataTools()->importJson());
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].title, QStringLiteral("Import & replace?"));
    EXPECT_EQ(asked[0].text, kImportQuestion);
    EXPECT_EQ(asked[0].label, QStringLiteral("Import"));
    EXPECT_EQ(todoCount(), 2); // declined: nothing happened
    // Declining stops before the backup too: the question comes ahead of all the work.
    EXPECT_TRUE(QDir(backups).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());

    answer = true;
    blockOn(page->dataTools()->importJson());
    EXPECT_EQ(todoCount(), 1);
    EXPECT_TRUE(page->lastMessage().startsWith(QStringLiteral("Imported ")));
    EXPECT_TRUE(page->lastMessage().endsWith(QStringLiteral(" rows.")));
    // Loaded again for the import, and for the backup made before it (the time the page shows).
    EXPECT_GE(page->loads(), loads + 1);
    EXPECT_TRUE(waitFor([&] { return page->snapshot().backupLast == test::storedText(sync_keys::kBackupLast); }));
    // Without this check, two empty times would also have satisfied the comparison above.
    EXPECT_FALSE(page->snapshot().backupLast.isEmpty());
    // The data before the import is kept in a backup.
    const QStringList made = QDir(backups).entryList({QStringLiteral("VexoPortal-backup-*")}, QDir::Dirs);
    ASSERT_EQ(made.size(), 1);
    EXPECT_TRUE(QFile::exists(QDir(backups).filePath(made[0] + QStringLiteral("/vexo_portal.db"))));
}

TEST_F(SettingsPage, AFileWithoutTablesChangesNothingAndThePageShowsNoPause)
{
    addTodo(QStringLiteral("kept"));
    const QString file = tmpFile(QStringLiteral("other.json"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // This is valid JSON without a `tables` object, so it is refused for its content and not for
    // its syntax.
    f.write(R"({"app": "Something else", "rows": []})");
    f.close();
    auto page = openPage();
    const int loads = page->loads();
    nextPath = file;
    ChangeNotices notices(store());
    blockOn(page->dataTools()->importJson());
    EXPECT_EQ(page->lastMessage(), QStringLiteral("Import failed: Not a VeXo Portal export file."));
    EXPECT_EQ(todoCount(), 1);
    // Sync was paused for the import and is no more: the page, which shows the pause, read that
    // again, and read for nothing else.
    ASSERT_FALSE(notices.named.isEmpty());
    // Every notice may name the pause setting and nothing else. The assert before the loop
    // matters, because an empty list would pass it unnoticed.
    for (const QStringList &named : notices.named)
        EXPECT_EQ(named, QStringList{sync_settings::kPaused.change()});
    EXPECT_TRUE(waitFor([&] { return page->loads() > loads && page->snapshot().syncPaused.isEmpty(); }));
}

TEST_F(SettingsPage, RestoreAsksAndAFolderWithoutADatabaseKeepsTheAppRunning)
{
    auto page = openPage();
    // The folder exists but is empty, so the restore is asked about, confirmed, and then fails on
    // the missing database.
    const QString folder = tmpFile(QStringLiteral("not-a-backup"));
    QDir().mkpath(folder);
    nextPath = folder;
    blockOn(page->dataTools()->restoreBackup());
    EXPECT_EQ(pickerTitles.value(0), QStringLiteral("Pick a VexoPortal-backup-\u2026 folder"));
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].title, QStringLiteral("Restore backup?"));
    EXPECT_EQ(asked[0].text, QStringLiteral("Replaces the live data with:\n") + folder +
                                 QStringLiteral("\n\nThe app will close afterwards \u2014 start it again to load the "
                                                "restored data. API keys and pairing codes are not included."));
    EXPECT_EQ(asked[0].label, QStringLiteral("Restore & close app"));
    EXPECT_EQ(page->lastMessage(), QStringLiteral("Restore failed: No vexo_portal.db found in that folder \u2014 pick "
                                                  "a VexoPortal-backup-\u2026 folder."));
    // -1 means that no exit was asked for; after a successful restore the value is 0, as the next
    // test shows.
    EXPECT_EQ(exitCode, -1);
}

TEST_F(SettingsPage, ARestoredBackupEndsTheProcessWithCodeZero)
{
    addTodo(QStringLiteral("in the backup"));
    const QString backups = tmpFile(QStringLiteral("backups"));
    QDir().mkpath(backups);
    test::storeText(sync_keys::kBackupDir, backups);
    // Gives the folder of the new backup, which then serves as the answer of the folder picker.
    const std::optional<QString> made = blockOn(BackupService::runIfDue(true));
    ASSERT_TRUE(made.has_value());
    // Pruning can still be running when the backup is returned, so the test waits for it before it
    // restores from that folder.
    BackupServiceProbe::waitForPruning();
    auto page = openPage();
    nextPath = *made;
    blockOn(page->dataTools()->restoreBackup());
    EXPECT_EQ(exitCode, 0);
    // A successful restore leaves no message on the page; the exit code alone tells of it.
    EXPECT_TRUE(page->lastMessage().isEmpty());
}

} // namespace
