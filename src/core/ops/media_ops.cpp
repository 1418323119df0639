#include "core/ops/media_ops.h"

#include "core/app_db.h"
#include "core/record_io.h"
#include "core/records/collections.h"
#include "core/store_changes.h"
#include "core/tables.h"

namespace vexo {

QCoro::Task<> ops::setMediaImagePath(AppDb &db, qint64 id, QString path)
{
    auto job = db.run([id, path](Sql &sql) {
        updateRow(sql, table::kMedia, {{QStringLiteral("imagePath"), path}}, id);
    });
    co_await job;
}

QCoro::Task<> ops::storeMediaImagePath(AppDb &db, qint64 id, QString path)
{
    auto write = setMediaImagePath(db, id, path);
    co_await std::move(write);
    // The one row, so that the shelf reads only it again.
    bumpTables(db, {QStringLiteral("media/") + QString::number(id)});
}

QCoro::Task<std::optional<bool>> ops::setMediaSeasons(AppDb &db, qint64 id, qint64 tmdbId, int totalSeasons)
{
    auto job = db.run([id, tmdbId, totalSeasons](Sql &sql) -> std::optional<bool> {
        if (sql.exec(QStringLiteral("UPDATE media SET tmdbId = ?, totalSeasons = ? WHERE id = ?"),
                     {tmdbId, totalSeasons, id}) == 0)
            return std::nullopt;
        // Read back in the same job: the mark follows the season the user is on now.
        const auto row =
            sql.queryOne(QStringLiteral("SELECT type, currentSeason, totalSeasons FROM media WHERE id = ?"), {id});
        if (!row)
            return std::nullopt;
        MediaItem m;
        m.type = row->text(u"type");
        m.currentSeason = int(row->integer(u"currentSeason", 0));
        m.totalSeasons = int(row->integer(u"totalSeasons", 0));
        return m.hasNewSeason();
    });
    const std::optional<bool> fresh = co_await job;
    if (fresh)
        bumpTables(db, {QStringLiteral("media/") + QString::number(id)});
    co_return fresh;
}

} // namespace vexo
