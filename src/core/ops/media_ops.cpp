#include "core/ops/media_ops.h"

#include "core/app_db.h"
#include "core/record_io.h"
#include "core/records/collections.h"
#include "core/store_changes.h"
#include "core/tables.h"

namespace vexo {

namespace {

// The one row, so that the shelf reads only it again. A batch's covers go with the next notice:
// the batch shows them itself as they come.
QCoro::Task<> writeImagePath(AppDb &db, qint64 id, QString path, bool batch)
{
    auto job = db.run([id, path, batch](Sql &sql) {
        updateRow(sql, table::kMedia, {{QStringLiteral("imagePath"), path}}, id);
        noteRowWritten(table::kMedia, id);
        if (batch)
            holdNotice();
    });
    co_await job;
}

} // namespace

QCoro::Task<> ops::setMediaImagePath(AppDb &db, qint64 id, QString path)
{
    return writeImagePath(db, id, std::move(path), true);
}

QCoro::Task<> ops::storeMediaImagePath(AppDb &db, qint64 id, QString path)
{
    return writeImagePath(db, id, std::move(path), false);
}

QCoro::Task<std::optional<bool>> ops::setMediaSeasons(AppDb &db, qint64 id, qint64 tmdbId, int totalSeasons)
{
    auto job = db.run([id, tmdbId, totalSeasons](Sql &sql) -> std::optional<bool> {
        if (sql.exec(QStringLiteral("UPDATE media SET tmdbId = ?, totalSeasons = ? WHERE id = ?"),
                     {tmdbId, totalSeasons, id}) == 0)
            return std::nullopt;
        noteRowWritten(table::kMedia, id);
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
    co_return co_await job;
}

} // namespace vexo
