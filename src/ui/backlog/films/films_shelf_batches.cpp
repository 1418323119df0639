// The films shelf's two batches: the posters missing after a load, and the season check of every
// series. One of each runs at a time, with its progress in the header.
#include "ui/backlog/films/films_shelf.h"

#include "services/error_log.h"
#include "services/media_art.h"
#include "services/media_batches.h"
#include "ui/backlog/films/films_grid.h"
#include "ui/widgets/show_snack.h"

#include <QFileInfo>
#include <QPointer>
#include <algorithm>

namespace vexo {

QCoro::Task<> FilmsShelf::fetchMissingArt()
{
    if (m_fetching)
        co_return;
    const bool anyMissing = std::any_of(m_items.cbegin(), m_items.cend(), [](const MediaItem &m) {
        return m.imagePath.isEmpty() || !QFileInfo::exists(m.imagePath);
    });
    if (!anyMissing)
        co_return;
    QPointer<FilmsShelf> self(this);
    m_fetching = true; // held while the key is read, so a second start meanwhile does nothing
    auto read = MediaArt::tmdbKey();
    const QString key = co_await std::move(read);
    if (!self)
        co_return;
    if (key.isEmpty()) {
        m_fetching = false;
        if (!m_needKey) {
            m_needKey = true;
            refreshHeader();
        }
        co_return;
    }
    if (m_needKey) {
        m_needKey = false;
        refreshHeader();
    }
    // The titles as they are now: the batch keeps this list whatever later loads bring.
    const QList<MediaItem> missing = missingPosters(m_items);
    m_fetchTotal = int(missing.size());
    m_fetchDone = 0;
    BatchHooks hooks;
    hooks.pauseMs = m_posterPause;
    hooks.alive = [self] { return !self.isNull(); };
    hooks.stored = [self](const MediaItem &m) {
        if (!self)
            return;
        for (MediaItem &mine : self->m_items)
            if (mine.id == m.id)
                mine.imagePath = m.imagePath;
    };
    hooks.step = [self](int done, int total) {
        if (!self)
            return;
        self->m_fetchDone = done;
        if (done % 5 == 0 || done == total) {
            self->refreshHeader();
            self->m_grid->gridModel()->setItems(self->visible());
        }
    };
    try {
        auto batch = fetchPosters(missing, hooks);
        co_await std::move(batch);
    } catch (const std::exception &e) {
        // A poster path that cannot be written is tried again by the next batch.
        ErrorLog::instance().write(QStringLiteral("film posters"), QString::fromUtf8(e.what()));
    }
    if (!self)
        co_return;
    m_fetching = false;
    refresh();
}

QCoro::Task<> FilmsShelf::checkAllSeasons()
{
    if (m_checking)
        co_return;
    QPointer<FilmsShelf> self(this);
    m_checking = true; // held while the key is read
    auto read = MediaArt::tmdbKey();
    const QString key = co_await std::move(read);
    if (!self)
        co_return;
    if (key.isEmpty()) {
        m_checking = false;
        showSnack(this, kSeasonsNeedKey, 4000);
        Q_EMIT seasonsDone();
        co_return;
    }
    QList<MediaItem> series;
    for (const MediaItem &m : std::as_const(m_items))
        if (m.isSeries())
            series << m;
    m_checkTotal = int(series.size());
    m_checkDone = 0;
    refreshHeader();
    BatchHooks hooks;
    hooks.pauseMs = m_seasonPause;
    hooks.alive = [self] { return !self.isNull(); };
    hooks.step = [self](int done, int total) {
        if (!self)
            return;
        self->m_checkDone = done;
        if (done % 3 == 0 || done == total)
            self->refreshHeader();
    };
    std::optional<int> found;
    QString failure;
    try {
        auto batch = checkSeasons(series, hooks);
        found = co_await std::move(batch);
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!self)
        co_return;
    m_checking = false;
    refreshHeader();
    if (!failure.isEmpty())
        showSnack(this, QStringLiteral("The season check stopped: ") + failure, 4000);
    else if (found)
        showSnack(this, seasonCheckSummary(*found));
    Q_EMIT seasonsDone();
}

} // namespace vexo
