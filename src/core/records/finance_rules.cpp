/*
 * Works out which recurring entries to copy into a month, the text form of numbers, the trimming
 * of a value log and whether two snapshots match. The functions work on their arguments alone, so
 * storing the results is left to the caller.
 */
#include "core/records/finance_rules.h"

#include "core/iso_time.h"

#include <QJsonObject>
#include <QLocale>
#include <QSet>
#include <cmath>

namespace vexo {

bool sameMonth(const QDateTime &a, const QDateTime &b)
{
    const QDate x = a.date(), y = b.date();
    return x.year() == y.year() && x.month() == y.month();
}

QList<FinEntry> recurringCopies(const QList<FinEntry> &entries, const QDateTime &now)
{
    QSet<QString> present;
    for (const FinEntry &e : entries)
        if (sameMonth(e.date, now))
            present.insert(e.kind + QLatin1Char('|') + e.title.toLower());

    const QDateTime first(QDate(now.date().year(), now.date().month(), 1), QTime(0, 0));
    QSet<QString> seen;
    QList<FinEntry> out;
    for (const FinEntry &e : entries) {
        // Entries of the current month are never templates; they only block copies through
        // `present`.
        if (!e.recurring || sameMonth(e.date, now))
            continue;
        const QString key = e.kind + QLatin1Char('|') + e.title.toLower();
        if (seen.contains(key))
            continue;
        // With `entries` newest first, the first one to claim a key is the template and older ones
        // are skipped.
        seen.insert(key);
        if (present.contains(key))
            continue;
        // The id stays unset, so toRow emits none for the copy.
        FinEntry copy;
        copy.title = e.title;
        copy.kind = e.kind;
        copy.category = e.category;
        copy.amount = e.amount;
        copy.notes = e.notes;
        copy.profileId = e.profileId;
        copy.recurring = true;
        copy.invoicePath.clear();
        // Dated inside the month, a stored copy makes its key present and a second run adds
        // nothing.
        copy.date = first;
        out << copy;
    }
    return out;
}

QString finShortestText(double value)
{
    // The 'f' format avoids exponents; infinity and NaN get no ".0".
    QString s = QString::number(value, 'f', QLocale::FloatingPointShortest);
    if (!s.contains(QLatin1Char('.')) && std::isfinite(value))
        s += QStringLiteral(".0");
    return s;
}

void appendFinLog(QJsonArray &log, const QDateTime &when, double value, int cap)
{
    log.append(QJsonObject{{QStringLiteral("d"), localIso(when)}, {QStringLiteral("v"), value}});
    // Trimming follows the append, so the newest value survives any cap of at least 1.
    while (log.size() > cap)
        log.removeFirst();
}

bool sameSnapshotFigures(const NetWorthSnapshot &a, const NetWorthSnapshot &b)
{
    // A tiny margin below 0.01, so that 1000.01 − 1000 (0.00999… in binary) still counts as 0.01.
    constexpr double kStep = 0.01 - 1e-9;
    // A NaN figure fails its comparison and so counts as a change.
    return std::abs(a.liquid - b.liquid) < kStep && std::abs(a.inventory - b.inventory) < kStep &&
           std::abs(a.houseEquity - b.houseEquity) < kStep && std::abs(a.debt - b.debt) < kStep;
}

} // namespace vexo
