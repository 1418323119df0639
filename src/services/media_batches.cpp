/*
 * Works through a list of titles strictly in turn: look one up, write its row, report it, then
 * pause, so a batch has at most one look-up under way. The hooks are optional and keep an order
 * for each title: alive before it, stored after its row was written, step whether or not anything
 * was found. Both batches work on their own copy of the list, and callers learn of changes through
 * the stored hook.
 */
#include "services/media_batches.h"

#include "core/app_db.h"
#include "core/ops/media_ops.h"
#include "core/record_io.h"
#include "services/media_art.h"

#include <QFileInfo>
#include <QTimer>
#include <qcoro/qcorosignal.h>

namespace vexo {

QList<MediaItem> missingPosters(const QList<MediaItem> &items)
{
    QList<MediaItem> out;
    for (const MediaItem &m : items)
        if (m.imagePath.isEmpty() || !QFileInfo::exists(m.imagePath))
            out << m;
    return out;
}

// Zero or less finishes without starting a timer. The timer is a local of the coroutine, so it
// lives until its timeout has resumed the wait.
QCoro::Task<> pauseFor(int ms)
{
    if (ms <= 0)
        co_return;
    QTimer t;
    t.setSingleShot(true);
    t.start(ms);
    auto fired = qCoro(&t, &QTimer::timeout);
    co_await std::move(fired);
}

QCoro::Task<int> fetchPosters(QList<MediaItem> missing, BatchHooks hooks)
{
    const int total = int(missing.size());
    int done = 0;
    for (MediaItem &m : missing) {
        if (hooks.alive && !hooks.alive())
            break;
        auto find = MediaArt::resolve(m.name, m.type);
        const QString path = co_await std::move(find);
        ++done;
        if (!path.isEmpty() && m.id) {
            // Set on the batch's copy before the write, so that the stored hook hands out the item
            // with its new path.
            m.imagePath = path;
            bool kept = true;
            try {
                auto write = ops::setMediaImagePath(AppDb::instance(), *m.id, path);
                co_await std::move(write);
            } catch (const RecordGone &) {
                kept = false; // deleted meanwhile: the batch goes on with the next title
            }
            if (kept && hooks.stored)
                hooks.stored(m);
        }
        if (hooks.step)
            hooks.step(done, total);
        auto wait = pauseFor(hooks.pauseMs);
        co_await std::move(wait);
    }
    co_return done;
}

QCoro::Task<std::optional<int>> checkSeasons(QList<MediaItem> series, BatchHooks hooks)
{
    const int total = int(series.size());
    int done = 0;
    int found = 0;
    for (MediaItem &m : series) {
        if (hooks.alive && !hooks.alive())
            co_return std::nullopt;
        auto look = MediaArt::seasonInfo(m.name, m.tmdbId);
        const auto info = co_await std::move(look);
        ++done;
        if (info && m.id) {
            m.tmdbId = info->tmdbId;
            m.totalSeasons = info->numberOfSeasons;
            // Only the two columns the check owns: an edit saved while it ran stays.
            auto save = ops::setMediaSeasons(AppDb::instance(), *m.id, m.tmdbId, m.totalSeasons);
            const std::optional<bool> fresh = co_await std::move(save);
            // Three outcomes: true counts and is reported, false is reported without counting, an
            // empty answer does neither.
            if (fresh && *fresh)
                ++found;
            if (fresh && hooks.stored)
                hooks.stored(m);
        }
        if (hooks.step)
            hooks.step(done, total);
        auto wait = pauseFor(hooks.pauseMs);
        co_await std::move(wait);
    }
    // Asked once more after the last title: a shelf that went away during the final pause gets
    // none instead of a count.
    if (hooks.alive && !hooks.alive())
        co_return std::nullopt;
    co_return found;
}

QString seasonCheckSummary(int found)
{
    if (found == 0)
        return QStringLiteral("All caught up \u2014 no new seasons on the series you're tracking.");
    return QStringLiteral("%1 series %2 a new season to watch!")
        .arg(found)
        .arg(found == 1 ? QStringLiteral("has") : QStringLiteral("have"));
}

} // namespace vexo
