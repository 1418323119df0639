#include "core/ops/collection_ops.h"

#include "core/ops/record_ops.h"

namespace vexo {

namespace {
const QString kInventory = QStringLiteral("inventory");
const QString kBacklog = QStringLiteral("backlog");
const QString kMedia = QStringLiteral("media");
const QString kBooks = QStringLiteral("books");
} // namespace

QCoro::Task<QList<InventoryItem>> CollectionOps::inventory()
{
    AppDb &db = static_cast<AppDb &>(*this);
    co_return co_await ops::listRecords<InventoryItem>(
        db, kInventory, QStringLiteral("SELECT * FROM inventory ORDER BY name COLLATE NOCASE"));
}

QCoro::Task<qint64> CollectionOps::saveInventoryItem(InventoryItem item)
{
    return ops::saveRecord(static_cast<AppDb &>(*this), kInventory, std::move(item));
}

QCoro::Task<> CollectionOps::deleteInventoryItem(qint64 id)
{
    AppDb &db = static_cast<AppDb &>(*this);
    co_await ops::deleteById(db, kInventory, id);
}

QCoro::Task<QList<BacklogGame>> CollectionOps::backlog()
{
    AppDb &db = static_cast<AppDb &>(*this);
    co_return co_await ops::listRecords<BacklogGame>(
        db, kBacklog, QStringLiteral("SELECT * FROM backlog ORDER BY name COLLATE NOCASE"));
}

QCoro::Task<qint64> CollectionOps::saveBacklogGame(BacklogGame game)
{
    return ops::saveRecord(static_cast<AppDb &>(*this), kBacklog, std::move(game));
}

QCoro::Task<> CollectionOps::deleteBacklogGame(qint64 id)
{
    AppDb &db = static_cast<AppDb &>(*this);
    co_await ops::deleteById(db, kBacklog, id);
}

QCoro::Task<QList<MediaItem>> CollectionOps::media()
{
    AppDb &db = static_cast<AppDb &>(*this);
    co_return co_await ops::listRecords<MediaItem>(db, kMedia,
                                                   QStringLiteral("SELECT * FROM media ORDER BY name COLLATE NOCASE"));
}

QCoro::Task<qint64> CollectionOps::saveMediaItem(MediaItem item)
{
    return ops::saveRecord(static_cast<AppDb &>(*this), kMedia, std::move(item));
}

QCoro::Task<> CollectionOps::deleteMediaItem(qint64 id)
{
    AppDb &db = static_cast<AppDb &>(*this);
    co_await ops::deleteById(db, kMedia, id);
}

QCoro::Task<QList<Book>> CollectionOps::books()
{
    AppDb &db = static_cast<AppDb &>(*this);
    co_return co_await ops::listRecords<Book>(db, kBooks, QStringLiteral("SELECT * FROM books ORDER BY title"));
}

QCoro::Task<qint64> CollectionOps::saveBook(Book book)
{
    return ops::saveRecord(static_cast<AppDb &>(*this), kBooks, std::move(book));
}

QCoro::Task<> CollectionOps::deleteBook(qint64 id)
{
    AppDb &db = static_cast<AppDb &>(*this);
    co_await ops::deleteById(db, kBooks, id);
}

} // namespace vexo
