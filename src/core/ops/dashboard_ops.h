// Reads of the dashboard that no record's own operations cover: sums and counts
// made by the store rather than handed over row by row.
#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>
#include <qcoro/qcorotask.h>

namespace vexo {

class AppDb;

// The income and expenses of the finance entries dated in [from, to).
struct MoneyTotals {
    double income = 0;
    double expenses = 0;
};
QCoro::Task<MoneyTotals> moneyTotals(AppDb &db, QDateTime from, QDateTime to);

// Per project: its open to-dos, and the local ISO time of its latest to-do or note activity.
struct ProjectActivity {
    QHash<qint64, qint64> open;
    QHash<qint64, QString> last;
};
QCoro::Task<ProjectActivity> projectActivity(AppDb &db);

// How many to-dos were completed since each of three moments, counted in one pass.
struct CompletedCounts {
    qint64 week = 0, month = 0, year = 0;
};
QCoro::Task<CompletedCounts> completedCounts(AppDb &db, QDateTime week, QDateTime month, QDateTime year);

} // namespace vexo
