// A merge loads again only the screens whose tables it wrote; a merge that changed nothing (a
// live-sync poll of a device in step) sends no notice and loads nothing.
#include "core/ops/todo_ops.h"
#include "core/settings/finance_settings.h"
#include "services/backup.h"
#include "services/sync_merge.h"
#include "support/change_notices.h"
#include "ui/dashboard/dash_data.h"
#include "ui/finances/finances_data.h"
#include "ui/kit/loader_registration.h"
#include "ui/kit/screen_binding.h"
#include "ui/screen_test.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace vexo;
using namespace vexo::test;

namespace {

QCoro::Task<int> value(int v) { co_return v; }

SectionLoader<int> passThrough(SectionLoader<int> loader) { return loader; }

// A shown screen bound to the tables a section's loader declares; the test counts its loads.
struct Counted {
    QWidget screen;
    int loads = 0;

    explicit Counted(QStringList reads)
    {
        SectionLoader<int> loader{std::move(reads), false, [this](LiveReload::Ticket) { return value(++loads); }};
        // Registered only while it binds: the loader test never meets it.
        const LoaderRegistrationOf registration("counted", &passThrough);
        bindScreen(&screen, registration.make(loader), [](int) {}, {QString(), QString(), [](const QString &) {}});
        screen.show();
    }
};

// A change time an hour from now: later than every row written here, and not too far ahead.
QString anHourAhead()
{
    return QDateTime::currentDateTimeUtc().addSecs(3600).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

class MergeReload : public ScreenTest {
protected:
    // This store's export document: the other device of a pair in step.
    QJsonObject exportedTables()
    {
        const QByteArray text = blockOn(BackupService::exportString());
        return QJsonDocument::fromJson(text).object().value(QStringLiteral("tables")).toObject();
    }
    // Merges `tables` and answers the change notices it sent, once any load it asked for began.
    QList<QStringList> merge(const QJsonObject &tables)
    {
        ChangeNotices notices(store());
        blockOn(SyncMerge::mergeText(QJsonDocument(QJsonObject{{QStringLiteral("tables"), tables}}).toJson()));
        QTest::qWait(50);
        return notices.named;
    }
};

} // namespace

TEST_F(MergeReload, OnlyTheScreensReadingWhatAMergeWroteLoadAgain)
{
    Todo todo;
    todo.title = QStringLiteral("Shared");
    blockOn(ops::saveTodo(store(), todo));
    const QJsonObject same = exportedTables();
    Counted todos(dashLoader([] { return DashAsk{}; }).reads);
    Counted finances(financesLoader([] { return QDate::currentDate(); }).reads);
    ASSERT_TRUE(waitFor([&] { return todos.loads == 1 && finances.loads == 1; }));

    // The other device holds what this one holds: no notice, no load.
    EXPECT_TRUE(merge(same).isEmpty());
    EXPECT_EQ(todos.loads, 1);
    EXPECT_EQ(finances.loads, 1);

    // It edited the to-do.
    QJsonObject edited = same;
    QJsonArray rows = edited.value(QStringLiteral("todos")).toArray();
    ASSERT_EQ(rows.size(), 1);
    QJsonObject row = rows.at(0).toObject();
    row[QStringLiteral("title")] = QStringLiteral("Edited there");
    row[QStringLiteral("updatedAt")] = anHourAhead();
    rows[0] = row;
    edited[QStringLiteral("todos")] = rows;
    EXPECT_EQ(merge(edited), QList<QStringList>{{QStringLiteral("todos")}});
    ASSERT_TRUE(waitFor([&] { return todos.loads == 2; }));
    EXPECT_EQ(finances.loads, 1);

    // It changed a figure of the finances.
    QJsonObject saved = same;
    saved[QStringLiteral("settings")] = QJsonArray{QJsonObject{{QStringLiteral("key"), fin::kSavings.name()},
                                                               {QStringLiteral("value"), QStringLiteral("1200")},
                                                               {QStringLiteral("updatedAt"), anHourAhead()}}};
    EXPECT_EQ(merge(saved), QList<QStringList>{{fin::kSavings.change()}});
    ASSERT_TRUE(waitFor([&] { return finances.loads == 2; }));
    EXPECT_EQ(todos.loads, 2);
}
