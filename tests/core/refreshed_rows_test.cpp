// A shelf's list read again from the kept one, with only the rows its writes named read anew,
// holds what a read of every row holds, in the same order: after saves that move a row, give it
// a title another row has, add one and delete one, and when a row arrived unnamed.
#include "core/async.h"
#include "core/ops/collection_ops.h"
#include "core/ops/recipe_ops.h"
#include "core/store_changes.h"
#include "support/test_env.h"

#include <functional>

using namespace vexo;

namespace {

// The rows of each change notice's "<table>/<id>" names; none when a notice named the table.
class NamedRows {
public:
    NamedRows(AppDb &db, QString table) : m_table(std::move(table))
    {
        m_conn = QObject::connect(&db.changed, &ObservableInt::valueChanged, [this] {
            for (const QString &t : lastTouchedTables()) {
                if (t == m_table)
                    m_whole = true;
                else if (t.startsWith(m_table + u'/'))
                    m_ids.insert(t.mid(m_table.size() + 1).toLongLong());
            }
        });
    }
    ~NamedRows() { QObject::disconnect(m_conn); }
    // The rows named since the last take, or none when a notice named the whole table.
    std::optional<QSet<qint64>> take()
    {
        const bool whole = std::exchange(m_whole, false);
        QSet<qint64> ids = std::exchange(m_ids, {});
        return whole ? std::nullopt : std::optional(ids);
    }

private:
    QString m_table;
    QMetaObject::Connection m_conn;
    bool m_whole = false;
    QSet<qint64> m_ids;
};

template <typename T>
QList<std::pair<qint64, QString>> idsAndNames(const QList<T> &rows, QString T::*name)
{
    QList<std::pair<qint64, QString>> out;
    for (const T &r : rows)
        out.append({r.id.value_or(-1), r.*name});
    return out;
}

class RefreshedRows : public test::StoreTest {};

// Runs `writes` one at a time; after each, the list read from the kept one with the named rows
// equals the read of every row.
template <typename T>
void expectSameAsWholeReads(AppDb &db, const QString &table, QString T::*name,
                            const std::function<QCoro::Task<QList<T>>(AppDb &)> &whole,
                            const std::function<QCoro::Task<QList<T>>(AppDb &, QList<T>, QSet<qint64>)> &again,
                            const QList<std::function<void()>> &writes)
{
    NamedRows named(db, table);
    QList<T> kept = blockOn(whole(db));
    for (qsizetype i = 0; i < writes.size(); ++i) {
        SCOPED_TRACE(i);
        writes[i]();
        const std::optional<QSet<qint64>> ids = named.take();
        ASSERT_TRUE(ids.has_value()) << "the write named the whole table, not its row";
        ASSERT_FALSE(ids->isEmpty());
        const QList<T> fresh = blockOn(again(db, kept, *ids));
        const QList<T> all = blockOn(whole(db));
        EXPECT_EQ(idsAndNames(fresh, name), idsAndNames(all, name));
        kept = fresh;
    }
}

Book book(const char *title, const char *status = "To Read")
{
    Book b;
    b.title = QString::fromUtf8(title);
    b.status = QString::fromLatin1(status);
    return b;
}

MediaItem title(const char *name)
{
    MediaItem m;
    m.name = QString::fromUtf8(name);
    return m;
}

} // namespace

TEST_F(RefreshedRows, BooksMatchAWholeReadAfterEachSaveAndDelete)
{
    AppDb &db = store();
    QList<qint64> ids;
    for (const char *t : {"Dune", "Emma", "Anna", "Emma", "Zorro", "\xC3\x89mile", "beta"})
        ids << blockOn(ops::saveBook(db, book(t)));
    const auto save = [&](qint64 id, const char *t, const char *status = "To Read") {
        Book b = book(t, status);
        b.id = id;
        blockOn(ops::saveBook(db, b));
    };
    expectSameAsWholeReads<Book>(
        db, QStringLiteral("books"), &Book::title, [](AppDb &d) { return ops::books(d); },
        [](AppDb &d, QList<Book> k, QSet<qint64> c) { return ops::books(d, k, c); },
        {
            [&] { save(ids[0], "Aardvark"); },                      // moves to the front
            [&] { save(ids[4], "Emma"); },                          // a third "Emma"
            [&] { save(ids[2], "Anna", "Reading"); },               // same place
            [&] { ids << blockOn(ops::saveBook(db, book("Cc"))); }, // a new one
            [&] { blockOn(ops::deleteBook(db, ids[1])); },          // gone
            [&] {
                Book loaded = book("\xC3\x89mile"), edited = book("Zeta");
                loaded.id = edited.id = ids[5];
                blockOn(ops::saveBookChanges(db, loaded, edited));
            },
        });
}

// Films order by name ignoring case; two that differ only in case keep their places by id.
TEST_F(RefreshedRows, FilmsMatchAWholeReadAfterEachSaveAndDelete)
{
    AppDb &db = store();
    QList<qint64> ids;
    for (const char *n : {"alien", "Brazil", "ALIEN", "heat", "Heat"})
        ids << blockOn(ops::saveMediaItem(db, title(n)));
    const auto save = [&](qint64 id, const char *n) {
        MediaItem m = title(n);
        m.id = id;
        blockOn(ops::saveMediaItem(db, m));
    };
    expectSameAsWholeReads<MediaItem>(
        db, QStringLiteral("media"), &MediaItem::name, [](AppDb &d) { return ops::media(d); },
        [](AppDb &d, QList<MediaItem> k, QSet<qint64> c) { return ops::media(d, k, c); },
        {
            [&] { save(ids[3], "Alien"); },
            [&] { save(ids[0], "zodiac"); },
            [&] { blockOn(ops::deleteMediaItem(db, ids[2])); },
            [&] { ids << blockOn(ops::saveMediaItem(db, title("brazil"))); },
        });
}

// A row that arrived without its name (a raw insert) is not lost: the list is read whole.
TEST_F(RefreshedRows, ARowNoWriteNamedIsReadWithTheRest)
{
    AppDb &db = store();
    Recipe r;
    r.title = QStringLiteral("Soup");
    const qint64 soup = blockOn(ops::saveRecipe(db, r));
    const QList<Recipe> kept = blockOn(ops::recipes(db));
    sql([](Sql &s) { s.exec(QStringLiteral("INSERT INTO recipes (title, favorite) VALUES ('Bread', 1)")); });
    r.id = soup;
    r.title = QStringLiteral("Stew");
    blockOn(ops::saveRecipe(db, r));
    const QList<Recipe> fresh = blockOn(ops::recipes(db, kept, {soup}));
    EXPECT_EQ(idsAndNames(fresh, &Recipe::title), idsAndNames(blockOn(ops::recipes(db)), &Recipe::title));
    ASSERT_EQ(fresh.size(), 2);
    EXPECT_EQ(fresh.first().title, QStringLiteral("Bread"));
}
