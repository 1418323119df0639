// The CSV export of finance entries: the text, the suggested file name, and the write.
#pragma once

#include "core/records/finance.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>

namespace vexo {

// The part of a stored path after its last "/" or "\".
QString pathFileName(const QString &path);

// Header line, then one line per entry, each ended by a line feed. A text cell that a
// spreadsheet would run as a formula (it begins with =, +, -, @, a tab or a carriage return)
// gets a leading "'" inside its quotes; amounts are plain numbers.
QString finCsvText(const QList<FinEntry> &entries);
// The file's first line, and one entry's line (each ending in a line break).
extern const QString kFinCsvHeader;
QString finCsvLine(const FinEntry &e);
// "vexo-finances-personal-2026-05.csv", or "…-all.csv" for every month.
QString finCsvFileName(const QString &profileName, const QDate &month, bool all);
// Writes the bytes whole or not at all (an existing file stays as it was on failure).
bool writeWholeFile(const QString &path, const QByteArray &bytes);

} // namespace vexo
