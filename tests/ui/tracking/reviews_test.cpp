/*
 * Tests the two reviews: the month and year totals with their panel, and the weekly review with
 * its screen. Plain text and date helpers are checked first; then records with chosen times are
 * written to a test store and the figures read back, either from the load functions or from the
 * widgets. Many of the times sit right on the edge of a week or month, since which period a record
 * falls in is the main thing at stake. The last test skips the store and hands the screen
 * ready-made reviews, to see which changes keep the cards and which rebuild the page.
 */
#include "core/ops/finance_ops.h"
#include "core/ops/todo_ops.h"
#include "core/ops/tracking_ops.h"
#include "core/records/finance.h"
#include "core/records/todos.h"
#include "core/settings/cooking_settings.h"
#include "tracking_test_util.h"
#include "ui/habits/habits_data.h"
#include "ui/kit/screen_binding.h"
#include "ui/reviews/review_data.h"
#include "ui/reviews/review_panel.h"
#include "ui/reviews/review_screen.h"
#include "ui/screen_test.h"

#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

using namespace vexo;
using namespace vexo::test;

namespace {

// The texts the screen shows: a card's value and comparison by its label, the goals' titles.
QLabel *cardPart(const ReviewScreen &screen, const QString &label, const QString &part)
{
    // Cards are found by their "statLabel" property, as widgets without it give an empty text and
    // are passed over. The result is null both when no card has the label and when the card lacks
    // that part.
    for (const QWidget *w : screen.findChildren<QWidget *>())
        if (w->property("statLabel").toString() == label)
            return w->findChild<QLabel *>(part);
    return nullptr;
}

QString cardValue(const ReviewScreen &screen, const QString &label)
{
    const QLabel *value = cardPart(screen, label, QStringLiteral("statValue"));
    // A missing card gives an empty text, so the comparison fails with a readable message where a
    // null pointer would crash.
    return value ? value->text() : QString();
}

// An empty text can mean no card or a card without a comparison; a test that must tell them apart
// calls cardPart.
QString cardComparison(const ReviewScreen &screen, const QString &label)
{
    const QLabel *comparison = cardPart(screen, label, QStringLiteral("statComparison"));
    return comparison ? comparison->text() : QString();
}

QStringList goalTitles(const ReviewScreen &screen)
{
    QStringList out;
    for (const QLabel *l : screen.findChildren<QLabel *>(QStringLiteral("reviewGoalTitle")))
        out << l->text();
    return out;
}

TEST(ReviewData, TextsAndPeriods)
{
    EXPECT_EQ(reviewFocusText(125), "2h 5m");
    EXPECT_EQ(reviewFocusText(45), "45m");
    EXPECT_EQ(reviewFocusText(0), "—");
    EXPECT_EQ(reviewNetText(0), "+0");
    // Net amounts come in cents, so -3000 is -30. Only the decimals needed are shown: none here,
    // two for 1130.35 and one for -250.5.
    EXPECT_EQ(reviewNetText(-3000), QLocale().toString(-30.0, 'g', QLocale::FloatingPointShortest));
    EXPECT_EQ(reviewNetText(113035), QStringLiteral("+") + QLocale().toString(1130.35, 'f', 2));
    EXPECT_EQ(reviewNetText(-25050), QLocale().toString(-250.5, 'f', 1));
    EXPECT_EQ(reviewShift(ReviewMode::month, QDate(2026, 1, 1), -1), QDate(2025, 12, 1));
    EXPECT_EQ(reviewShift(ReviewMode::month, QDate(2025, 12, 1), 1), QDate(2026, 1, 1));
    // A step by year keeps the month, so going back to month mode stays at the same time of year.
    EXPECT_EQ(reviewShift(ReviewMode::year, QDate(2026, 3, 1), -1), QDate(2025, 3, 1));
    const PeriodBounds b = reviewPeriod(ReviewMode::month, QDate(2025, 12, 1));
    // The end is the first moment after the period and does not belong to it, which spares the
    // code from working out a month's last day.
    EXPECT_EQ(b.fromMoment, "2025-12-01T00:00:00.000");
    EXPECT_EQ(b.toMoment, "2026-01-01T00:00:00.000");
    EXPECT_EQ(b.toDay, "2026-01-01");
    // This week comes first, then last week: 4 - 6 = -2.
    EXPECT_EQ(reviewDelta(4, 6), "-2 vs last week");
    // Two empty weeks have nothing to compare, so there is no text at all; two equal weeks that
    // are not empty get "same as last week".
    EXPECT_EQ(reviewDelta(0, 0), std::nullopt);
    EXPECT_EQ(reviewDelta(90, 60), "+30 vs last week");
    EXPECT_EQ(reviewDelta(3, 3), "same as last week");
    // Decimal hours, 90 / 60 = 1.5, unlike reviewFocusText, which splits hours and minutes.
    EXPECT_EQ(reviewHm(90), "1.5h");
    EXPECT_EQ(reviewHm(45), "45m");
    EXPECT_EQ(reviewDays(1), "1 day");
    EXPECT_EQ(reviewDays(0), "0 days");
    EXPECT_EQ(reviewPretty(QDate(2026, 3, 11)), "11/3");
    // The year is padded to four digits, so that keys compared as text keep the order of their
    // dates.
    EXPECT_EQ(reviewDayKey(QDate(987, 1, 2)), "0987-01-02");
}

// Adds short writers for each kind of record a review counts. Each one waits for its save, so a
// load started afterwards sees the record.
class ReviewsStoreTest : public ScreenTest {
protected:
    void TearDown() override
    {
        // The test's own window is a local and is gone by now; this lets work it left queued
        // finish before the store is taken down.
        settle();
        ScreenTest::TearDown();
    }
    void sessionAt(const QDateTime &at, int minutes)
    {
        FocusSession s(minutes);
        s.startedAt = at;
        blockOn(ops::saveFocusSession(store(), s));
    }
    // The moment of completion decides which period a to-do counts in.
    void todoDoneAt(const QDateTime &at)
    {
        Todo t;
        t.title = QStringLiteral("t");
        t.completedAt = at;
        blockOn(ops::saveTodo(store(), t));
    }
    void journal(const QString &day, int mood)
    {
        JournalEntry e(day);
        e.mood = mood;
        blockOn(ops::saveJournal(store(), e));
    }
    void money(const QString &kind, double amount, const QDateTime &at)
    {
        FinEntry e;
        e.kind = kind;
        e.amount = amount;
        e.date = at;
        blockOn(ops::saveFinEntry(store(), e));
    }
    // A row that is missing gives "<absent>", which cannot be mistaken for a row that shows a dash
    // or "0".
    static QString value(const ReviewRows &rows, const QString &label)
    {
        for (const auto &r : rows)
            if (r.first == label)
                return r.second;
        return QStringLiteral("<absent>");
    }
};

TEST_F(ReviewsStoreTest, MonthTotalsBindTheirBounds)
{
    fixClock(QDateTime(QDate(2026, 3, 20), QTime(12, 0)));
    sessionAt(QDateTime(QDate(2026, 3, 2), QTime(9, 0)), 100);
    sessionAt(QDateTime(QDate(2026, 3, 3), QTime(9, 0)), 25);
    // The last minute of March counts and the first moment of April does not, which leaves one
    // to-do done.
    todoDoneAt(QDateTime(QDate(2026, 3, 31), QTime(23, 59)));
    todoDoneAt(QDateTime(QDate(2026, 4, 1), QTime(0, 0)));
    journal(QStringLiteral("2026-03-04"), 3);
    journal(QStringLiteral("2026-03-05"), 4);
    // A day without a mood is still a journal day, so there are 3 days but an average of (3 + 4) /
    // 2 = 3.5.
    journal(QStringLiteral("2026-03-06"), 0);
    money(QStringLiteral("Income"), 50, QDateTime(QDate(2026, 3, 1), QTime(8, 0)));
    money(QStringLiteral("Expense"), 30, QDateTime(QDate(2026, 3, 2), QTime(8, 0)));
    // An investment counts as money going out: 50 - 30 - 20 = 0, shown as "+0".
    money(QStringLiteral("Investment"), 20, QDateTime(QDate(2026, 3, 3), QTime(8, 0)));
    const ReviewRows month = blockOn(loadReviewRows(ReviewMode::month, QDate(2026, 3, 1)));
    EXPECT_EQ(month.size(), 10);
    EXPECT_EQ(value(month, "⏱️ Focused"), "2h 5m");
    EXPECT_EQ(value(month, "✅ To-dos done"), "1");
    EXPECT_EQ(value(month, "📓 Journal days"), "3");
    EXPECT_EQ(value(month, "🙂 Avg mood"), "3.5");
    EXPECT_EQ(value(month, "💰 Net cashflow"), "+0");
    EXPECT_EQ(value(month, "🎬 Watched"), "<absent>");
    // A month without records shows dashes for focus and mood, where a 0 would read as a measured
    // value.
    const ReviewRows feb = blockOn(loadReviewRows(ReviewMode::month, QDate(2026, 2, 1)));
    EXPECT_EQ(value(feb, "⏱️ Focused"), "—");
    EXPECT_EQ(value(feb, "🙂 Avg mood"), "—");
    const ReviewRows year = blockOn(loadReviewRows(ReviewMode::year, QDate(2026, 3, 1)));
    // The year has one row more than the month, "Watched", and shows it even at 0.
    EXPECT_EQ(year.size(), 11);
    EXPECT_EQ(value(year, "🎬 Watched"), "0");
}

TEST_F(ReviewsStoreTest, PanelStepsBackAcrossTheYear)
{
    fixClock(QDateTime(QDate(2026, 1, 10), QTime(12, 0)));
    QWidget window;
    window.resize(900, 600);
    auto *panel = new ReviewPanel(&window);
    panel->resize(900, 600);
    window.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !panel->busy(); }));
    // Quick steps: only the last one's rows may stay.
    QTest::mouseClick(panel->findChild<QToolButton *>(QStringLiteral("reviewPrevious")), Qt::LeftButton);
    QTest::mouseClick(panel->findChild<QToolButton *>(QStringLiteral("reviewPrevious")), Qt::LeftButton);
    QTest::mouseClick(panel->next(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !panel->busy(); }));
    EXPECT_EQ(panel->anchor(), QDate(2025, 12, 1));
    EXPECT_EQ(panel->caption()->text(), QLocale().toString(QDate(2025, 12, 1), QStringLiteral("MMMM yyyy")));
    // The year comes from the month shown, December 2025, and not from the clock's 2026.
    QTest::mouseClick(panel->findChild<QPushButton *>(QStringLiteral("reviewYear")), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !panel->busy(); }));
    EXPECT_EQ(panel->tileCount(), 11);
    EXPECT_EQ(panel->caption()->text(), "2025");
}

TEST_F(ReviewsStoreTest, WeeklyReviewFigures)
{
    // Wednesday 11 March 2026; the week began on Monday the 9th.
    const QDateTime now(QDate(2026, 3, 11), QTime(15, 0));
    fixClock(now);
    // Four to-dos this week against six on Wednesday of last week give the "-2" below.
    for (int i = 0; i < 4; ++i)
        todoDoneAt(QDateTime(QDate(2026, 3, 9), QTime(10 + i, 0)));
    for (int i = 0; i < 6; ++i)
        todoDoneAt(QDateTime(QDate(2026, 3, 4), QTime(10 + i, 0)));
    sessionAt(QDateTime(QDate(2026, 3, 10), QTime(9, 0)), 90);
    // Starts on Sunday at 23:30 and would run past midnight, but the start decides: its 60 minutes
    // belong to last week, so the change is 90 - 60 = +30.
    sessionAt(QDateTime(QDate(2026, 3, 8), QTime(23, 30)), 60);
    // Due only on Saturday and Sunday. By Wednesday it has not come up yet, so it must be left out
    // of the habits.
    Habit weekend(QStringLiteral("Hike"), std::nullopt, now, {6, 7});
    blockOn(ops::saveHabit(store(), weekend));
    // Due every day, so Monday to Wednesday make 3 scheduled days, of which two are ticked below.
    Habit daily(QStringLiteral("Read"), std::nullopt, now);
    daily.id = blockOn(ops::saveHabit(store(), daily));
    blockOn(ops::toggleHabitDay(store(), *daily.id, QStringLiteral("2026-03-09")));
    blockOn(ops::toggleHabitDay(store(), *daily.id, QStringLiteral("2026-03-11")));
    // Eight goals are stored, but the page lists six at most.
    for (int i = 0; i < 8; ++i) {
        Goal g(QStringLiteral("Goal %1").arg(i), 2026);
        blockOn(ops::saveGoal(store(), g));
    }
    money(QStringLiteral("Income"), 50, QDateTime(QDate(2026, 3, 9), QTime(8, 0)));
    money(QStringLiteral("Expense"), 20, QDateTime(QDate(2026, 3, 10), QTime(8, 0)));
    money(QStringLiteral("Expense"), 5, QDateTime(QDate(2026, 3, 13), QTime(8, 0)));   // later this week counts
    money(QStringLiteral("Expense"), 999, QDateTime(QDate(2026, 3, 8), QTime(23, 0))); // last week
    QWidget window;
    window.resize(900, 700);
    auto *screen = new ReviewScreen(&window);
    screen->resize(900, 700);
    window.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->loading(); }, 10000));
    EXPECT_EQ(cardValue(*screen, "Tasks done"), "4");
    EXPECT_EQ(cardComparison(*screen, "Tasks done"), "-2 vs last week");
    EXPECT_EQ(cardValue(*screen, "Focus"), "1.5h");
    EXPECT_EQ(cardComparison(*screen, "Focus"), "+30 vs last week");
    EXPECT_EQ(cardValue(*screen, "Workouts"), "0 days");
    ASSERT_EQ(screen->review()->habits.size(), 1);
    EXPECT_EQ(screen->review()->habits[0].name, "Read");
    EXPECT_EQ(screen->review()->habits[0].done, 2);
    EXPECT_EQ(screen->review()->habits[0].scheduled, 3);
    EXPECT_EQ(goalTitles(*screen).size(), 6);
    EXPECT_EQ(screen->review()->moneyIn, 50);
    // 20 + 5 = 25: the entry dated Friday is in, Sunday's 999 is not.
    EXPECT_EQ(screen->review()->moneyOut, 25);
    // A write elsewhere starts no load; a write to what it counts shows at once.
    const int loads = screen->binding()->live()->loads();
    // A kitchen setting is nothing the review counts, so the number of loads must stay as it was.
    test::storeText(cooking_settings::kUnits, QStringLiteral("us"));
    settle(100);
    EXPECT_EQ(screen->binding()->live()->loads(), loads);
    // One minute before the fixed now, so it falls in this week and takes the count from 4 to 5.
    todoDoneAt(now.addSecs(-60));
    EXPECT_TRUE(QTest::qWaitFor([&] { return cardValue(*screen, "Tasks done") == "5"; }, 10000));
}

TEST_F(ReviewsStoreTest, WeeklyMoneyCountsFromTheWeeksStartInCents)
{
    // Wednesday 11 March 2026; the week began on Monday the 9th.
    const QDateTime now(QDate(2026, 3, 11), QTime(15, 0));
    fixClock(now);
    // The last millisecond of Sunday, and the next line the first moment of Monday: only the
    // second may count.
    money(QStringLiteral("Income"), 500, QDateTime(QDate(2026, 3, 8), QTime(23, 59, 59, 999)));
    money(QStringLiteral("Income"), 0.1, QDateTime(QDate(2026, 3, 9), QTime(0, 0)));
    money(QStringLiteral("Income"), 0.2, QDateTime(QDate(2026, 3, 10), QTime(8, 0)));
    money(QStringLiteral("Expense"), 30, QDateTime(QDate(2026, 3, 10), QTime(9, 0)));
    money(QStringLiteral("Investment"), 20.05, QDateTime(QDate(2026, 3, 11), QTime(9, 0)));
    money(QStringLiteral("Expense"), 7, QDateTime(QDate(2026, 3, 20), QTime(9, 0))); // already entered
    const WeeklyReviewPtr r = blockOn(loadWeeklyReview(now));
    // Added as doubles, 0.1 + 0.2 is slightly more than 0.3 and this exact check would fail. It
    // holds because the sum is made in whole cents.
    EXPECT_EQ(r->moneyIn, 0.3);
    // 30 + 20.05 + 7 = 57.05. The 7 is dated 20 March, after this week, so money has a start but
    // no end to its range.
    EXPECT_EQ(r->moneyOut, 57.05);
}

} // namespace

// A reload that moved only the figures gives the cards shown their new texts; one that changed
// anything else (a comparison coming or going, a habit's days) builds the page again.
TEST_F(ReviewsStoreTest, OnlyTheFiguresMovedKeepsTheCardsShown)
{
    QWidget window;
    window.resize(900, 700);
    auto *screen = new ReviewScreen(&window);
    screen->resize(900, 700);
    window.show();
    // The screen's own first load has to be over, or it could land later and replace the reviews
    // applied by hand.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->loading(); }, 10000));
    WeeklyReview r;
    r.weekStart = QDate(2026, 3, 9);
    r.todosThis = 3;
    r.todosLast = 1;
    // Gives the focus card a comparison from the start. Without it, the later change to focusThis
    // would make one appear and so force a rebuild.
    r.focusLast = 30;
    r.habits = {{QStringLiteral("Read"), 1, 3}};
    const auto show = [&](const WeeklyReview &x) {
        screen->apply(std::make_shared<const WeeklyReview>(x));
        // Widgets dropped with deleteLater() live on until this event is handled. Sending it here
        // keeps old cards from being found and lets the QPointer below turn null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    const auto shown = [&](const QString &text) {
        for (const QLabel *l : screen->findChildren<QLabel *>())
            if (l->text() == text)
                return true;
        return false;
    };
    show(r);
    // Goes null if the page is built again, which tells a kept card from a new one with the same
    // text.
    const QPointer<QLabel> value = cardPart(*screen, "Tasks done", "statValue");
    ASSERT_TRUE(value);
    EXPECT_EQ(value->text(), "3");

    // Both changes move figures only: 4 - 1 = +3 and 90 - 30 = +60. The label must be the very
    // same object with a new text.
    r.todosThis = 4;
    r.focusThis = 90;
    show(r);
    EXPECT_EQ(cardPart(*screen, "Tasks done", "statValue"), value.data());
    EXPECT_EQ(cardValue(*screen, "Tasks done"), "4");
    EXPECT_EQ(cardComparison(*screen, "Tasks done"), "+3 vs last week");
    EXPECT_EQ(cardValue(*screen, "Focus"), "1.5h");
    EXPECT_EQ(cardComparison(*screen, "Focus"), "+60 vs last week");

    // A habit's days are not among the figures that can be updated in place, so the whole page is
    // replaced and the old label dies.
    r.habits[0].done = 2;
    show(r);
    EXPECT_TRUE(value.isNull());
    EXPECT_TRUE(shown("2/3"));
    EXPECT_EQ(cardValue(*screen, "Tasks done"), "4");

    // With both weeks at 0 the comparison has to go, which changes the card's make-up and not just
    // its text.
    r.todosThis = 0;
    r.todosLast = 0;
    show(r);
    EXPECT_EQ(cardValue(*screen, "Tasks done"), "0");
    // Asks for the label itself, since cardComparison would give an empty text for a label that is
    // there but blank.
    EXPECT_EQ(cardPart(*screen, "Tasks done", "statComparison"), nullptr);
}
