// The one helper every section screen is bound through: which writes load, which load may show,
// what is on screen before the first snapshot and when a load fails, and the new day.
#include "core/store_changes.h"
#include "ui/kit/day_watch.h"
#include "ui/kit/loader_registration.h"
#include "ui/kit/screen_binding.h"
#include "ui/screen_test.h"

#include <QTest>
#include <stdexcept>

using namespace vexo;
using test::waitFor;

namespace {

SectionLoader<int> passThrough(SectionLoader<int> loader) { return loader; }

// A screen bound to a loader of the table "alpha" whose answers the test hands out.
struct Bound {
    QWidget screen;
    QStringList states; // every state text shown
    QList<int> shown;   // every snapshot applied
    int calls = 0;
    std::function<QCoro::Task<int>(LiveReload::Ticket)> answer;
    ScreenBinding *binding = nullptr;

    explicit Bound(bool today = false)
    {
        SectionLoader<int> loader{{QStringLiteral("alpha")}, today, [this](LiveReload::Ticket t) {
                                      ++calls;
                                      return answer(std::move(t));
                                  }};
        // Registered only while it binds: the loader test never meets it.
        const LoaderRegistrationOf registration("alpha", &passThrough);
        binding = bindScreen(&screen, registration.make(loader), [this](int v) { shown << v; },
                             {QStringLiteral("Loading…"), QStringLiteral("Couldn't read alpha"),
                              [this](const QString &text) { states << text; }});
    }
};

QCoro::Task<int> value(int v) { co_return v; }

QCoro::Task<int> failing(QString why)
{
    throw std::runtime_error(why.toStdString());
    co_return 0;
}

// Answers once the store's worker has run a job: later than a load started after it.
QCoro::Task<int> afterWorker(int v)
{
    co_await AppDb::instance().run([](Sql &) {});
    co_return v;
}

} // namespace

class ScreenBindingTest : public test::ScreenTest {};

TEST_F(ScreenBindingTest, LoadsForWritesToItsTablesOnlyAndOnceAWhileHidden)
{
    Bound b;
    int next = 0;
    b.answer = [&](LiveReload::Ticket) { return value(++next); };
    EXPECT_EQ(b.states, QStringList{QStringLiteral("Loading…")});
    b.screen.show();
    ASSERT_TRUE(waitFor([&] { return b.shown.size() == 1; }));
    store()._announce({QStringLiteral("beta")});
    store()._announce({QStringLiteral("settings/other")});
    QTest::qWait(50);
    EXPECT_EQ(b.calls, 1);
    store()._announce({QStringLiteral("alpha")});
    ASSERT_TRUE(waitFor([&] { return b.shown.size() == 2; }));
    // Hidden, the writes wait; shown again, one load reads them.
    b.screen.hide();
    store()._announce({QStringLiteral("alpha")});
    store()._announce({QStringLiteral("alpha")});
    QTest::qWait(50);
    EXPECT_EQ(b.calls, 2);
    b.screen.show();
    ASSERT_TRUE(waitFor([&] { return b.shown.size() == 3; }));
    EXPECT_EQ(b.calls, 3);
    EXPECT_EQ(b.binding->applied(), 3);
}

TEST_F(ScreenBindingTest, OnlyTheNewestLoadShows)
{
    Bound b;
    b.answer = [](LiveReload::Ticket t) { return t.generation() == 1 ? afterWorker(1) : value(2); };
    b.binding->reloadNow();
    b.binding->reloadNow();
    ASSERT_TRUE(waitFor([&] { return !b.binding->busy(); }));
    QTest::qWait(20);
    EXPECT_EQ(b.shown, QList<int>{2});
}

TEST_F(ScreenBindingTest, AFailureBeforeAnythingShownSaysSoAndLaterOnesKeepWhatIsShown)
{
    Bound b;
    b.answer = [](LiveReload::Ticket) { return failing(QStringLiteral("disk I/O error")); };
    b.binding->reloadNow();
    ASSERT_TRUE(waitFor([&] { return b.states.size() == 2; }));
    EXPECT_EQ(b.states.last(), QStringLiteral("Couldn't read alpha: disk I/O error"));
    EXPECT_EQ(b.binding->failure(), QStringLiteral("disk I/O error"));
    b.answer = [](LiveReload::Ticket) { return value(7); };
    b.binding->reloadNow();
    ASSERT_TRUE(waitFor([&] { return b.shown == QList<int>{7}; }));
    EXPECT_TRUE(b.binding->failure().isEmpty());
    b.answer = [](LiveReload::Ticket) { return failing(QStringLiteral("gone")); };
    b.binding->reloadNow();
    ASSERT_TRUE(waitFor([&] { return !b.binding->busy(); }));
    EXPECT_EQ(b.states.size(), 2); // no state replaces the snapshot shown
    EXPECT_EQ(b.shown, QList<int>{7});
}

TEST_F(ScreenBindingTest, AScreenGoneBeforeItsLoadEndsIsLeftAlone)
{
    auto b = std::make_unique<Bound>();
    b->answer = [](LiveReload::Ticket) { return afterWorker(1); };
    b->binding->reloadNow();
    b.reset();
    QTest::qWait(50); // the load ends with nothing to apply to
    SUCCEED();
}

TEST_F(ScreenBindingTest, AHoldKeepsWritesFromLoadingButTheScreensOwnReloadLoads)
{
    Bound b;
    b.answer = [](LiveReload::Ticket) { return value(1); };
    b.screen.show();
    ASSERT_TRUE(waitFor([&] { return b.shown.size() == 1; }));
    bool held = true;
    b.binding->holdWhile([&] { return held; });
    store()._announce({QStringLiteral("alpha")});
    QTest::qWait(50);
    EXPECT_EQ(b.shown.size(), 1);
    b.binding->reloadNow();
    ASSERT_TRUE(waitFor([&] { return b.shown.size() == 2; }));
}

// A loader that shows today loads afresh when the day changes, though nothing was written.
TEST_F(ScreenBindingTest, ALoaderThatShowsTodayLoadsAgainAtMidnight)
{
    const auto clock = fixClock(QDateTime(QDate(2026, 3, 14), QTime(23, 59, 59, 950)));
    Bound today(true), any(false);
    QList<bool> full;
    today.answer = [&](LiveReload::Ticket t) {
        full << t.full();
        return value(1);
    };
    any.answer = [](LiveReload::Ticket) { return value(1); };
    today.screen.show();
    any.screen.show();
    ASSERT_TRUE(waitFor([&] { return today.shown.size() == 1 && any.shown.size() == 1; }));
    clock->setNow(QDateTime(QDate(2026, 3, 15), QTime(0, 0, 1)));
    ASSERT_TRUE(waitFor([&] { return today.shown.size() == 2; }));
    EXPECT_EQ(DayWatch::instance().today(), QDate(2026, 3, 15));
    EXPECT_EQ(full, (QList<bool>{true, true}));
    EXPECT_EQ(any.calls, 1);
}
