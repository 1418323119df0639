/*
 * Works out what the books shelf shows and what a saved edit changes. Loading reads the books,
 * then orders and counts them off the interface thread into a snapshot that is shared as const;
 * booksLoader() offers the same steps for reloads. Filtering keeps the order of its input, so a
 * snapshot's books can go through passingBooks() without being sorted again. An edit starts with
 * BookEdit::of() and ends in applyBookEdit(), which checks both page fields before it changes the
 * book.
 */
#include "ui/backlog/books_data.h"

#include "core/amount.h"
#include "core/app_db.h"
#include "core/count_text.h"
#include "core/ops/collection_ops.h"
#include "core/tables.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

namespace vexo {

// These texts are also the values compared with Book::status, so rewording one would cut it off
// from books that already carry the old text.
const QStringList &bookStatuses()
{
    static const QStringList s = {QStringLiteral("To Read"), QStringLiteral("Reading"), QStringLiteral("Finished"),
                                  QStringLiteral("Dropped")};
    return s;
}

const QStringList &bookForms()
{
    static const QStringList s = {QStringLiteral("physical"), QStringLiteral("digital"), QStringLiteral("audio")};
    return s;
}

QString formChipLabel(const QString &form)
{
    if (form == QLatin1String("physical"))
        return QStringLiteral("\U0001F4D5 Physical");
    if (form == QLatin1String("digital"))
        return QStringLiteral("\U0001F4F1 Digital");
    if (form == QLatin1String("audio"))
        return QStringLiteral("\U0001F3A7 Audio");
    return form;
}

// Takes what stands before the first space of the chip label, so each label must keep the pattern
// of mark, space, word. An unknown form without a space comes back whole.
QString formMark(const QString &form) { return formChipLabel(form).section(QLatin1Char(' '), 0, 0); }

namespace {
// Shelf order, which differs from the chip order of bookStatuses(). A further status here also
// needs a further bucket in shelfOrder(), whose array has room for ranks -1 to 3 only.
int statusRank(const QString &status)
{
    static const QStringList order = {QStringLiteral("Reading"), QStringLiteral("To Read"), QStringLiteral("Finished"),
                                      QStringLiteral("Dropped")};
    return int(order.indexOf(status)); // -1 for any other status: before all four
}
} // namespace

QList<Book> passingBooks(const QList<Book> &ordered, const BookFilter &filter)
{
    if (filter.isDefault())
        return ordered;
    QList<Book> out;
    for (const Book &b : ordered) {
        if (filter.status != QLatin1String("All") && b.status != filter.status)
            continue;
        // True means the book is left out. "none" drops books that have a form, "all" drops
        // nothing, and any other value drops books without that form: "audio" leaves out a book
        // that is only "physical".
        if (filter.form == QLatin1String("none")
                ? !b.formats.isEmpty()
                : filter.form != QLatin1String("all") && !b.formats.contains(filter.form))
            continue;
        out << b;
    }
    return out;
}

namespace {
// `books` in shelf order: by status rank, then by title. Each rank's books keep the order they
// came in and are sorted only when that is not already by title (the store reads them by
// title); a list held by no one else gives its books up instead of copying them.
QList<Book> shelfOrder(QList<Book> books)
{
    std::array<std::vector<qsizetype>, 5> byRank; // ranks -1..3
    const QList<Book> &shared = books;
    // Sorts indices rather than books. Statuses "Finished", "Reading" and an unknown one have
    // ranks 2, 0 and -1 and go to buckets 3, 1 and 0, so the unknown one comes out first, then
    // "Reading", then "Finished". Reading through the const reference keeps the list from
    // detaching, which would copy it.
    for (qsizetype i = 0; i < shared.size(); ++i)
        byRank[size_t(statusRank(shared[i].status) + 1)].push_back(i);
    const auto byTitle = [&shared](qsizetype a, qsizetype b) {
        return shared[a].title < shared[b].title; // UTF-16 code units: upper case first
    };
    // True when this function holds the only reference, so the books may be moved out; a shared
    // list is copied from instead and stays intact for its other holders.
    const bool own = books.isDetached();
    QList<Book> out;
    out.reserve(shared.size());
    for (std::vector<qsizetype> &rank : byRank) {
        // A stable sort keeps books of equal title in the order they came in. Each bucket is
        // sorted before its own books are moved out, and later buckets hold other indices, so no
        // comparison meets a title that has been moved away.
        if (!std::is_sorted(rank.begin(), rank.end(), byTitle))
            std::stable_sort(rank.begin(), rank.end(), byTitle);
        for (const qsizetype i : rank)
            out << (own ? std::move(books.data()[i]) : shared[i]);
    }
    return out;
}
} // namespace

// With the default filter the result of passingBooks() still shares the caller's list, so
// shelfOrder() copies the books; a filtered list is new and gives them up.
QList<Book> visibleBooks(const QList<Book> &books, const BookFilter &filter)
{
    return shelfOrder(passingBooks(books, filter));
}

// A book with two forms counts under both, so the counts can add up to more than the number of
// books.
int formCount(const QList<Book> &books, const QString &form)
{
    int n = 0;
    for (const Book &b : books)
        n += form == QLatin1String("none") ? b.formats.isEmpty() : b.formats.contains(form);
    return n;
}

QString booksSummary(int total, int visible, bool filtered)
{
    if (filtered)
        return QStringLiteral("%1 of %2").arg(groupedCount(visible), groupedCount(total));
    return countText(total, QStringLiteral("book"), QStringLiteral("books")); // lint: not a table (plural word)
}

int progressPercent(const Book &b) { return int(std::lround(b.progress() * 100)); }

QString ownershipMarks(const Book &b)
{
    if (!b.owned())
        return QStringLiteral("\U0001F6D2");
    QString out;
    // Goes through bookForms() and not through b.formats, because a QSet has no fixed order and
    // the marks could change places.
    for (const QString &f : bookForms())
        if (b.formats.contains(f))
            out += formMark(f);
    return out;
}

bool showsProgress(const Book &b) { return b.status == QLatin1String("Reading") && b.pages > 0; }

// A finished book without a rating falls through to its author, and to its status only when the
// author is empty.
QString bookStatusText(const Book &b)
{
    if (b.status == QLatin1String("Finished") && b.rating > 0)
        return QStringLiteral("\u2605 %1/10").arg(b.rating);
    return b.author.isEmpty() ? b.status : b.author;
}

BookEdit BookEdit::of(const Book &b)
{
    BookEdit e;
    e.title = b.title;
    e.author = b.author;
    // 0 becomes an empty field and parsePages() turns an empty field back into 0, so a count left
    // alone comes through a save unchanged.
    e.pagesRead = b.pagesRead == 0 ? QString() : QString::number(b.pagesRead);
    e.pages = b.pages == 0 ? QString() : QString::number(b.pages);
    e.notes = b.notes;
    e.status = b.status;
    e.rating = b.rating;
    e.formats = b.formats;
    return e;
}

std::optional<int> parsePages(const QString &text)
{
    if (text.trimmed().isEmpty())
        return 0;
    const std::optional<qint64> n = readWholeNumber(text);
    // Checked before the narrowing cast: 3000000000 fits the 64-bit number but not an int, and is
    // refused instead of being stored as some other value.
    if (!n || *n < std::numeric_limits<int>::min() || *n > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(*n);
}

// Both page fields are parsed before the first write, which is what leaves the book untouched on
// an error. When both are unreadable, the total is the one reported.
std::optional<QString> applyBookEdit(Book &book, const BookEdit &edit, const QString &today)
{
    const auto pages = parsePages(edit.pages);
    const auto pagesRead = parsePages(edit.pagesRead);
    if (!pages)
        return notANumber(edit.pages);
    if (!pagesRead)
        return notANumber(edit.pagesRead);
    const QString title = edit.title.trimmed();
    // An empty title is not an error: the book keeps its old one, while an empty author or empty
    // notes do clear the field.
    if (!title.isEmpty())
        book.title = title;
    book.author = edit.author.trimmed();
    book.pages = *pages;
    book.pagesRead = *pagesRead;
    book.rating = edit.rating;
    book.notes = edit.notes.trimmed();
    book.formats = edit.formats;
    const QString reading = QStringLiteral("Reading"), finished = QStringLiteral("Finished");
    // Dates are stamped only when the status changes. An existing start date survives a return to
    // "Reading", whereas each new change to "Finished" overwrites the finish date.
    if (edit.status == reading && book.status != reading && book.startedAt.isEmpty())
        book.startedAt = today;
    if (edit.status == finished && book.status != finished) {
        book.finishedAt = today;
        // Finishing overrides the page typed in: 120 read of 300 is stored as 300. It relies on
        // book.pages having been set from the edit above.
        if (book.pages > 0)
            book.pagesRead = book.pages;
    }
    // Assigned last, as the checks above compare the new status with the old one still in the
    // book.
    book.status = edit.status;
    return std::nullopt;
}

namespace {
// Orders and counts `books` off the interface thread.
QCoro::Task<BooksSnapshotPtr> shelved(QList<Book> books)
{
    auto job = offUiThread([books = std::move(books)]() mutable {
        auto s = std::make_shared<BooksSnapshot>();
        // The counts of formCount, in one pass over the books.
        const QStringList &forms = bookForms();
        QList<int> counts(forms.size());
        int none = 0;
        // Counting has to come before shelfOrder(), which takes the list over. std::as_const keeps
        // the loop from detaching a shared list.
        for (const Book &b : std::as_const(books)) {
            if (b.formats.isEmpty())
                ++none;
            else
                for (qsizetype k = 0; k < forms.size(); ++k)
                    counts[k] += b.formats.contains(forms[k]);
        }
        for (qsizetype k = 0; k < forms.size(); ++k)
            s->formCounts.insert(forms[k], counts[k]);
        s->formCounts.insert(QStringLiteral("none"), none);
        s->books = shelfOrder(std::move(books));
        return BooksSnapshotPtr(std::move(s));
    });
    co_return co_await std::move(job);
}

// The one part's reads: after saves that name their books, only those are read again.
using BooksReads = OnePartReads<BooksSnapshotPtr>;
using BooksParts = OnePartLoader<BooksSnapshotPtr>;

// Reads everything when asked to or when there is no snapshot yet; otherwise the previous books
// and the named ids go in. The result is ordered and counted afresh either way, since a new title
// or status can move a book. r.snapshot is replaced only after both awaits, so the previous one
// stands until then.
QCoro::Task<> readBooks(BooksReads &r, NoAsk &, const PartRows &rows)
{
    AppDb &db = AppDb::instance();
    auto read = rows.all || !r.snapshot ? ops::books(db) : ops::books(db, r.snapshot->books, rows.ids());
    QList<Book> books = co_await std::move(read);
    r.snapshot = co_await shelved(std::move(books));
}

} // namespace

QCoro::Task<BooksSnapshotPtr> loadBooksSnapshot()
{
    QList<Book> books = co_await ops::books(AppDb::instance());
    co_return co_await shelved(std::move(books));
}

PartedLoader<BooksSnapshotPtr> booksLoader()
{
    auto parts = std::make_shared<BooksParts>(
        QList<BooksParts::Part>{{table::kBooks, {table::kBooks}, readBooks, {}, table::kBooks}});
    // The callback holds the shared pointer, so the loader and the snapshot it keeps live as long
    // as the callback does.
    return {{parts->tables(), false, [parts](LiveReload::Ticket t) { return readOnePart(parts, std::move(t)); }},
            parts->declared()};
}

} // namespace vexo
