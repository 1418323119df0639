// Screenshots of the tracking sections with seeded data, for looking at them by eye:
//   VEXO_SHOTS_DIR=/tmp/shots build/test/tests/test_ui --gtest_also_run_disabled_tests \
//       --gtest_filter='*TrackingShots*'
#include "core/ops/project_ops.h"
#include "core/ops/tracking_ops.h"
#include "core/records/habit_day.h"
#include "tracking_test_util.h"
#include "ui/focus/focus_screen.h"
#include "ui/goals/goal_dialog.h"
#include "ui/goals/goals_screen.h"
#include "ui/habits/habits_data.h"
#include "ui/habits/habits_screen.h"
#include "ui/journal/journal_screen.h"
#include "ui/kit/theme.h"
#include "ui/reviews/review_panel.h"
#include "ui/reviews/review_screen.h"
#include "ui/shots.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QPainter>

using namespace vexo;
using namespace vexo::test;

namespace {

// Both tests draw on one store that SetUp fills. The dates count back from the real current day,
// so the pictures change with the day they are taken.
class TrackingShots : public ShotsTest {
protected:
    void SetUp() override
    {
        ShotsTest::SetUp();
        // A skip raised in the base SetUp returns from that function alone, so it is asked for
        // here; otherwise the seeding would go on for a test whose body will not run.
        if (IsSkipped())
            return;
        const QDate today = QDate::currentDate();
        const QDateTime now = QDateTime::currentDateTime();
        const QStringList names{QStringLiteral("Read 10 pages"), QStringLiteral("Workout"),
                                QStringLiteral("Meditate for ten minutes every single morning before coffee"),
                                QStringLiteral("Stretch")};
        for (int i = 0; i < names.size(); ++i) {
            Habit h(names[i], std::nullopt, now, i == 1 ? QList<int>{1, 3, 5} : QList<int>{});
            h.id = blockOn(ops::saveHabit(store(), h));
            // Each habit reaches less far back than the one before: the first covers days 0 to 29,
            // the second 1 to 23, the fourth 1 to 11, so today is marked for the first alone. One
            // day in five is left out, shifted by i: days 4, 9, 14 for the first and 3, 8, 13 for
            // the second.
            for (int d = i == 0 ? 0 : 1; d < 30 - i * 6; ++d)
                if ((d + i) % 5 != 4)
                    blockOn(ops::toggleHabitDay(store(), *h.id, habitDayKey(today.addDays(-d))));
        }
        for (int d = 1; d < 40; ++d)
            if (d % 3 != 0) {
                JournalEntry e(habitDayKey(today.addDays(-d)),
                               d % 2 ? QStringLiteral("Long walk by the river.") : QString());
                // Multiples of 3 have no entry, so the mood is 1, 2, 4 or 5: day 7 gives 1, day 8
                // gives 2. Even days have a mood but no text.
                e.mood = d % 6;
                blockOn(ops::saveJournal(store(), e));
            }
        for (int i = 0; i < 6; ++i) {
            FocusSession s(25 + i * 10);
            // The sessions start 1, 8, 15, 22, 29 and 36 hours ago, which spreads them over more
            // than one day.
            s.startedAt = now.addSecs(-3600 * (i * 7 + 1));
            s.label = i % 2 ? QStringLiteral("reading") : QStringLiteral("deep work on the portal");
            blockOn(ops::saveFocusSession(store(), s));
        }
        Goal a(QStringLiteral("Ship the portal 1.0"), today.year());
        a.why = QStringLiteral("People are waiting for it.");
        a.id = blockOn(ops::saveGoal(store(), a));
        GoalMilestone m;
        m.goalId = *a.id;
        m.title = QStringLiteral("Beta to ten friends");
        m.done = true;
        m.id = blockOn(ops::saveMilestone(store(), m));
        GoalMilestone m2 = m;
        // The copy still carries the first milestone's id; it is cleared so that this is saved as
        // a second milestone of the same goal.
        m2.id.reset();
        m2.title = QStringLiteral("Public release");
        m2.done = false;
        blockOn(ops::saveMilestone(store(), m2));
        Goal b(QStringLiteral("Read 20 books"), today.year());
        b.period = QStringLiteral("quarter");
        // Integer division maps months to quarters 1 to 4: March gives 2 / 3 + 1 = 1, April 3 / 3
        // + 1 = 2.
        b.quarter = (today.month() - 1) / 3 + 1;
        blockOn(ops::saveGoal(store(), b));
    }
    template <typename W>
    void shoot(const QString &name, QSize size, std::function<bool(W *)> ready)
    {
        QWidget window;
        window.resize(size);
        auto *w = new W(&window);
        w->resize(size);
        window.show();
        // A failed ASSERT returns from this helper, not from the test, so one screen that does not
        // load leaves the following ones to be tried.
        ASSERT_TRUE(QTest::qWaitFor([&] { return ready(w); }, 10000)) << name.toStdString();
        // The base class must be named, because this template hides the inherited function of the
        // same name.
        ASSERT_TRUE(ShotsTest::shoot(&window, name, 150));
    }
};

TEST_F(TrackingShots, DISABLED_AllScreens)
{
    for (bool light : {false, true}) {
        // The palette is switched before the screens are built, so each one is created under the
        // colours it is shown in. Two palettes, two sizes and six screens make 24 pictures, with
        // names such as "habits_narrow_light".
        switchPalette(light);
        const QString tone = light ? QStringLiteral("_light") : QString();
        for (QSize size : {QSize(1100, 760), QSize(420, 760)}) {
            const QString w = size.width() < 640 ? QStringLiteral("_narrow") : QString();
            shoot<HabitsScreen>("habits" + w + tone, size, [](auto *s) { return s->applied() > 0; });
            shoot<JournalScreen>("journal" + w + tone, size, [](auto *s) { return s->applied() > 0; });
            shoot<FocusScreen>("focus" + w + tone, size, [](auto *s) { return s->applied() > 0; });
            shoot<GoalsScreen>("goals" + w + tone, size, [](auto *s) { return s->applied() > 0; });
            shoot<ReviewScreen>("review" + w + tone, size, [](auto *s) { return !s->loading(); });
            shoot<ReviewPanel>("panel" + w + tone, size, [](auto *s) { return !s->busy(); });
        }
    }
}

// The goal dialog with its project list open. The list is a window of its own: its picture is
// laid over the dialog's where it stands on screen.
TEST_F(TrackingShots, GoalDialogWithItsListOpen)
{
    for (const char *name : {"Portal", "Garden", "Taxes 2026", "Novel", "Kitchen", "Bike trip to the coast"}) {
        Project p;
        p.name = QString::fromUtf8(name);
        blockOn(ops::saveProject(store(), p));
    }
    QWidget window;
    window.resize(1000, 760);
    auto *goals = new GoalsScreen(&window);
    goals->setReviewPanelMaker([] { return new ReviewPanel; });
    goals->resize(window.size());
    window.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return goals->applied() > 0; }, 10000));
    // The task stays unfinished while the dialog is open, so it is held here and awaited at the
    // end.
    auto task = goals->editGoal(std::nullopt);
    GoalDialog *dlg = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (dlg = window.findChild<GoalDialog *>()) != nullptr; }));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg));
    dlg->findChild<QComboBox *>(QStringLiteral("goalProject"))->showPopup();
    QWidget *list = dlg->findChild<QComboBox *>(QStringLiteral("goalProject"))->view()->window();
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->isVisible(); }));
    QTest::qWait(150);
    QPixmap picture = dlg->grab();
    QPainter painter(&picture);
    // Subtracting the dialog's corner turns the list's place on screen into a place in the
    // dialog's picture. Whatever reaches past the dialog's edge is cut off.
    painter.drawPixmap(list->geometry().topLeft() - dlg->geometry().topLeft(), list->grab());
    painter.end();
    EXPECT_TRUE(picture.save(QDir(m_dir).filePath(QStringLiteral("goal_dialog_list.png"))));
    dlg->findChild<QComboBox *>(QStringLiteral("goalProject"))->hidePopup();
    // Closing the dialog is what lets editGoal finish; blocking on the task before this would wait
    // on a dialog nobody closes.
    dlg->reject();
    blockOn(std::move(task));
}

} // namespace
