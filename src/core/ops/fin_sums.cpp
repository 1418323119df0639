#include "core/ops/fin_sums.h"

#include "core/app_db.h"
#include "core/cents.h"
#include "core/iso_time.h"
#include "core/record_io.h"
#include "core/records/finance.h"
#include "core/tables.h"

#include <QMap>
#include <tuple>

namespace vexo {

FinCents &FinCents::operator+=(const FinCents &o)
{
    income += o.income;
    expense += o.expense;
    invested += o.invested;
    other += o.other;
    flows += o.flows;
    return *this;
}

namespace {

// Entries whose date is not in the stored moment shape (or missing): their moment is known only
// once read as a record. The same condition as their index, so that the read uses it.
const QString kOddDates = QStringLiteral("length(date) IS NOT 23 AND length(date) IS NOT 26");

// The kind's place: 0 income, 1 expense, 2 invested, 3 any other; a missing kind reads as income.
int kindSlot(const QString &kind)
{
    if (kind == QLatin1String("Income"))
        return 0;
    if (kind == QLatin1String("Expense"))
        return 1;
    return kind == QLatin1String("Investment") ? 2 : 3;
}

// Profile (has one, id), year, month, trimmed category.
using Key = std::tuple<bool, qint64, int, int, QString>;

// The rows of one query, by their keys.
class Sums {
public:
    explicit Sums(const FinSumsQuery &q) : m_q(q) {}

    void add(std::optional<qint64> profile, int year, int month, const QString &category, const QString &kind,
             qint64 cents, int count)
    {
        const FinSumsQuery &q = m_q;
        const Key key{q.byProfile && profile, q.byProfile ? profile.value_or(0) : 0, q.byMonth ? year : 0,
                      q.byMonth ? month : 0, q.byCategory ? category.trimmed() : QString()};
        FinSum &s = m_sums[key];
        if (q.byProfile)
            s.profileId = profile;
        if (q.byMonth) {
            s.year = year;
            s.month = month;
        }
        if (q.byCategory)
            s.category = std::get<4>(key);
        qint64 *into[] = {&s.cents.income, &s.cents.expense, &s.cents.invested, &s.cents.other};
        const int slot = kindSlot(kind);
        *into[slot] += cents;
        if (slot < 2)
            s.cents.flows += count;
    }
    // An entry read as a record, when its moment lies in the period.
    void add(const FinEntry &e)
    {
        if ((m_q.from.isValid() && e.date < m_q.from) || (m_q.to.isValid() && e.date >= m_q.to))
            return;
        add(e.profileId, e.date.date().year(), e.date.date().month(), e.category, e.kind, toCents(e.amount), 1);
    }
    QList<FinSum> rows() const { return m_sums.values(); }

private:
    FinSumsQuery m_q;
    QMap<Key, FinSum> m_sums;
};

} // namespace

QList<FinSum> ops::detail::finSums(Sql &sql, const FinSumsQuery &q)
{
    Sums sums(q);
    // Moments in the stored shape compare as text and are summed where they are stored: each
    // amount rounded to whole cents first (halves away from zero, as toCents), then added.
    // Sums by month walk the month index (ix_fin_entries_months) in its order: grouped by month,
    // book and kind as it holds them, the rows need no sorting (a year of a busy book is tens of
    // thousands). The book is a key there even when not asked for; rows of one key add up below.
    const bool monthOrder = q.byMonth && !q.byCategory;
    QStringList columns, groups;
    if (q.byProfile || monthOrder)
        columns << QStringLiteral("profileId");
    if (q.byMonth)
        columns << QStringLiteral("substr(date, 1, 4) AS y") << QStringLiteral("substr(date, 6, 2) AS m");
    if (q.byCategory)
        columns << QStringLiteral("category");
    if (monthOrder)
        groups << QStringLiteral("substr(date, 1, 7)") << QStringLiteral("profileId") << QStringLiteral("kind");
    else
        for (const QString &c : std::as_const(columns))
            groups << c.section(QLatin1Char(' '), -1);
    QString where = QStringLiteral("typeof(title) = 'text' AND length(date) IN (23, 26)");
    QVariantList params;
    if (q.from.isValid()) {
        where += QStringLiteral(" AND date >= ?");
        params << localIso(q.from);
    }
    if (q.to.isValid()) {
        where += QStringLiteral(" AND date < ?");
        params << localIso(q.to);
    }
    // The same bounds on the month the index is ordered by, so that the read starts and stops
    // there (a moment's first seven characters are its month).
    if (monthOrder && q.from.isValid()) {
        where += QStringLiteral(" AND substr(date, 1, 7) >= ?");
        params << localIso(q.from).left(7);
    }
    if (monthOrder && q.to.isValid()) {
        where += QStringLiteral(" AND substr(date, 1, 7) <= ?");
        params << localIso(q.to).left(7);
    }
    if (!monthOrder)
        groups << QStringLiteral("k");
    const QString head = columns.isEmpty() ? QString() : columns.join(QStringLiteral(", ")) + QStringLiteral(", ");
    const QString statement =
        QStringLiteral("SELECT ") + head +
        QStringLiteral("COALESCE(kind, 'Income') AS k, "
                       "TOTAL(max(-9007199254740992, min(9007199254740992, round(amount * 100)))) AS cents, "
                       "COUNT(*) AS n FROM fin_entries WHERE ") +
        where + QStringLiteral(" GROUP BY ") + groups.join(QStringLiteral(", "));
    for (const Row &r : sql.query(statement, params))
        sums.add(q.byProfile ? r.optInteger(u"profileId") : std::nullopt, q.byMonth ? r.text(u"y").toInt() : 0,
                 q.byMonth ? r.text(u"m").toInt() : 0, q.byCategory ? r.text(u"category") : QString(), r.text(u"k"),
                 qint64(r.real(u"cents")), int(r.integer(u"n")));

    for (const FinEntry &e :
         queryRecords<FinEntry>(sql, table::kFinEntries, QStringLiteral("SELECT * FROM fin_entries WHERE ") + kOddDates,
                                {}, &FinEntry::fromRow))
        sums.add(e);
    return sums.rows();
}

QList<FinSum> finSumsOf(const QList<FinEntry> &entries, const FinSumsQuery &q)
{
    Sums sums(q);
    for (const FinEntry &e : entries)
        sums.add(e);
    return sums.rows();
}

FinCents finTotal(const QList<FinSum> &sums)
{
    FinCents total;
    for (const FinSum &s : sums)
        total += s.cents;
    return total;
}

FinSumsQuery fireWindow(const QDateTime &now)
{
    const QDate first(now.date().year(), now.date().month(), 1);
    // Up to the start of next month, so that the last second of the month (with its
    // milliseconds) still belongs to the window.
    return {QDateTime(first.addMonths(-11), QTime(0, 0)), QDateTime(first.addMonths(1), QTime(0, 0)), true, true,
            false};
}

FireStats fireStatsOf(const QList<FinSum> &window, std::optional<qint64> profileId, double savings, double extraMonthly)
{
    FireStats f;
    qint64 in = 0, out = 0;
    for (const FinSum &m : window) {
        if (m.profileId != profileId)
            continue;
        in += m.cents.income;
        out += m.cents.expense;
        if (m.cents.flows > 0)
            ++f.months;
    }
    f.income = fromCents(in);
    f.expense = fromCents(out + toCents(extraMonthly) * f.months);
    f.savings = savings;
    return f;
}

QCoro::Task<QList<FinSum>> ops::finSums(AppDb &db, FinSumsQuery q)
{
    auto job = db.run([q](Sql &sql) { return detail::finSums(sql, q); });
    co_return co_await job;
}

} // namespace vexo
