#include "core/records/finance_rules.h"

#include "core/iso_time.h"
#include "core/money.h"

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
        if (!e.recurring || sameMonth(e.date, now))
            continue;
        const QString key = e.kind + QLatin1Char('|') + e.title.toLower();
        if (seen.contains(key))
            continue;
        seen.insert(key);
        if (present.contains(key))
            continue;
        FinEntry copy;
        copy.title = e.title;
        copy.kind = e.kind;
        copy.category = e.category;
        copy.amount = e.amount;
        copy.notes = e.notes;
        copy.profileId = e.profileId;
        copy.recurring = true;
        copy.invoicePath.clear();
        copy.date = first;
        out << copy;
    }
    return out;
}

namespace {

// Strips a currency sign typed before or after the number: any currency symbol character, and
// the active currency's own symbol ("kr", "CHF").
QString withoutCurrency(QString t)
{
    const QString own = Money::active().symbol;
    for (bool again = true; again && !t.isEmpty();) {
        again = false;
        if (t.front().category() == QChar::Symbol_Currency || t.back().category() == QChar::Symbol_Currency) {
            if (t.front().category() == QChar::Symbol_Currency)
                t.remove(0, 1);
            else
                t.chop(1);
            again = true;
        } else if (!own.isEmpty() && t.startsWith(own)) {
            t.remove(0, own.size());
            again = true;
        } else if (!own.isEmpty() && t.endsWith(own)) {
            t.chop(own.size());
            again = true;
        }
    }
    return t;
}

// Digits split by one grouping mark into a first group of 1 to 3 digits and groups of 3.
bool validGroups(const QString &whole, QChar mark)
{
    const QStringList groups = whole.split(mark);
    for (qsizetype i = 0; i < groups.size(); ++i) {
        const qsizetype n = groups.at(i).size();
        if (i == 0 ? (n < 1 || n > 3) : n != 3)
            return false;
    }
    return true;
}

} // namespace

std::optional<double> parseFinAmount(const QString &text)
{
    QString t;
    t.reserve(text.size());
    for (QChar c : text)
        if (!c.isSpace()) // blanks, also those that group thousands ("1 234,50")
            t += c;
    t = withoutCurrency(t);
    bool negative = false;
    if (!t.isEmpty() &&
        (t.front() == QLatin1Char('+') || t.front() == QLatin1Char('-') || t.front() == QChar(0x2212))) {
        negative = t.front() != QLatin1Char('+');
        t.remove(0, 1);
    }
    bool digit = false;
    for (QChar c : t) {
        if (c.isDigit() && c.unicode() < 128)
            digit = true;
        else if (c != QLatin1Char('.') && c != QLatin1Char(',') && c != QLatin1Char('\''))
            return std::nullopt; // "12abc", "1e3", "inf"
    }
    if (!digit)
        return std::nullopt;

    // The decimal mark: with both "." and "," the later one; with only one of them, that one
    // when it stands once ("12,50") and a thousands mark when it repeats ("1.234.567").
    const qsizetype dots = t.count(QLatin1Char('.')), commas = t.count(QLatin1Char(','));
    QChar decimal, group;
    if (dots && commas) {
        decimal =
            t.lastIndexOf(QLatin1Char('.')) > t.lastIndexOf(QLatin1Char(',')) ? QLatin1Char('.') : QLatin1Char(',');
        group = decimal == QLatin1Char('.') ? QLatin1Char(',') : QLatin1Char('.');
    } else if (dots + commas == 1) {
        decimal = dots ? QLatin1Char('.') : QLatin1Char(',');
    } else if (dots + commas > 1) {
        group = dots ? QLatin1Char('.') : QLatin1Char(',');
    }
    if (t.contains(QLatin1Char('\''))) {
        if (!group.isNull() && group != QLatin1Char('\''))
            return std::nullopt; // two kinds of thousands marks
        group = QLatin1Char('\'');
    }
    QString whole = t, fraction;
    if (!decimal.isNull()) {
        if (t.count(decimal) != 1)
            return std::nullopt;
        const qsizetype at = t.indexOf(decimal);
        whole = t.left(at);
        fraction = t.mid(at + 1);
        if (!group.isNull() && fraction.contains(group))
            return std::nullopt;
    }
    if (!group.isNull()) {
        if (!validGroups(whole, group))
            return std::nullopt;
        whole.remove(group);
    }
    bool ok = false;
    const QString plain = (whole.isEmpty() ? QStringLiteral("0") : whole) +
                          (fraction.isEmpty() ? QString() : QLatin1Char('.') + fraction);
    const double v = QLocale::c().toDouble(plain, &ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return negative ? -v : v;
}

QString finAmountText(double amount) { return finFieldText(amount, 2); }

QString finFieldText(double value, int decimals)
{
    for (int d = decimals; d <= 12; ++d) {
        const QString s = QString::number(value, 'f', d);
        if (s.toDouble() == value)
            return s;
    }
    return QString::number(value, 'g', 17);
}

QString finShortestText(double value)
{
    QString s = QString::number(value, 'f', QLocale::FloatingPointShortest);
    if (!s.contains(QLatin1Char('.')) && std::isfinite(value))
        s += QStringLiteral(".0");
    return s;
}

void appendFinLog(QJsonArray &log, const QDateTime &when, double value, int cap)
{
    log.append(QJsonObject{{QStringLiteral("d"), localIso(when)}, {QStringLiteral("v"), value}});
    while (log.size() > cap)
        log.removeFirst();
}

bool sameSnapshotFigures(const NetWorthSnapshot &a, const NetWorthSnapshot &b)
{
    // A tiny margin below 0.01, so that 1000.01 − 1000 (0.00999… in binary) still counts as 0.01.
    constexpr double kStep = 0.01 - 1e-9;
    return std::abs(a.liquid - b.liquid) < kStep && std::abs(a.inventory - b.inventory) < kStep &&
           std::abs(a.houseEquity - b.houseEquity) < kStep && std::abs(a.debt - b.debt) < kStep;
}

} // namespace vexo
