// Collection records: possessions and wish-list items, the game backlog, films and series, and
// the reading list.
#pragma once

#include "core/records/tone.h"
#include "core/sqlite.h"

#include <QDateTime>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <optional>

namespace vexo {

struct InventoryItem {
    std::optional<qint64> id;
    QString name;
    QString category;
    double price = 0;
    double boughtFor = 0; // 0 = not bought
    double soldFor = 0;   // 0 = not sold
    std::optional<QDateTime> soldAt;
    QString buyUrl;
    QString imagePath;
    QString notes;
    std::optional<bool> ownedFlag; // none = decided by boughtFor

    // Sold, owned, or on the wish list.
    bool owned() const;

    // Decimals an amount is shown with: none for 0 (shown as empty text), 2 when it has a
    // fractional part, 0 when whole. The text itself comes from the money formatter.
    static std::optional<int> euroDecimals(double amount);
    // A typed amount as every amount field reads it (readAmount): "€1,299.50" and "€1,299" are
    // 1299.5 and 1299, "12,50" is 12.5; text that is no amount gives 0.
    static double parseEuro(const QString &text);

    QVariantMap toRow() const;
    static InventoryItem fromRow(const Row &r);
};

struct BacklogGame {
    std::optional<qint64> id;
    QString name;
    QString developer;
    QString genre; // comma-separated
    QString hoursPlayed;
    QString lastFinished;
    QString launcher;
    QString platform;
    int score = 0;
    QString status = QStringLiteral("Backlog");
    QString summary;
    QString imagePath;

    QStringList genreTags() const;
    static ToneColor statusColor(const QString &status);

    QVariantMap toRow() const;
    static BacklogGame fromRow(const Row &r);
};

struct MediaItem {
    std::optional<qint64> id;
    QString name;
    QString type = QStringLiteral("Movie"); // or "Series"
    QString genre;
    QString platform;
    int rating = 0;
    QString status = QStringLiteral("To Watch");
    QString yearWatched;
    QString notes;
    QString imagePath;
    qint64 tmdbId = 0;
    int currentSeason = 0;
    int totalSeasons = 0;
    QMap<int, QDateTime> seasonLog; // season → when it was marked watched

    bool isSeries() const { return type == QLatin1String("Series"); }
    bool hasNewSeason() const;
    static ToneColor statusColor(const QString &status);

    static QMap<int, QDateTime> decodeSeasonLog(const QVariant &column);
    static QString encodeSeasonLog(const QMap<int, QDateTime> &log);

    QVariantMap toRow() const;
    static MediaItem fromRow(const Row &r);
};

struct Book {
    std::optional<qint64> id;
    QString title;
    QString author;
    QString coverPath;
    QString status = QStringLiteral("To Read");
    int pages = 0;
    int pagesRead = 0;
    int rating = 0;
    QString notes;
    QString startedAt;  // day key or empty
    QString finishedAt; // day key or empty
    QString olKey;
    QSet<QString> formats; // "physical", "digital", "audio"

    double progress() const;
    bool owned() const { return !formats.isEmpty(); }

    QVariantMap toRow() const;
    static Book fromRow(const Row &r);
};

} // namespace vexo
