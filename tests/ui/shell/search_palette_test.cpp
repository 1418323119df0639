/*
 * Drives the search palette through its field, its list and choose(), and checks which of two ways
 * a chosen hit leads. An opener replaced by the fixture records editor launches in `opened`, while
 * the callback given to each palette records section jumps in `sections`; a test usually expects
 * one list to fill and the other to stay empty. Most tests feed the palette fixed hits, so its
 * rows can be checked right after setQuery(). The last one searches the real store and has to wait
 * for its answers.
 */
#include "core/ops/todo_ops.h"
#include "support/test_env.h"
#include "ui/shell/search_palette.h"

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QTest>

using namespace vexo;

namespace {

// The sections, a to-do with the id `todoId` titled "Renew passport" and 45 games.
SearchHits sampleHits(qint64 todoId)
{
    SearchHits hits;
    for (PortalSection s : allSections())
        hits.add(sectionLabel(s), QStringLiteral("Section"), s, SearchIndex::sectionGlyph(s));
    // The record reference is what lets this hit open an editor. The hits added without one can
    // only lead to their section, and dashboard is where this one goes when no editor can be
    // opened.
    hits.add(QStringLiteral("Renew passport"), QStringLiteral("To-do"), PortalSection::dashboard, QStringLiteral("x"),
             {SearchRecord::todo, todoId});
    for (int i = 0; i < 45; ++i)
        hits.add(QStringLiteral("Game %1").arg(i), QStringLiteral("Backlog game"), PortalSection::backlog,
                 QStringLiteral("videogame_asset_rounded"));
    return hits;
}

// The hits are taken by value, so the coroutine frame owns its copy. Nothing is awaited and a
// QCoro task starts at once, so the result is ready when the caller gets the task.
QCoro::Task<SearchHits> ready(SearchHits hits) { co_return hits; }

// A finder that offers the same hits for every query.
SearchPalette::Finder fixed(SearchHits hits)
{
    // The query and the second argument are both ignored, so narrowing the hits to the query
    // happens after the finder has answered.
    return [hits](QString, std::function<bool()>) { return ready(hits); };
}

} // namespace

class SearchPaletteTest : public test::StoreTest {
protected:
    void SetUp() override
    {
        // The base goes first, as saveTodo() below needs its store.
        StoreTest::SetUp();
        Todo t;
        t.title = QStringLiteral("Renew passport");
        todoId = blockOn(ops::saveTodo(store(), t));
        // The openers are shared beyond this fixture, so they are kept here and put back in
        // TearDown().
        saved = paletteOpeners();
        paletteOpeners().todo = [this](QWidget *shell, const Todo &t) {
            opened << QStringLiteral("todo %1").arg(*t.id);
            shellSeen = shell;
        };
        window.resize(1000, 800);
        window.show();
    }
    void TearDown() override
    {
        // The test opener captures `this`; left in place it would outlive the fixture and point to
        // a dead object.
        paletteOpeners() = saved;
        StoreTest::TearDown();
    }

    qint64 todoId = 0;
    PaletteOpeners saved;
    // Parent of each test's palette. The palettes are locals of the test body, so they are
    // destroyed first and detach from it.
    QWidget window;
    QStringList opened;
    QWidget *shellSeen = nullptr;
    QList<PortalSection> sections;
};

TEST_F(SearchPaletteTest, MessagesWhileThereIsNothingToShow)
{
    SearchPalette p(
        fixed(sampleHits(todoId)), [this](PortalSection s) { sections << s; }, &window);
    EXPECT_EQ(p.message()->text(), QStringLiteral("Type to search across every section."));
    // A query of blanks counts as no query, so the prompt stays instead of "No matches."
    p.setQuery(QStringLiteral("   "));
    EXPECT_EQ(p.message()->text(), QStringLiteral("Type to search across every section."));
    p.setQuery(QStringLiteral("zebra"));
    EXPECT_EQ(p.message()->text(), QStringLiteral("No matches."));
    // isHidden() is asked rather than isVisible(), because the palette is not open yet and a child
    // of an unshown widget is never visible.
    EXPECT_FALSE(p.message()->isHidden());
    EXPECT_TRUE(p.list()->isHidden());

    p.open();
    QTest::keyClick(p.field(), Qt::Key_Return); // nothing to open: stays
    EXPECT_TRUE(p.isVisible());
    EXPECT_TRUE(sections.isEmpty());
}

TEST_F(SearchPaletteTest, ListsAtMost30AndEnterOpensTheFirstHitsEditor)
{
    SearchPalette p(
        fixed(sampleHits(todoId)), [this](PortalSection s) { sections << s; }, &window);
    p.open();
    p.setQuery(QStringLiteral("game"));
    // All 45 games match, and the list is cut to 30.
    EXPECT_EQ(p.list()->model()->rowCount(), 30);
    EXPECT_TRUE(p.message()->isHidden());
    EXPECT_LE(p.cardRect().height(), SearchPalette::kMaxHeight);

    p.setQuery(QStringLiteral("pass"));
    // Only "Renew passport" contains "pass", so Enter has a single row to act on.
    ASSERT_EQ(p.list()->model()->rowCount(), 1);
    QTest::keyClick(p.field(), Qt::Key_Return);
    EXPECT_FALSE(p.isVisible());
    // The editor opens with the record as stored now.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !opened.isEmpty(); }, 5000));
    EXPECT_EQ(opened, QStringList{QStringLiteral("todo %1").arg(todoId)});
    EXPECT_EQ(shellSeen, &window);
    // Opening the editor must not also jump to the section.
    EXPECT_TRUE(sections.isEmpty());
}

TEST_F(SearchPaletteTest, AHitWithoutAnEditorGoesToItsSection)
{
    paletteOpeners().todo = nullptr; // an editor not wired falls back to the section
    SearchPalette p(
        fixed(sampleHits(todoId)), [this](PortalSection s) { sections << s; }, &window);
    p.open();
    // "cal" puts the events section first; it is a plain section hit with no record.
    p.setQuery(QStringLiteral("cal"));
    p.choose(0);
    p.open();
    // This hit does have a record, but with its opener cleared it falls back to dashboard, the
    // section it was added with.
    p.setQuery(QStringLiteral("renew"));
    p.choose(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return sections.size() == 2; }, 5000));
    EXPECT_EQ(sections, (QList<PortalSection>{PortalSection::events, PortalSection::dashboard}));
    EXPECT_TRUE(opened.isEmpty());
}

// A record deleted while the palette was open leads to its section instead of an empty editor.
TEST_F(SearchPaletteTest, AHitWhoseRecordIsGoneGoesToItsSection)
{
    SearchPalette p(
        fixed(sampleHits(todoId)), [this](PortalSection s) { sections << s; }, &window);
    p.open();
    p.setQuery(QStringLiteral("renew"));
    // Deleting after the query keeps the row in the list, so choose() acts on a hit whose id no
    // longer exists in the store.
    blockOn(ops::deleteTodo(store(), todoId));
    p.choose(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sections.isEmpty(); }, 5000));
    EXPECT_EQ(sections, QList<PortalSection>{PortalSection::dashboard});
    EXPECT_TRUE(opened.isEmpty());
}

// Each query is asked of the store as it is typed; what a newer query replaced is never shown.
TEST_F(SearchPaletteTest, AsksTheStoreForEachQuery)
{
    for (const char *title : {"Renew car insurance", "Buy paint"}) {
        Todo t;
        t.title = QString::fromUtf8(title);
        blockOn(ops::saveTodo(store(), t));
    }
    SearchPalette p(
        SearchPalette::storeFinder(), [this](PortalSection s) { sections << s; }, &window);
    p.open();
    p.setQuery(QStringLiteral("paint"));
    // The event loop does not run between the two queries, so the first is replaced while it may
    // still be under way. If its hits were shown, "Buy paint" would turn up among the titles.
    p.setQuery(QStringLiteral("renew"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !p.searching(); }, 5000));
    QStringList titles;
    for (int i = 0; i < p.list()->model()->rowCount(); ++i)
        titles << p.list()->model()->index(i, 0).data().toString();
    // Sorted so that the check does not depend on how the hits are ranked.
    titles.sort();
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Renew car insurance"), QStringLiteral("Renew passport")}));

    // Enter before the hits arrive opens the first of them once they do.
    p.setQuery(QStringLiteral("renew p"));
    // Of the three to-dos only "Renew passport" matches "renew p", so opening a row left from the
    // previous query could be told apart.
    QTest::keyClick(p.field(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !opened.isEmpty(); }, 5000));
    EXPECT_EQ(opened, QStringList{QStringLiteral("todo %1").arg(todoId)});
}
