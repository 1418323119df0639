// The books shelf without widgets: its snapshot, filters, order, the texts of its cards and
// summaries, and the rules of saving the "Edit book" dialog.
#pragma once

#include "core/records/collections.h"
#include "ui/kit/parted_loader.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace vexo {

// The four reading statuses in chip order; the three forms of ownership in mark order.
const QStringList &bookStatuses();
const QStringList &bookForms();
QString formChipLabel(const QString &form); // "📕 Physical"
QString formMark(const QString &form);      // "📕"

struct BookFilter {
    QString status = QStringLiteral("All"); // or one status
    QString form = QStringLiteral("all");   // "none" (not owned) or one form
    bool isDefault() const { return status == QLatin1String("All") && form == QLatin1String("all"); }
};

// The books that pass, by status rank ("Reading", "To Read", "Finished", "Dropped"; any other
// status first), then by title in character-code order.
QList<Book> visibleBooks(const QList<Book> &books, const BookFilter &filter);
// The same for books already in that order: the filter alone.
QList<Book> passingBooks(const QList<Book> &ordered, const BookFilter &filter);
int formCount(const QList<Book> &books, const QString &form); // "none": books not owned

// What the shelf shows: every book in shelf order and how many there are of each form.
struct BooksSnapshot {
    QList<Book> books;
    QHash<QString, int> formCounts; // each form, and "none" for the books not owned
};
using BooksSnapshotPtr = std::shared_ptr<const BooksSnapshot>;
// Reads the books; the order and the counts are worked out off the interface thread.
QCoro::Task<BooksSnapshotPtr> loadBooksSnapshot();
// After saves that name their books only those are read again.
PartedLoader<BooksSnapshotPtr> booksLoader();

// "1 book", "<n> books" without a filter, else "<visible> of <total>".
QString booksSummary(int total, int visible, bool filtered);
// Pages read over pages as a whole percentage, halves away from zero.
int progressPercent(const Book &b);
// The marks of the book's forms in order, or "🛒" when it is not owned.
QString ownershipMarks(const Book &b);
// The card's status line when it is not a progress bar: "★ <r>/10", the author or the status.
QString bookStatusText(const Book &b);
bool showsProgress(const Book &b);

inline const QString kNoBooksYet = QStringLiteral("No books yet \u2014 add the one on your nightstand.");
inline const QString kNothingWithStatus = QStringLiteral("Nothing with this status.");

// What "Edit book" holds until "Save".
struct BookEdit {
    QString title;
    QString author;
    QString pagesRead; // as typed
    QString pages;     // as typed
    QString notes;
    QString status;
    int rating = 0;
    QSet<QString> formats;

    static BookEdit of(const Book &b);
};

// A page field: empty gives 0, a whole number (blanks around allowed) gives it, anything else none.
std::optional<int> parsePages(const QString &text);
// Applies the dialog's fields to the book as "Save" does; an error text (and the book
// untouched) when a page field holds something other than a whole number.
std::optional<QString> applyBookEdit(Book &book, const BookEdit &edit, const QString &today);

} // namespace vexo
