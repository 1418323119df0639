// Rules of the finances section that need no store: the carry-over of recurring entries, the
// stored form of number settings, and when a month's net-worth snapshot counts as unchanged.
#pragma once

#include "core/records/finance.h"

#include <QDateTime>
#include <QJsonArray>
#include <QList>
#include <QString>
#include <optional>

namespace vexo {

// Same year and month.
bool sameMonth(const QDateTime &a, const QDateTime &b);

// The copies that carry recurring entries into the month of `now` (first day, 00:00). For each
// kind and lower-cased title the newest recurring entry dated outside that month is the
// template, unless the month already holds an entry of that kind and title (any profile,
// recurring or not). `entries` newest first.
QList<FinEntry> recurringCopies(const QList<FinEntry> &entries, const QDateTime &now);

// The shortest decimal that reads back as the same number, whole numbers with ".0" ("12500.0",
// "1.5"); the form number settings are stored in and rates are shown in.
QString finShortestText(double value);
// Appends {"d": `when` as local ISO-8601, "v": value} and drops the oldest beyond `cap`.
void appendFinLog(QJsonArray &log, const QDateTime &when, double value, int cap);

// True when every figure differs by less than 0.01 (a difference of exactly 0.01 counts).
bool sameSnapshotFigures(const NetWorthSnapshot &a, const NetWorthSnapshot &b);

} // namespace vexo
