// Finds and downloads the posters of films and series, and reads how many seasons a series has.
// The film database (TMDB) is asked only with the user's key; without one the public catalogue
// search (iTunes) stands in for posters, and there are no season look-ups. Every poster is a file
// in the "art" asset folder named after the kind and title; callers store the returned path.
#pragma once

#include <QList>
#include <QString>
#include <optional>

#include <qcoro/qcorotask.h>

namespace vexo {

struct MediaHit {
    QString title; // never empty
    std::optional<int> year;
    QString posterUrl; // the large picture, the one that is downloaded
    QString thumbUrl;  // the small one, for the picker
    qint64 tmdbId = 0; // 0 for catalogue hits
    bool operator==(const MediaHit &) const = default;
};

struct SeasonInfo {
    qint64 tmdbId = 0;
    int numberOfSeasons = 0;
    bool operator==(const SeasonInfo &) const = default;
};

// No operation throws for a network, service or data failure: failures give the empty result.
class MediaArt {
public:
    // The key from the credential store, trimmed; "" when none is kept.
    static QCoro::Task<QString> tmdbKey();
    // The database with a key, else the catalogue.
    static QCoro::Task<QList<MediaHit>> search(QString title, QString kind, int limit);
    static QCoro::Task<QList<MediaHit>> _searchTmdb(QString title, QString kind, QString key, int limit);
    static QCoro::Task<QList<MediaHit>> _searchItunes(QString title, QString kind, int limit);
    // Exact normalised title, then a normalised prefix, else the first hit.
    static std::optional<MediaHit> bestMatch(const QString &title, const QList<MediaHit> &hits);
    // Lower case, only a-z, 0-9 and blanks, runs of blanks as one, trimmed.
    static QString _norm(const QString &text);
    // "media_<kind lower-cased>_<safe title>.jpg" in the art folder (the folder is made, not the file).
    static QString destFor(const QString &kind, const QString &title);
    // The existing poster file, else the best hit's picture downloaded; "" when none could be had.
    static QCoro::Task<QString> resolve(QString title, QString kind);
    // Writes the picture (status 200, more than 1000 bytes) over `dest`, only once it is all
    // there; the path, or "" with the old file untouched.
    static QCoro::Task<QString> downloadTo(QString url, QString dest);
    // A chosen picture as the title's poster; a failed download keeps the old poster file.
    static QCoro::Task<QString> setCoverFromUrl(QString kind, QString title, QString url);
    // The series' season count by its stored id (1 or more), else by its best search match.
    static QCoro::Task<std::optional<SeasonInfo>> seasonInfo(QString title, qint64 tmdbId);
};

} // namespace vexo
