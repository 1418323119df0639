// Inventory, game backlog, films and series, and books.
#pragma once

#include "core/ops/removal_ops.h"
#include "core/records/collections.h"

#include <QSet>
#include <qcoro/qcorotask.h>

namespace vexo {

class AppDb;

namespace ops {
// The saves and deletes of backlog games, titles and books name their one row in the change
// notice ("books/<id>"); the lists read again from `kept`, an earlier read of the same list, with
// only the rows of `changed` read anew (same order and rows as the whole read).
QCoro::Task<QList<InventoryItem>> inventory(AppDb &db);
// With `loaded` (the record as its editor opened it) only what the edit changed is written.
QCoro::Task<qint64> saveInventoryItem(AppDb &db, InventoryItem item,
                                      std::optional<InventoryItem> loaded = std::nullopt);
QCoro::Task<> deleteInventoryItem(AppDb &db, qint64 id);

QCoro::Task<QList<BacklogGame>> backlog(AppDb &db); // by name, ignoring case
QCoro::Task<QList<BacklogGame>> backlog(AppDb &db, QList<BacklogGame> kept, QSet<qint64> changed);
QCoro::Task<qint64> saveBacklogGame(AppDb &db, BacklogGame game);
QCoro::Task<qint64> saveBacklogGameChanges(AppDb &db, BacklogGame loaded, BacklogGame edited);
QCoro::Task<RemovedRows> deleteBacklogGame(AppDb &db, qint64 id); // answered for the Undo

QCoro::Task<QList<MediaItem>> media(AppDb &db); // by name, ignoring case
QCoro::Task<QList<MediaItem>> media(AppDb &db, QList<MediaItem> kept, QSet<qint64> changed);
QCoro::Task<qint64> saveMediaItem(AppDb &db, MediaItem item);
// An editor's save (saveChanges): only what the edit changed, so that a poster or a season count
// a batch stored while the editor was open stays.
QCoro::Task<qint64> saveMediaChanges(AppDb &db, MediaItem loaded, MediaItem edited);
QCoro::Task<RemovedRows> deleteMediaItem(AppDb &db, qint64 id); // answered for the Undo

QCoro::Task<QList<Book>> books(AppDb &db); // by title, case-sensitive
QCoro::Task<QList<Book>> books(AppDb &db, QList<Book> kept, QSet<qint64> changed);
QCoro::Task<qint64> saveBook(AppDb &db, Book book);
QCoro::Task<qint64> saveBookChanges(AppDb &db, Book loaded, Book edited);
QCoro::Task<RemovedRows> deleteBook(AppDb &db, qint64 id); // answered for the Undo
} // namespace ops

} // namespace vexo
