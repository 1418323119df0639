// Finds, downloads and keeps the cover picture of a game: the Steam client's local picture
// cache, the Steam store's image server, then the SteamGridDB web service (only with the user's
// key). Every picture is a file in the "art" asset folder; callers store the returned path.
#pragma once

#include "services/game_scanner.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>
#include <optional>
#include <stdexcept>

#include <qcoro/qcorotask.h>

namespace vexo {

// One hit of the web service's game search.
struct SgdbGame {
    qint64 id = 0;
    QString name;
    std::optional<int> year;
    bool operator==(const SgdbGame &) const = default;
};

// One cover picture the web service offers.
struct SgdbGrid {
    QString url;   // the full-size picture
    QString thumb; // its preview; the full-size address when there is none
    bool operator==(const SgdbGrid &) const = default;
};

// A local file step failed (a picture that cannot be copied, a cover that cannot be replaced).
class ArtworkError : public std::runtime_error {
public:
    explicit ArtworkError(const QString &why) : std::runtime_error(why.toStdString()), m_message(why) {}
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

class Artwork {
public:
    // The cover file's path, or "" when no source had a picture.
    static QCoro::Task<QString> resolve(ScannedGame game);
    // From the web service only; `force` replaces the existing cover file.
    static QCoro::Task<QString> steamGridDb(ScannedGame game, bool force = false);
    static QCoro::Task<QList<SgdbGame>> searchGames(QString name);
    static QCoro::Task<QList<SgdbGrid>> gridsFor(qint64 id); // at most 10
    static std::optional<SgdbGame> bestMatch(const QString &name, const QList<SgdbGame> &hits);
    // Downloads a chosen picture over the cover file of that source and identifier.
    static QCoro::Task<QString> setCoverFromUrl(QString source, QString id, QString url);
    // Copies a picture from disk as "custom_<launcherId><ext>"; throws ArtworkError.
    static QCoro::Task<QString> importCustom(QString path, qint64 launcherId);
    // "<safe source>_<safe id>.jpg" in the art folder (the folder is made, the file is not).
    static QString destFor(const QString &source, const QString &id);

    // How long a request may stall before it ends as no answer.
    static int transferTimeoutMs();
    static void setTransferTimeoutForTests(int ms); // 0: the normal time-out

    static QCoro::Task<bool> _download(QUrl url, QString dest);
    static QCoro::Task<QList<QPair<QByteArray, QByteArray>>> _headers();
    static QString _artDir();
    static QString _safe(const QString &id);
};

} // namespace vexo
