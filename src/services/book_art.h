// Finds books in the Open Library catalogue and keeps the large cover of a chosen hit as
// "book_<safe title>.jpg" in the "art" asset folder. Never throws: a failure is an empty result.
#pragma once

#include <QList>
#include <QString>
#include <QUrl>
#include <optional>

#include <qcoro/qcorotask.h>

namespace vexo {

struct BookHit {
    QString title;      // never empty
    QString authors;    // the first two names, ", "-joined
    qint64 coverId = 0; // 0: no cover
    std::optional<int> firstPublishYear;
    int pagesMedian = 0;
    QString key;
    bool operator==(const BookHit &) const = default;
};

class BookArt {
public:
    // At most 20 hits in the catalogue's order; empty on any failure.
    static QCoro::Task<QList<BookHit>> search(QString query);
    // The saved cover's full path, or "" when nothing was saved.
    static QCoro::Task<QString> downloadCover(BookHit hit);

    // The cover server's picture of a cover number at size "M" or "L".
    static QCoro::Task<QUrl> coverUrl(qint64 coverId, QChar size);
    // "book_<safe title>.jpg" in the art folder.
    static QString destFor(const QString &title);
    // The search answer's hits; throws nothing, an unexpected shape gives an empty list.
    static QList<BookHit> parseHits(const QString &json);

    static constexpr int kDownloadTimeoutMs = 30000;
};

} // namespace vexo
