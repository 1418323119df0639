// The words and colour steps of the finance figures (savings rate, runway, house, debts), kept
// apart from the tiles that show them so that tests read them directly.
#pragma once

#include "core/records/finance.h"
#include "ui/kit/theme.h"

#include <QDate>
#include <QList>
#include <QMap>
#include <QString>
#include <optional>

namespace vexo {

// ok at or above `high`, warn at or above `low`, else err.
VColor finBand(double value, double high, double low);

// "67%" (halves away from zero) or "—"; the band of the unrounded rate, faint without one. The
// tooltips that name amounts (`hidden`: amounts are hidden) give the hidden-amounts text instead.
QString finRateText(const FireStats &f);
VColor finRateColor(const FireStats &f);
// A tooltip that holds an amount says only this while amounts are hidden.
inline const QString kFinAmountsHiddenTip = QStringLiteral("Amounts hidden \u2014 click the eye to show them");

QString finRateTooltip(const FireStats &f, bool hidden);
QString finRunwayText(const FireStats &f);
VColor finRunwayColor(const FireStats &f);
QString finRunwayTooltip(const FireStats &f, bool hidden);

// The house tile's label and tooltip (`hidden`: amounts are hidden).
QString finHouseTooltip(double bought, double paid, double worth, bool hidden);

// One budget bar: spent of the cap in the month; ratio 0 when the cap is not above 0.
struct FinBudgetRow {
    QString category;
    double spent = 0, cap = 0, ratio = 0;
    bool operator==(const FinBudgetRow &) const = default;
};
// Every budget, in character-code order of the category.
QList<FinBudgetRow> finBudgetRows(const QMap<QString, double> &budgets, const QMap<QString, double> &spend);
// err above the cap, warn above 85 %, else ok.
VColor finBudgetColor(double ratio);
// The budgets as stored: a JSON object in the given order, whole numbers with ".0".
QString finBudgetsJson(const QList<std::pair<QString, double>> &caps);

// "5.0% APR".
QString finAprText(double rate);
// The first day of the month `monthsLeft` after today's month.
QDate finPayoffMonth(int monthsLeft, const QDate &today);
// "free ~May 2027".
QString finPayoffText(int monthsLeft, const QDate &today);
// "40% paid off (400.00 of 1000.00)".
QString finPaidOffText(const DebtItem &d);

} // namespace vexo
