/*
 * Checks reminders from their texts up to the dialog and the tile. The first tests call pure
 * functions with a given moment, so no clock is involved. The others share a fixture that stops
 * the clock at 20:00 on 10 March 2026, act through ReminderDialog or ReminderTile, and read the
 * table directly to see what was written. Dialogs are often used without being shown: their save,
 * remove and change tasks are started by the test and waited for with blockOn.
 */
#include "core/ops/reminder_ops.h"
#include "core/record_io.h"
#include "support/case_name.h"
#include "support/test_env.h"
#include "ui/kit/theme.h"
#include "ui/reminders/reminder_dialog.h"
#include "ui/reminders/reminder_text.h"
#include "ui/reminders/reminder_tile.h"
#include "ui/widgets/filter_chip.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

using namespace vexo;

namespace {

struct RelCase {
    const char *name;
    qint64 secondsAhead;
    const char *want;
};
// Has to stay in the namespace of RelCase for GoogleTest to find it. A failure then names the
// distance in seconds.
void PrintTo(const RelCase &c, std::ostream *os) { *os << c.secondsAhead << "s ahead"; }

struct IntervalCase {
    const char *name;
    const char *typed;
    qint64 want;
};
void PrintTo(const IntervalCase &c, std::ostream *os) { *os << '"' << c.typed << '"'; }

} // namespace

class RelativeLabel : public ::testing::TestWithParam<RelCase> {};

TEST_P(RelativeLabel, AtFixedMoments)
{
    // Half an hour before midnight, so even one hour ahead falls on the next date. The label must
    // still say "in 1h", as it goes by the distance and not by the date.
    const QDateTime now(QDate(2026, 3, 10), QTime(23, 30));
    EXPECT_EQ(relativeLabel(now.addSecs(GetParam().secondsAhead), now), QString::fromUtf8(GetParam().want));
}

// Values are rounded down: 3599 seconds are 59 full minutes, and 50 hours are two full days. The
// cases sit on both sides of each change of unit, such as 86399 and 86400 seconds.
INSTANTIATE_TEST_SUITE_P(
    Moments, RelativeLabel,
    ::testing::Values(RelCase{"second_ago", -1, "overdue"}, RelCase{"now", 0, "in 0m"},
                      RelCase{"under_a_minute", 59, "in 0m"}, RelCase{"under_an_hour", 59 * 60 + 59, "in 59m"},
                      RelCase{"one_hour", 3600, "in 1h"}, RelCase{"under_a_day", 24 * 3600 - 1, "in 23h"},
                      RelCase{"one_day", 24 * 3600, "tomorrow"},
                      // "tomorrow" counts hours, not calendar days
                      RelCase{"thirty_hours", 30 * 3600, "tomorrow"},
                      RelCase{"under_two_days", 48 * 3600 - 1, "tomorrow"}, RelCase{"two_days", 48 * 3600, "in 2d"},
                      RelCase{"fifty_hours", 50 * 3600, "in 2d"}, RelCase{"days_400", 400 * 86400, "in 400d"}),
    vexo::test::caseName);

class IntervalText : public ::testing::TestWithParam<IntervalCase> {};

TEST_P(IntervalText, IsHeldBetweenOneAnd999)
{
    EXPECT_EQ(intervalFromText(QString::fromUtf8(GetParam().typed)), GetParam().want);
}

// Text that is not a whole number gives 1, including "3.5", which is not cut to 3. Digits too long
// for a 64-bit number still count by their sign: the positive one gives 999 and the negative one
// 1.
INSTANTIATE_TEST_SUITE_P(Typed, IntervalText,
                         ::testing::Values(IntervalCase{"zero", "0", 1}, IntervalCase{"negative", "-5", 1},
                                           IntervalCase{"far_above", "5000", 999}, IntervalCase{"top", "999", 999},
                                           IntervalCase{"just_above", "1000", 999},
                                           IntervalCase{"blanks_around", " 12 ", 12}, IntervalCase{"letters", "abc", 1},
                                           IntervalCase{"empty", "", 1}, IntervalCase{"fraction", "3.5", 1},
                                           IntervalCase{"too_long", "99999999999999999999999", 999},
                                           IntervalCase{"too_long_negative", "-99999999999999999999999", 1}),
                         vexo::test::caseName);

TEST(ReminderPresets, TonightStaysTodayAndTomorrowCrossesTheYear)
{
    const QDateTime evening(QDate(2026, 12, 31), QTime(20, 0, 5));
    // At 20:00 this evening's 18:00 is already past, and the preset still gives today. The five
    // seconds of the given moment are gone, as the hour is fixed.
    EXPECT_EQ(presetMoment(ReminderPreset::tonight, evening), QDateTime(QDate(2026, 12, 31), QTime(18, 0)));
    EXPECT_EQ(presetMoment(ReminderPreset::tomorrowMorning, evening), QDateTime(QDate(2027, 1, 1), QTime(9, 0)));
    // These two presets add a plain distance and so keep the seconds: one hour on is 21:00:05.
    EXPECT_EQ(presetMoment(ReminderPreset::inOneHour, evening), evening.addSecs(3600));
    EXPECT_EQ(presetMoment(ReminderPreset::nextWeek, evening), evening.addSecs(7 * 86400));
    EXPECT_EQ(dialogMomentText(evening), QStringLiteral("Thu 31 Dec 2026 · 20:00"));
    // The tile leaves out the year that the dialog shows.
    EXPECT_EQ(tileMomentText(evening), QStringLiteral("Thu 31 Dec · 20:00"));
}

class ReminderViews : public test::StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        // Stops the clock after the base class has set up. The returned pointer lets a test move
        // time on by hand.
        clock = fixClock(now);
    }
    // Reads the table itself, so finished reminders are included. Ordered by id, row 0 is the one
    // saved first, which the tests count on.
    QList<Reminder> all()
    {
        return sql([](Sql &s) {
            return queryRecords<Reminder>(s, QStringLiteral("reminders"),
                                          QStringLiteral("SELECT * FROM reminders ORDER BY id"), {},
                                          &Reminder::fromRow);
        });
    }
    // Returns the reminder with its new id, so a dialog or tile built from it works on the stored
    // row.
    Reminder stored(const QString &title, const QDateTime &at, RepeatRule rule = RepeatRule::none)
    {
        Reminder r;
        r.title = title;
        r.remindAt = at;
        r.repeat = rule;
        r.id = blockOn(ops::saveReminder(store(), r));
        return r;
    }
    // Finds a chip by its visible text and gives null when none has it, so the tests depend on the
    // exact labels.
    static QAbstractButton *chipButton(const QList<VFilterChip *> &chips, const QString &text)
    {
        for (VFilterChip *c : chips)
            if (c->text() == text)
                return c;
        return nullptr;
    }

    const QDateTime now{QDate(2026, 3, 10), QTime(20, 0)};
    std::shared_ptr<FixedClock> clock;
};

TEST_F(ReminderViews, NewReminderKeepsTheHourAheadAndItsProject)
{
    // The second argument is the project the reminder is for. No such project is stored; the test
    // follows the number to the saved row.
    ReminderDialog d(std::nullopt, qint64(5));
    EXPECT_EQ(d.windowTitle(), QStringLiteral("New reminder"));
    EXPECT_EQ(d.findChild<QPushButton *>(QStringLiteral("save"))->text(), QStringLiteral("Set reminder"));
    EXPECT_EQ(d.findChild<QPushButton *>(QStringLiteral("delete")), nullptr);
    EXPECT_EQ(d.titleField()->placeholderText(), QStringLiteral("Remind me to…"));
    EXPECT_EQ(d.findChild<QLabel *>(QStringLiteral("momentLabel"))->text(), QStringLiteral("Tue 10 Mar 2026 · 21:00"));

    // 90 seconds pass, yet the row must hold 21:00:00 as shown in the label, and not a moment
    // worked out anew on saving.
    clock->advanceMs(90000); // the dialog's moment was taken when it opened
    QTest::keyClicks(d.titleField(), QStringLiteral("  Call mum  "));
    QTest::keyClick(d.titleField(), Qt::Key_Return); // Enter does not save
    EXPECT_TRUE(all().isEmpty());
    // Waits for the save to finish, so the row can be read straight afterwards.
    blockOn(d.save());

    const QList<Reminder> rows = all();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].title, QStringLiteral("Call mum"));
    EXPECT_EQ(rows[0].remindAt, now.addSecs(3600));
    EXPECT_EQ(rows[0].projectId, 5);
    EXPECT_EQ(rows[0].repeat, RepeatRule::none);
    EXPECT_EQ(d.result(), QDialog::Accepted);
}

TEST_F(ReminderViews, BlankTitleAndCancelWriteNothing)
{
    ReminderDialog d(std::nullopt, std::nullopt);
    d.titleField()->setText(QStringLiteral("   "));
    // The store counts its changes. An equal count shows that nothing was written at all, which an
    // empty table alone would not.
    const int writes = store().changed.value();
    blockOn(d.save());
    EXPECT_TRUE(all().isEmpty());
    EXPECT_EQ(store().changed.value(), writes);
    EXPECT_EQ(d.result(), QDialog::Rejected); // still open: nothing closed it
    EXPECT_FALSE(d.isHidden() && d.result() == QDialog::Accepted);

    // With a valid title it is the cancel button, and not the blank check, that keeps the table
    // empty.
    d.titleField()->setText(QStringLiteral("Something"));
    d.findChild<QPushButton *>(QStringLiteral("cancel"))->click();
    EXPECT_TRUE(all().isEmpty());
}

TEST_F(ReminderViews, CustomIntervalIsClampedAndKeptWhenTheRuleChangesBack)
{
    ReminderDialog d(std::nullopt, std::nullopt);
    d.titleField()->setText(QStringLiteral("Descale kettle"));
    // The dialog is not shown in this test, so isVisible would be false for every child. isHidden
    // tells whether the row itself was hidden.
    EXPECT_TRUE(d.findChild<QWidget *>(QStringLiteral("customRow"))->isHidden());
    chipButton(d.ruleChips(), QStringLiteral("Custom"))->click();
    EXPECT_FALSE(d.findChild<QWidget *>(QStringLiteral("customRow"))->isHidden());
    d.findChild<QLineEdit *>(QStringLiteral("intervalField"))->setText(QStringLiteral("5000"));
    EXPECT_EQ(d.interval(), 999);
    EXPECT_EQ(d.findChild<QLineEdit *>(QStringLiteral("intervalField"))->text(),
              QStringLiteral("5000")); // the field keeps what was typed
    // Entry 1 is weeks, as the saved row shows below.
    d.findChild<QComboBox *>(QStringLiteral("unitBox"))->setCurrentIndex(1);
    // Going back to "Once" hides the row but does not reset it. Interval and unit are saved along
    // with a rule that does not repeat.
    chipButton(d.ruleChips(), QStringLiteral("Once"))->click();
    EXPECT_TRUE(d.findChild<QWidget *>(QStringLiteral("customRow"))->isHidden());
    blockOn(d.save());

    // value(0) gives a default reminder when the table is empty, so a failed save shows up as
    // failed checks and not as a crash.
    const Reminder r = all().value(0);
    EXPECT_EQ(r.repeat, RepeatRule::none);
    EXPECT_EQ(r.interval, 999);
    EXPECT_EQ(r.unit, RepeatUnit::weeks);
}

TEST_F(ReminderViews, EditingKeepsTheStampUnlessTheMomentMoves)
{
    Reminder r = stored(QStringLiteral("Pay rent"), now.addSecs(-600));
    // Due ten minutes ago and raised ten seconds later. The stamp marks it as already raised.
    r.notifiedAt = now.addSecs(-590);
    r.id = blockOn(ops::saveReminder(store(), r));

    {
        // Each dialog has its own block, so it is gone before the next one opens on the row it
        // left.
        ReminderDialog d(r, std::nullopt);
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Edit reminder"));
        EXPECT_EQ(d.findChild<QPushButton *>(QStringLiteral("save"))->text(), QStringLiteral("Save"));
        ASSERT_NE(d.findChild<QPushButton *>(QStringLiteral("delete")), nullptr);
        d.titleField()->setText(QStringLiteral("Pay the rent"));
        blockOn(d.save());
    }
    Reminder after = all().value(0);
    EXPECT_EQ(after.title, QStringLiteral("Pay the rent"));
    // The title changed but the moment did not, so the stamp stays and the user is not reminded a
    // second time.
    EXPECT_EQ(after.notifiedAt, now.addSecs(-590));

    {
        ReminderDialog d(after, std::nullopt);
        // Moves the moment from 19:50 to 18:00. Any move clears the stamp, even one further into
        // the past.
        chipButton(d.presetChips(), QStringLiteral("Tonight 18:00"))->click(); // already past at 20:00
        blockOn(d.save());
    }
    after = all().value(0);
    EXPECT_EQ(after.remindAt, QDateTime(now.date(), QTime(18, 0)));
    EXPECT_FALSE(after.notifiedAt); // raised again at the next poll
    ASSERT_EQ(blockOn(ops::reminderssToFire(store(), now)).size(), 1);

    {
        ReminderDialog d(after, std::nullopt);
        // Removal closes the dialog as accepted, like a save, so the result alone does not tell
        // the two apart.
        blockOn(d.remove());
        EXPECT_EQ(d.result(), QDialog::Accepted);
    }
    EXPECT_TRUE(all().isEmpty());
}

TEST_F(ReminderViews, TileDismissesAOneOffAndSkipsARepeatingOne)
{
    const Reminder once = stored(QStringLiteral("Bins"), now.addSecs(-60));
    const Reminder daily =
        stored(QStringLiteral("Stretch"), QDateTime(now.date().addDays(1), QTime(9, 0)), RepeatRule::daily);

    ReminderTile onceTile(once);
    EXPECT_EQ(onceTile.findChild<QToolButton *>(QStringLiteral("reminderAction"))->toolTip(),
              QStringLiteral("Dismiss"));
    EXPECT_EQ(onceTile.relText(), QStringLiteral("overdue"));
    // The overdue tile has the error colour, while the one still ahead has the purple of the
    // palette.
    EXPECT_EQ(onceTile.stateColor(), Vexo::err);
    blockOn(onceTile.act());

    ReminderTile dailyTile(daily);
    EXPECT_EQ(dailyTile.findChild<QToolButton *>(QStringLiteral("reminderAction"))->toolTip(),
              QStringLiteral("Skip to next"));
    // From 20:00 to 09:00 the next morning is 13 hours, which is under a day and so not
    // "tomorrow".
    EXPECT_EQ(dailyTile.relText(), QStringLiteral("in 13h"));
    EXPECT_EQ(dailyTile.stateColor(), Vexo::purpleHi);
    blockOn(dailyTile.act());

    const QList<Reminder> rows = all();
    // Dismissing keeps the row and marks it done. The repeating one stays open and moves a day on
    // instead, from 09:00 on the 11th to 09:00 on the 12th.
    EXPECT_TRUE(rows[0].done);
    EXPECT_FALSE(rows[1].done);
    EXPECT_EQ(rows[1].remindAt, QDateTime(now.date().addDays(2), QTime(9, 0)));
}

TEST(ReminderTileText, TitleIsCutToTwoLines)
{
    const QFont f = vFont(13);
    // Sixty words make 299 characters, far more than two lines of 120 pixels can hold.
    const QString longTitle = QStringLiteral("word ").repeated(60).trimmed();
    const QString cut = elideToLines(longTitle, f, 120, 2);
    EXPECT_TRUE(cut.endsWith(QChar(0x2026)));
    EXPECT_LT(cut.size(), longTitle.size());
    // Text that fits comes back unchanged, without an ellipsis.
    EXPECT_EQ(elideToLines(QStringLiteral("Short"), f, 120, 2), QStringLiteral("Short"));
}

TEST_F(ReminderViews, APressOutsideTheCardClosesWithoutSaving)
{
    QWidget window;
    window.resize(900, 700);
    window.show();
    // Given a parent window, the dialog covers all of it and draws its card inside. That is how a
    // press beside the card still reaches the dialog.
    ReminderDialog d(std::nullopt, std::nullopt, &window);
    d.titleField()->setText(QStringLiteral("Not kept"));
    d.open();
    ASSERT_TRUE(d.isVisible());
    EXPECT_EQ(d.size(), window.size());
    const QRect card = d.cardRect();
    EXPECT_EQ(card.width(), 488);
    QTest::mouseClick(&d, Qt::LeftButton, {}, card.center()); // inside: stays
    EXPECT_TRUE(d.isVisible());
    // A point near the corner lies on the dialog but outside the card. This counts as a cancel, so
    // the title typed above is dropped.
    QTest::mouseClick(&d, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.result(), QDialog::Rejected);
    EXPECT_TRUE(all().isEmpty());
}

TEST_F(ReminderViews, ChangeUsesTheSharedDayAndTimePickers)
{
    QWidget window;
    window.resize(900, 700);
    window.show();
    ReminderDialog d(std::nullopt, std::nullopt, &window);
    d.open();
    const QDateTime before = d.moment();
    // Waits for a visible picker of the given name and gives null if none comes. Visibility
    // matters in the second round, when a closed picker with the same name may still be a child of
    // the dialog.
    auto picker = [&d](const QString &name) -> VexoModal * {
        VexoModal *found = nullptr;
        QTest::qWaitFor([&] {
            for (auto *m : d.findChildren<VexoModal *>(name))
                if (m->isVisible())
                    found = m;
            return found != nullptr;
        });
        return found;
    };

    // A cancel at the time step applies nothing, not even the picked day.
    auto first = d.changeMoment();
    VexoModal *day = picker(QStringLiteral("datePicker"));
    ASSERT_NE(day, nullptr);
    auto *cal = day->findChild<QCalendarWidget *>(QStringLiteral("calendar"));
    // The calendar opens from yesterday up to 1095 days ahead, which is three times 365, counted
    // from the stopped clock.
    EXPECT_EQ(cal->minimumDate(), now.date().addDays(-1));
    EXPECT_EQ(cal->maximumDate(), now.date().addDays(1095));
    cal->setSelectedDate(now.date().addDays(3));
    day->accept();
    VexoModal *time = picker(QStringLiteral("timePicker"));
    ASSERT_NE(time, nullptr);
    time->reject();
    // Waits until the task has ended, so the moment is compared after it had its chance to change.
    blockOn(std::move(first));
    EXPECT_EQ(d.moment(), before);

    // The same steps again, now accepted at both pickers, so day and time are applied together.
    auto second = d.changeMoment();
    day = picker(QStringLiteral("datePicker"));
    ASSERT_NE(day, nullptr);
    day->findChild<QCalendarWidget *>(QStringLiteral("calendar"))->setSelectedDate(now.date().addDays(3));
    day->accept();
    time = picker(QStringLiteral("timePicker"));
    ASSERT_NE(time, nullptr);
    time->findChild<QSpinBox *>(QStringLiteral("hour"))->setValue(7);
    time->findChild<QSpinBox *>(QStringLiteral("minute"))->setValue(45);
    time->accept();
    blockOn(std::move(second));
    // Three days on from the 10th, at the chosen 07:45. The label must follow the new moment.
    EXPECT_EQ(d.moment(), QDateTime(now.date().addDays(3), QTime(7, 45)));
    EXPECT_EQ(d.findChild<QLabel *>(QStringLiteral("momentLabel"))->text(), dialogMomentText(d.moment()));
}
