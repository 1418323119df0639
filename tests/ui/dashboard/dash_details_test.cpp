// The dashboard's smaller views: text cut to a number of lines, the quick-launch tile's hover,
// the note cards' height, and the greeting's size in a narrow window.
#include "core/ops/note_ops.h"
#include "core/ops/project_ops.h"
#include "core/ops/reminder_ops.h"
#include "core/settings/dashboard_settings.h"
#include "support/test_env.h"
#include "ui/dashboard/blocks/clock_block.h"
#include "ui/dashboard/blocks/notes_block.h"
#include "ui/dashboard/blocks/quick_launch_tile.h"
#include "ui/dashboard/blocks/reminders_block.h"
#include "ui/dashboard/blocks/shopping_block.h"
#include "ui/dashboard/dashboard_screen.h"
#include "ui/kit/theme.h"
#include "ui/widgets/clamped_text.h"

#include <QComboBox>
#include <QEnterEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QTest>

using namespace vexo;

namespace {

struct ClampCase {
    const char *name;
    QString text;
    int width;
    int maxLines;
    int lines;     // lines shown
    bool ellipsis; // the last one ends in "…"
};

} // namespace

TEST(DashDetails, TextIsCutToItsLinesWithAnEllipsis)
{
    const QFont f = vFont(12);
    const QString word = QStringLiteral("word ");
    const QList<ClampCase> cases = {
        {"short text, one line", QStringLiteral("Hello"), 300, 4, 1, false},
        {"line breaks are kept", QStringLiteral("one\ntwo\nthree"), 300, 4, 3, false},
        {"more lines than allowed", QStringLiteral("a\nb\nc\nd\ne\nf"), 300, 4, 4, true},
        {"a long paragraph wraps and is cut", word.repeated(200), 200, 2, 2, true},
        {"blank lines keep their place", QStringLiteral("a\n\nb"), 300, 4, 3, false},
        {"trailing breaks add nothing", QStringLiteral("a\n\n\n"), 300, 4, 1, false},
        {"a cut at a blank line still shows the cut", QStringLiteral("a\n\nb"), 300, 2, 2, true},
    };
    for (const ClampCase &c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList lines = clampLines(c.text, f, c.width, c.maxLines);
        ASSERT_EQ(lines.size(), c.lines);
        EXPECT_EQ(lines.last().endsWith(QChar(0x2026)), c.ellipsis) << lines.last().toStdString();
        for (const QString &l : lines)
            EXPECT_LE(QFontMetrics(f).horizontalAdvance(l), c.width + 1) << l.toStdString();
    }
}

TEST(DashDetails, QuickLaunchTileGrowsUnderThePointerAndNamesInTwoLines)
{
    QuickLaunchTile tile(QStringLiteral("A game with a name long enough to need more than two lines on a small tile"),
                         QString(), [] {});
    tile.resize(140, 180);
    tile.show();
    EXPECT_EQ(tile.hoverProgress(), 0.0);
    QEnterEvent enter(QPointF(70, 90), QPointF(70, 90), QPointF(70, 90));
    QApplication::sendEvent(&tile, &enter);
    EXPECT_TRUE(QTest::qWaitFor([&] { return tile.hoverProgress() == 1.0 && tile.playProgress() == 1.0; }, 2000));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&tile, &leave);
    EXPECT_TRUE(QTest::qWaitFor([&] { return tile.hoverProgress() == 0.0; }, 2000));

    const QStringList lines = QuickLaunchTile::nameLines(QStringLiteral("One two three four five six seven eight"), 90);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[1].endsWith(QChar(0x2026)));
    EXPECT_EQ(QuickLaunchTile::nameLines(QStringLiteral("Tetris"), 90), QStringList{QStringLiteral("Tetris")});
}

class DashDetailsStore : public test::StoreTest {};

// A card is as tall as what it shows: up to four body lines, and the picture strip only when the
// note has pictures.
TEST_F(DashDetailsStore, NoteCardsGrowWithTheirBodyAndPictures)
{
    NotesBlock block;
    block.resize(420, 600);
    block.show();
    Note plain, lines, many, pictured;
    plain.text = QStringLiteral("Just a title");
    lines.text = QStringLiteral("Title\none\ntwo");
    many.text = QStringLiteral("Title\n1\n2\n3\n4\n5\n6\n7");
    pictured.text = QStringLiteral("Title\none\ntwo");
    pictured.images = {QStringLiteral("a.png"), QStringLiteral("b.png")};
    auto s = std::make_shared<DashSnapshot>();
    s->notes = {plain, lines, many, pictured};
    block.apply(s);
    QListView *view = nullptr;
    for (QListView *v : block.findChildren<QListView *>())
        if (v->model() == block.model())
            view = v;
    ASSERT_NE(view, nullptr);
    auto height = [&](int row) {
        return view->itemDelegate()->sizeHint(QStyleOptionViewItem(), block.model()->index(row, 0)).height();
    };
    const int line = QFontMetrics(vFont(11.5)).lineSpacing();
    EXPECT_EQ(height(1) - height(0), 3 + 2 * line);
    EXPECT_EQ(height(2) - height(0), 3 + 4 * line); // four lines at most
    EXPECT_EQ(height(3) - height(1), 6 + 64);       // the picture strip
}

// The block holds a page of cards and reads further pages, searches and folder filters from the
// store: a search in capitals finds the same letters in lower case, non-ASCII ones included.
TEST_F(DashDetailsStore, NotesAreSearchedAndFilteredInTheStoreAPageAtATime)
{
    // A second between saves: two notes saved in the same millisecond have no newer one.
    const auto clock = fixClock(QDateTime(QDate(2026, 12, 1), QTime(9, 0)));
    const char *folders[] = {"b", "A", "a"};
    for (int i = 0; i < 95; ++i) {
        Note n;
        n.text = QStringLiteral("Note %1\nsome body").arg(i);
        n.folder = QString::fromLatin1(folders[i % 3]);
        clock->advanceMs(1000);
        blockOn(ops::saveNote(store(), n));
    }
    Note groceries;
    groceries.text = QStringLiteral("Groceries\nbuy \u00e4pfel and pears");
    clock->advanceMs(1000);
    blockOn(ops::saveNote(store(), groceries));
    Project p;
    p.name = QStringLiteral("Elsewhere");
    p.id = blockOn(ops::saveProject(store(), p));
    Note inProject;
    inProject.text = QStringLiteral("Project note \u00e4pfel");
    inProject.projectId = p.id;
    blockOn(ops::saveNote(store(), inProject));

    auto s = std::make_shared<DashSnapshot>(blockOn(loadDashSnapshot(QStringLiteral("manual"))));
    EXPECT_EQ(s->noteCount, 96);
    NotesBlock block;
    block.resize(420, 600);
    block.show();
    block.apply(s);
    EXPECT_EQ(block.model()->rowCount(), kNotePage);
    EXPECT_EQ(block.model()->note(0).title(), QStringLiteral("Groceries")); // newest first
    QStringList shownFolders;
    for (int i = 0; i < block.findChild<QComboBox *>(QStringLiteral("folderBox"))->count(); ++i)
        shownFolders << block.findChild<QComboBox *>(QStringLiteral("folderBox"))->itemText(i);
    EXPECT_EQ(shownFolders, (QStringList{QStringLiteral("All folders"), QStringLiteral("A"), QStringLiteral("a"),
                                         QStringLiteral("b")}));

    block.model()->fetchMore({});
    ASSERT_TRUE(QTest::qWaitFor([&] { return block.model()->rowCount() == 2 * kNotePage; }, 5000));
    block.model()->fetchMore({});
    ASSERT_TRUE(QTest::qWaitFor([&] { return block.model()->rowCount() == 96; }, 5000));
    EXPECT_FALSE(block.model()->canFetchMore({}));

    block.search()->setText(QStringLiteral("\u00c4PFEL"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return block.model()->rowCount() == 1; }, 5000));
    EXPECT_EQ(block.model()->note(0).title(), QStringLiteral("Groceries"));

    block.search()->clear();
    block.findChild<QComboBox *>(QStringLiteral("folderBox"))->setCurrentIndex(1);
    Q_EMIT block.findChild<QComboBox *>(QStringLiteral("folderBox"))->activated(1); // "A"
    ASSERT_TRUE(QTest::qWaitFor([&] { return block.model()->rowCount() == 32; }, 5000));
    for (int i = 0; i < block.model()->rowCount(); ++i)
        EXPECT_EQ(block.model()->note(i).folder, QStringLiteral("A"));

    block.search()->setText(QStringLiteral("nothing like this"));
    auto emptyShown = [&](const QString &text) { return block.emptyText() == text; };
    ASSERT_TRUE(QTest::qWaitFor([&] { return emptyShown(QStringLiteral("No notes match that.")); }, 5000));
    // A reload keeps the filter and reads the filtered page again.
    const int before = block.fetches();
    block.apply(s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return block.fetches() > before; }, 5000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return emptyShown(QStringLiteral("No notes match that.")); }, 5000));
}

// The clock stands still while the dashboard is hidden; shown again, it shows the time at once,
// not up to ten seconds later.
TEST_F(DashDetailsStore, TheClockIsCurrentWhenShownAgain)
{
    auto clock = fixClock(QDateTime(QDate(2026, 6, 8), QTime(10, 0, 30)));
    ClockBlock block;
    block.resize(300, 160);
    block.setVisible(true);
    EXPECT_EQ(block.shownTime(), QStringLiteral("10:00"));
    block.setVisible(false);
    clock->setNow(QDateTime(QDate(2026, 6, 8), QTime(10, 7, 2)));
    block.setVisible(true);
    EXPECT_EQ(block.shownTime(), QStringLiteral("10:07"));
}

// A resize rebuilds the clock only when its size crosses a threshold of its layout, so each
// crossing, of either threshold and in either direction, must still show the layout of the new size.
TEST_F(DashDetailsStore, TheClockFollowsItsSizeBothWays)
{
    auto clock = fixClock(QDateTime(QDate(2026, 6, 8), QTime(10, 0, 30)));
    ClockBlock block;
    block.resize(300, 160);
    block.setVisible(true);
    auto label = [&block](const QString &text) -> const QLabel * {
        for (const QLabel *l : block.findChildren<QLabel *>())
            if (l->text() == text)
                return l;
        return nullptr;
    };
    auto shows = [&](const QString &text) { return label(text) != nullptr; };
    auto timeFont = [&] {
        const QLabel *time = label(QStringLiteral("10:00"));
        return time ? time->font() : QFont();
    };
    const QFont tallFont = timeFont();
    EXPECT_TRUE(shows(QStringLiteral("Mon 8 Jun")));
    const struct {
        QSize size;
        bool longDate, tall;
    } steps[] = {
        {{200, 160}, false, true}, {{210, 150}, false, true}, {{300, 160}, true, true},
        {{300, 80}, true, false},  {{200, 80}, false, false}, {{300, 160}, true, true},
    };
    for (const auto &step : steps) {
        block.resize(step.size);
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(step.size.width()).arg(step.size.height()).toStdString());
        EXPECT_EQ(shows(QStringLiteral("Mon 8 Jun")), step.longDate);
        EXPECT_EQ(shows(QStringLiteral("Mon 8")), !step.longDate);
        EXPECT_EQ(timeFont() == tallFont, step.tall);
    }
}

// 19 px in a narrow window, and back to the headline's size when the window widens again.
TEST_F(DashDetailsStore, TheGreetingFollowsTheWindowWidthBothWays)
{
    DashboardScreen screen;
    screen.resize(560, 900);
    screen.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen.applied() > 0; }, 5000));
    auto *greeting = screen.findChild<QLabel *>(QStringLiteral("dashGreeting"));
    greeting->ensurePolished();
    EXPECT_EQ(greeting->font().pixelSize(), 19);
    screen.resize(1400, 900);
    QCoreApplication::processEvents();
    greeting->ensurePolished();
    EXPECT_NE(greeting->font().pixelSize(), 19);
    screen.resize(600, 900);
    QCoreApplication::processEvents();
    greeting->ensurePolished();
    EXPECT_EQ(greeting->font().pixelSize(), 19);
}

// Every reminder is listed (no cap), and a row's quick action dismisses a one-off reminder.
TEST_F(DashDetailsStore, TheRemindersBlockListsEveryReminderAndDismissesFromItsRow)
{
    const QDateTime at(QDate(2026, 3, 12), QTime(9, 0));
    for (int i = 0; i < 150; ++i) {
        Reminder r;
        r.title = QStringLiteral("Reminder %1").arg(i);
        r.remindAt = at.addSecs(i * 60);
        blockOn(ops::saveReminder(store(), r));
    }
    auto s = std::make_shared<DashSnapshot>();
    s->reminders = blockOn(ops::reminders(store()));
    RemindersBlock block;
    block.resize(420, 500);
    block.show();
    block.apply(s);
    ASSERT_EQ(block.model()->rowCount(), 150);
    EXPECT_EQ(block.model()->reminder(149).title, QStringLiteral("Reminder 149"));

    QListView *list = block.list();
    const QRect row = list->visualRect(block.model()->index(0, 0));
    const QPoint at0 = row.topLeft() + RemindersBlock::actionRect(row.size()).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return blockOn(ops::reminders(store())).size() == 149; }, 5000));
}

// Ticking an item on the dashboard writes the list as the cooking section does: keys in their
// order, quantities real, keys this build does not know kept.
TEST_F(DashDetailsStore, ShoppingTickKeepsTheSharedListFormat)
{
    test::storeText(dash_settings::kShoppingList,
                    QStringLiteral("[{\"c\":0,\"q\":200.0,\"u\":\"g\",\"n\":\"Flour\",\"x\":7}]"));
    ShoppingBlock block;
    block.QWidget::show();
    block.apply(std::make_shared<const DashSnapshot>(blockOn(loadDashSnapshot(QStringLiteral("manual")))));
    ASSERT_EQ(block.items().size(), 1);
    block.toggle(0);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return test::storedText(dash_settings::kShoppingList) ==
                   std::optional(QStringLiteral("[{\"n\":\"Flour\",\"u\":\"g\",\"q\":200.0,\"c\":1,\"x\":7}]"));
        },
        5000));
}
