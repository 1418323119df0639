// The workout section on the shared store fixture, a Monday at noon, for its screen and dialog tests.
#pragma once

#include "core/app_db.h"
#include "core/local_zone.h"
#include "core/ops/tracking_ops.h"
#include "core/ops/workout_ops.h"
#include "core/settings/workout_settings.h"
#include "core/units.h"
#include "ui/kit/screen_binding.h"
#include "ui/kit/theme.h"
#include "ui/shots.h"
#include "ui/widgets/action_snack.h"
#include "ui/widgets/filter_chip.h"
#include "ui/workout/copy_day_dialog.h"
#include "ui/workout/exercise_editor.h"
#include "ui/workout/exercise_frames.h"
#include "ui/workout/exercise_manager.h"
#include "ui/workout/muscle_map.h"
#include "ui/workout/routine_dialog.h"
#include "ui/workout/routine_row.h"
#include "ui/workout/set_logger.h"
#include "ui/workout/week_panel.h"
#include "ui/workout/weight_dialogs.h"
#include "ui/workout/workout_data.h"
#include "ui/workout/workout_platform.h"
#include "ui/workout/workout_screen.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

namespace vexo {

// Replaces a field's text as a person would, so the field reports an edit.
inline void retype(QLineEdit *field, const QString &text)
{
    // Key events make the field emit textEdited, which setText does not. For an empty text the
    // Backspace alone is the edit.
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    if (!text.isEmpty())
        QTest::keyClicks(field, text);
}

// Monday 14 December 2026, noon.
inline const QDateTime kNow(QDate(2026, 12, 14), QTime(12, 0));
// The day key of kNow, written out by hand: change the two together.
inline const QString kToday = QStringLiteral("2026-12-14");

// Tests fill the store first, then call open(). The screen loads asynchronously and counts each
// finished load in applied(), which is what the waiting helpers watch.
class WorkoutScreenTest : public test::ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        Units::_reset(WeightUnit::kg);
        fixClock(kNow);
    }
    void TearDown() override
    {
        // The screen goes first. The layout made it a child of the window, so the window would
        // otherwise delete it while m_screen still owns it.
        m_screen.reset();
        m_window.reset();
        Units::_reset(WeightUnit::kg);
        ScreenTest::TearDown();
    }
    qint64 addExercise(const QString &name, const QStringList &muscles, const QString &measure = "reps",
                       const QString &asset = {})
    {
        Exercise e;
        e.name = name;
        e.muscles = muscles;
        e.measure = measure;
        e.asset = asset;
        e.custom = true;
        // Runs the asynchronous save to its end, so the id is known and the row is stored when the
        // helper returns.
        e.id = blockOn(ops::saveExercise(store(), e));
        return *e.id;
    }
    qint64 addItem(int day, qint64 exerciseId, int sets = 3, int reps = 10, QList<PlanSet> plan = {})
    {
        RoutineItem i;
        i.day = day;
        i.exerciseId = exerciseId;
        i.sets = sets;
        i.reps = reps;
        i.plan = plan;
        i.id = blockOn(ops::saveRoutineItem(store(), i));
        return *i.id;
    }
    // Returns once the first load has been applied. To open a second time within one test, reset
    // m_screen and then m_window first, because replacing the window would delete the screen it
    // holds.
    WorkoutScreen *open(int width = 1200)
    {
        m_window = std::make_unique<QWidget>();
        m_window->resize(width, 820);
        auto *l = new QVBoxLayout(m_window.get());
        l->setContentsMargins(0, 0, 0, 0);
        m_screen = std::make_unique<WorkoutScreen>();
        l->addWidget(m_screen.get());
        m_window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
        EXPECT_TRUE(QTest::qWaitFor([&] { return m_screen->applied() > 0; }, 10000));
        return m_screen.get();
    }
    // Waits until the screen has applied a load that started after `before`.
    bool settled(int before)
    {
        // Take `before` from applied() ahead of the write; read later, it may already include the
        // load being waited for. The pending check keeps a further load from changing rows under
        // the assertions.
        return QTest::qWaitFor([&] { return m_screen->applied() > before && !m_screen->binding()->live()->pending(); },
                               10000);
    }
    template <typename D>
    D *dialog()
    {
        // Start the task that shows the dialog first. Each poll searches the window's children
        // again, and the result is null if no such dialog appears in time, so callers check it.
        D *d = nullptr;
        QTest::qWaitFor([&] {
            d = m_window->findChild<D *>();
            return d && d->isVisible();
        });
        return d;
    }
    template <typename T>
    bool done(std::optional<QCoro::Task<T>> &task)
    {
        // Waiting this way keeps the event loop running, which the task needs in order to finish
        // after its dialog closes.
        return QTest::qWaitFor([&] { return task->isReady(); }, 10000);
    }
    QList<RoutineItem> dayItems(int day)
    {
        QList<RoutineItem> out;
        for (const RoutineItem &i : blockOn(ops::routineItems(store())))
            if (i.day == day)
                out << i;
        return out;
    }
    QList<SetLog> sets(qint64 ex, const QString &day = kToday) { return blockOn(ops::setsFor(store(), ex, day)); }

    std::unique_ptr<WorkoutScreen> m_screen;
};

} // namespace vexo
