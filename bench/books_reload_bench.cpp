// The books shelf with 10,000 books: its reload after one book is saved, beside the plain SQL
// read of the same rows.
#include "core/async.h"
#include "core/ops/collection_ops.h"
#include "section_bench.h"
#include "ui/backlog/books_screen.h"

using namespace vexo;

namespace {
Book book(int i)
{
    Book b;
    b.title = QStringLiteral("Book number %1 with a title of ordinary length").arg(i);
    b.author = QStringLiteral("Author %1").arg(i % 500);
    b.status = bookStatuses().at(i % 4);
    b.pages = 200 + i % 400;
    b.pagesRead = b.status == QLatin1String("Reading") ? 50 : 0;
    if (i % 3)
        b.formats = {QStringLiteral("physical")};
    return b;
}
} // namespace

int main(int argc, char **argv)
{
    bench::SectionBench b;
    b.section = "books";
    b.scale = "10000 books";
    b.fill = [] { bench::insertRecords(QStringLiteral("books"), 10000, book); };
    b.write = [](int i) {
        Book x = book(0);
        x.id = 1;
        x.pagesRead = i % 200;
        blockOn(ops::saveBook(AppDb::instance(), x));
    };
    b.baseline = {{"SELECT * FROM books", {}}};
    return bench::runSectionBench<BooksScreen>(argc, argv, b);
}
