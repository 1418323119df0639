// Public rating figures of a project's app on Google Play and Apple's App Store, fetched from
// the store pages and kept per project in the setting "store_stats_<project id>".
#pragma once

#include "services/store_stats_data.h"

#include <QMap>
#include <QString>
#include <QUrl>
#include <optional>
#include <qcoro/qcorotask.h>

namespace vexo {

struct PlayFigures {
    std::optional<double> rating;
    std::optional<qint64> count;
    std::optional<QString> downloads;
};

class StoreStats {
public:
    static constexpr int kTimeoutMs = 12000;
    static constexpr qint64 kFreshSecs = 20 * 3600;
    static inline const QString kUserAgent =
        QStringLiteral("Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36");

    // The cached result when it is younger than 20 hours (unless forced), else fresh figures
    // from both stores; none when the project has no store address or neither store gave
    // anything (an older cache is then left as it was). A project without an id is fetched
    // but not cached: its key would belong to no project.
    static QCoro::Task<std::optional<StoreStatsData>> get(std::optional<qint64> projectId, QString playUrl,
                                                          QString appStoreUrl, bool force = false);
    // Any record with `id`, `playUrl` and `appStoreUrl` (the project record).
    template <typename P>
    static QCoro::Task<std::optional<StoreStatsData>> get(const P &project, bool force = false)
    {
        return get(project.id, project.playUrl, project.appStoreUrl, force);
    }

    // Every cached result by project id (for views that only show what was fetched before).
    static QCoro::Task<QMap<qint64, StoreStatsData>> cachedAll();

    static PlayFigures parsePlay(const QString &page);
    // The Play address with "hl=en" added unless it names a language already.
    static QString playAddress(const QString &playUrl);

    // Base address of the App Store look-up service (path "/lookup" is added); tests point it
    // at a local server.
    static QUrl lookupBase();
    static void setLookupBase(const QUrl &base);
};

} // namespace vexo
