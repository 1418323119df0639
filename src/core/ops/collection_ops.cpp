/*
 * Passes the reads, saves and deletes of the collections on to the shared record operations,
 * giving each its table and, for reads, its SQL order. Backlog, media and books can be read whole
 * or refreshed from an earlier list; both ways take the same ORDER BY text, so that a refreshed
 * list lines up with a whole read. Inventory has only the whole read.
 */
#include "core/ops/collection_ops.h"

#include "core/ops/record_ops.h"
#include "core/tables.h"

namespace vexo {

namespace {
using table::kBacklog;
using table::kBooks;
using table::kInventory;
using table::kMedia;
// Shared by the whole read and the refresh of both backlog and media: a change here must reach
// both, or rows would jump after a refresh. NOCASE folds ASCII letters only, so "Ä" and "ä" still
// sort apart.
const QString kByName = QStringLiteral("ORDER BY name COLLATE NOCASE");
// Without NOCASE capitals come first: "Zoo" sorts before "apple".
const QString kByTitle = QStringLiteral("ORDER BY title");
} // namespace

QCoro::Task<QList<InventoryItem>> ops::inventory(AppDb &db)
{
    co_return co_await ops::listRecords<InventoryItem>(
        db, kInventory, QStringLiteral("SELECT * FROM inventory ORDER BY name COLLATE NOCASE"));
}

QCoro::Task<qint64> ops::saveInventoryItem(AppDb &db, InventoryItem item, std::optional<InventoryItem> loaded)
{
    // Not a coroutine itself: the task of saveEdit is returned as it is, with both records moved
    // into it.
    return ops::saveEdit(db, kInventory, std::move(item), std::move(loaded));
}

QCoro::Task<> ops::deleteInventoryItem(AppDb &db, qint64 id) { co_await ops::deleteById(db, kInventory, id); }

QCoro::Task<QList<BacklogGame>> ops::backlog(AppDb &db)
{
    co_return co_await ops::listRecords<BacklogGame>(db, kBacklog, QStringLiteral("SELECT * FROM backlog ") + kByName);
}

QCoro::Task<QList<BacklogGame>> ops::backlog(AppDb &db, QList<BacklogGame> kept, QSet<qint64> changed)
{
    co_return co_await ops::refreshRecords(db, kBacklog, kByName, std::move(kept), std::move(changed));
}

QCoro::Task<qint64> ops::saveBacklogGame(AppDb &db, BacklogGame game)
{
    return ops::saveRecord(db, kBacklog, std::move(game), Notice::row);
}

QCoro::Task<qint64> ops::saveBacklogGameChanges(AppDb &db, BacklogGame loaded, BacklogGame edited)
{
    // The order of the two records matters: the first is the state before the edit, and the
    // difference from it decides what is written.
    co_return co_await ops::saveChanges(db, kBacklog, std::move(loaded), std::move(edited), Notice::row);
}

QCoro::Task<RemovedRows> ops::deleteBacklogGame(AppDb &db, qint64 id)
{
    return ops::removeRecord(db, kBacklog, id, true);
}

QCoro::Task<QList<MediaItem>> ops::media(AppDb &db)
{
    co_return co_await ops::listRecords<MediaItem>(db, kMedia, QStringLiteral("SELECT * FROM media ") + kByName);
}

QCoro::Task<QList<MediaItem>> ops::media(AppDb &db, QList<MediaItem> kept, QSet<qint64> changed)
{
    co_return co_await ops::refreshRecords(db, kMedia, kByName, std::move(kept), std::move(changed));
}

QCoro::Task<qint64> ops::saveMediaItem(AppDb &db, MediaItem item)
{
    return ops::saveRecord(db, kMedia, std::move(item), Notice::row);
}

QCoro::Task<qint64> ops::saveMediaChanges(AppDb &db, MediaItem loaded, MediaItem edited)
{
    co_return co_await ops::saveChanges(db, kMedia, std::move(loaded), std::move(edited), Notice::row);
}

QCoro::Task<RemovedRows> ops::deleteMediaItem(AppDb &db, qint64 id) { return ops::removeRecord(db, kMedia, id, true); }

QCoro::Task<QList<Book>> ops::books(AppDb &db)
{
    co_return co_await ops::listRecords<Book>(db, kBooks, QStringLiteral("SELECT * FROM books ") + kByTitle);
}

QCoro::Task<QList<Book>> ops::books(AppDb &db, QList<Book> kept, QSet<qint64> changed)
{
    co_return co_await ops::refreshRecords(db, kBooks, kByTitle, std::move(kept), std::move(changed));
}

QCoro::Task<qint64> ops::saveBook(AppDb &db, Book book)
{
    return ops::saveRecord(db, kBooks, std::move(book), Notice::row);
}

QCoro::Task<qint64> ops::saveBookChanges(AppDb &db, Book loaded, Book edited)
{
    co_return co_await ops::saveChanges(db, kBooks, std::move(loaded), std::move(edited), Notice::row);
}

QCoro::Task<RemovedRows> ops::deleteBook(AppDb &db, qint64 id) { return ops::removeRecord(db, kBooks, id, true); }

} // namespace vexo
