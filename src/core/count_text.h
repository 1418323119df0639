// Counts as the interface writes them: digits grouped in thousands ("59,857"), and a count with
// its noun: "1 item", "3 items", "0 items", "333,376 rows". Every count a view shows comes from
// here, so none stands ungrouped beside a grouped one.
#pragma once

#include <QString>

namespace vexo {

QString groupedCount(qint64 n);
QString countText(qint64 n, const QString &one, const QString &many);

} // namespace vexo
