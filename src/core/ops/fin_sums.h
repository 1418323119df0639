// The one reader of money figures made of finance entries: what came in, what was spent, what
// was invested and the net of a period, in whole cents, so that 0.10 + 0.20 − 0.30 is 0 and
// equal income and expenses net exactly 0. Every view that shows such a figure (finances,
// budgets, trend, runway, the dashboard, the reviews) asks this reader and picks the kinds its
// own rule counts.
#pragma once

#include "core/records/finance.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

namespace vexo {

class AppDb;
class Sql;

// A period's entries by kind, in whole cents. A kind outside the three (typed by an import)
// counts as `other`.
struct FinCents {
    qint64 income = 0, expense = 0, invested = 0, other = 0;
    int flows = 0; // income and expense entries summed, zero amounts too

    // What came in less what was spent: investments are kept, not spent.
    qint64 net() const { return income - expense; }
    // Every kind but income.
    qint64 outgoing() const { return expense + invested + other; }
    FinCents &operator+=(const FinCents &o);
    bool operator==(const FinCents &) const = default;
};

// [from, to); an invalid moment leaves that side open. Each `by` splits the sums into one row
// per book, per calendar month or per category (trimmed).
struct FinSumsQuery {
    QDateTime from, to;
    bool byProfile = false;
    bool byMonth = false;
    bool byCategory = false;
};

struct FinSum {
    std::optional<qint64> profileId; // byProfile: the book (none: Personal)
    int year = 0, month = 0;         // byMonth
    QString category;                // byCategory: trimmed, "" without one
    FinCents cents;
};

// The same sums of entries already read, as the store would make them of those rows.
QList<FinSum> finSumsOf(const QList<FinEntry> &entries, const FinSumsQuery &q);
// Every row added together.
FinCents finTotal(const QList<FinSum> &sums);

namespace ops {
// Entries whose date is stored in another shape (or unreadable, which reads as the current
// moment) are read as the entry list reads them. Rows come in the order of their keys.
QCoro::Task<QList<FinSum>> finSums(AppDb &db, FinSumsQuery q);
namespace detail {
// The same sums inside a job that is already on the store's worker.
QList<FinSum> finSums(Sql &sql, const FinSumsQuery &q);
} // namespace detail
} // namespace ops

// The savings rate's and runway's window: every book by month, from the first day of the month
// eleven months before that of `now` up to the end of `now`'s month.
FinSumsQuery fireWindow(const QDateTime &now);
// One book's twelve-month figures from the window's sums: Income and Expense entries only (an
// investment is kept, not spent), months that hold either, and `extraMonthly` (subscriptions)
// added to the spending once per such month.
FireStats fireStatsOf(const QList<FinSum> &window, std::optional<qint64> profileId, double savings,
                      double extraMonthly);

} // namespace vexo
