// A control that deletes never lands under the pointer where another control was a moment ago:
// after a milestone is added its row's close button keeps off the places of the action line's
// buttons (the one just pressed among them), and after a milestone, a journal day, a focus
// session or a routine item is deleted the next one's delete does not slide under the pointer
// that deleted it.
#include "core/app_db.h"
#include "core/ops/tracking_ops.h"
#include "core/ops/workout_ops.h"
#include "ui/editors/text_prompt.h"
#include "ui/focus/focus_screen.h"
#include "ui/focus/focus_stats.h"
#include "ui/goals/goal_card.h"
#include "ui/goals/goals_screen.h"
#include "ui/journal/journal_data.h"
#include "ui/journal/journal_earlier.h"
#include "ui/journal/journal_screen.h"
#include "ui/reviews/review_panel.h"
#include "ui/screen_test.h"
#include "ui/tracking/tracking_test_util.h"
#include "ui/workout/routine_row.h"
#include "ui/workout/workout_screen.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>
#include <algorithm>

using namespace vexo;
using namespace vexo::test;

namespace {

const QDate kToday(2026, 3, 14);

// Where `w` lies, in the coordinates of `root`.
QRect rectIn(const QWidget *w, const QWidget *root) { return QRect(w->mapTo(root, QPoint(0, 0)), w->size()); }

class DeleteUnderPointer : public ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        fixClock(QDateTime(kToday, QTime(21, 0)));
        m_host = hostWindow({1000, 760});
        ASSERT_NE(m_host, nullptr);
    }
    void TearDown() override
    {
        delete m_goals.data();
        delete m_journal.data();
        settle();
        ScreenTest::TearDown();
    }

    qint64 storeGoal(const QStringList &milestones)
    {
        Goal g;
        g.title = QStringLiteral("Launch");
        const qint64 id = blockOn(ops::saveGoal(AppDb::instance(), g));
        int order = 0;
        for (const QString &title : milestones) {
            GoalMilestone m;
            m.goalId = id;
            m.title = title;
            m.sortOrder = ++order;
            blockOn(ops::saveMilestone(AppDb::instance(), m));
        }
        return id;
    }
    GoalCard *openGoals()
    {
        m_goals = new GoalsScreen(m_host);
        m_goals->setReviewPanelMaker([] { return new ReviewPanel; });
        m_goals->resize(m_host->size());
        m_goals->show();
        GoalCard *card = nullptr;
        EXPECT_TRUE(waitFor([&] { return (card = m_goals->findChild<GoalCard *>()) != nullptr; }));
        if (card)
            card->setExpanded(true);
        settle();
        return card;
    }
    // The close buttons of the milestones the card shows now, once it shows `count`.
    QList<QToolButton *> closes(int count)
    {
        QList<QToolButton *> out;
        waitFor([&] {
            GoalCard *card = m_goals->findChild<GoalCard *>();
            out = card ? card->findChildren<QToolButton *>(QStringLiteral("goalMilestoneDelete")) : out;
            return out.size() == count;
        });
        settle();
        return out;
    }

    QWidget *m_host = nullptr;
    QPointer<GoalsScreen> m_goals;
    QPointer<JournalScreen> m_journal;
};

// Added through "+ Milestone", a goal's new row, which takes the place the action line had, shows
// its close button clear of where "Milestone", the status and the pencil were; the same for short
// and long titles and for the first milestone as for a later one.
TEST_F(DeleteUnderPointer, ANewMilestonesCloseKeepsOffTheActionLinesFormerButtons)
{
    const QList<QPair<QStringList, QString>> cases{
        {{}, QStringLiteral("B")},
        {{QStringLiteral("Beta")}, QStringLiteral("Go")},
        {{QStringLiteral("Beta"), QStringLiteral("Release candidate with the store listing")},
         QStringLiteral("A long milestone title that reaches well across the card")},
    };
    for (const auto &[before, added] : cases) {
        SCOPED_TRACE(added.toStdString());
        AppDb::instance()
            .run([](Sql &s) {
                s.exec(QStringLiteral("DELETE FROM goal_milestones"));
                s.exec(QStringLiteral("DELETE FROM goals"));
            })
            .waitForFinished();
        storeGoal(before);
        GoalCard *card = openGoals();
        ASSERT_NE(card, nullptr);
        QList<QPoint> former;
        for (const char *name : {"goalAddMilestone", "goalStatus", "goalEdit"}) {
            QWidget *w = card->findChild<QWidget *>(QString::fromLatin1(name));
            ASSERT_NE(w, nullptr) << name;
            former << rectIn(w, m_goals).center();
        }
        QTest::mouseClick(card->findChild<QPushButton *>(QStringLiteral("goalAddMilestone")), Qt::LeftButton);
        TextPrompt *prompt = nullptr;
        ASSERT_TRUE(waitFor([&] { return (prompt = m_goals->findChild<TextPrompt *>()) && prompt->isVisible(); }));
        QTest::keyClicks(prompt->field(), added);
        QTest::mouseClick(prompt->primaryButton(), Qt::LeftButton);
        const QList<QToolButton *> shown = closes(int(before.size()) + 1);
        ASSERT_EQ(shown.size(), before.size() + 1) << "the new milestone never showed";
        for (QToolButton *x : shown)
            for (const QPoint &p : former)
                EXPECT_FALSE(rectIn(x, m_goals).contains(p))
                    << "a close button lies where a button of the action line was, at " << p.x() << "," << p.y();
        delete m_goals.data();
    }
}

// A deleted milestone leaves its place empty while the pointer stays on the list: the next row's
// close button does not come under the pointer; once the pointer leaves, the rows close up.
TEST_F(DeleteUnderPointer, ADeletedMilestonesPlaceStaysWhileThePointerIsOnTheList)
{
    storeGoal({QStringLiteral("M1"), QStringLiteral("M2"), QStringLiteral("M3")});
    GoalCard *card = openGoals();
    ASSERT_NE(card, nullptr);
    QList<QToolButton *> shown = closes(3);
    ASSERT_EQ(shown.size(), 3);
    const QRect lastPlace = rectIn(shown.last(), m_goals);
    const QPoint pressed = rectIn(shown.first(), m_goals).center();
    QTest::mouseMove(shown.first());
    QTest::mouseClick(shown.first(), Qt::LeftButton);
    shown = closes(2);
    ASSERT_EQ(shown.size(), 2) << "the milestone was not deleted";
    for (QToolButton *x : shown)
        EXPECT_FALSE(rectIn(x, m_goals).contains(pressed)) << "the next close button slid under the pointer";
    EXPECT_EQ(rectIn(shown.last(), m_goals), lastPlace) << "the rows below moved while the pointer stayed";

    // The pointer leaves the list: the empty place closes.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(m_goals->findChild<QScrollArea *>(), &leave);
    settle();
    EXPECT_TRUE(rectIn(shown.first(), m_goals).contains(pressed)) << "the rows stayed apart after the pointer left";
}

// The journal's bins: after a day is deleted, the next card's bin is not where the pointer is.
TEST_F(DeleteUnderPointer, ADeletedJournalDaysPlaceStaysWhileThePointerIsOnTheList)
{
    for (int back : {1, 2, 3}) {
        JournalEntry e(journalDayKey(kToday.addDays(-back)), QStringLiteral("day %1").arg(back));
        blockOn(ops::saveJournal(AppDb::instance(), e));
    }
    m_journal = new JournalScreen(m_host);
    m_journal->resize(m_host->size());
    m_journal->show();
    JournalEarlier *earlier = m_journal->findChild<JournalEarlier *>(QStringLiteral("earlier"));
    ASSERT_NE(earlier, nullptr);
    ASSERT_TRUE(waitFor([&] { return earlier->cardCount() == 3; }));
    settle();
    const auto bins = [&] {
        QList<QToolButton *> out;
        for (QToolButton *b : earlier->findChildren<QToolButton *>())
            if (b->toolTip() == QStringLiteral("Delete entry") && b->isVisible())
                out << b;
        return out;
    };
    QList<QToolButton *> shown = bins();
    ASSERT_EQ(shown.size(), 3);
    const QPoint pressed = rectIn(shown.first(), earlier).center();
    QTest::mouseMove(shown.first());
    QTest::mouseClick(shown.first(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return earlier->cardCount() == 2; })) << "the day was not deleted";
    settle();
    shown = bins();
    ASSERT_EQ(shown.size(), 2);
    for (QToolButton *b : shown)
        EXPECT_FALSE(rectIn(b, earlier).contains(pressed)) << "the next bin slid under the pointer";
}

// The recent focus sessions' delete buttons, the same.
TEST_F(DeleteUnderPointer, ADeletedFocusSessionsPlaceStaysWhileThePointerIsOnTheList)
{
    for (int hour : {19, 18, 17}) {
        FocusSession f(25);
        f.startedAt = QDateTime(kToday, QTime(hour, 0));
        f.label = QStringLiteral("Session %1").arg(hour);
        blockOn(ops::saveFocusSession(AppDb::instance(), f));
    }
    QPointer<FocusScreen> screen(new FocusScreen(m_host));
    screen->resize(m_host->size());
    screen->show();
    FocusStats *stats = screen->findChild<FocusStats *>();
    ASSERT_NE(stats, nullptr);
    ASSERT_TRUE(waitFor([&] { return stats->sessionRows() == 3; }));
    settle();
    const auto closes = [&] {
        QList<QToolButton *> out;
        for (QToolButton *b : stats->findChildren<QToolButton *>())
            if (b->toolTip() == QStringLiteral("Delete session") && b->isVisible())
                out << b;
        return out;
    };
    QList<QToolButton *> shown = closes();
    ASSERT_EQ(shown.size(), 3);
    std::sort(shown.begin(), shown.end(),
              [&](QToolButton *a, QToolButton *b) { return rectIn(a, stats).top() < rectIn(b, stats).top(); });
    const QPoint pressed = rectIn(shown.first(), stats).center();
    QTest::mouseMove(shown.first());
    QTest::mouseClick(shown.first(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return stats->sessionRows() == 2; })) << "the session was not deleted";
    settle();
    shown = closes();
    ASSERT_EQ(shown.size(), 2);
    for (QToolButton *b : shown)
        EXPECT_FALSE(rectIn(b, stats).contains(pressed)) << "the next delete slid under the pointer";
    delete screen.data();
}

// The routine's remove buttons, the same.
TEST_F(DeleteUnderPointer, ARemovedRoutineItemsPlaceStaysWhileThePointerIsOnTheList)
{
    for (const char *name : {"Squat", "Bench", "Row"}) {
        Exercise e;
        e.name = QString::fromLatin1(name);
        e.custom = true;
        RoutineItem item;
        item.exerciseId = blockOn(ops::saveExercise(AppDb::instance(), e));
        blockOn(ops::saveRoutineItem(AppDb::instance(), item));
    }
    QPointer<WorkoutScreen> screen(new WorkoutScreen(m_host));
    screen->resize(m_host->size());
    screen->show();
    ASSERT_TRUE(waitFor([&] { return screen->rows().size() == 3; }));
    settle();
    QToolButton *first = screen->rows().first()->action(QStringLiteral("remove"));
    ASSERT_NE(first, nullptr);
    const QPoint pressed = rectIn(first, screen).center();
    QTest::mouseMove(first);
    QTest::mouseClick(first, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return screen->rows().size() == 2; })) << "the item was not removed";
    settle();
    for (RoutineRow *row : screen->rows())
        EXPECT_FALSE(rectIn(row->action(QStringLiteral("remove")), screen).contains(pressed))
            << "the next remove button slid under the pointer";
    delete screen.data();
}

} // namespace
