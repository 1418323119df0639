/*
 * Checks focus-session tracking at two levels: first the functions that format minutes, find the
 * start of a week and group its sessions, then a FocusScreen clicked through against a store and a
 * fixed clock. Screen tests put sessions in the store with add(), load them with reloadAndWait()
 * and read the widgets by object name. The timer is a FocusService that test and screen share, so
 * a test can start it directly and watch the screen, or click on the screen and ask the service.
 * Timer lengths come from moving the clock by hand, which makes them exact.
 */
#include "core/ops/tracking_ops.h"
#include "tracking_test_util.h"
#include "ui/focus/focus_data.h"
#include "ui/focus/focus_log_dialog.h"
#include "ui/focus/focus_profile_editor.h"
#include "ui/focus/focus_profiles_dialog.h"
#include "ui/focus/focus_ring.h"
#include "ui/focus/focus_screen.h"
#include "ui/focus/focus_stats.h"
#include "ui/focus/focus_timer_card.h"
#include "ui/kit/screen_binding.h"
#include "ui/screen_test.h"
#include "ui/widgets/filter_chip.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace vexo;
using namespace vexo::test;

namespace {

// The week's group rows as the card shows them: "name minutes".
QStringList groupLines(const FocusStats &stats)
{
    // deleteLater() leaves a widget among its parent's children until its DeferredDelete event is
    // handled, so without this the search below could return replaced rows along with the new
    // ones.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // the rows of earlier loads
    QStringList out;
    for (const QWidget *row : stats.findChildren<QWidget *>(QStringLiteral("focusGroupRow"))) {
        const QList<QLabel *> labels = row->findChildren<QLabel *>();
        // Relies on the order of the labels within a row: the name comes from the first one's
        // tooltip, the minutes from the second one's text. A row needs at least these two.
        out << labels.at(0)->toolTip() + QLatin1Char(' ') + labels.at(1)->text();
    }
    return out;
}

// Wednesday.
const QDateTime kNow(QDate(2026, 3, 11), QTime(15, 0));

// With neither label nor project the session falls into the "Unlabeled" group; a project id needs
// no matching project, which the grouping test uses.
FocusSession session(const QDateTime &at, int minutes, QString label = {}, std::optional<qint64> project = {})
{
    FocusSession s(minutes, project);
    s.startedAt = at;
    s.label = std::move(label);
    return s;
}

TEST(FocusData, MinutesFormatAndWeekStart)
{
    EXPECT_EQ(focusMinutesText(0), "0m");
    EXPECT_EQ(focusMinutesText(45), "45m");
    EXPECT_EQ(focusMinutesText(60), "1h 0m");
    EXPECT_EQ(focusMinutesText(125), "2h 5m");
    // The week starts on Monday at midnight: Wednesday the 11th goes back two days to the 9th, and
    // late Sunday the 15th goes back six days to the same Monday.
    EXPECT_EQ(focusWeekStart(kNow), QDateTime(QDate(2026, 3, 9), QTime(0, 0)));
    EXPECT_EQ(focusWeekStart(QDateTime(QDate(2026, 3, 15), QTime(23, 30))), QDateTime(QDate(2026, 3, 9), QTime(0, 0)));
}

TEST(FocusData, WeekGroupsByProjectOrLabel)
{
    const FocusProjects projects{{7, QStringLiteral("Vexo")}};
    // The two March sessions at the week's edge test its lower bound: Monday 00:00 counts, while
    // Sunday the 8th at 23:30, half an hour earlier, is dropped with its 90 minutes. Project 99 is
    // not in the map, so its session gets the fallback name "Project".
    const QList<FocusSession> sessions{
        session(kNow.addSecs(-60), 25),
        session(kNow.addSecs(-3600), 30, QStringLiteral("reading")),
        session(QDateTime(QDate(2026, 3, 9), QTime(0, 0)), 10, {}, 7),
        session(QDateTime(QDate(2026, 3, 8), QTime(23, 30)), 90, QStringLiteral("old")),
        session(kNow.addSecs(-7200), 5, {}, 99),
    };
    const auto totals = focusWeekTotals(sessions, projects, focusWeekStart(kNow));
    // Groups come in the order their first session appears in the input, not by size;
    // focusSortedGroups() is what then puts reading's 30 minutes ahead of Unlabeled's 25.
    const QList<QPair<QString, int>> expected{{"Unlabeled", 25}, {"reading", 30}, {"Vexo", 10}, {"Project", 5}};
    EXPECT_EQ(totals, expected);
    EXPECT_EQ(focusSortedGroups(totals).first().first, "reading");
    // The count and the labels treat an unknown section differently. "nope" is counted, giving two
    // listed sections plus Dashboard and Focus, so 4, but it has no label and is left out of the
    // names, which come to three.
    FocusBlockProfile p(QStringLiteral("Deep"), {QStringLiteral("projects"), QStringLiteral("nope")});
    EXPECT_EQ(focusProfileItem(p), "Deep (4 sections open)");
    EXPECT_EQ(focusProfileSectionLabels(p), "Dashboard, Focus, Projects");
}

class FocusScreenTest : public ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        clock = fixClock(kNow);
        service = std::make_unique<FocusService>();
        window = std::make_unique<QWidget>();
        window->resize(1100, 800);
        // The window owns the screen as its Qt parent, so this raw pointer is valid just as long
        // as the window. The service is handed over as a bare pointer and must outlive the screen.
        screen = new FocusScreen(window.get(), service.get());
        screen->resize(1100, 800);
        window->show();
    }
    void TearDown() override
    {
        // The window goes first because it deletes the screen, which was given a pointer to the
        // service. Settling comes before the base class tears down, while the store is still there
        // for work in progress.
        window.reset();
        service.reset();
        settle();
        ScreenTest::TearDown();
    }
    void add(const FocusSession &s)
    {
        FocusSession copy = s;
        blockOn(ops::saveFocusSession(store(), copy));
    }
    void reloadAndWait()
    {
        // The count is read before the reload is asked for, so a load that is applied quickly
        // still shows as a change.
        const int before = screen->applied();
        screen->binding()->reloadNow();
        ASSERT_TRUE(waitApplied(screen, before));
    }
    std::shared_ptr<FixedClock> clock;
    std::unique_ptr<FocusService> service;
    std::unique_ptr<QWidget> window;
    FocusScreen *screen = nullptr;
};

TEST_F(FocusScreenTest, IdleAtFortyFiveShowsOnlyStart)
{
    // The length is set on the service directly, not through a chip, so the card has to be told to
    // refresh before its chips and ring are read.
    service->minutes = 45;
    ASSERT_TRUE(waitApplied(screen, 0));
    FocusTimerCard *card = screen->findChild<FocusTimerCard *>(QStringLiteral("timerCard"));
    card->refresh();
    EXPECT_TRUE(card->chip(45)->isSelected());
    EXPECT_FALSE(card->chip(25)->isSelected());
    EXPECT_EQ(card->findChild<FocusRing *>(QStringLiteral("ring"))->centre(), "45:00");
    EXPECT_EQ(card->findChild<FocusRing *>(QStringLiteral("ring"))->caption(), "ready when you are");
    EXPECT_TRUE(card->findChild<QPushButton *>(QStringLiteral("startButton"))->isVisible());
    EXPECT_EQ(card->findChild<QPushButton *>(QStringLiteral("startButton"))->text(), "Start");
    EXPECT_FALSE(card->findChild<QPushButton *>(QStringLiteral("focusPause"))->isVisible());
    EXPECT_FALSE(card->findChild<QPushButton *>(QStringLiteral("finishButton"))->isVisible());
    QTest::mouseClick(card->findChild<QPushButton *>(QStringLiteral("startButton")), Qt::LeftButton);
    EXPECT_EQ(card->findChild<FocusRing *>(QStringLiteral("ring"))->caption(), "stay with it");
    // The length is locked once the timer runs: the chip that was selected can no longer be
    // clicked.
    EXPECT_FALSE(card->chip(45)->isEnabled());
    EXPECT_TRUE(card->findChild<QPushButton *>(QStringLiteral("finishButton"))->isVisible());
    // The ampersand is shown, not taken for a mnemonic (which would underline the blank and bind Alt+Space).
    EXPECT_TRUE(
        QKeySequence::mnemonic(card->findChild<QPushButton *>(QStringLiteral("finishButton"))->text()).isEmpty());
    EXPECT_EQ(card->findChild<QPushButton *>(QStringLiteral("finishButton"))
                  ->text()
                  .replace(QStringLiteral("&&"), QStringLiteral("&")),
              "Finish & log");
    clock->advanceMs(90'000);
    QTest::mouseClick(card->findChild<QPushButton *>(QStringLiteral("focusPause")), Qt::LeftButton);
    // Pausing brings back the same button that started the timer, with a new text, so "Resume" is
    // looked up under startButton.
    EXPECT_EQ(card->findChild<QPushButton *>(QStringLiteral("startButton"))->text(), "Resume");
    EXPECT_EQ(card->findChild<FocusRing *>(QStringLiteral("ring"))->caption(), "paused");
}

TEST_F(FocusScreenTest, AFailedLogShowsWhyAndKeepsTheTimer)
{
    ASSERT_TRUE(waitApplied(screen, 0));
    service->start();
    clock->advanceMs(5 * 60'000);
    sql([](Sql &s) { s.exec(QStringLiteral("DROP TABLE focus_sessions")); }); // the store refuses the log
    // finish() has to complete normally although the save fails; the failure reaches the user
    // through the snack.
    blockOn(screen->finish());
    EXPECT_TRUE(waitFor([&] { return snackText(screen).startsWith(QStringLiteral("Couldn't log the session: ")); }));
    // The timer must survive a failed log, or the time worked would be lost: it still runs and
    // still holds the 300,000 ms.
    EXPECT_TRUE(service->running());
    EXPECT_EQ(service->elapsedMs(), 5 * 60'000);
}

TEST_F(FocusScreenTest, FinishLogsWholeMinutesOnly)
{
    ASSERT_TRUE(waitApplied(screen, 0));
    service->start();
    // 40 seconds is less than one whole minute, so finishing stores no session at all, not one of
    // 0 minutes. The second run, 720,000 ms, is stored as 12.
    clock->advanceMs(40'000);
    blockOn(screen->finish());
    EXPECT_TRUE(blockOn(ops::focusSessions(store())).isEmpty());
    service->start();
    clock->advanceMs(12 * 60'000);
    blockOn(screen->finish());
    const auto all = blockOn(ops::focusSessions(store()));
    ASSERT_EQ(all.size(), 1);
    EXPECT_EQ(all.first().minutes, 12);
    const auto snack = window->findChild<QLabel *>(QStringLiteral("vexoSnack"));
    ASSERT_NE(snack, nullptr);
    EXPECT_EQ(snack->text(), "Logged 12 min");
}

TEST_F(FocusScreenTest, WeekGroupsTodayTileAndRecentList)
{
    add(session(kNow.addSecs(-600), 30, QStringLiteral("reading")));
    add(session(kNow.addSecs(-1200), 25));
    add(session(QDateTime(QDate(2026, 3, 8), QTime(23, 30)), 40, QStringLiteral("last week")));
    reloadAndWait();
    // 30 and 25 minutes make the week's 55. The 40 minutes of Sunday the 8th belong to the week
    // before and appear neither as a row nor in the sum.
    EXPECT_EQ(groupLines(*screen->findChild<FocusStats *>(QStringLiteral("focusStats"))),
              (QStringList{"reading 30m", "Unlabeled 25m"}));
    EXPECT_EQ(screen->findChild<FocusStats *>(QStringLiteral("focusStats"))
                  ->findChild<QLabel *>(QStringLiteral("focusWeek"))
                  ->text(),
              "55m");
    // Sixteen more today: the list and the today tile see the newest 15.
    for (int i = 0; i < 16; ++i)
        add(session(kNow.addSecs(-(i + 1)), 1));
    // The new sessions started 1 to 16 seconds ago, later than the two from 10 and 20 minutes ago,
    // so the newest 15 are one-minute sessions. The tile therefore reads 15m, although today's
    // sessions in the store add up to 16 + 30 + 25 = 71 minutes.
    reloadAndWait();
    EXPECT_EQ(screen->findChild<FocusStats *>(QStringLiteral("focusStats"))->sessionRows(), 15);
    EXPECT_EQ(screen->findChild<FocusStats *>(QStringLiteral("focusStats"))
                  ->findChild<QLabel *>(QStringLiteral("focusToday"))
                  ->text(),
              "15m");
}

TEST_F(FocusScreenTest, LogTimeRejectsTextThatIsNotANumber)
{
    ASSERT_TRUE(waitApplied(screen, 0));
    // The task stays pending while the dialog is open, so it is kept and waited for after the
    // click that is accepted. Waiting here would block, since nobody could fill in the dialog.
    auto task = screen->logManually();
    FocusLogDialog *dlg = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (dlg = window->findChild<FocusLogDialog *>()) != nullptr; }));
    dlg->findChild<QLineEdit *>(QStringLiteral("focusLogMinutes"))->setText(QStringLiteral("ten"));
    QTest::mouseClick(dlg->findChild<QPushButton *>(QStringLiteral("focusLogButton")), Qt::LeftButton);
    // A refused entry leaves the dialog open with the reason, so the text can be corrected and
    // submitted again; the blanks around 20 are then ignored.
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(dlg->findChild<QLabel *>(QStringLiteral("editorError"))->text(), "Not a number: ten");
    dlg->findChild<QLineEdit *>(QStringLiteral("focusLogMinutes"))->setText(QStringLiteral(" 20 "));
    QTest::mouseClick(dlg->findChild<QPushButton *>(QStringLiteral("focusLogButton")), Qt::LeftButton);
    blockOn(std::move(task));
    const auto all = blockOn(ops::focusSessions(store()));
    ASSERT_EQ(all.size(), 1);
    EXPECT_EQ(all.first().minutes, 20);
    EXPECT_EQ(all.first().startedAt, kNow);
    // readMinutes() decides whether the text is a whole number, not whether it makes sense as a
    // length: -3 is returned as it is, 1.5 gives no value.
    EXPECT_EQ(FocusLogDialog::readMinutes(QStringLiteral("-3")), -3);
    EXPECT_FALSE(FocusLogDialog::readMinutes(QStringLiteral("1.5")).has_value());
}

TEST_F(FocusScreenTest, NewProfileWithEmptyNameAndDeleteThenCancel)
{
    ASSERT_TRUE(waitApplied(screen, 0));
    auto p = std::make_shared<FocusBlockProfile>(QStringLiteral("Profile"), QStringList{});
    // The profile is shared with the editor; the result tells whether the edit was accepted.
    auto edit = editFocusProfile(window.get(), p, true);
    FocusProfileEditor *ed = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (ed = window->findChild<FocusProfileEditor *>()) != nullptr; }));
    QTest::mouseClick(ed->findChild<QPushButton *>(QStringLiteral("focusProfileOk")), Qt::LeftButton);
    EXPECT_TRUE(blockOn(std::move(edit)));
    // An empty section list still counts two open sections, the Dashboard and Focus that the label
    // test lists first.
    EXPECT_EQ(focusProfileItem(*p), "Profile (2 sections open)");
    blockOn(FocusService::saveProfiles({*p}));
    reloadAndWait();
    // Choose it for the timer, then delete it in the manager and cancel.
    QComboBox *box = screen->findChild<FocusTimerCard *>(QStringLiteral("timerCard"))
                         ->findChild<QComboBox *>(QStringLiteral("focusProfile"));
    ASSERT_EQ(box->count(), 2);
    box->setCurrentIndex(1);
    // QComboBox emits activated() for a choice by the user, not for setCurrentIndex(), so the test
    // sends it to make the card take over the profile. Index 1 is the saved profile, as one other
    // entry stands before it.
    Q_EMIT box->activated(1);
    ASSERT_TRUE(service->profile);
    auto manage = screen->manageProfiles();
    FocusProfilesDialog *mgr = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (mgr = window->findChild<FocusProfilesDialog *>()) != nullptr; }));
    mgr->removeAt(0);
    // Removal clears the timer's choice at once, before the dialog is closed, while the stored
    // list is left alone until then. Cancel therefore still finds one profile in the store.
    EXPECT_FALSE(service->profile);
    QTest::mouseClick(mgr->findChild<QPushButton *>(QStringLiteral("focusProfilesCancel")), Qt::LeftButton);
    blockOn(std::move(manage));
    EXPECT_EQ(blockOn(FocusService::loadProfiles()).size(), 1);
}

} // namespace
