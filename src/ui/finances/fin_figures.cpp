/*
 * Turns finance statistics, budgets and debts into the texts, tooltips and colours shown for them.
 * The functions keep no state of their own; amounts are formatted by Money. A rate or runway that
 * cannot be computed becomes a dash in the faint colour, and its tooltip says what to enter.
 * Budget rows carry a ratio that finBudgetColor() then grades.
 */
#include "ui/finances/fin_figures.h"

#include "core/cents.h"
#include "core/money.h"
#include "core/records/finance_rules.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <cmath>

namespace vexo {

// Both limits are inclusive and `high` is tested first, so it must not be below `low`. With 20 and
// 10, a value of 20 is ok, 10 is warn and 9.9 is err.
VColor finBand(double value, double high, double low)
{
    if (value >= high)
        return VColor::ok;
    return value >= low ? VColor::warn : VColor::err;
}

QString finRateText(const FireStats &f)
{
    const auto rate = f.savingsRate();
    if (!rate)
        return QStringLiteral("\u2014");
    return QString::number(qint64(std::round(*rate * 100))) + QLatin1Char('%');
}

VColor finRateColor(const FireStats &f)
{
    const auto rate = f.savingsRate();
    // Graded before rounding: a rate of 0.196 reads "20%" but is 19.6 here, so it is warn.
    return rate ? finBand(*rate * 100, 20, 10) : VColor::faint;
}

QString finRateTooltip(const FireStats &f, bool hidden)
{
    // Tested before `hidden`, because this prompt names no amount and stays useful while amounts
    // are hidden.
    if (!f.savingsRate())
        return QStringLiteral("Log income and expenses to see what share you keep");
    if (hidden)
        return kFinAmountsHiddenTip;
    // With 3000 in and 2000 out the kept amount is 1000; the plural "s" is left out for exactly
    // one month.
    return QStringLiteral("Of the ") + Money::fmt(f.income, 2) + QStringLiteral(" that came in over the last ") +
           QString::number(f.months) + QStringLiteral(" month") + (f.months == 1 ? QString() : QStringLiteral("s")) +
           QStringLiteral(", you kept ") + Money::fmt(f.income - f.expense, 2) +
           QStringLiteral(". Money moved into investments counts as kept, not spent.");
}

QString finRunwayText(const FireStats &f)
{
    const auto r = f.runwayMonths();
    return r ? formatRunway(r) : QStringLiteral("\u2014");
}

VColor finRunwayColor(const FireStats &f)
{
    const auto r = f.runwayMonths();
    // Six months or more is ok, three or more is warn, less is err.
    return r ? finBand(*r, 6, 3) : VColor::faint;
}

QString finRunwayTooltip(const FireStats &f, bool hidden)
{
    const auto r = f.runwayMonths();
    if (!r)
        return QStringLiteral("Add your spending to see how long your savings would last");
    if (hidden)
        return kFinAmountsHiddenTip;
    return QStringLiteral("Your ") + Money::fmt(f.savings, 2) + QStringLiteral(" savings would cover about ") +
           formatRunway(r) + QStringLiteral(" at ") + Money::fmt(f.monthlySpending(), 2) +
           QStringLiteral("/mo of spending \u2014 your cushion if income paused.");
}

QString finHouseTooltip(double bought, double paid, double worth, bool hidden)
{
    // A worth of exactly 0 counts as no house entered, whatever the other two values are.
    if (worth == 0)
        return QStringLiteral("Click to add your house: bought for, mortgage paid, worth today");
    if (hidden)
        return kFinAmountsHiddenTip;
    // The gain is today's worth less the price, so 200000 bought and 250000 worth gives 50000; the
    // mortgage paid does not enter into it.
    return QStringLiteral("Bought ") + Money::round(bought) + QStringLiteral(" \u00B7 paid off ") + Money::round(paid) +
           QStringLiteral(" \u00B7 value gain ") + Money::fmt(worth - bought, 2);
}

QList<FinBudgetRow> finBudgetRows(const QMap<QString, double> &budgets, const QMap<QString, double> &spend)
{
    QList<FinBudgetRow> rows;
    // QMap orders by UTF-16 code units: upper case before lower case.
    for (auto it = budgets.cbegin(); it != budgets.cend(); ++it) {
        FinBudgetRow r;
        r.category = it.key();
        r.cap = it.value();
        // A budget without spending gets 0; spending in a category that has no budget gets no row.
        r.spent = spend.value(it.key(), 0);
        // From whole cents, so that spending exactly the cap is a ratio of exactly 1.
        const qint64 cap = toCents(r.cap);
        // The test also prevents a division by zero. A cap of 100.00 with 85.00 spent is 8500 /
        // 10000 = 0.85.
        r.ratio = cap > 0 ? double(toCents(r.spent)) / double(cap) : 0;
        rows << r;
    }
    return rows;
}

VColor finBudgetColor(double ratio)
{
    if (ratio > 1)
        return VColor::err;
    // Both limits belong to the milder colour: exactly 0.85 is still ok, and exactly 1 is warn,
    // not err.
    return ratio > 0.85 ? VColor::warn : VColor::ok;
}

QString finBudgetsJson(const QList<std::pair<QString, double>> &caps)
{
    // Written by hand: QJsonDocument drops the ".0" of whole numbers and reorders the keys.
    QStringList parts;
    for (const auto &[category, cap] : caps) {
        // A one-element array lets Qt do the quoting and escaping; cutting the first and last byte
        // removes the brackets, so ["Food"] becomes "Food" with its quotes. An empty list ends up
        // as {}.
        const QByteArray key = QJsonDocument(QJsonArray{category}).toJson(QJsonDocument::Compact);
        parts << QString::fromUtf8(key.mid(1, key.size() - 2)) + QLatin1Char(':') + finShortestText(cap);
    }
    return QLatin1Char('{') + parts.join(QLatin1Char(',')) + QLatin1Char('}');
}

QString finAprText(double rate) { return finShortestText(rate) + QStringLiteral("% APR"); }

QDate finPayoffMonth(int monthsLeft, const QDate &today)
{
    // Counting from day 1 keeps the day fixed, where 31 January plus one month would be cut to the
    // end of February. From any day in November 2026, 6 months gives 1 May 2027.
    return QDate(today.year(), today.month(), 1).addMonths(monthsLeft);
}

QString finPayoffText(int monthsLeft, const QDate &today)
{
    return QStringLiteral("free ~") +
           QLocale(QLocale::English).toString(finPayoffMonth(monthsLeft, today), QStringLiteral("MMM yyyy"));
}

QString finPaidOffText(const DebtItem &d)
{
    // progress() is a fraction, so 0.404 reads as 40%; the amounts after it give the precise
    // state.
    return QString::number(qint64(std::round(d.progress() * 100))) + QStringLiteral("% paid off (") +
           Money::fmt(d.paidOff(), 2) + QStringLiteral(" of ") + Money::fmt(d.original, 2) + QLatin1Char(')');
}

} // namespace vexo
