// The store's change notice after a merge: none when the merge changed no row (a live-sync poll of
// a device in step), otherwise one naming exactly what it wrote, so that only the screens reading
// those tables load again.
#include "core/settings/finance_settings.h"
#include "services/backup.h"
#include "services/sync_merge.h"
#include "support/case_name.h"
#include "support/change_notices.h"
#include "sync_fixture.h"

#include <QDateTime>
#include <ostream>

using namespace vexo;
using namespace vexo::test;

namespace {

const QString kJan = QStringLiteral("2026-01-01T00:00:00.000");
const QString kFeb = QStringLiteral("2026-02-01T00:00:00.000");

struct MergeCase {
    const char *name;
    QStringList onA;           // run on A under the guard after B took A's rows; "?" is February
    QList<QStringList> notice; // what B's merge of A's document announces
};

void PrintTo(const MergeCase &c, std::ostream *os) { *os << c.name; }

class MergeNotice : public TwoDeviceTest, public ::testing::WithParamInterface<MergeCase> {};

} // namespace

TEST_P(MergeNotice, NamesExactlyWhatTheMergeWrote)
{
    useDevice(QStringLiteral("A"));
    clearAll();
    guarded(QStringLiteral("INSERT INTO todos (title, uid, updatedAt) VALUES ('task', 't1', ?)"), {kJan});
    guarded(QStringLiteral("INSERT INTO notes (text, uid, updatedAt) VALUES ('note', 'n1', ?)"), {kJan});
    guarded(QStringLiteral("INSERT INTO tombstones (uid, tbl, deletedAt) VALUES ('gone', 'notes', ?)"), {kJan});
    setSettingRow(fin::kCurrency.name(), QStringLiteral("USD"), kJan);
    // B starts from A's rows.
    const QByteArray start = blockOn(BackupService::exportString());
    useDevice(QStringLiteral("B"));
    blockOn(BackupService::importString(start));

    useDevice(QStringLiteral("A"));
    for (const QString &statement : GetParam().onA)
        guarded(statement, statement.contains(QLatin1Char('?')) ? QVariantList{kFeb} : QVariantList{});
    const QByteArray fromA = blockOn(BackupService::exportString());

    useDevice(QStringLiteral("B"));
    ChangeNotices notices(store());
    const MergeResult r = blockOn(SyncMerge::mergeText(fromA));
    EXPECT_EQ(notices.named, GetParam().notice);
    EXPECT_EQ(r.changes == 0, GetParam().notice.isEmpty());
    EXPECT_EQ(notices.merged, QList<bool>(GetParam().notice.size(), true));

    // Merged again, the same document changes nothing more and says nothing.
    ChangeNotices again(store());
    EXPECT_EQ(blockOn(SyncMerge::mergeText(fromA)).changes, 0);
    EXPECT_TRUE(again.named.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MergeNotice,
    ::testing::Values(
        MergeCase{"devices_in_step", {}, {}},
        MergeCase{"one_todo_edited",
                  {QStringLiteral("UPDATE todos SET title = 'edited', updatedAt = ? WHERE uid = 't1'")},
                  {{QStringLiteral("todos")}}},
        MergeCase{"one_setting_newer",
                  {QStringLiteral("UPDATE settings SET value = 'EUR', updatedAt = ? WHERE key = 'currency'")},
                  {{fin::kCurrency.change()}}},
        MergeCase{"one_note_deleted",
                  {QStringLiteral("DELETE FROM notes WHERE uid = 'n1'"),
                   QStringLiteral("INSERT INTO tombstones (uid, tbl, deletedAt) VALUES ('n1', 'notes', ?)")},
                  {{QStringLiteral("notes"), QStringLiteral("tombstones")}}}),
    caseName);

// Settling this device's change times that lie ahead names the tables (and settings) it set, and
// says nothing when none lay ahead; those rows are this device's own, not another's.
TEST_F(TwoDeviceTest, SettlingTimesAheadNamesWhatItSetAndNothingWhenNoneAre)
{
    useDevice(QStringLiteral("A"));
    clearAll();
    const QString ahead =
        QDateTime::currentDateTimeUtc().addDays(3).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    guarded(QStringLiteral("INSERT INTO todos (title, uid, updatedAt) VALUES ('task', 't1', ?)"), {ahead});
    guarded(QStringLiteral("INSERT INTO notes (text, uid, updatedAt) VALUES ('note', 'n1', ?)"), {kJan});
    setSettingRow(fin::kCurrency.name(), QStringLiteral("EUR"), ahead);
    setSettingRow(fin::kSavings.name(), QStringLiteral("5"), kJan);
    // The set-up's raw writes have their notice first: the next one would name them too.
    store()._announce({QStringLiteral("set-up")});

    ChangeNotices notices(store());
    EXPECT_EQ(blockOn(SyncMerge::settleStamps()), 2);
    EXPECT_EQ(notices.named, (QList<QStringList>{{QStringLiteral("todos"), fin::kCurrency.change()}}));
    EXPECT_EQ(notices.merged, QList<bool>{false});

    EXPECT_EQ(blockOn(SyncMerge::settleStamps()), 0);
    EXPECT_EQ(notices.named.size(), 1);
}
