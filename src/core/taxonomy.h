// The editable vocabularies (table tags) that records pick values from: project categories and
// platforms, game and media statuses, genres and platforms, inventory categories.
#pragma once

#include "core/observable.h"
#include "core/records/launchers.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <qcoro/qcorotask.h>

namespace vexo {

class Taxonomy {
public:
    // Advances after every add, rename and remove; views that show vocabularies watch it.
    static ObservableInt &revision();
    // The colours new entries take in turn.
    static const QList<qint64> &colorCycle();
    // The colour of entries offered from values in use; the palette's dark "muted" by default,
    // views pass the current palette's.
    static constexpr qint64 kMutedDark = 0xFFC9BCE0LL;

    static QString slug(const QString &label); // "Sci-Fi & Fantasy" → "sci_fi_fantasy"

    static QCoro::Task<QList<Tag>> list(QString kind);
    // The vocabulary followed by an unsaved entry for every value in use that it lacks.
    static QCoro::Task<QList<Tag>> options(QString kind, QStringList values, qint64 placeholderColor = kMutedDark);
    static QCoro::Task<std::optional<Tag>> find(QString kind, QString text);
    // The entry whose value matches the label as typed, or a new one.
    static QCoro::Task<Tag> add(QString kind, QString label);
    static QCoro::Task<> rename(qint64 id, QString label); // the value stays, so records keep pointing at it
    static QCoro::Task<> remove(qint64 id);                // records keep the text they hold
    // How many records of the kind's table hold the value; 0 on any error.
    static QCoro::Task<int> usageCount(QString kind, QString value);

    // The table and column a kind's values are counted in; none for kinds not counted.
    static std::optional<std::pair<QString, QString>> usageColumn(const QString &kind);
    // Tests: the revision back to 0.
    static void _reset();
};

} // namespace vexo
