// The messages at the bottom of a window: one at a time, in the order raised, an Undo keeping its
// place until it is used or dismissed.
#include "ui/screen_test.h"
#include "ui/widgets/action_snack.h"
#include "ui/widgets/show_snack.h"
#include "ui/widgets/snack_queue.h"

#include <QApplication>
#include <QEnterEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>

using namespace vexo;
using vexo::test::waitFor;

namespace {

class SnackQueueTest : public test::ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        m_win = std::make_unique<QWidget>();
        m_win->resize(800, 600);
        m_win->show();
    }
    void TearDown() override
    {
        m_win.reset();
        ScreenTest::TearDown();
    }
    // The message on show: its text, with "[action]" after it for one with an action.
    QString shown() const
    {
        QWidget *w = SnackQueue::of(m_win.get())->shown();
        if (auto *a = qobject_cast<ActionSnack *>(w))
            return a->label()->text() + QStringLiteral(" [") +
                   a->findChild<QPushButton *>(QStringLiteral("snackAction"))->text() + QLatin1Char(']');
        if (auto *l = qobject_cast<QLabel *>(w))
            return l->text();
        return {};
    }
    std::unique_ptr<QWidget> m_win;
};

TEST_F(SnackQueueTest, PlainMessagesWaitTheirTurn)
{
    showSnack(m_win.get(), QStringLiteral("first"), 80);
    showSnack(m_win.get(), QStringLiteral("second"), 80);
    EXPECT_EQ(shown(), QStringLiteral("first"));
    EXPECT_EQ(SnackQueue::of(m_win.get())->waiting(), 1);
    ASSERT_TRUE(waitFor([&] { return shown() == QStringLiteral("second"); }, 3000));
    ASSERT_TRUE(waitFor([&] { return shown().isEmpty(); }, 3000));
    EXPECT_EQ(m_win->findChildren<QLabel *>(QStringLiteral("vexoSnack")).size(), 0);
}

TEST_F(SnackQueueTest, AnUndoKeepsItsPlaceUntilDismissedOrReplacedAndWhatCameMeanwhileFollows)
{
    int undone = 0, firstGone = 0;
    showActionSnack(
        m_win.get(), QStringLiteral("Deleted \"Dentist\""), QStringLiteral("Undo"), [&] { ++undone; }, 0,
        [&] { ++firstGone; });
    showSnack(m_win.get(), QStringLiteral("Synced 3 events"), 50);
    // Well past the plain message's own time, the Undo is still the one shown.
    QTest::qWait(300);
    EXPECT_EQ(shown(), QStringLiteral("Deleted \"Dentist\" [Undo]"));
    // The next delete's Undo takes its place at once; the first goes unused.
    showActionSnack(m_win.get(), QStringLiteral("Deleted \"Gym\""), QStringLiteral("Undo"), [&] { ++undone; });
    EXPECT_EQ(shown(), QStringLiteral("Deleted \"Gym\" [Undo]"));
    ASSERT_TRUE(waitFor([&] { return firstGone == 1; }, 3000));
    QTest::mouseClick(qobject_cast<ActionSnack *>(SnackQueue::of(m_win.get())->shown())
                          ->findChild<QPushButton *>(QStringLiteral("snackDismiss")),
                      Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return shown() == QStringLiteral("Synced 3 events"); }, 3000));
    EXPECT_EQ(undone, 0);
    ASSERT_TRUE(waitFor([&] { return shown().isEmpty(); }, 3000));
    EXPECT_EQ(firstGone, 1);
}

// With a time, only the time with the pointer off it counts.
TEST_F(SnackQueueTest, AnUndoWithATimeEndsOnlyAfterThatLongWithThePointerOffIt)
{
    int gone = 0;
    ActionSnack *snack = showActionSnack(
        m_win.get(), QStringLiteral("Deleted \"Gym\""), QStringLiteral("Undo"), [] {}, 10000, [&] { ++gone; });
    ASSERT_NE(snack, nullptr);
    QPointer<ActionSnack> alive(snack);
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QApplication::sendEvent(snack, &enter);
    snack->pass(60000); // the pointer rests on it
    QTest::qWait(20);
    ASSERT_TRUE(alive);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(snack, &leave);
    snack->pass(9000);
    QTest::qWait(20);
    ASSERT_TRUE(alive);
    EXPECT_GT(snack->timeLeft(), 0);
    snack->pass(1000);
    ASSERT_TRUE(waitFor([&] { return !alive; }, 3000));
    EXPECT_EQ(gone, 1);
}

TEST_F(SnackQueueTest, APlainMessageCanBeEndedForTheNext)
{
    showSnack(m_win.get(), QStringLiteral("Launching Portal…"), 60000);
    showSnack(m_win.get(), QStringLiteral("Portal started."), 60000);
    SnackQueue::of(m_win.get())->dismissPlain();
    ASSERT_TRUE(waitFor([&] { return shown() == QStringLiteral("Portal started."); }, 3000));
}

} // namespace
