// Inventory, game backlog, films and series, and books.
#pragma once

#include "core/records/collections.h"

#include <qcoro/qcorotask.h>

namespace vexo {

class CollectionOps {
public:
    QCoro::Task<QList<InventoryItem>> inventory();
    QCoro::Task<qint64> saveInventoryItem(InventoryItem item);
    QCoro::Task<> deleteInventoryItem(qint64 id);

    QCoro::Task<QList<BacklogGame>> backlog();
    QCoro::Task<qint64> saveBacklogGame(BacklogGame game);
    QCoro::Task<> deleteBacklogGame(qint64 id);

    QCoro::Task<QList<MediaItem>> media();
    QCoro::Task<qint64> saveMediaItem(MediaItem item);
    QCoro::Task<> deleteMediaItem(qint64 id);

    QCoro::Task<QList<Book>> books(); // by title, case-sensitive
    QCoro::Task<qint64> saveBook(Book book);
    QCoro::Task<> deleteBook(qint64 id);
};

} // namespace vexo
