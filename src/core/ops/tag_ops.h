// The editable vocabularies (table tags) that records pick values from: project categories and
// platforms, game and media statuses, genres and platforms, inventory categories. A view that
// shows them watches the store's change notices for "tags".
#pragma once

#include "core/records/launchers.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <qcoro/qcorotask.h>
#include <utility>

namespace vexo {

class AppDb;

// The colours new entries take in turn.
const QList<qint64> &tagColorCycle();
// The colour of entries offered from values in use; the palette's dark "muted" by default,
// views pass the current palette's.
inline constexpr qint64 kTagMutedDark = 0xFFC9BCE0LL;
QString tagSlug(const QString &label); // "Sci-Fi & Fantasy" → "sci_fi_fantasy"
// The table and column a kind's values are counted in; none for kinds not counted.
std::optional<std::pair<QString, QString>> tagUsageColumn(const QString &kind);

namespace ops {
QCoro::Task<QList<Tag>> tags(AppDb &db, QString kind);
// The vocabulary followed by an unsaved entry for every value in use that it lacks.
QCoro::Task<QList<Tag>> tagOptions(AppDb &db, QString kind, QStringList values,
                                   qint64 placeholderColor = kTagMutedDark);
QCoro::Task<std::optional<Tag>> findTag(AppDb &db, QString kind, QString text);
// The entry whose value matches the label as typed, or a new one.
QCoro::Task<Tag> addTag(AppDb &db, QString kind, QString label);
QCoro::Task<> renameTag(AppDb &db, qint64 id, QString label); // the value stays, so records keep pointing at it
QCoro::Task<> deleteTag(AppDb &db, qint64 id);                // records keep the text they hold
// How many records of the kind's table hold the value; 0 on any error.
QCoro::Task<int> tagUsageCount(AppDb &db, QString kind, QString value);
} // namespace ops

} // namespace vexo
