/*
 * Tests the journal in two layers: plain functions that work out streaks, month figures and photo
 * copies, and the whole screen running over a test store. The screen tests share a fixture that
 * fixes the clock, builds the screen in a shown window and writes entries straight to the store,
 * behind the editor's back. Loads land later than the call that starts them, so a test reads
 * applied(), acts, then waits for that count to move before it looks at widgets. Results are
 * checked both in the widgets and in the store, because unsaved text must show in the first and
 * not in the second.
 */
#include "core/ops/tracking_ops.h"
#include "tracking_test_util.h"
#include "ui/journal/journal_data.h"
#include "ui/journal/journal_earlier.h"
#include "ui/journal/journal_editor.h"
#include "ui/journal/journal_month.h"
#include "ui/journal/journal_screen.h"
#include "ui/kit/day_watch.h"
#include "ui/kit/screen_binding.h"
#include "ui/screen_test.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QToolButton>

using namespace vexo;
using namespace vexo::test;

namespace {

// A fixed day keeps literals such as "2026-03-14" and the month count of 14 true whenever the
// tests run.
const QDate kToday(2026, 3, 14);

// Turns offsets back from kToday into day keys, so {0, 1} means 14 and 13 March.
QSet<QString> days(std::initializer_list<int> back)
{
    QSet<QString> out;
    for (int b : back)
        out.insert(journalDayKey(kToday.addDays(-b)));
    return out;
}

TEST(JournalData, StreakAndChip)
{
    EXPECT_EQ(journalStreak(days({0, 1}), kToday), 2);
    // Today without an entry does not break a streak: the run is then counted back from yesterday.
    EXPECT_EQ(journalStreak(days({1, 2}), kToday), 2);
    EXPECT_EQ(journalStreak(days({0}), kToday), 1);
    // With both today and yesterday missing the streak is 0, even though three days in a row stand
    // just before them.
    EXPECT_EQ(journalStreak(days({2, 3, 4}), kToday), 0);
    EXPECT_EQ(journalStreakChip(2), "🔥 2 days");
    EXPECT_EQ(journalStreakChip(1), "🔥 1 day");
    // An empty text is the sign for no streak, and the screen keeps the chip hidden then.
    EXPECT_EQ(journalStreakChip(0), "");
}

TEST(JournalData, MonthStatsAndGrid)
{
    QList<JournalEntry> entries;
    // Three entries fall in March, one of them with mood 0, which means none was picked. The
    // February one sits a day outside the month and must touch neither figure.
    for (auto [day, mood] : {std::pair{"2026-03-01", 4}, {"2026-03-05", 0}, {"2026-03-09", 5}, {"2026-02-28", 1}}) {
        JournalEntry e(QString::fromLatin1(day));
        e.mood = mood;
        entries << e;
    }
    const JournalMonthStats march = journalMonthStats(entries, QDate(2026, 3, 1));
    EXPECT_EQ(march.entries, 3);
    // Only rated days enter the average: (4 + 5) / 2 = 4.5, where counting the 0 would give 3.
    EXPECT_EQ(march.avgMood, "4.5");
    // Clears both rated March days. The average then has nothing to divide by and becomes a dash,
    // and February's mood of 1 still must not leak in.
    entries[0].mood = entries[2].mood = 0;
    EXPECT_EQ(journalMonthStats(entries, QDate(2026, 3, 1)).avgMood, "—");
    // March 2026 starts on a Sunday: six empty cells first.
    const auto cells = journalMonthCells(QDate(2026, 3, 1));
    // Weeks start on Monday, so a Sunday the 1st lands in the seventh cell, index 6. Nothing is
    // padded after the 31st.
    EXPECT_EQ(cells.size(), 6 + 31);
    EXPECT_FALSE(cells[5].has_value());
    EXPECT_EQ(cells[6], QDate(2026, 3, 1));
}

TEST(JournalData, PhotoCopiesNeverOverwriteAndStayInNotes)
{
    QTemporaryDir tmp;
    // This folder is only named here, not made, so the first copy has to create it.
    const QString notes = QDir(tmp.path()).filePath(QStringLiteral("notes"));
    QDir(tmp.path()).mkpath(QStringLiteral("pics"));
    const QString picked = QDir(tmp.path()).filePath(QStringLiteral("pics/beach.jpg"));
    QImage img(8, 8, QImage::Format_RGB32);
    img.fill(Qt::red);
    ASSERT_TRUE(img.save(picked));
    const QString first = copyJournalPhoto(picked, notes, QStringLiteral("2026-03-14"));
    // The copy's name is the day, a six-character tag and the picked file's own name. The tag is
    // what keeps two copies apart.
    static const QRegularExpression shape(QStringLiteral("^journal_2026-03-14_[0-9a-z]{6}_beach\\.jpg$"));
    EXPECT_EQ(QFileInfo(first).absolutePath(), QDir(notes).absolutePath());
    EXPECT_TRUE(shape.match(QFileInfo(first).fileName()).hasMatch()) << first.toStdString();
    // The same picture on the same day is the hardest case for a clash: it must get a new name and
    // leave the first copy in place.
    const QString second = copyJournalPhoto(picked, notes, QStringLiteral("2026-03-14"));
    EXPECT_NE(second, first);
    EXPECT_TRUE(QFile::exists(first));
    // Another device's photo of that name and day, which sync brings into this notes folder,
    // has a name of its own.
    const QString otherNotes = QDir(tmp.path()).filePath(QStringLiteral("other/notes"));
    // This copy goes to an empty folder, so a name made unique only by looking for clashes in the
    // target folder would come out the same as one in notes.
    const QString there = copyJournalPhoto(picked, otherNotes, QStringLiteral("2026-03-14"));
    EXPECT_TRUE(shape.match(QFileInfo(there).fileName()).hasMatch()) << there.toStdString();
    EXPECT_FALSE(QFile::exists(QDir(notes).filePath(QFileInfo(there).fileName())));
    // A path ending in ".." names a folder, so there is no photo to copy. The caller must get an
    // exception and not a path it might store.
    EXPECT_THROW(copyJournalPhoto(QDir(tmp.path()).filePath(QStringLiteral("pics/..")), notes, "2026-03-14"),
                 std::runtime_error);
}

// Gives each test a fresh screen at 21:00 on kToday. The tests look widgets up by object name, so
// renaming one in the screen breaks them here.
class JournalScreenTest : public ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        // The clock is set before the screen is built, so that its first load already takes kToday
        // as today.
        fixClock(QDateTime(kToday, QTime(21, 0)));
        window = std::make_unique<QWidget>();
        window->resize(1000, 760);
        screen = new JournalScreen(window.get());
        screen->resize(1000, 760);
        // isVisible() is false for a child of a hidden window, so the checks on the chip need the
        // window shown.
        window->show();
    }
    // The order matters: the window goes first and takes the screen with it, settle() lets queued
    // work run out, and only then does the base class take down what that work may use.
    void TearDown() override
    {
        window.reset();
        settle();
        ScreenTest::TearDown();
    }
    // Saves straight to the store and returns once the save is done. A second write for the same
    // day replaces that day's text and mood; mood 0 stands for none.
    void write(const QDate &day, int mood, const QString &text = {})
    {
        JournalEntry e(journalDayKey(day), text);
        e.mood = mood;
        blockOn(ops::saveJournal(store(), e));
    }
    std::unique_ptr<QWidget> window;
    // Owned by the window as its child, so it dangles once the window is reset.
    JournalScreen *screen = nullptr;
};

TEST_F(JournalScreenTest, ShowsThirtyEarlierAndTheStreakChip)
{
    // Offsets 0 to 45 make 46 days without a gap, from 28 January to 14 March, with moods running
    // through 0 to 5.
    for (int i = 0; i <= 45; ++i)
        write(kToday.addDays(-i), i % 6);
    // Read before the reload is asked for; read after it, the count might already include that
    // load and the wait would run out.
    const int before = screen->applied();
    screen->binding()->reloadNow();
    ASSERT_TRUE(waitApplied(screen, before));
    // Of the 45 days before today the list shows 30, while the streak below still counts all 46.
    EXPECT_EQ(screen->findChild<JournalEarlier *>(QStringLiteral("earlier"))->cardCount(), 30);
    EXPECT_EQ(screen->findChild<QLabel *>(QStringLiteral("journalStreakChip"))->text(), "🔥 46 days");
    EXPECT_TRUE(screen->findChild<QLabel *>(QStringLiteral("journalStreakChip"))->isVisible());
    // The first figure is this month's entries: 1 to 14 March.
    EXPECT_EQ(screen->statValue(0)->text(), "14");
}

// A save of today's entry leaves the earlier cards standing; a change to an earlier entry shows.
TEST_F(JournalScreenTest, SavingTodayKeepsTheEarlierCardsAndAnEarlierEditShows)
{
    for (int i = 1; i <= 3; ++i)
        write(kToday.addDays(-i), 2, QStringLiteral("day %1").arg(i));
    int before = screen->applied();
    screen->binding()->reloadNow();
    ASSERT_TRUE(waitApplied(screen, before));
    // A QPointer turns null when its widget is destroyed, so these show later whether the same
    // cards are still standing.
    QList<QPointer<QWidget>> cards;
    for (QWidget *card :
         screen->findChild<JournalEarlier *>(QStringLiteral("earlier"))->findChildren<QWidget *>("journalEntryCard"))
        cards << card;
    ASSERT_EQ(cards.size(), 3);
    before = screen->applied();
    // No reloadNow() here: the write alone has to make the screen load again.
    write(kToday, 4, QStringLiteral("today"));
    ASSERT_TRUE(waitApplied(screen, before));
    for (const QPointer<QWidget> &card : cards)
        EXPECT_FALSE(card.isNull()) << "an earlier card was built again";
    EXPECT_EQ(screen->findChild<QLabel *>(QStringLiteral("journalStreakChip"))->text(), "🔥 4 days");
    before = screen->applied();
    write(kToday.addDays(-2), 5, QStringLiteral("day two, looked at again"));
    ASSERT_TRUE(waitApplied(screen, before));
    QStringList texts;
    for (QLabel *l : screen->findChild<JournalEarlier *>(QStringLiteral("earlier"))->findChildren<QLabel *>())
        texts << l->text();
    EXPECT_TRUE(texts.contains("day two, looked at again")) << texts.join('|').toStdString();
    // The list matches whole texts, so this fails only if a label with exactly the old text is
    // still there.
    EXPECT_FALSE(texts.contains("day 2"));
}

TEST_F(JournalScreenTest, UnsavedTypingHoldsOffReloadsUntilSave)
{
    // The first load has to land before the typing, since unsaved text holds loads off.
    ASSERT_TRUE(waitApplied(screen, 0));
    // The spaces at both ends are there to be trimmed: the stored text is checked below without
    // them.
    QTest::keyClicks(screen->editor()->findChild<QPlainTextEdit *>(QStringLiteral("journalText")),
                     QStringLiteral("  a good day "));
    EXPECT_TRUE(screen->dirty());
    const int before = screen->applied();
    write(kToday.addDays(-1), 3);
    // Leaves time for a reload to arrive, so that an unchanged count means it was held off and not
    // merely late.
    settle(150);
    EXPECT_EQ(screen->applied(), before);
    // Yesterday's entry alone would make a streak of 1 and show the chip, so a hidden chip proves
    // the write has not been taken in.
    EXPECT_FALSE(screen->findChild<QLabel *>(QStringLiteral("journalStreakChip"))->isVisible());
    // Tapping a mood twice leaves no mood.
    QTest::mouseClick(screen->editor()->findChild<QToolButton *>(QStringLiteral("mood4")), Qt::LeftButton);
    QTest::mouseClick(screen->editor()->findChild<QToolButton *>(QStringLiteral("mood4")), Qt::LeftButton);
    QTest::mouseClick(screen->editor()->findChild<QPushButton *>(QStringLiteral("journalSave")), Qt::LeftButton);
    // The count has not moved since the typing began, so the same number serves to wait for the
    // load that the save lets through.
    ASSERT_TRUE(waitApplied(screen, before));
    EXPECT_FALSE(screen->dirty());
    const auto entry = blockOn(ops::journalFor(store(), journalDayKey(kToday)));
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ(entry->text, "a good day");
    EXPECT_EQ(entry->mood, 0);
    // Today's entry plus yesterday's, which was held back until now.
    EXPECT_EQ(screen->findChild<QLabel *>(QStringLiteral("journalStreakChip"))->text(), "🔥 2 days");
    // Saving again updates the one entry of the day.
    QTest::mouseClick(screen->editor()->findChild<QToolButton *>(QStringLiteral("mood5")), Qt::LeftButton);
    blockOn(screen->save());
    // Two entries in all, today's and yesterday's: the second save must not add another for today.
    EXPECT_EQ(blockOn(ops::journalEntries(store())).size(), 2);
    EXPECT_EQ(blockOn(ops::journalFor(store(), journalDayKey(kToday)))->mood, 5);
}

// Deleting an earlier day while today's text is unsaved: the day leaves the lists and the month
// view at once, and the typed text stays in the editor, still unsaved.
TEST_F(JournalScreenTest, ADayDeletedWhileTodayIsUnsavedLeavesAndTheTextStays)
{
    write(kToday.addDays(-1), 3, QStringLiteral("yesterday"));
    write(kToday.addDays(-2), 4, QStringLiteral("the day before"));
    int before = screen->applied();
    screen->binding()->reloadNow();
    ASSERT_TRUE(waitApplied(screen, before));
    ASSERT_EQ(screen->findChild<JournalEarlier *>(QStringLiteral("earlier"))->cardCount(), 2);
    QTest::keyClicks(screen->editor()->findChild<QPlainTextEdit *>(QStringLiteral("journalText")),
                     QStringLiteral("half a thought"));
    ASSERT_TRUE(screen->dirty());

    before = screen->applied();
    // The stored id is optional and is set only for a saved entry, which is why it is read back
    // from the store.
    const qint64 id = *blockOn(ops::journalFor(store(), journalDayKey(kToday.addDays(-1))))->id;
    // Sends the list's own signal in place of a click on a card. Unlike the write in the test
    // above, this change must reach the page although the editor is dirty.
    Q_EMIT screen->findChild<JournalEarlier *>(QStringLiteral("earlier"))->removeEntry(id);
    ASSERT_TRUE(waitApplied(screen, before));
    EXPECT_EQ(screen->findChild<JournalEarlier *>(QStringLiteral("earlier"))->cardCount(), 1);
    // Only 12 March is left in the month; the unsaved text for today is not counted.
    EXPECT_EQ(screen->statValue(0)->text(), "1");
    EXPECT_TRUE(screen->dirty());
    EXPECT_EQ(screen->editor()->text(), QStringLiteral("half a thought"));
    EXPECT_FALSE(blockOn(ops::journalFor(store(), journalDayKey(kToday.addDays(-1)))).has_value());
}

TEST_F(JournalScreenTest, PickedPhotoWaitsForSave)
{
    ASSERT_TRUE(waitApplied(screen, 0));
    const QString picked = QDir(dataDir()).filePath(QStringLiteral("beach.jpg"));
    // QImage::save does not create folders, so the data folder has to exist first.
    QDir().mkpath(dataDir());
    QImage img(8, 8, QImage::Format_RGB32);
    img.fill(Qt::blue);
    ASSERT_TRUE(img.save(picked));
    // Stands in for the file dialog, which would block the test waiting for a user.
    screen->pickFile = [picked](QWidget *) { return picked; };
    blockOn(screen->pickPhoto());
    EXPECT_TRUE(screen->dirty());
    static const QRegularExpression shape(QStringLiteral("^journal_2026-03-14_[0-9a-z]{6}_beach\\.jpg$"));
    // The editor already holds the name of the copy, not the picked path, so the copy is made at
    // picking time and only the entry waits for the save.
    EXPECT_TRUE(shape.match(QFileInfo(screen->editor()->photoPath()).fileName()).hasMatch())
        << screen->editor()->photoPath().toStdString();
    EXPECT_EQ(screen->editor()->findChild<QPushButton *>(QStringLiteral("journalPhoto"))->text(), "Change photo");
    EXPECT_FALSE(blockOn(ops::journalFor(store(), journalDayKey(kToday))).has_value());
    blockOn(screen->save());
    EXPECT_EQ(blockOn(ops::journalFor(store(), journalDayKey(kToday)))->photoPath, screen->editor()->photoPath());
}

// A day is the day it was written: text typed before midnight and saved after it goes under the
// day the editor's date line shows, and that line follows the day while the text waits.
TEST_F(JournalScreenTest, TheDateLineFollowsMidnightAndTheSaveGoesUnderIt)
{
    const QDate tomorrow = kToday.addDays(1), later = kToday.addDays(2);
    // Formats the expected date with the same locale as the test run, so the check does not depend
    // on English day names.
    auto line = [](const QDate &d) { return QLocale().toString(d, QStringLiteral("dddd d MMMM")); };
    auto clock = fixClock(QDateTime(kToday, QTime(23, 58)));
    // Makes the day watcher look at the clock now, so the screen learns of the new day without
    // waiting for it to notice by itself.
    DayWatch::instance().check();
    ASSERT_TRUE(waitApplied(screen, 0));
    EXPECT_EQ(screen->editor()->findChild<QLabel *>(QStringLiteral("dateLabel"))->text(), line(kToday));
    QTest::keyClicks(screen->editor()->findChild<QPlainTextEdit *>(QStringLiteral("journalText")),
                     QStringLiteral("late thoughts"));

    // Midnight passes while the text waits: the line shows the new day, the text stays.
    clock->setNow(QDateTime(tomorrow, QTime(0, 2)));
    DayWatch::instance().check();
    EXPECT_EQ(screen->editor()->findChild<QLabel *>(QStringLiteral("dateLabel"))->text(), line(tomorrow));
    EXPECT_TRUE(screen->dirty());
    EXPECT_EQ(screen->editor()->text(), QStringLiteral("late thoughts"));
    int before = screen->applied();
    blockOn(screen->save());
    EXPECT_EQ(blockOn(ops::journalFor(store(), journalDayKey(tomorrow)))->text, QStringLiteral("late thoughts"));
    EXPECT_FALSE(blockOn(ops::journalFor(store(), journalDayKey(kToday))).has_value());
    // The save's reload must land before more is typed, or the new text would hold it off.
    ASSERT_TRUE(waitApplied(screen, before));

    // Saved in the moment after midnight before the line moved on: still the day it shows.
    clock->setNow(QDateTime(tomorrow, QTime(23, 59, 59)));
    // The load may have put the cursor elsewhere; the new words must go after the stored ones.
    screen->editor()->findChild<QPlainTextEdit *>(QStringLiteral("journalText"))->moveCursor(QTextCursor::End);
    QTest::keyClicks(screen->editor()->findChild<QPlainTextEdit *>(QStringLiteral("journalText")),
                     QStringLiteral(", and more"));
    // The clock passes midnight but check() is left out on purpose, so the line still shows the
    // old day. A save that asked the clock would file the text under the wrong one.
    clock->setNow(QDateTime(later, QTime(0, 0, 1)));
    EXPECT_EQ(screen->editor()->findChild<QLabel *>(QStringLiteral("dateLabel"))->text(), line(tomorrow));
    blockOn(screen->save());
    EXPECT_EQ(blockOn(ops::journalFor(store(), journalDayKey(tomorrow)))->text,
              QStringLiteral("late thoughts, and more"));
    EXPECT_FALSE(blockOn(ops::journalFor(store(), journalDayKey(later))).has_value());
}

// A day's entry stays that day's: a sentence added to the day's stored entry at 23:50 and saved
// at 00:05 goes to that entry, and the new day gets no copy of it.
TEST_F(JournalScreenTest, AnEditOfAStoredEntrySavedAfterMidnightStaysOnItsDay)
{
    const QDate tomorrow = kToday.addDays(1);
    auto line = [](const QDate &d) { return QLocale().toString(d, QStringLiteral("dddd d MMMM")); };
    write(kToday, 4, QStringLiteral("A long walk."));
    auto clock = fixClock(QDateTime(kToday, QTime(23, 50)));
    DayWatch::instance().check();
    const int before = screen->applied();
    // Brings the stored entry into the editor, which makes the typing below an edit of it and not
    // a new text.
    screen->binding()->reloadNow();
    ASSERT_TRUE(waitApplied(screen, before));
    auto *text = screen->editor()->findChild<QPlainTextEdit *>(QStringLiteral("journalText"));
    ASSERT_EQ(text->toPlainText(), QStringLiteral("A long walk."));
    text->moveCursor(QTextCursor::End);
    QTest::keyClicks(text, QStringLiteral(" Then tea."));

    clock->setNow(QDateTime(tomorrow, QTime(0, 5)));
    DayWatch::instance().check();
    // Here the line stays on the old day, unlike for text that was never stored: the editor holds
    // an entry that belongs to that day.
    EXPECT_EQ(screen->editor()->findChild<QLabel *>(QStringLiteral("dateLabel"))->text(), line(kToday));
    QTest::mouseClick(screen->editor()->findChild<QPushButton *>(QStringLiteral("journalSave")), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return !screen->dirty(); }));
    const auto monday = blockOn(ops::journalFor(store(), journalDayKey(kToday)));
    ASSERT_TRUE(monday.has_value());
    EXPECT_EQ(monday->text, QStringLiteral("A long walk. Then tea."));
    // The mood was not touched in the editor, so the save must carry the stored one along.
    EXPECT_EQ(monday->mood, 4);
    EXPECT_FALSE(blockOn(ops::journalFor(store(), journalDayKey(tomorrow))).has_value());
}

TEST_F(JournalScreenTest, MonthViewStepsAcrossYears)
{
    ASSERT_TRUE(waitApplied(screen, 0));
    // January is the month from which one step back has to change the year too.
    screen->showMonth(QDate(2026, 1, 1));
    QTest::mouseClick(screen->findChild<JournalMonthView *>(QStringLiteral("monthView"))
                          ->findChild<QToolButton *>(QStringLiteral("monthPrevious")),
                      Qt::LeftButton);
    EXPECT_TRUE(screen->findChild<JournalMonthView *>(QStringLiteral("monthView"))->caption()->text().contains("2025"));
    screen->showMonth(QDate(2026, 3, 1));
    // The view leaves as many blank slots as journalMonthCells gives for this month.
    EXPECT_EQ(screen->findChild<JournalMonthView *>(QStringLiteral("monthView"))->grid()->emptySlots(), 6);
}

} // namespace
