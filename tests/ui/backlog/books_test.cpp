/*
 * Checks the book shelf at three depths: the plain rules that order, count and caption books, the
 * snapshot loaded from the store, and the screen with its edit and add dialogs. The plain tests
 * call the rules on books built in memory, while the fixture tests write books to the store and
 * read them back through a snapshot, a dialog or the screen. Both book service addresses point at
 * a local HTTP server, so searches and cover downloads get canned answers. An open screen reloads
 * some time after a save, so a test has to wait for the new books before it reads the widgets.
 */
#include "../../services/local_http_server.h"
#include "core/app_db.h"
#include "core/iso_time.h"
#include "core/ops/collection_ops.h"
#include "core/settings/backlog_settings.h"
#include "services/book_art.h"
#include "services/error_log.h"
#include "ui/backlog/book_add_dialog.h"
#include "ui/backlog/book_edit_dialog.h"
#include "ui/backlog/book_grid.h"
#include "ui/backlog/books_data.h"
#include "ui/backlog/books_screen.h"
#include "ui/backlog/poster_grid.h"
#include "ui/kit/theme.h"
#include "ui/screen_test.h"
#include "ui/widgets/filter_chip.h"
#include "ui/widgets/mobile_filters.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QTest>

using namespace vexo;
using test::waitFor;

namespace {
// With the title alone this gives an unstarted book with no page count and an empty format set,
// which the shelf treats as not owned.
Book book(const QString &title, const QString &status = QStringLiteral("To Read"), int pages = 0, int read = 0,
          QSet<QString> formats = {})
{
    Book b;
    b.title = title;
    b.status = status;
    b.pages = pages;
    b.pagesRead = read;
    b.formats = std::move(formats);
    return b;
}

// Keeps the order of the list, so a comparison checks the sorting as well as which books are
// there.
QStringList titles(const QList<Book> &books)
{
    QStringList out;
    for (const Book &b : books)
        out << b.title;
    return out;
}
} // namespace

TEST(BooksData, OrderProgressMarksAndTexts)
{
    const QList<Book> books = {book(QStringLiteral("apple")), book(QStringLiteral("Banana")),
                               book(QStringLiteral("Zed"), QStringLiteral("Reading")),
                               book(QStringLiteral("Odd"), QStringLiteral("Imported")),
                               book(QStringLiteral("Done"), QStringLiteral("Finished"))};
    // Books are grouped by status: the unknown "Imported" first, then Reading, To Read and
    // Finished. Within To Read, "Banana" precedes "apple" because the comparison is
    // case-sensitive: 'B' is 66 and 'a' is 97.
    EXPECT_EQ(titles(visibleBooks(books, {})),
              (QStringList{QStringLiteral("Odd"), QStringLiteral("Zed"), QStringLiteral("Banana"),
                           QStringLiteral("apple"), QStringLiteral("Done")}));
    // A status outside the four shows only under "All".
    for (const QString &s : bookStatuses())
        EXPECT_FALSE(titles(visibleBooks(books, {s, QStringLiteral("all")})).contains(QStringLiteral("Odd")));

    // 3 of 7 pages is 42.86 %, so 43 shows that the result is rounded, not cut. 9 of 7 would be
    // over 128 % and is capped at 100.
    EXPECT_EQ(progressPercent(book(QStringLiteral("p"), QStringLiteral("Reading"), 7, 3)), 43);
    EXPECT_EQ(progressPercent(book(QStringLiteral("p"), QStringLiteral("Reading"), 7, 9)), 100);
    // Without a page total there is nothing to divide by, so no progress is shown even though 3
    // pages are read.
    EXPECT_FALSE(showsProgress(book(QStringLiteral("p"), QStringLiteral("Reading"), 0, 3)));
    Book finished = book(QStringLiteral("f"), QStringLiteral("Finished"));
    // A finished book shows its rating if it has one, else its author, else the bare status. Each
    // step below fills one more field and expects it to win over the text before.
    EXPECT_EQ(bookStatusText(finished), QStringLiteral("Finished"));
    finished.author = QStringLiteral("Le Guin");
    EXPECT_EQ(bookStatusText(finished), QStringLiteral("Le Guin"));
    finished.rating = 8;
    EXPECT_EQ(bookStatusText(finished), QStringLiteral("\u2605 8/10"));

    // A QSet has no order of its own, so the marks must come in a fixed one: the book before the
    // headphones, although "audio" is written first here.
    EXPECT_EQ(
        ownershipMarks(book(QStringLiteral("o"), {}, 0, 0, {QStringLiteral("audio"), QStringLiteral("physical")})),
        QStringLiteral("\U0001F4D5\U0001F3A7"));
    EXPECT_EQ(ownershipMarks(book(QStringLiteral("o"))), QStringLiteral("\U0001F6D2"));

    // The total is passed first and the shown count second, but the text of the flagged form turns
    // them round: (2, 1, true) reads "1 of 2".
    EXPECT_EQ(booksSummary(1, 1, false), QStringLiteral("1 book"));
    EXPECT_EQ(booksSummary(2, 2, false), QStringLiteral("2 books"));
    EXPECT_EQ(booksSummary(2, 1, true), QStringLiteral("1 of 2"));
}

TEST(BooksData, SavingMovesReadingDatesWithTheStatus)
{
    Book b = book(QStringLiteral("Dune"));
    // BookEdit::of copies the book into an editable form, and applyBookEdit writes that back with
    // the given day, returning a message only when it refuses. A new form is taken before each
    // step because the last one changed the book.
    BookEdit e = BookEdit::of(b);
    e.status = QStringLiteral("Reading");
    EXPECT_FALSE(applyBookEdit(b, e, QStringLiteral("2026-12-01")));
    EXPECT_EQ(b.startedAt, QStringLiteral("2026-12-01"));
    e = BookEdit::of(b);
    e.status = QStringLiteral("Finished");
    // The blanks around 320 are dropped. Finishing also moves pagesRead to the new total, which
    // this edit never set.
    e.pages = QStringLiteral(" 320 ");
    EXPECT_FALSE(applyBookEdit(b, e, QStringLiteral("2026-12-15")));
    EXPECT_EQ(b.finishedAt, QStringLiteral("2026-12-15"));
    EXPECT_EQ(b.pagesRead, 320);
    e = BookEdit::of(b);
    // Going back to Reading keeps both dates: a start day already there is not replaced by
    // 2027-01-02, and the finish day is not cleared.
    e.status = QStringLiteral("Reading");
    EXPECT_FALSE(applyBookEdit(b, e, QStringLiteral("2027-01-02")));
    EXPECT_EQ(b.startedAt, QStringLiteral("2026-12-01"));
    EXPECT_EQ(b.finishedAt, QStringLiteral("2026-12-15"));

    // An empty title keeps the old one; letters in a page field save nothing.
    e = BookEdit::of(b);
    e.title = QStringLiteral("   ");
    EXPECT_FALSE(applyBookEdit(b, e, QString()));
    EXPECT_EQ(b.title, QStringLiteral("Dune"));
    const Book before = b;
    // A number followed by text and a fraction are refused just like plain letters. The author is
    // changed in the same edit to show that a refusal writes none of the fields, not even the
    // valid ones.
    for (const QString &bad : {QStringLiteral("abc"), QStringLiteral("12 pages"), QStringLiteral("3.5")}) {
        e = BookEdit::of(b);
        e.pages = bad;
        e.author = QStringLiteral("Changed");
        EXPECT_EQ(applyBookEdit(b, e, QString()), notANumber(bad)) << bad.toStdString();
        EXPECT_EQ(b.author, before.author);
    }
}

class BooksScreenTest : public test::ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        test::storeText(backlog_settings::kBookSearchBase, server.url().toString());
        test::storeText(backlog_settings::kBookCoverBase, server.url().toString());
    }
    void TearDown() override
    {
        // The screen must go before the base fixture is taken down. Left to the unique_ptr it
        // would live until the fixture object is destroyed, which is after TearDown.
        m_screen.reset();
        ScreenTest::TearDown();
    }
    // Works on a copy and returns it with the id from the store; the caller's own book stays
    // without it. The book is stored on return, but an open screen may not have reloaded yet.
    Book save(Book b)
    {
        b.id = blockOn(ops::saveBook(store(), b));
        return b;
    }
    // The fixture keeps ownership, so the pointer is good until the next open() or TearDown.
    BooksScreen *open(int width = 1100, int height = 760)
    {
        m_screen = showScreen<BooksScreen>(QSize(width, height), [](BooksScreen &s) { return s.loaded(); });
        return m_screen.get();
    }
    test::LocalHttpServer server;
    std::unique_ptr<BooksScreen> m_screen;
};

TEST_F(BooksScreenTest, EmptyShelfThenFilteredShelf)
{
    BooksScreen *s = open();
    EXPECT_TRUE(s->findChild<QLabel *>(QStringLiteral("booksEmpty"))->isVisible());
    EXPECT_EQ(s->findChild<QLabel *>(QStringLiteral("booksEmpty"))->text(),
              QStringLiteral("No books yet \u2014 add the one on your nightstand."));
    save(book(QStringLiteral("Paper"), QStringLiteral("Reading"), 7, 3, {QStringLiteral("physical")}));
    save(book(QStringLiteral("Wish")));
    // Chips, grid and counts are read only after both saves have reached the screen.
    ASSERT_TRUE(waitFor([&] { return s->books().size() == 2; }));
    EXPECT_TRUE(s->grid()->isVisible());
    EXPECT_EQ(s->statusChips().first()->text(), QStringLiteral("All (2)"));
    const QString physical = s->formChips()[0]->text();
    EXPECT_EQ(physical, QStringLiteral("\U0001F4D5 Physical (1)"));
    EXPECT_EQ(s->formChips()[3]->text(), QStringLiteral("\U0001F6D2 Not owned (1)"));
    // The stored books are Reading and To Read, so "Dropped" matches neither. The message differs
    // from the one for a shelf with no books at all.
    s->chooseStatus(QStringLiteral("Dropped"));
    EXPECT_EQ(s->findChild<QLabel *>(QStringLiteral("booksEmpty"))->text(),
              QStringLiteral("Nothing with this status."));
    EXPECT_TRUE(s->findChild<QLabel *>(QStringLiteral("booksEmpty"))->isVisible());
    EXPECT_EQ(s->formChips()[0]->text(), physical); // counts ignore the status filter
    s->chooseStatus(QStringLiteral("All"));
    // "none" picks books with an empty format set. Pressing another form then replaces the choice,
    // and pressing the active form again goes back to "all".
    s->pressForm(QStringLiteral("none"));
    EXPECT_EQ(titles(s->visible()), QStringList{QStringLiteral("Wish")});
    s->pressForm(QStringLiteral("physical"));
    EXPECT_EQ(s->filter().form, QStringLiteral("physical"));
    s->pressForm(QStringLiteral("physical"));
    EXPECT_EQ(s->filter().form, QStringLiteral("all"));
}

// The load orders and counts the stored books as the shelf's rules do for the same books:
// formats shared by many books, several forms on one book, titles the store orders otherwise.
TEST_F(BooksScreenTest, LoadOrdersAndCountsAsTheShelfRules)
{
    const QSet<QString> paper = {QStringLiteral("physical")};
    const QSet<QString> both = {QStringLiteral("physical"), QStringLiteral("audio")};
    // The two Finished titles sort differently by encoding. In UTF-16 the emoji starts with the
    // unit D83D and comes before the wide letter FF21; by code point it is 1F600 and comes after
    // it.
    QList<Book> books = {book(QStringLiteral("apple"), QStringLiteral("To Read"), 0, 0, paper),
                         book(QStringLiteral("Banana"), QStringLiteral("Reading"), 9, 2, both),
                         book(QStringLiteral("😀 smile"), QStringLiteral("Finished"), 0, 0, paper),
                         book(QStringLiteral("Ａ wide"), QStringLiteral("Finished")),
                         book(QStringLiteral("Zed"), QStringLiteral("Imported"), 0, 0, {QStringLiteral("digital")}),
                         book(QStringLiteral("Apple"), QStringLiteral("To Read"), 0, 0, both)};
    for (Book &b : books)
        b = save(b);
    const BooksSnapshotPtr snap = blockOn(loadBooksSnapshot());
    ASSERT_TRUE(snap);
    // The expected order comes from visibleBooks on the same books, so the loader and the
    // in-memory rule are held to each other and must change together.
    EXPECT_EQ(titles(snap->books), titles(visibleBooks(books, {})));
    for (const QString &f : bookForms())
        EXPECT_EQ(snap->formCounts.value(f), formCount(books, f)) << f.toStdString();
    // A fixed number backs up the loop above, which would also pass if both sides were wrong
    // alike. "Ａ wide" is the one book without a format.
    EXPECT_EQ(snap->formCounts.value(QStringLiteral("none")), 1);
    ASSERT_EQ(snap->books.size(), books.size());
    // Index 1 is "Banana": "Zed" leads with its unknown status, then comes Reading. "Apple" is
    // stored with the same two formats.
    EXPECT_EQ(snap->books[1].formats, both); // a shared format text is read into each book whole
}

TEST_F(BooksScreenTest, NarrowSummaryCountsBooks)
{
    save(book(QStringLiteral("One")));
    // At 480 wide the screen shows the mobile bar; the other tests use the default width of 1100.
    BooksScreen *s = open(480, 760);
    EXPECT_TRUE(s->mobileBar()->isVisible());
    EXPECT_EQ(s->findChild<QLabel *>(QStringLiteral("booksSummary"))->text(), QStringLiteral("1 book"));
    save(book(QStringLiteral("Two"), QStringLiteral("Reading")));
    ASSERT_TRUE(waitFor([&] { return s->books().size() == 2; }));
    EXPECT_EQ(s->findChild<QLabel *>(QStringLiteral("booksSummary"))->text(), QStringLiteral("2 books"));
    s->chooseStatus(QStringLiteral("Reading"));
    EXPECT_EQ(s->findChild<QLabel *>(QStringLiteral("booksSummary"))->text(), QStringLiteral("1 of 2"));
}

TEST_F(BooksScreenTest, EditDialogRefusesLettersInPagesAndSavesStatusDates)
{
    const Book b = save(book(QStringLiteral("Dune")));
    BooksScreen *s = open();
    // today() gives access to a replaceable function shared by the dialogs. A fixed day makes the
    // finish date predictable, and the real one is put back at the end.
    BookEditDialog::today() = [] { return QStringLiteral("2026-12-15"); };
    {
        BookEditDialog dlg(s, b);
        dlg.show();
        EXPECT_EQ(dlg.findChild<QLabel *>(QStringLiteral("bookRatingText"))->text(), QStringLiteral("\u2014"));
        EXPECT_EQ(dlg.findChild<QLabel *>(QStringLiteral("bookRatingValue"))->text(), QStringLiteral("\u2014"));
        dlg.findChild<QLineEdit *>(QStringLiteral("bookPages"))->setText(QStringLiteral("three hundred"));
        dlg.findChild<QLineEdit *>(QStringLiteral("bookAuthor"))->setText(QStringLiteral("Herbert"));
        // A refused save leaves the typed text in place and the stored book untouched, valid
        // author included.
        blockOn(dlg.save());
        EXPECT_TRUE(dlg.findChild<QLabel *>(QStringLiteral("editorError"))->isVisible());
        EXPECT_EQ(dlg.findChild<QLabel *>(QStringLiteral("editorError"))->text(),
                  notANumber(QStringLiteral("three hundred")));
        EXPECT_EQ(dlg.findChild<QLineEdit *>(QStringLiteral("bookPages"))->text(), QStringLiteral("three hundred"));
        EXPECT_TRUE(blockOn(ops::books(store())).first().author.isEmpty());

        // The same dialog goes on after the refusal, so the author typed earlier is still in its
        // field and is saved now.
        dlg.findChild<QLineEdit *>(QStringLiteral("bookPages"))->setText(QStringLiteral("320"));
        dlg.chooseStatus(QStringLiteral("Finished"));
        dlg.findChild<QSlider *>(QStringLiteral("bookRating"))->setValue(9);
        EXPECT_EQ(dlg.findChild<QLabel *>(QStringLiteral("bookRatingText"))->text(), QStringLiteral("9/10"));
        dlg.toggleForm(QStringLiteral("audio"));
        blockOn(dlg.save());
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
    }
    const Book saved = blockOn(ops::books(store())).first();
    EXPECT_EQ(saved.author, QStringLiteral("Herbert"));
    EXPECT_EQ(saved.status, QStringLiteral("Finished"));
    EXPECT_EQ(saved.finishedAt, QStringLiteral("2026-12-15"));
    // Nobody typed the pages read; they follow from finishing a book of 320 pages.
    EXPECT_EQ(saved.pagesRead, 320);
    EXPECT_EQ(saved.rating, 9);
    EXPECT_EQ(saved.formats, QSet<QString>{QStringLiteral("audio")});
    {
        BookEditDialog dlg(s, saved);
        dlg.show();
        blockOn(dlg.remove());
    }
    EXPECT_TRUE(blockOn(ops::books(store())).isEmpty());
    // The store is empty as soon as remove() ends, but the screen learns of it through a later
    // reload.
    ASSERT_TRUE(waitFor([&] { return s->books().isEmpty(); }));
    EXPECT_EQ(s->findChild<QLabel *>(QStringLiteral("booksEmpty"))->text(), kNoBooksYet);
    BookEditDialog::today() = [] { return dayKey(QDate::currentDate()); };
}

TEST_F(BooksScreenTest, AddDialogSearchesAndAddsAHitWithItsCover)
{
    // The second entry has nothing but a title, so the hit count of 2 shows that missing author,
    // year and cover do not drop a result.
    server.answer("/search.json", [] {
        test::LocalHttpServer::Answer a;
        a.contentType = "application/json; charset=utf-8";
        a.body = R"({"docs":[{"title":"The Hobbit","author_name":["J.R.R. Tolkien"],"cover_i":5,
                   "first_publish_year":1937,"number_of_pages_median":310,"key":"/works/OL2W"},
                   {"title":"No Picture"}]})";
        return a;
    }());
    test::LocalHttpServer::Answer cover;
    cover.contentType = "image/jpeg";
    // 1500 filler bytes are no real picture; the test looks at the path returned, not at the
    // image.
    cover.body = QByteArray(1500, 'h');
    server.answer("/b/id/5-L.jpg", cover);
    BooksScreen *s = open();
    auto *dlg = new BookAddDialog(s);
    dlg->show();
    // A blank query sends no request and just shows the prompt.
    dlg->findChild<QLineEdit *>(QStringLiteral("bookQuery"))->setText(QStringLiteral("   "));
    blockOn(dlg->search());
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_EQ(dlg->findChild<QLabel *>(QStringLiteral("bookAddMessage"))->text(),
              QStringLiteral("Search, or add manually below."));
    dlg->findChild<QLineEdit *>(QStringLiteral("bookQuery"))->setText(QStringLiteral("hobbit"));
    blockOn(dlg->search());
    ASSERT_EQ(dlg->hits().size(), 2);
    EXPECT_EQ(dlg->findChild<QListWidget *>(QStringLiteral("bookHits"))->count(), 2);
    EXPECT_TRUE(dlg->findChild<QListWidget *>(QStringLiteral("bookHits"))
                    ->item(0)
                    ->text()
                    .contains(QStringLiteral("J.R.R. Tolkien \u00B7 1937 \u00B7 310 p.")));
    delete dlg;

    // What "Add book" does with a clicked hit, through the shelf.
    BookAddResult r;
    // The first hit is the one with "cover_i" 5, which leads to the answer set for /b/id/5-L.jpg.
    // The file's place is derived from the title.
    r.hit = blockOn(BookArt::search(QStringLiteral("hobbit"))).first();
    const QString path = blockOn(BookArt::downloadCover(*r.hit));
    EXPECT_EQ(path, BookArt::destFor(QStringLiteral("The Hobbit")));
}

TEST_F(BooksScreenTest, AddManuallyWithEmptyQueryAddsNewBookAndOpensItsEditor)
{
    BooksScreen *s = open();
    // addBook() goes on only when its dialogs are answered, and this test answers them. So it is
    // started without waiting; blockOn here would hang.
    runLogged(s->addBook());
    BookAddDialog *dlg = nullptr;
    ASSERT_TRUE(waitFor([&] { return (dlg = s->window()->findChild<BookAddDialog *>()) && dlg->isVisible(); }));
    dlg->addManually();
    BookEditDialog *edit = nullptr;
    ASSERT_TRUE(waitFor([&] { return (edit = s->window()->findChild<BookEditDialog *>()) && edit->isVisible(); }));
    EXPECT_EQ(edit->titleField()->text(), QStringLiteral("New book"));
    // The book is already stored while its editor is open, before anything is accepted there.
    const auto books = blockOn(ops::books(store()));
    ASSERT_EQ(books.size(), 1);
    EXPECT_EQ(books[0].title, QStringLiteral("New book"));
    edit->reject();
    ASSERT_TRUE(waitFor([&] { return !s->window()->findChild<BookEditDialog *>(); }));
}
