/*
 * Runs the real workout screen against a test store and checks both what its widgets show and what
 * ends up stored. A test usually seeds exercises and routine items, opens the screen, acts through
 * clicks or the screen's own coroutines, and waits for the reload before asserting. The fixed
 * clock is shared state: it decides which day is today and from which day a new routine item
 * counts, so tests move it before seeding. The last test only writes pictures.
 */
#include "ui/kit/icons.h"
#include "ui/workout/workout_screen_fixture.h"

using namespace vexo;

TEST_F(WorkoutScreenTest, WeekPanelAndStripCountTheirOwnDays)
{
    const qint64 bench = addExercise("Bench", {"chest"});
    fixClock(kNow.addDays(-14)); // the routine is older than the week on show
    // Saved while the clock stands at 30 November, so every day of the week on show counts as
    // scheduled.
    addItem(0, bench, 2, 10);
    fixClock(kNow);
    // Saturday: exercise-log rows only; Friday: a workout_log day.
    blockOn(ops::setExerciseKg(store(), bench, "2026-12-12", 50.0));
    blockOn(ops::toggleWorkoutDay(store(), "2026-12-11"));
    WorkoutScreen *s = open();
    // Friday and Saturday are the two sessions. The weight counts with the routine's plan: 50 × 2
    // × 10 = 1000 kg, shown as 1.0t.
    EXPECT_EQ(s->findChild<WeekPanel *>(QStringLiteral("weekPanel"))->statTexts(),
              (QStringList{"2 sessions", "1.0t lifted", "best 50 kg"}));
    const QList<WeekDayFigure> days =
        s->findChild<WeekPanel *>(QStringLiteral("weekPanel"))->findChild<WeekDots *>(QStringLiteral("dots"))->days();
    // The week runs from Tuesday the 8th to Monday the 14th, so index 3 is Friday, 4 is Saturday
    // and 5 is Sunday, which has no entry.
    ASSERT_EQ(days.size(), 7);
    EXPECT_EQ(days.at(4).dot, DayDot::done); // Saturday, log rows only
    EXPECT_EQ(days.at(3).dot, DayDot::done); // Friday
    EXPECT_EQ(days.at(5).dot, DayDot::missed);
    EXPECT_EQ(days.last().dot, DayDot::today);
    ASSERT_EQ(s->findChild<DayStrip *>(QStringLiteral("dayStrip"))->keys().size(), 14);
    // Fourteen days with today included: the 1st to the 14th.
    EXPECT_EQ(s->findChild<DayStrip *>(QStringLiteral("dayStrip"))->keys().first(), "2026-12-01");
    EXPECT_EQ(s->findChild<DayStrip *>(QStringLiteral("dayStrip"))->keys().last(), kToday);
    EXPECT_EQ(s->findChild<QPushButton *>(QStringLiteral("doneToday"))->text(), "Done today");
}

// A routine made today has missed nothing; its start is kept with the routine's writes and goes
// with the last item of its day.
TEST_F(WorkoutScreenTest, ARoutineMadeTodayHasMissedNothing)
{
    const qint64 bench = addExercise("Bench", {"chest"});
    // An item's start is taken from the clock when it is saved, so this makes the daily routine
    // begin on the 12th.
    fixClock(kNow.addDays(-2)); // Saturday
    const qint64 first = addItem(0, bench);
    fixClock(kNow);
    addItem(0, bench); // the day had an item: it keeps its start
    WorkoutScreen *s = open();
    QList<DayDot> dots;
    for (const WeekDayFigure &d :
         s->findChild<WeekPanel *>(QStringLiteral("weekPanel"))->findChild<WeekDots *>(QStringLiteral("dots"))->days())
        dots << d.dot;
    // Tuesday to Friday come before the start and rest, Saturday and Sunday are missed, and today
    // is still open.
    EXPECT_EQ(dots, (QList<DayDot>{DayDot::rest, DayDot::rest, DayDot::rest, DayDot::rest, DayDot::missed,
                                   DayDot::missed, DayDot::today}));
    const auto &key = workout_settings::kRoutineSince;
    EXPECT_EQ(test::storedText(key), QStringLiteral("0=2026-12-12"));

    // Monday's routine, copied to Tuesday today: each day from its own first item.
    addItem(1, bench);
    // Tuesday had no items, so the copy gives it a start of its own, which is today.
    blockOn(ops::copyRoutineDay(store(), 1, {2}));
    EXPECT_EQ(test::storedText(key), QStringLiteral("0=2026-12-12;1=2026-12-14;2=2026-12-14"));
    // The last item of a day takes its start with it.
    blockOn(ops::deleteRoutineItem(store(), first));
    // The other daily item is still there, so day 0 keeps its start.
    EXPECT_EQ(test::storedText(key), QStringLiteral("0=2026-12-12;1=2026-12-14;2=2026-12-14"));
    // Removes the exercise's items on all three days at once. With no start left the setting
    // itself is gone, not stored as an empty text.
    blockOn(ops::deleteExercise(store(), bench));
    EXPECT_FALSE(test::storedText(key).has_value());
}

// With no routine the panel holds the heading and a hint: the heading stays at the panel's top.
TEST_F(WorkoutScreenTest, TheRoutineHeadingStaysAtTheTopOfItsPanel)
{
    // One width for the wide layout and one for the narrow.
    for (const int width : {1200, 420}) {
        WorkoutScreen *s = open(width);
        QTest::qWait(50);
        auto *heading = s->findChild<QLabel *>(QStringLiteral("routineHeading"));
        ASSERT_NE(heading, nullptr);
        // The limits catch a layout that shares out the spare height: it would push the heading
        // down or stretch it.
        EXPECT_LE(heading->y(), 20) << width;
        EXPECT_LE(heading->height(), 30) << width;
        m_screen.reset();
        m_window.reset();
    }
}

TEST_F(WorkoutScreenTest, TheNightTheClocksGoBackStillShowsFourteenDays)
{
    // 25 October 2026 in Berlin has 25 hours: 24 hours before 23:30 is still the 25th.
    test::LocalZone berlin("Europe/Berlin");
    // The zone is set before this local time is built, so 23:30 is read as Berlin time, after the
    // clocks have gone back.
    fixClock(QDateTime(QDate(2026, 10, 25), QTime(23, 30)));
    blockOn(ops::toggleWorkoutDay(store(), "2026-10-25"));
    blockOn(ops::toggleWorkoutDay(store(), "2026-10-24"));
    // The oldest day of the week on show. If the 25th were listed twice, the week would begin on
    // the 20th and this session would be lost.
    blockOn(ops::toggleWorkoutDay(store(), "2026-10-19"));
    WorkoutScreen *s = open();
    const QStringList keys = s->findChild<DayStrip *>(QStringLiteral("dayStrip"))->keys();
    ASSERT_EQ(keys.size(), 14);
    // A set drops duplicates, so fewer than 14 would mean that a day was repeated.
    EXPECT_EQ(QSet<QString>(keys.begin(), keys.end()).size(), 14);
    EXPECT_EQ(keys.first(), "2026-10-12");
    EXPECT_EQ(keys.last(), "2026-10-25");
    QStringList week;
    for (const WeekDayFigure &d :
         s->findChild<WeekPanel *>(QStringLiteral("weekPanel"))->findChild<WeekDots *>(QStringLiteral("dots"))->days())
        week << d.key;
    EXPECT_EQ(week, (QStringList{"2026-10-19", "2026-10-20", "2026-10-21", "2026-10-22", "2026-10-23", "2026-10-24",
                                 "2026-10-25"}));
    EXPECT_EQ(s->findChild<WeekPanel *>(QStringLiteral("weekPanel"))->statTexts().value(0), "3 sessions");
}

TEST_F(WorkoutScreenTest, DoneTodayCreatesWorkoutHabitAndKeepsItInStep)
{
    const qint64 bench = addExercise("Bench", {"chest"});
    addItem(0, bench);
    WorkoutScreen *s = open();
    // Read before the click, so that the reload it causes is counted as new.
    int before = s->applied();
    QTest::mouseClick(s->findChild<QPushButton *>(QStringLiteral("doneToday")), Qt::LeftButton);
    // The lookup is repeated on each poll, so the wait holds no pointer across a reload.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return s->findChild<QPushButton *>(QStringLiteral("doneToday"))->text() ==
                   QString::fromUtf8("Done today ✓");
        },
        10000));
    ASSERT_TRUE(settled(before));
    // The habit's writes land after the workout mark: wait for them before asserting.
    QList<Habit> habits;
    // No habit exists at the start: the first click has to create one as well as tick it.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        habits = blockOn(ops::habits(store()));
        return !habits.isEmpty();
    }));
    ASSERT_EQ(habits.size(), 1);
    EXPECT_EQ(habits.first().name, "Workout");
    ASSERT_TRUE(QTest::qWaitFor([&] { return blockOn(ops::habitDays(store(), *habits.first().id)).contains(kToday); }));

    before = s->applied();
    QTest::mouseClick(s->findChild<QPushButton *>(QStringLiteral("doneToday")), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return s->findChild<QPushButton *>(QStringLiteral("doneToday"))->text() == "Done today"; }, 10000));
    // Unmarking the workout also takes today's tick off the habit, again some time after the
    // button has changed.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !blockOn(ops::habitDays(store(), *habits.first().id)).contains(kToday); }));
    // Only the tick goes. The habit stays, and the second click did not make another.
    EXPECT_EQ(blockOn(ops::habits(store())).size(), 1);
}

TEST_F(WorkoutScreenTest, DoneTodayUsesMorningWorkoutAndLeavesAnAlreadyTickedHabit)
{
    Habit other(QStringLiteral("Read"));
    // A habit whose name has nothing to do with workouts, which must not be picked.
    blockOn(ops::saveHabit(store(), other));
    Habit morning(QStringLiteral("Morning Workout"));
    morning.id = blockOn(ops::saveHabit(store(), morning));
    blockOn(ops::toggleHabitDay(store(), *morning.id, kToday)); // already ticked
    addItem(0, addExercise("Bench", {"chest"}));
    WorkoutScreen *s = open();
    // Awaits the button's action directly, so the habit's writes are finished when it returns and
    // need no polling.
    blockOn(s->toggleDone());
    // Still two: the existing "Morning Workout" is used instead of a new "Workout".
    EXPECT_EQ(blockOn(ops::habits(store())).size(), 2);
    // The habit was ticked beforehand. Toggling it without looking would have taken the tick off.
    EXPECT_TRUE(blockOn(ops::habitDays(store(), *morning.id)).contains(kToday));
    EXPECT_TRUE(blockOn(ops::workoutDays(store())).contains(kToday));
}

TEST_F(WorkoutScreenTest, RowsShowPlanStatusAndHintInTheUnit)
{
    const qint64 bench = addExercise("Bench press", {"chest", "triceps"});
    const qint64 plank = addExercise("Plank", {"abs"}, "time");
    const qint64 row = addExercise("Row", {"back"});
    addItem(0, bench, 3, 10);
    addItem(0, plank, 2, 45);
    addItem(0, row);
    addItem(0, 9999); // exercise gone: no row
    // Logged on an earlier day, so these are last weights to build on, not work done today.
    blockOn(ops::setExerciseKg(store(), bench, "2026-12-10", 60.0));
    blockOn(ops::setExerciseKg(store(), plank, "2026-12-10", 10.0));
    // Sets logged today take the place of the hint in the status line.
    blockOn(ops::saveSets(store(), row, kToday, {SetLog{0, 10, std::nullopt, 60}, SetLog{1, 10, std::nullopt, 60}}));
    WorkoutScreen *s = open();
    ASSERT_EQ(s->rows().size(), 3);
    EXPECT_EQ(s->rows().at(0)->planText(), QString::fromUtf8("3×10"));
    EXPECT_EQ(s->rows().at(0)->statusText(), QString::fromUtf8("last 60 kg → 62.5 kg?"));
    EXPECT_EQ(s->rows().at(1)->planText(), QString::fromUtf8("2×45s"));
    // The plank has a last weight of 10 kg, so it is the time measure and not a lack of data that
    // leaves the hint out.
    EXPECT_EQ(s->rows().at(1)->statusText(), "log sets"); // timed: no weight hint
    EXPECT_EQ(s->rows().at(2)->statusText(), QString::fromUtf8("2 × 10 · 60 kg"));
    EXPECT_EQ(s->counts().value("chest"), 1);
    // The wide row has its four actions; the narrow one a menu.
    EXPECT_NE(s->rows().at(0)->action("history"), nullptr);
    EXPECT_EQ(s->rows().at(0)->action("menu"), nullptr);
    // The exercise was saved without an asset.
    EXPECT_FALSE(s->rows().at(0)->hasPicture());

    QUrl opened;
    // The hook is shared by the whole process and the replacement refers to a local variable, so
    // the old one must be put back before this test ends.
    auto saved = workout_kit::platform().openUrl;
    workout_kit::platform().openUrl = [&](const QUrl &u) { opened = u; };
    QTest::mouseClick(s->rows().at(0)->action("video"), Qt::LeftButton);
    workout_kit::platform().openUrl = saved;
    EXPECT_EQ(opened.toString(QUrl::FullyEncoded),
              "https://www.youtube.com/results?search_query=how+to+Bench%20press+form");

    // Hovering a row outlines its muscles on the map.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    // Sent straight to the row, so the test does not depend on where the real pointer is.
    QApplication::sendEvent(s->rows().at(0), &enter);
    EXPECT_EQ(s->highlight(), (QSet<QString>{"chest", "triceps"}));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(s->rows().at(0), &leave);
    EXPECT_TRUE(s->highlight().isEmpty());
}

TEST_F(WorkoutScreenTest, ReloadRemakesOnlyTheRowWhoseItemChanged)
{
    const qint64 bench = addExercise("Bench press", {"chest"});
    const qint64 row = addExercise("Row", {"back"});
    const qint64 first = addItem(0, bench, 3, 10);
    addItem(0, row, 3, 10);
    WorkoutScreen *s = open();
    ASSERT_EQ(s->rows().size(), 2);
    // A QPointer turns null when its widget is deleted, so the later comparison fails if this row
    // was made again, even at the same address.
    const QPointer<RoutineRow> untouched = s->rows().at(1);

    // Starts from the stored item and keeps its id, so the save updates that item and does not add
    // one.
    RoutineItem changed = dayItems(0).first();
    ASSERT_EQ(changed.id, first);
    changed.sets = 5;
    const int before = s->applied();
    blockOn(ops::saveRoutineItem(store(), changed));
    ASSERT_TRUE(settled(before));
    ASSERT_EQ(s->rows().size(), 2);
    EXPECT_EQ(s->rows().at(0)->planText(), QString::fromUtf8("5×10"));
    EXPECT_EQ(s->rows().at(1), untouched.data());
    EXPECT_EQ(s->rows().at(1)->planText(), QString::fromUtf8("3×10"));
}

TEST_F(WorkoutScreenTest, ARowOfTheSameExerciseShowsItsNewPlanAndDayInPlace)
{
    const qint64 bench = addExercise("Bench press", {"chest"});
    addItem(0, bench, 3, 10);
    WorkoutScreen *s = open();
    ASSERT_EQ(s->rows().size(), 1);
    // Watches the row itself: a changed plan must update this widget, not replace it.
    const QPointer<RoutineRow> shown = s->rows().first();

    // A new plan: the same row, holding the new item for its edit action.
    RoutineItem changed = dayItems(0).first();
    changed.sets = 4;
    int before = s->applied();
    blockOn(ops::saveRoutineItem(store(), changed));
    ASSERT_TRUE(settled(before));
    ASSERT_EQ(s->rows().first(), shown.data());
    // The row must hold the new item as well as show its text, or its edit action would open the
    // old plan.
    EXPECT_EQ(shown->item().sets, 4);
    EXPECT_EQ(shown->planText(), QString::fromUtf8("4×10"));

    // A weight logged today marks the row done and hints the next weight.
    before = s->applied();
    blockOn(ops::setExerciseKg(store(), bench, kToday, 50.0));
    ASSERT_TRUE(settled(before));
    ASSERT_EQ(s->rows().size(), 1);
    // The cast gives null if the mark is absent or is no icon, so the check below covers both.
    auto *mark = qobject_cast<VIcon *>(s->rows().first()->doneMark());
    ASSERT_TRUE(mark);
    EXPECT_EQ(mark->glyph(), QStringLiteral("check_circle"));
    // The hint builds on today's weight: 50 plus the 2.5 kg step.
    EXPECT_EQ(s->rows().first()->statusText(), QString::fromUtf8("last 50 kg → 52.5 kg?"));

    // Sets logged today change the status line's colour: the row is made again and shows them.
    before = s->applied();
    blockOn(ops::saveSets(store(), bench, kToday, {SetLog{0, 10, std::nullopt, 50.0}}));
    ASSERT_TRUE(settled(before));
    ASSERT_EQ(s->rows().size(), 1);
    // Read through rows() again, because the row watched above may be gone after this reload.
    EXPECT_EQ(s->rows().first()->statusText(), QString::fromUtf8("1 × 10 · 50 kg"));
    // The row made anew still carries the saved plan of four sets.
    EXPECT_EQ(s->rows().first()->item().sets, 4);
}

TEST_F(WorkoutScreenTest, PerDayModeShowsTheSelectedWeekdayAndRemovalEmptiesIt)
{
    const qint64 a = addExercise("A", {"chest"});
    // The same exercise sits in the daily routine and on Monday. They are separate items, which
    // the two modes show apart.
    addItem(0, a);
    const qint64 mon = addItem(1, a);
    WorkoutScreen *s = open();
    // The selection starts on today's weekday, and the fixed clock stands on a Monday.
    EXPECT_EQ(s->selectedWeekday(), 1);
    EXPECT_EQ(s->findChild<QLabel *>(QStringLiteral("routineHeading"))->text(), "DAILY ROUTINE");
    int before = s->applied();
    // Stores the mode and causes a reload, hence the count taken above.
    blockOn(s->setMode(true));
    ASSERT_TRUE(settled(before));
    EXPECT_EQ(test::storedText(workout_settings::kPerDay), QStringLiteral("perday"));
    EXPECT_EQ(s->findChild<QLabel *>(QStringLiteral("routineHeading"))->text(), QString::fromUtf8("ROUTINE · MON"));
    EXPECT_TRUE(s->findChild<QPushButton *>(QStringLiteral("copyDay"))->isVisible());
    ASSERT_EQ(s->rows().size(), 1);
    // Compared by id, because both items have the same exercise and would look alike.
    EXPECT_EQ(*s->rows().first()->item().id, mon);
    // Wednesday has no items, so the hint takes the place of the rows.
    QTest::mouseClick(s->findChild<QAbstractButton *>(QStringLiteral("day3")), Qt::LeftButton);
    EXPECT_EQ(s->selectedWeekday(), 3);
    EXPECT_TRUE(s->rows().isEmpty());
    EXPECT_FALSE(s->findChild<QPushButton *>(QStringLiteral("doneToday"))->isVisible());
    EXPECT_EQ(s->findChild<QLabel *>(QStringLiteral("emptyDay"))->text(),
              QString::fromUtf8("Nothing yet — hit \"Add exercise\"."));
    // Back to Monday, whose row is about to be removed.
    s->selectWeekday(1);
    before = s->applied();
    QTest::mouseClick(s->rows().first()->action("remove"), Qt::LeftButton);
    ASSERT_TRUE(settled(before));
    EXPECT_TRUE(s->rows().isEmpty());
    EXPECT_EQ(s->selectedWeekday(), 1); // survives reloads
    // Switching back shows the daily routine again, untouched.
    blockOn(s->setMode(false));
    // Removing Monday's item left the daily one alone.
    EXPECT_EQ(s->rows().size(), 1);
}

// Deleting an exercise takes its routine days with it, at once; Undo brings both back.
TEST_F(WorkoutScreenTest, AnExerciseDeletedFromTheManagerComesBackWithItsRoutineDays)
{
    const qint64 a = addExercise("Lunge", {"legs"});
    // Monday's item is saved first, which sets the order expected after Undo.
    const qint64 mon = addItem(1, a);
    const qint64 daily = addItem(0, a);
    WorkoutScreen *s = open();
    auto *manager = new ExerciseManager(s);
    // Destroys the manager when the test body ends, before the fixture takes down the screen that
    // is its parent.
    std::unique_ptr<ExerciseManager> owner(manager);
    manager->show();
    ASSERT_TRUE(manager->names().contains("Lunge"));
    blockOn(manager->remove(a));
    EXPECT_TRUE(blockOn(ops::routineItems(store())).isEmpty());
    EXPECT_FALSE(manager->names().contains("Lunge"));
    ActionSnack *snack = nullptr;
    // The snack may appear after remove() has returned, so it is looked up on each poll.
    ASSERT_TRUE(QTest::qWaitFor([&] { return (snack = manager->findChild<ActionSnack *>()) != nullptr; }));
    EXPECT_EQ(snack->label()->text(), QStringLiteral("Deleted \"Lunge\""));
    QTest::mouseClick(snack->findChild<QPushButton *>(QStringLiteral("snackAction")), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return manager->names().contains("Lunge"); }, 10000));
    QList<qint64> items;
    for (const RoutineItem &i : blockOn(ops::routineItems(store())))
        items << *i.id;
    // Undo restores the items with their old ids and in their old order, so anything that refers
    // to an id still fits.
    EXPECT_EQ(items, (QList<qint64>{mon, daily}));
}

TEST_F(WorkoutScreenTest, CopyDayReplacesTargetsInSourceOrderAndNamesDaysInChosenOrder)
{
    const qint64 a = addExercise("A", {"chest"});
    const qint64 b = addExercise("B", {"back"});
    // B comes first and has a plan, so the copy has to keep both the order and the plan rows.
    addItem(1, b, 4, 8, {{8, std::nullopt, 40}});
    addItem(1, a);
    // Wednesday already has an item, which the copy must replace and not add to.
    addItem(3, a);
    // Written before the screen opens, so it starts in per-day mode.
    test::writeSetting(workout_settings::kPerDay, true);
    WorkoutScreen *s = open();
    std::optional<QCoro::Task<>> task;
    // The coroutine runs up to the open dialog and waits there while the test clicks. Blocking on
    // it here would never end, since nobody would close the dialog.
    task.emplace(s->copyDayTo());
    auto *dlg = dialog<CopyDayDialog>();
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->titleLabel()->text(), QString::fromUtf8("Copy Mon's routine to…"));
    ASSERT_EQ(dlg->chips().size(), 6); // never the day itself
    EXPECT_EQ(dlg->chips().first()->text(), "Tue");
    // The repeated 5 is switched on, off and on again, so 3 and 5 remain chosen.
    for (int d : {5, 3, 5, 5}) {
        for (auto *c : dlg->chips())
            if (c->property("weekday").toInt() == d)
                QTest::mouseClick(c, Qt::LeftButton);
    }
    EXPECT_EQ(dlg->chosen(), (QList<int>{3, 5}));
    QTest::mouseClick(dlg->findChild<QPushButton *>("copyReplaces"), Qt::LeftButton);
    ASSERT_TRUE(done(task));
    for (int day : {3, 5}) {
        const QList<RoutineItem> items = dayItems(day);
        // Two, not three: Wednesday's own item is gone.
        ASSERT_EQ(items.size(), 2);
        EXPECT_EQ(items.at(0).exerciseId, b);
        EXPECT_EQ(items.at(0).plan, (QList<PlanSet>{{8, std::nullopt, 40}}));
        EXPECT_EQ(items.at(1).exerciseId, a);
    }
    bool said = false;
    // The message is looked for by its text among all labels, because it may sit anywhere in the
    // window.
    for (QLabel *l : m_window->window()->findChildren<QLabel *>())
        said = said || l->text() == "Copied to Wed, Fri.";
    EXPECT_TRUE(said);

    // Copy with no day chosen changes nothing.
    task.emplace(s->copyDayTo());
    // Looked up anew: this is a second dialog with nothing chosen yet.
    dlg = dialog<CopyDayDialog>();
    ASSERT_NE(dlg, nullptr);
    QTest::mouseClick(dlg->findChild<QPushButton *>("copyReplaces"), Qt::LeftButton);
    ASSERT_TRUE(done(task));
    // An empty choice leaves the earlier copies as they were.
    EXPECT_EQ(dayItems(3).size(), 2);
}

TEST_F(WorkoutScreenTest, NarrowWindowUsesTheMenuAndHidesTheStrip)
{
    addItem(0, addExercise("Bench", {"chest"}));
    WorkoutScreen *s = open(480);
    ASSERT_EQ(s->rows().size(), 1);
    EXPECT_NE(s->rows().first()->action("menu"), nullptr);
    // A narrow row moves its actions into the menu, so the separate buttons must be missing and
    // not just hidden.
    EXPECT_EQ(s->rows().first()->action("history"), nullptr);
    EXPECT_FALSE(s->findChild<DayStrip *>(QStringLiteral("dayStrip"))->isVisible());
    QStringList labels;
    // The entries belong to the class, so their order can be checked without opening a menu. Only
    // the labels matter here.
    for (const auto &[label, value] : RoutineRow::menuEntries())
        labels << label;
    EXPECT_EQ(labels,
              (QStringList{QString::fromUtf8("Log weight…"), "History", "How-to video", "Edit sets/reps", "Remove"}));
}

// Pictures of the section for a person to look at, written when VEXO_SHOTS_DIR names a folder.
TEST_F(WorkoutScreenTest, Screenshots)
{
    const QString dir = test::shotsDir();
    // Skipped, not passed, so a normal run shows that no pictures were written.
    if (dir.isEmpty())
        GTEST_SKIP() << "VEXO_SHOTS_DIR not set";
    {
        // A sheet of the built-in pictures, start and end frame side by side.
        QStringList assets;
        // Exercises without an asset have no frames to draw.
        for (const Exercise &e : blockOn(ops::exercises(store())))
            if (!e.asset.isEmpty())
                assets << e.asset;
        const int cols = 10, side = 96;
        // Each cell is 2 × 96 pixels plus a gap of 8, so ten columns are 2000 wide. The row count
        // is rounded up: 25 pictures give (25 + 9) / 10 = 3 rows.
        QImage sheet(cols * side * 2 + cols * 8, int((assets.size() + cols - 1) / cols) * side, QImage::Format_ARGB32);
        sheet.fill(Qt::white);
        QPainter p(&sheet);
        // Picture 12 lands in column 2 of row 1, so its end frame starts at x = 2 × 200 + 96 = 496
        // and y = 96.
        for (int i = 0; i < assets.size(); ++i)
            for (int f : {0, 1})
                p.drawPixmap(
                    (i % cols) * (2 * side + 8) + f * side, (i / cols) * side,
                    ExerciseFrames::framePixmap(assets.at(i), f, QSize(side, side), ExerciseFrames::Fit::cover, 1));
        // Painting ends before the sheet is saved, so everything drawn is in the image.
        p.end();
        EXPECT_TRUE(sheet.save(dir + "/workout_frames.png"));
    }
    for (const int width : {1280, 420}) {
        // No routine yet: the heading stays at the top of its panel, over the hint.
        open(width);
        m_window->resize(width, 860);
        // Gives the resized window time to lay out and paint before it is grabbed.
        QTest::qWait(200);
        EXPECT_TRUE(m_window->grab().save(QStringLiteral("%1/workout_empty_%2.png").arg(dir).arg(width)));
        m_screen.reset();
        m_window.reset();
    }
    QList<Exercise> all = blockOn(ops::exercises(store()));
    auto byName = [&](const QString &n) {
        for (const Exercise &e : all)
            if (e.name == n)
                return *e.id;
        // Typed like the ids, because both returns of the lambda must have the same type. An
        // unknown name gives 0 and does not fail here.
        return qint64(0);
    };
    const qint64 bench = byName("Bench press"), squat = byName("Squats"), plank = byName("Plank"),
                 row = byName("Bent-over row");
    // The rows shrink in reps as the weight grows, so the label has to list them instead of
    // folding them.
    addItem(0, bench, 3, 10, {{12, std::nullopt, 50}, {10, std::nullopt, 55}, {8, std::nullopt, 60}});
    addItem(0, squat, 4, 8);
    addItem(0, plank, 3, 45);
    addItem(0, row, 3, 10);
    addItem(0, addExercise("A very long custom exercise name that must elide in the row", {"biceps", "forearms"}));
    // Two of the three planned sets, so the picture shows an exercise with sets logged today.
    blockOn(ops::saveSets(store(), bench, kToday, {SetLog{0, 12, std::nullopt, 50}, SetLog{1, 10, std::nullopt, 55}}));
    blockOn(ops::setExerciseKg(store(), squat, "2026-12-11", 80.0));
    // The 9th and 11th fall in the week on show. The 3rd and 5th are older and appear only in the
    // strip of fourteen days.
    for (const char *d : {"2026-12-09", "2026-12-11", "2026-12-05", "2026-12-03"})
        blockOn(ops::toggleWorkoutDay(store(), QString::fromLatin1(d)));
    for (const bool light : {false, true}) {
        // Switched before the screen is opened, so the new widgets are built with these colours.
        switchPalette(light);
        for (const int width : {1280, 420}) {
            open(width);
            m_window->resize(width, width > 600 ? 860 : 900);
            QTest::qWait(300);
            const QString name = QStringLiteral("%1/workout_%2_%3.png")
                                     .arg(dir, width > 600 ? QStringLiteral("wide") : QStringLiteral("narrow"),
                                          light ? QStringLiteral("light") : QStringLiteral("dark"));
            EXPECT_TRUE(m_window->grab().save(name));
            m_screen.reset();
            m_window.reset();
        }
    }
    // The palette outlives the windows, so it goes back to dark for the dialog pictures.
    switchPalette(false);
    open(1280);
    std::optional<QCoro::Task<>> task;
    task.emplace(m_screen->addToRoutine(std::nullopt));
    auto *dlg = dialog<RoutineDialog>();
    ASSERT_NE(dlg, nullptr);
    QTest::qWait(300);
    EXPECT_TRUE(dlg->grab().save(dir + "/workout_routine_dialog.png")); // a dialog is a window of its own
    // Closing the dialog lets its coroutine finish. That has to happen before the next emplace,
    // which destroys the old task.
    dlg->reject();
    ASSERT_TRUE(done(task));
    // The logger returns a result, so it needs a holder of its own type.
    std::optional<QCoro::Task<std::optional<bool>>> logger;
    logger.emplace(showSetLogger(m_screen.get(), kToday, *m_screen->exercise(bench), {}, 10, 3));
    auto *ld = dialog<SetLoggerDialog>();
    ASSERT_NE(ld, nullptr);
    QTest::qWait(300);
    EXPECT_TRUE(ld->grab().save(dir + "/workout_logger.png")); // a dialog is a window of its own
    ld->reject();
    ASSERT_TRUE(done(logger));
    // Two earlier weights, so the history has more than one day to show.
    blockOn(ops::setExerciseKg(store(), bench, "2026-12-01", 45.0));
    blockOn(ops::setExerciseKg(store(), bench, "2026-12-07", 52.5));
    task.emplace(m_screen->showHistoryOf(*m_screen->exercise(bench)));
    auto *hd = dialog<HistoryDialog>();
    ASSERT_NE(hd, nullptr);
    QTest::qWait(200);
    EXPECT_TRUE(hd->grab().save(dir + "/workout_history.png")); // a dialog is a window of its own
    hd->reject();
    ASSERT_TRUE(done(task));
    // The manager is also shown from a coroutine, so it is grabbed, rejected and waited for like
    // the others.
    task.emplace(m_screen->manageExercises());
    auto *mg = dialog<ExerciseManager>();
    ASSERT_NE(mg, nullptr);
    QTest::qWait(300);
    EXPECT_TRUE(mg->grab().save(dir + "/workout_manager.png")); // a dialog is a window of its own
    mg->reject();
    ASSERT_TRUE(done(task));
}
