/*
 * Drives LiveReload with store writes and with showing and hiding plain widgets, counting loader
 * calls and keeping the tickets they receive. Writes and shows take effect once the event loop has
 * run, so the tests spin it before they count, while reloadNow calls the loader directly. Tickets
 * answer two questions: whether a result may still be applied, and which tables were written since
 * the load before. The last test checks the table matching by itself, without a store or a view.
 */
#include "core/ops/project_ops.h"
#include "core/ops/todo_ops.h"
#include "core/ops/tracking_ops.h"
#include "core/settings/dashboard_settings.h"
#include "core/settings/setting_store.h"
#include "core/settings/shell_settings.h"
#include "core/store_changes.h"
#include "support/test_env.h"
#include "ui/kit/live_reload.h"

#include <QCoreApplication>
#include <QWidget>

using namespace vexo;

class LiveReloadTest : public vexo::test::StoreTest {
protected:
    // Runs several passes, since handling one event can post another that a single pass might
    // leave waiting.
    static void spin()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
};

TEST_F(LiveReloadTest, BurstGivesOneReloadAndHiddenViewWaitsUntilShown)
{
    QWidget view;
    int calls = 0;
    auto *live = new LiveReload(&view, [&](LiveReload::Ticket) { ++calls; });
    spin();
    EXPECT_EQ(calls, 0); // not shown yet
    view.show();
    spin();
    EXPECT_EQ(calls, 1); // first show loads
    // The loop does not run between these writes, so all twenty fall into one burst and the count
    // goes from 1 to 2, not to 21.
    for (int i = 0; i < 20; ++i)
        store()._bump(false);
    spin();
    EXPECT_EQ(calls, 2);
    view.hide();
    // Two writes while hidden start nothing now, but are owed as a single load at the next show,
    // taking the count from 2 to 3.
    store()._bump(false);
    store()._bump(false);
    spin();
    EXPECT_EQ(calls, 2);
    view.show();
    spin();
    EXPECT_EQ(calls, 3);
    view.hide();
    view.show(); // nothing changed meanwhile
    spin();
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(live->loads(), 3);
}

TEST_F(LiveReloadTest, OnlyTheLastLoadStartedIsCurrent)
{
    // Held by pointer so that the view can be destroyed while the tickets, which are copies in the
    // list, live on to be asked.
    auto view = std::make_unique<QWidget>();
    QList<LiveReload::Ticket> tickets;
    auto *live = new LiveReload(view.get(), [&](LiveReload::Ticket t) { tickets << t; });
    // The view is never shown and the loop never runs: reloadNow waits for neither, so both
    // tickets are there at once.
    live->reloadNow();
    live->reloadNow();
    ASSERT_EQ(tickets.size(), 2);
    EXPECT_FALSE(tickets[0].current());
    EXPECT_TRUE(tickets[1].current());
    view.reset();
    EXPECT_FALSE(tickets[1].current()); // the view is gone: nothing may apply
}

TEST_F(LiveReloadTest, SlowOlderLoadDoesNotOverwriteNewerResult)
{
    QWidget view;
    QString shown;
    QList<std::pair<LiveReload::Ticket, QString>> pending;
    auto *live = new LiveReload(&view, [&](LiveReload::Ticket t) {
        // The list's size before the append names the load, so the first result is "0" and the
        // second "1".
        pending << std::pair{t, QString::number(pending.size())};
    });
    live->reloadNow();
    live->reloadNow();
    // the second load finishes first, the first one late
    for (int i : {1, 0})
        if (pending[i].first.current())
            shown = pending[i].second;
    // The second load is applied first; when the first comes in late, its ticket is no longer
    // current and "0" is dropped.
    EXPECT_EQ(shown, QStringLiteral("1"));
}

// A view that names its tables is left alone by writes to others, and its loader learns which of
// its reads the writes since the last load touched.
TEST_F(LiveReloadTest, WatchedTablesDecideWhetherAndWhatToReload)
{
    QWidget view;
    QList<LiveReload::Ticket> tickets;
    auto *live = new LiveReload(&view, [&](LiveReload::Ticket t) { tickets << t; });
    // An entry is either a whole table or one setting, written as settings/key; a write to another
    // setting does not concern this view.
    live->watch({QStringLiteral("todos"), QStringLiteral("notes"), QStringLiteral("settings/user_name")});
    view.show();
    spin();
    ASSERT_EQ(tickets.size(), 1);
    // The first load has no earlier result to build on, so its ticket asks for everything.
    EXPECT_TRUE(tickets.last().full());

    Habit h;
    h.name = QStringLiteral("Read");
    blockOn(ops::saveHabit(store(), h));
    test::storeText(shell_settings::kLightTheme, QStringLiteral("dark"));
    spin();
    EXPECT_EQ(tickets.size(), 1); // neither write touched what the view reads

    Todo t;
    t.title = QStringLiteral("Call the bank");
    blockOn(ops::saveTodo(store(), t));
    spin();
    ASSERT_EQ(tickets.size(), 2);
    EXPECT_FALSE(tickets.last().full());
    EXPECT_TRUE(tickets.last().touches({QStringLiteral("todos")}));
    EXPECT_FALSE(tickets.last().touches({QStringLiteral("notes")}));

    test::storeText(dash_settings::kUserName, QStringLiteral("Ada"));
    spin();
    ASSERT_EQ(tickets.size(), 3);
    // Asking about the whole settings table is answered yes by a change to one key in it.
    EXPECT_TRUE(tickets.last().touches({QStringLiteral("settings")}));
    EXPECT_FALSE(tickets.last().touches({QStringLiteral("todos")}));

    store()._bump(); // a write that names no tables may have touched anything
    spin();
    ASSERT_EQ(tickets.size(), 4);
    EXPECT_TRUE(tickets.last().touches({QStringLiteral("notes")}));
}

// A write whose op does not name a table it wrote (here one its trigger writes) still reloads a
// view reading that table; a write of one setting reloads only the views of that key.
TEST_F(LiveReloadTest, AWriteReloadsTheViewsOfEveryTableSQLiteSawItWrite)
{
    blockOn(store().db());
    sql([](Sql &s) {
        s.execScript(QStringLiteral("CREATE TRIGGER echo AFTER INSERT ON templates BEGIN "
                                    "INSERT INTO journal (day, createdAt) VALUES ('2026-03-14', NEW.createdAt); END"));
    });
    // Takes the counter by reference because the load runs later, from the event loop; the
    // counters therefore have to outlive the last spin.
    const auto watching = [](QWidget &view, QStringList tables, int &loads) {
        auto *live = new LiveReload(&view, [&loads](LiveReload::Ticket) { ++loads; });
        live->watch(std::move(tables));
        view.show();
    };
    QWidget journal, name, theme;
    int journalLoads = 0, nameLoads = 0, themeLoads = 0;
    watching(journal, {QStringLiteral("journal")}, journalLoads);
    watching(name, {dash_settings::kUserName.change()}, nameLoads);
    watching(theme, {shell_settings::kLightTheme.change()}, themeLoads);
    spin();
    // Showing the views loads each of them once, which is the baseline of 1 that the later counts
    // build on.
    ASSERT_EQ(journalLoads + nameLoads + themeLoads, 3);

    // The op inserts into templates, which no view watches; only the trigger's insert into journal
    // can bring that view to 2.
    blockOn(ops::saveTemplate(store(), std::nullopt, QStringLiteral("Day"), QStringLiteral("note"), {}));
    spin();
    EXPECT_EQ(journalLoads, 2);
    blockOn(settings::set(dash_settings::kUserName, QStringLiteral("Ada")));
    spin();
    EXPECT_EQ(nameLoads, 2);
    // Both views watch settings, but by different keys, so saving the user name leaves the theme
    // view at its first load.
    EXPECT_EQ(themeLoads, 1);
    EXPECT_EQ(journalLoads, 2);
}

TEST(StoreChanges, TablesMeetTheirSettingsKeys)
{
    struct Case {
        QStringList touched, read;
        bool meets;
    };
    const QList<Case> cases = {
        {{}, {QStringLiteral("todos")}, true},
        {{QStringLiteral("todos")}, {QStringLiteral("todos")}, true},
        {{QStringLiteral("todos")}, {QStringLiteral("todo")}, false},
        {{QStringLiteral("settings/a")}, {QStringLiteral("settings")}, true},
        {{QStringLiteral("settings")}, {QStringLiteral("settings/a")}, true},
        {{QStringLiteral("settings/a")}, {QStringLiteral("settings/ab")}, false},
        {{QStringLiteral("habit_log")}, {QStringLiteral("habits"), QStringLiteral("notes")}, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(touchesTables(c.touched, c.read), c.meets)
            << c.touched.join(u',').toStdString() << " / " << c.read.join(u',').toStdString();
}
