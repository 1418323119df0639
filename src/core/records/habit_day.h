// A kept day as the habit log stores it; the journal and the reviews key their days the same way.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

namespace vexo {

// "2026-03-07": the year unpadded, then two-digit month and day.
QString habitDayKey(const QDate &day);
QString habitDayKey(const QDateTime &moment);

} // namespace vexo
