// Small codecs shared by the record types: hand-written JSON (so that members keep their order and
// whole numbers keep their fractional form, 20.0, as other devices wrote them) and strict column reads.
#pragma once

#include <QString>
#include <QtGlobal>

namespace vexo {

// A double in floating-point form: "20.0", "2.5"; a value JSON cannot hold becomes "0.0".
QString jsonDouble(double v);
// A quoted, escaped JSON string.
QString jsonString(const QString &s);

// A column value that must be an integer when present: null (or a missing column) gives `def`,
// an integer gives its value, anything else makes the row unreadable (RowError).
class Row;
qint64 requireInteger(const Row &row, QStringView col, qint64 def = 0);
// A required text column that may be null (reads as empty); any other type fails the row.
QString requireTextOrEmpty(const Row &row, QStringView col);

} // namespace vexo
