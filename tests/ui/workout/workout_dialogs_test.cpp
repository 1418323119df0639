// The workout section's dialogs: the set logger, the routine dialog, the exercise editor and the weight dialogs.
#include "ui/workout/workout_screen_fixture.h"

using namespace vexo;

TEST_F(WorkoutScreenTest, LoggerOpensWithTheDaysSetsAndClearsTheDay)
{
    const qint64 bench = addExercise("Bench", {"chest"});
    // One stored set for the day against the three passed to showSetLogger: the day's own sets
    // decide the rows, so a single row opens.
    blockOn(ops::saveSets(store(), bench, kToday, {SetLog{0, 5, std::nullopt, 80}}));
    open();
    // The logger is a coroutine that ends when its dialog closes, so its task is held while the
    // test works the dialog. The result is true when sets were saved, false when the day ended up
    // empty, and no value when the dialog was cancelled.
    std::optional<QCoro::Task<std::optional<bool>>> task;
    Exercise e = *m_screen->exercise(bench);
    task.emplace(showSetLogger(m_screen.get(), kToday, e, {}, 10, 3));
    auto *dlg = dialog<SetLoggerDialog>();
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->findChildren<QLineEdit *>(QStringLiteral("count")).size(), 1);
    EXPECT_EQ(dlg->findChildren<QLineEdit *>(QStringLiteral("count")).first()->text(), "5");
    EXPECT_EQ(dlg->findChildren<QLineEdit *>(QStringLiteral("kg")).first()->text(), "80");
    // The values come from the day itself, so there is no notice about an earlier session, while
    // the button to clear the day is offered.
    EXPECT_EQ(dlg->findChild<QLabel *>(QStringLiteral("lastSessionNotice")), nullptr);
    ASSERT_NE(dlg->findChild<QPushButton *>(QStringLiteral("clearDay")), nullptr);
    // The last remaining row cannot be removed; emptying the day goes through the clear button or
    // through rows of zero.
    EXPECT_FALSE(dlg->findChildren<QAbstractButton *>(QStringLiteral("removeSet")).first()->isEnabled());
    QTest::mouseClick(dlg->findChild<QPushButton *>(QStringLiteral("clearDay")), Qt::LeftButton);
    ASSERT_TRUE(done(task));
    EXPECT_EQ(blockOn(std::move(*task)), std::optional<bool>(false));
    EXPECT_TRUE(sets(bench).isEmpty());
    // Clearing also removes the exercise from the day's log, unlike saving an empty weight in the
    // weight dialog, which keeps the entry.
    EXPECT_FALSE(blockOn(ops::exerciseLogOn(store(), kToday)).contains(bench));
}

TEST_F(WorkoutScreenTest, LoggerFillsFromLastSessionAndAllZeroSaveEmptiesTheDay)
{
    const qint64 bench = addExercise("Bench", {"chest"});
    blockOn(ops::saveSets(store(), bench, "2026-12-10", {SetLog{0, 8, std::nullopt, 70}}));
    blockOn(ops::saveSets(store(), bench, "2026-12-20", {SetLog{0, 1, std::nullopt, 99}})); // later: never used
    // Saving an empty list leaves the day without sets, so the logger still looks back to an
    // earlier session.
    blockOn(ops::saveSets(store(), bench, kToday, {}));
    open();
    Exercise e = *m_screen->exercise(bench);
    std::optional<QCoro::Task<std::optional<bool>>> task;
    task.emplace(showSetLogger(m_screen.get(), kToday, e, {}, 10, 3));
    auto *dlg = dialog<SetLoggerDialog>();
    ASSERT_NE(dlg, nullptr);
    ASSERT_NE(dlg->findChild<QLabel *>(QStringLiteral("lastSessionNotice")), nullptr);
    // Nothing is stored for the day yet, so there is nothing to clear, even though the rows are
    // filled in.
    EXPECT_EQ(dlg->findChild<QPushButton *>(QStringLiteral("clearDay")), nullptr);
    ASSERT_EQ(dlg->findChildren<QLineEdit *>(QStringLiteral("count")).size(), 1);
    // The 8 comes from the session on the 10th. Had the later one been used, the field would show
    // 1. The earlier session also sets the number of rows: one, not the three asked for.
    EXPECT_EQ(dlg->findChildren<QLineEdit *>(QStringLiteral("count")).first()->text(), "8");
    // Every row at 0 reps without weight: the day ends up empty, and the result is false.
    retype(dlg->findChildren<QLineEdit *>(QStringLiteral("count")).first(), "0");
    // A lone space counts as no weight; it is not reported as text that is no number.
    retype(dlg->findChildren<QLineEdit *>(QStringLiteral("kg")).first(), " ");
    QTest::mouseClick(dlg->findChild<QPushButton *>(QStringLiteral("save")), Qt::LeftButton);
    ASSERT_TRUE(done(task));
    EXPECT_EQ(blockOn(std::move(*task)), std::optional<bool>(false));
    EXPECT_TRUE(sets(bench).isEmpty());
    EXPECT_FALSE(blockOn(ops::exerciseLogOn(store(), kToday)).contains(bench));
}

TEST_F(WorkoutScreenTest, LoggerInPoundsAndZeroRepsWithWeightAndNotANumber)
{
    Units::_reset(WeightUnit::lb);
    const qint64 bench = addExercise("Bench", {"chest"});
    open();
    Exercise e = *m_screen->exercise(bench);
    std::optional<QCoro::Task<std::optional<bool>>> task;
    // With neither sets for the day nor an earlier session, the last argument decides the rows,
    // here two.
    task.emplace(showSetLogger(m_screen.get(), kToday, e, {}, 10, 2));
    auto *dlg = dialog<SetLoggerDialog>();
    ASSERT_NE(dlg, nullptr);
    ASSERT_EQ(dlg->findChildren<QLineEdit *>(QStringLiteral("count")).size(), 2);
    // A comma is taken as the decimal sign, so this is 62.5 lb, about 28.35 kg once stored.
    QTest::keyClicks(dlg->findChildren<QLineEdit *>(QStringLiteral("kg")).at(0), "62,5");
    retype(dlg->findChildren<QLineEdit *>(QStringLiteral("count")).at(1), "0");
    QTest::keyClicks(dlg->findChildren<QLineEdit *>(QStringLiteral("kg")).at(1), "abc");
    QTest::mouseClick(dlg->findChild<QPushButton *>(QStringLiteral("save")), Qt::LeftButton);
    // Gives a wrong close or write time to happen before the checks that the dialog is still open
    // and nothing was stored.
    QTest::qWait(50);
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(dlg->errorText(), "Not a number: abc");
    // One bad row holds back the whole save, the valid first row included.
    EXPECT_TRUE(sets(bench).isEmpty());
    retype(dlg->findChildren<QLineEdit *>(QStringLiteral("kg")).at(1), "44,1");
    QTest::mouseClick(dlg->findChild<QPushButton *>(QStringLiteral("save")), Qt::LeftButton);
    ASSERT_TRUE(done(task));
    EXPECT_EQ(blockOn(std::move(*task)), std::optional<bool>(true));
    const QList<SetLog> stored = sets(bench);
    ASSERT_EQ(stored.size(), 2);
    EXPECT_DOUBLE_EQ(stored.at(0).kg, 62.5 / Units::kLbPerKg);
    // The weight is what keeps this set; a row of 0 reps with no weight is dropped.
    EXPECT_EQ(stored.at(1).reps, 0); // 0 reps with a weight is kept
    // Reopening shows what was typed.
    task.emplace(showSetLogger(m_screen.get(), kToday, e, {}, 10, 2));
    dlg = dialog<SetLoggerDialog>();
    ASSERT_NE(dlg, nullptr);
    // The stored kilograms are turned back into pounds and come out as typed, though with a point
    // in place of the comma.
    EXPECT_EQ(dlg->findChildren<QLineEdit *>(QStringLiteral("kg")).at(0)->text(), "62.5");
    dlg->reject();
    ASSERT_TRUE(done(task));
    // Cancelling yields no value, which the caller can tell from the false of a day left empty.
    EXPECT_EQ(blockOn(std::move(*task)), std::nullopt);
}

TEST_F(WorkoutScreenTest, RoutineDialogStoresDefaultsAndDropsEmptyRows)
{
    const qint64 bench = addExercise("Aaa bench", {"chest"});
    WorkoutScreen *s = open();
    std::optional<QCoro::Task<>> task;
    task.emplace(s->addToRoutine(std::nullopt));
    auto *dlg = dialog<RoutineDialog>();
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->titleText(), "Add to routine");
    // Nothing was picked, so the dialog starts on the first exercise by name; this one is called
    // "Aaa" to sort to the front.
    EXPECT_EQ(dlg->chosenId(), bench); // alphabetically first
    // The search ignores case and the blanks around the text.
    QTest::keyClicks(dlg->findChild<QLineEdit *>(QStringLiteral("exerciseSearch")), "  AAA ");
    EXPECT_EQ(dlg->listedNames(), QStringList{"Aaa bench"});
    QTest::mouseClick(dlg->findChild<QPushButton *>(QStringLiteral("saveItem")), Qt::LeftButton);
    ASSERT_TRUE(done(task));
    QList<RoutineItem> items = dayItems(0);
    ASSERT_EQ(items.size(), 1);
    // Saving without touching the rows stores the defaults: 3 sets of 10 and the plan for new
    // items.
    EXPECT_EQ(items.first().sets, 3);
    EXPECT_EQ(items.first().reps, 10);
    EXPECT_EQ(items.first().plan, newItemPlan());

    // Editing: rows 12, 0 and empty store one set of 12; text that is no number stores nothing.
    task.emplace(s->addToRoutine(items.first()));
    dlg = dialog<RoutineDialog>();
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->titleText(), "Edit sets & reps");
    // Editing changes the sets of an item, not its exercise, so there is no search field.
    EXPECT_EQ(dlg->findChild<QLineEdit *>(QStringLiteral("exerciseSearch")), nullptr);
    ASSERT_EQ(dlg->findChildren<QLineEdit *>(QStringLiteral("count")).size(), 3);
    retype(dlg->findChildren<QLineEdit *>(QStringLiteral("count")).at(0), "12");
    retype(dlg->findChildren<QLineEdit *>(QStringLiteral("count")).at(1), "0");
    retype(dlg->findChildren<QLineEdit *>(QStringLiteral("count")).at(2), "x");
    QTest::mouseClick(dlg->findChild<QPushButton *>(QStringLiteral("saveItem")), Qt::LeftButton);
    QTest::qWait(50);
    EXPECT_EQ(dlg->errorText(), "Not a number: x");
    // The error stops the whole save: the 12 typed in the first row has not reached the stored
    // plan either.
    EXPECT_EQ(dayItems(0).first().plan, newItemPlan());
    retype(dlg->findChildren<QLineEdit *>(QStringLiteral("count")).at(2), "");
    QTest::mouseClick(dlg->findChild<QPushButton *>(QStringLiteral("saveItem")), Qt::LeftButton);
    ASSERT_TRUE(done(task));
    items = dayItems(0);
    EXPECT_EQ(items.first().plan, (QList<PlanSet>{{12, std::nullopt, 0}}));
    // The number of sets and the reps follow from the rows that were kept: one row of 12 gives 1
    // and 12.
    EXPECT_EQ(items.first().sets, 1);
    EXPECT_EQ(items.first().reps, 12);
}

TEST_F(WorkoutScreenTest, RoutineDialogNoMatchText)
{
    WorkoutScreen *s = open();
    std::optional<QCoro::Task<>> task;
    task.emplace(s->addToRoutine(std::nullopt));
    auto *dlg = dialog<RoutineDialog>();
    ASSERT_NE(dlg, nullptr);
    QTest::keyClicks(dlg->findChild<QLineEdit *>(QStringLiteral("exerciseSearch")), "zzqx");
    EXPECT_TRUE(dlg->listedNames().isEmpty());
    // The message repeats the search text inside curly quotes, which are not ASCII, so the
    // expected string is read as UTF-8.
    EXPECT_EQ(dlg->findChild<QLabel *>(QStringLiteral("noMatch"))->text(),
              QString::fromUtf8("No exercise matches “zzqx”."));
    // The dialog is closed so that the waiting addToRoutine task can finish before the test ends.
    dlg->reject();
    ASSERT_TRUE(done(task));
}

TEST_F(WorkoutScreenTest, EditorKeepsSelectionOrderAndDeletingKeepsHistory)
{
    WorkoutScreen *s = open();
    std::optional<QCoro::Task<std::optional<Exercise>>> task;
    task.emplace(s->editExercise(std::nullopt));
    auto *ed = dialog<ExerciseEditor>();
    ASSERT_NE(ed, nullptr);
    QTest::keyClicks(ed->findChild<QLineEdit *>(QStringLiteral("exerciseName")), "  My lift  ");
    // Each click toggles a chip: quads goes on, glutes on, quads off, quads on again. Switching it
    // off gives up its first place, so the order ends as glutes, quads; an order by first click
    // would have it the other way round.
    for (const char *k : {"quads", "glutes", "quads", "quads"})
        QTest::mouseClick(ed->chip(QString::fromLatin1(k)), Qt::LeftButton);
    EXPECT_EQ(ed->selected(), (QStringList{"glutes", "quads"}));
    QTest::mouseClick(ed->findChild<QPushButton *>(QStringLiteral("saveExercise")), Qt::LeftButton);
    ASSERT_TRUE(done(task));
    const std::optional<Exercise> made = blockOn(std::move(*task));
    ASSERT_TRUE(made && made->id);
    EXPECT_EQ(made->name, "My lift");
    EXPECT_TRUE(made->custom);
    // The section holds it when the editor returns.
    ASSERT_TRUE(s->exercise(*made->id).has_value());
    // Read straight from the table to check the stored form: one text with the names joined by
    // commas in the order of selection.
    const QVariant stored = sql([id = *made->id](Sql &q) {
        return q.queryOne(QStringLiteral("SELECT muscles FROM exercises WHERE id = ?"), {id})->value(u"muscles");
    });
    EXPECT_EQ(stored.toString(), "glutes,quads");

    // The exercise gets a place in the routine and one logged weight. Removing it must drop the
    // first and leave the second.
    addItem(0, *made->id);
    blockOn(ops::setExerciseKg(store(), *made->id, "2026-12-10", 40.0));
    std::optional<QCoro::Task<>> mtask;
    mtask.emplace(s->manageExercises());
    auto *mgr = dialog<ExerciseManager>();
    ASSERT_NE(mgr, nullptr);
    EXPECT_TRUE(mgr->names().contains("My lift"));
    // Called and awaited directly, so the deletion is complete when the checks below run.
    blockOn(mgr->remove(*made->id));
    EXPECT_FALSE(mgr->names().contains("My lift"));
    EXPECT_TRUE(dayItems(0).isEmpty());
    EXPECT_EQ(blockOn(ops::exerciseHistory(store(), *made->id)).size(), 1);
    mgr->accept();
    ASSERT_TRUE(done(mtask));
}

TEST_F(WorkoutScreenTest, EditorCopiesPictureUnderATimeNameInsideItsFolder)
{
    const QString src = QDir(m_tmp->path()).filePath("photo.jpeg");
    QFile f(src);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not really a jpeg");
    // Closed first so that the bytes are on disk when the file is copied.
    f.close();
    // The second argument becomes the file name and the source's extension is kept. The content is
    // not looked at, as the text written above shows.
    const QString first = copyExercisePicture(src, 1700000000123);
    EXPECT_EQ(QFileInfo(first).fileName(), "1700000000123.jpeg");
    EXPECT_EQ(QFileInfo(first).absolutePath(), QFileInfo(AppDb::subDir("exercises")).absoluteFilePath());
    const QString second = copyExercisePicture(src, 1700000000123); // same moment: never overwrites
    // A name already taken gets "-1" added before the extension, so the first copy stays as it is.
    EXPECT_EQ(QFileInfo(second).fileName(), "1700000000123-1.jpeg");
    EXPECT_EQ(QFileInfo(copyExercisePicture(QDir(m_tmp->path()).filePath("photo.jpeg"), 5)).fileName(), "5.jpeg");
    // A source that cannot be copied raises an error; the caller does not get a path to a file
    // that is not there.
    EXPECT_THROW(copyExercisePicture(QStringLiteral("/nonexistent/x.png"), 6), SqlError);
}

TEST_F(WorkoutScreenTest, WeightDialogHintCommaAndEmptyEntry)
{
    const qint64 bench = addExercise("Bench", {"chest"});
    blockOn(ops::setExerciseKg(store(), bench, "2026-12-10", 60.0));
    WorkoutScreen *s = open();
    Exercise e = *s->exercise(bench);
    std::optional<QCoro::Task<>> task;
    task.emplace(s->editKgOf(e));
    auto *dlg = dialog<WeightDialog>();
    ASSERT_NE(dlg, nullptr);
    // Nothing is logged for today, so the field starts with the latest earlier weight. The hint
    // adds 2.5 kg to it: 60 gives 62.5.
    EXPECT_EQ(dlg->field()->text(), "60");
    EXPECT_EQ(dlg->findChild<QLabel *>(QStringLiteral("weightHint"))->text(),
              QString::fromUtf8("Last time: 60 kg — try 62.5 for progressive overload"));
    // Blanks around the number are ignored and the comma is read as a decimal sign, which stores
    // 82.5.
    dlg->field()->setText(" 82,5 ");
    QTest::mouseClick(dlg->findChild<QPushButton *>(QStringLiteral("save")), Qt::LeftButton);
    ASSERT_TRUE(done(task));
    EXPECT_EQ(blockOn(ops::exerciseLogOn(store(), kToday)).value(bench), 82.5);

    task.emplace(s->editKgOf(e));
    dlg = dialog<WeightDialog>();
    ASSERT_NE(dlg, nullptr);
    dlg->field()->clear();
    QTest::mouseClick(dlg->findChild<QPushButton *>(QStringLiteral("save")), Qt::LeftButton);
    ASSERT_TRUE(done(task));
    EXPECT_EQ(blockOn(ops::exerciseLogOn(store(), kToday)).value(bench), std::nullopt);
    // value() gives an empty weight both for a missing entry and for an entry without one, so
    // contains() is needed to show that the exercise is still logged for the day.
    EXPECT_TRUE(blockOn(ops::exerciseLogOn(store(), kToday)).contains(bench));

    HistoryDialog history(m_window.get(), e, blockOn(ops::exerciseHistory(store(), bench)));
    // The history lists the newest day first and shows a dash for the day that was logged without
    // a weight.
    EXPECT_EQ(history.listTexts(), (QStringList{kToday + QString::fromUtf8("\t—"), "2026-12-10\t60 kg"}));
}

TEST_F(WorkoutScreenTest, WeightDialogTakesPoundsWhenTheUnitIsPounds)
{
    // Set before the screen opens, so the dialog is built with pounds as its unit. The store keeps
    // kilograms either way.
    Units::_reset(WeightUnit::lb);
    const qint64 bench = addExercise("Bench", {"chest"});
    blockOn(ops::setExerciseKg(store(), bench, "2026-12-10", 60.0));
    WorkoutScreen *s = open();
    Exercise e = *s->exercise(bench);
    std::optional<QCoro::Task<>> task;
    task.emplace(s->editKgOf(e));
    auto *dlg = dialog<WeightDialog>();
    ASSERT_NE(dlg, nullptr);
    // 60 kg is about 132.28 lb and is shown with one decimal as 132.3. The step of the hint is 5
    // lb here, which gives 137.3.
    EXPECT_EQ(dlg->field()->text(), "132.3");
    EXPECT_EQ(dlg->field()->placeholderText(), "LB used today");
    EXPECT_EQ(dlg->findChild<QLabel *>(QStringLiteral("weightHint"))->text(),
              QString::fromUtf8("Last time: 132.3 lb — try 137.3 for progressive overload"));
    QTest::mouseClick(dlg->findChild<QPushButton *>(QStringLiteral("save")),
                      Qt::LeftButton); // kept as it was: exactly 60 kg
    ASSERT_TRUE(done(task));
    // The rounded text must not be converted back when it was not edited: 132.3 lb would be about
    // 60.01 kg, and the weight would drift with each save.
    EXPECT_EQ(blockOn(ops::exerciseLogOn(store(), kToday)).value(bench), 60.0);

    task.emplace(s->editKgOf(e));
    dlg = dialog<WeightDialog>();
    ASSERT_NE(dlg, nullptr);
    retype(dlg->field(), "140");
    QTest::mouseClick(dlg->findChild<QPushButton *>(QStringLiteral("save")), Qt::LeftButton);
    ASSERT_TRUE(done(task));
    // An edited value is converted: 140 lb is stored as about 63.5 kg.
    EXPECT_DOUBLE_EQ(*blockOn(ops::exerciseLogOn(store(), kToday)).value(bench), 140 / Units::kLbPerKg);
}
