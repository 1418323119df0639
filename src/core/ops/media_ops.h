// Writes of the films and series shelf's batches and poster choices: each sets only its own
// columns of one row, by id, so that an edit saved while it runs is never overwritten.
#pragma once

#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

namespace vexo {

class AppDb;

namespace ops {

// Sets one title's poster path by id, straight on the connection: no change counter advances,
// so a batch of posters neither reloads the views nor starts sync once per picture.
QCoro::Task<> setMediaImagePath(AppDb &db, qint64 id, QString path);
// A poster the user chose for one title: the same write, as a data change of "media".
QCoro::Task<> storeMediaImagePath(AppDb &db, qint64 id, QString path);
// Both throw RecordGone when the title was deleted meanwhile: nothing is written then.

// Sets one series' database id and season total by id, a data change of "media". Answers
// whether the row, as it now stands, has a new season to watch; none when the row is gone.
QCoro::Task<std::optional<bool>> setMediaSeasons(AppDb &db, qint64 id, qint64 tmdbId, int totalSeasons);

} // namespace ops
} // namespace vexo
