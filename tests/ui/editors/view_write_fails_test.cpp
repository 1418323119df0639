// Writes a view makes on its own, outside an editor (a checklist tick, a shopping tick, a mood),
// against a store whose next write fails: the window says why and the view shows what is stored,
// never the change that was not.
#include "core/app_db.h"
#include "core/ops/note_ops.h"
#include "core/ops/tracking_ops.h"
#include "core/settings/dashboard_settings.h"
#include "core/testing/fail_next_write.h"
#include "services/error_log.h"
#include "support/case_name.h"
#include "ui/dashboard/blocks/journal_block.h"
#include "ui/dashboard/blocks/shopping_block.h"
#include "ui/dashboard/dash_data.h"
#include "ui/editors/note_viewer.h"
#include "ui/screen_test.h"

#include <QJsonObject>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <optional>

using namespace vexo;

namespace {

struct ViewWrite {
    const char *name;
    // Stores what the view shows and shows it in `host`; the view returned is the one to act on.
    std::function<QWidget *(QWidget *host, std::optional<QCoro::Task<>> &running)> open;
    // The click (or call) that writes.
    std::function<void(QWidget *view)> act;
    QString message;
    // The view and the store both still hold what they held before the write.
    std::function<bool(QWidget *view)> kept;
};

template <typename T>
T stored(QCoro::Task<T> task)
{
    return blockOn(std::move(task));
}

SnapshotPtr dashSnapshot()
{
    return std::make_shared<const DashSnapshot>(blockOn(loadDashSnapshot(QStringLiteral("manual"))));
}

const QList<ViewWrite> kViews = {
    {"note_viewer_tick",
     [](QWidget *host, std::optional<QCoro::Task<>> &running) -> QWidget * {
         Note n;
         n.text = QStringLiteral("Groceries\n- [ ] milk");
         n.id = stored(ops::saveNote(AppDb::instance(), n));
         running.emplace(showNoteViewer(host, n));
         NoteViewer *v = nullptr;
         test::waitFor([&] { return (v = host->findChild<NoteViewer *>()) && v->isVisible(); });
         return v;
     },
     [](QWidget *view) { QTest::mouseClick(static_cast<NoteViewer *>(view)->checklistRow(1), Qt::LeftButton); },
     QStringLiteral("Could not save the note: disk I/O error"),
     [](QWidget *view) {
         auto *v = static_cast<NoteViewer *>(view);
         return v->checklistRow(1) && !v->checklistRow(1)->property("ticked").toBool() &&
                stored(ops::notes(AppDb::instance())).first().text == QStringLiteral("Groceries\n- [ ] milk");
     }},
    {"dashboard_shopping_tick",
     [](QWidget *host, std::optional<QCoro::Task<>> &) -> QWidget * {
         test::storeText(dash_settings::kShoppingList, QStringLiteral("[{\"n\":\"Flour\",\"c\":0}]"));
         auto *block = new ShoppingBlock(host);
         block->QWidget::show();
         block->apply(dashSnapshot());
         return block;
     },
     [](QWidget *view) { static_cast<ShoppingBlock *>(view)->toggle(0); },
     QStringLiteral("Couldn't save the shopping list: disk I/O error"),
     [](QWidget *view) {
         return static_cast<ShoppingBlock *>(view)->items().first().toObject().value(QStringLiteral("c")).toInt() ==
                    0 &&
                test::storedText(dash_settings::kShoppingList) ==
                    std::optional(QStringLiteral("[{\"n\":\"Flour\",\"c\":0}]"));
     }},
    {"dashboard_journal_mood",
     [](QWidget *host, std::optional<QCoro::Task<>> &) -> QWidget * {
         auto *block = new JournalBlock(host);
         block->QWidget::show();
         block->apply(dashSnapshot());
         return block;
     },
     [](QWidget *view) { QTest::mouseClick(view->findChild<QToolButton *>(QStringLiteral("mood4")), Qt::LeftButton); },
     QStringLiteral("Couldn't save today's mood: disk I/O error"),
     [](QWidget *) { return stored(ops::journalEntries(AppDb::instance())).isEmpty(); }},
};

class ViewWriteFails : public test::ScreenTest, public ::testing::WithParamInterface<ViewWrite> {};

TEST_P(ViewWriteFails, SaysWhyAndKeepsWhatWasStored)
{
    const ViewWrite &c = GetParam();
    QWidget *host = hostWindow();
    ASSERT_NE(host, nullptr);
    std::optional<QCoro::Task<>> running;
    QWidget *view = c.open(host, running);
    ASSERT_NE(view, nullptr);
    test::failNextWriteWhenIdle(QStringLiteral("disk I/O error"));
    c.act(view);
    ASSERT_TRUE(test::waitFor([&] { return test::snackText(view) == c.message; }))
        << "said: " << test::snackText(view).toStdString();
    EXPECT_FALSE(faults::nextWriteFails()) << "the write never reached the store";
    EXPECT_TRUE(c.kept(view));
}

INSTANTIATE_TEST_SUITE_P(Views, ViewWriteFails, ::testing::ValuesIn(kViews), test::caseName);

} // namespace
