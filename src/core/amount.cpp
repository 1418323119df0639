#include "core/amount.h"

#include "core/money.h"

#include <QLocale>
#include <QStringList>
#include <algorithm>
#include <cmath>

namespace vexo {

namespace {

// The currency signs a typed amount may carry: every symbol of the currency table, longest
// first, so that "R$" goes before "R".
const QStringList &currencySigns()
{
    static const QStringList signs = [] {
        QStringList out;
        for (const Currency &c : Money::currencies())
            if (!out.contains(c.symbol))
                out << c.symbol;
        std::stable_sort(out.begin(), out.end(),
                         [](const QString &a, const QString &b) { return a.size() > b.size(); });
        return out;
    }();
    return signs;
}

bool isSign(QChar c) { return c == QLatin1Char('+') || c == QLatin1Char('-') || c == QChar(0x2212); }

// Takes a leading sign and currency signs at either end off `t`; answers whether a minus was
// among them, or none when two signs were typed.
std::optional<bool> takeSigns(QString &t, bool currency)
{
    std::optional<bool> negative;
    for (bool again = true; again && !t.isEmpty();) {
        again = false;
        if (isSign(t.front())) {
            if (negative)
                return std::nullopt;
            negative = t.front() != QLatin1Char('+');
            t.remove(0, 1);
            again = true;
            continue;
        }
        if (!currency)
            break;
        if (t.front().category() == QChar::Symbol_Currency) {
            t.remove(0, 1);
            again = true;
        } else if (t.back().category() == QChar::Symbol_Currency) {
            t.chop(1);
            again = true;
        } else {
            for (const QString &s : currencySigns()) {
                if (t.startsWith(s)) {
                    t.remove(0, s.size());
                    again = true;
                    break;
                }
                if (t.endsWith(s)) {
                    t.chop(s.size());
                    again = true;
                    break;
                }
            }
        }
    }
    return negative.value_or(false);
}

// Digits split by one grouping mark into a first group of 1 to 3 digits and groups of 3; the
// first group starts with a digit other than 0 unless it is the only one.
bool validGroups(const QString &whole, QChar mark)
{
    const QStringList groups = whole.split(mark);
    for (qsizetype i = 0; i < groups.size(); ++i) {
        const qsizetype n = groups.at(i).size();
        if (i == 0 ? (n < 1 || n > 3 || (groups.size() > 1 && groups.at(0).front() == QLatin1Char('0'))) : n != 3)
            return false;
    }
    return true;
}

// `loneGroups`: a mark that stands once, followed by exactly three digits, groups thousands.
std::optional<double> read(const QString &text, bool loneGroups, bool currency)
{
    QString t;
    t.reserve(text.size());
    for (QChar c : text)
        if (!c.isSpace()) // blanks, also those that group thousands ("1 234,50")
            t += c;
    const std::optional<bool> negative = takeSigns(t, currency);
    if (!negative)
        return std::nullopt;
    bool digit = false;
    for (QChar c : t) {
        if (c.isDigit() && c.unicode() < 128)
            digit = true;
        else if (c != QLatin1Char('.') && c != QLatin1Char(',') && c != QLatin1Char('\''))
            return std::nullopt; // "12abc", "1e3", "inf"
    }
    if (!digit)
        return std::nullopt;

    const qsizetype dots = t.count(QLatin1Char('.')), commas = t.count(QLatin1Char(','));
    QChar decimal, group;
    if (dots && commas) {
        decimal =
            t.lastIndexOf(QLatin1Char('.')) > t.lastIndexOf(QLatin1Char(',')) ? QLatin1Char('.') : QLatin1Char(',');
        group = decimal == QLatin1Char('.') ? QLatin1Char(',') : QLatin1Char('.');
    } else if (dots + commas == 1) {
        const QChar mark = dots ? QLatin1Char('.') : QLatin1Char(',');
        const qsizetype after = t.size() - t.indexOf(mark) - 1;
        if (loneGroups && after == 3)
            group = mark; // "1,299", "12.500"; "0,125" then fails the groups and is refused
        else
            decimal = mark;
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
    return *negative ? -v : v;
}

} // namespace

std::optional<double> readAmount(const QString &text, AmountKind kind)
{
    const bool money = kind == AmountKind::money;
    return read(text, money, money);
}

std::optional<qint64> readWholeNumber(const QString &text)
{
    const std::optional<double> v = read(text, true, false);
    if (!v || *v != std::trunc(*v) || std::abs(*v) > 9007199254740992.0)
        return std::nullopt;
    return qint64(*v);
}

QString notANumber(const QString &text) { return QStringLiteral("Not a number: ") + text.trimmed(); }

QString moneyFieldText(double amount, int decimals)
{
    for (int d = decimals; d <= 12; ++d) {
        if (d == 3)
            continue; // "12.345" would read back as 12345
        const QString s = QString::number(amount, 'f', d);
        if (s.toDouble() == amount)
            return s;
    }
    return QString::number(amount, 'g', 17);
}

} // namespace vexo
