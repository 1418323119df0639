// Amounts for display: one currency the user picks (nothing is converted), and a switch that
// hides every amount on screen while sharing it.
#pragma once

#include "core/observable.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <qcoro/qcorotask.h>

namespace vexo {

namespace settings {
class Stored;
} // namespace settings

struct Currency {
    QString code; // ISO 4217, stored in the setting "currency"
    QString symbol;
    QString name;
    bool symbolAfter = false; // "1 234,50 kr" rather than "€1,234.50"
    int decimals = 2;
    QString group;   // thousands separator; empty means none
    QString decimal; // decimal separator

    QString toString() const; // "EUR (€)"
    bool operator==(const Currency &) const = default;
};

class Money {
public:
    // The 46 currencies in picker order; the first is the default.
    static const QList<Currency> &currencies();
    // The row whose code matches exactly, else the first row.
    static const Currency &byCode(const QString &code);
    static const Currency &byCode(const std::optional<QString> &code);

    static const Currency &active();
    // Watched by every view that shows an amount: advances on a new currency or a new hiding.
    static ObservableInt &changed();
    // True while amounts are hidden; the amount views blur themselves while it holds.
    static ObservableValue &hidden();
    static bool isHidden();

    // Start-up: the stored currency and the stored hiding.
    static QCoro::Task<> load();
    // The same from rows already read (start-up reads them with others in one job).
    static QStringList loadKeys();
    static void load(const settings::Stored &read);
    static QCoro::Task<> set(Currency currency);
    static QCoro::Task<> setHidden(bool hide);
    // What the hide button does when pressed.
    static QCoro::Task<> toggleHidden();

    static QString fmt(double amount, std::optional<int> decimals = std::nullopt);
    static QString fmtWith(const Currency &c, double amount, std::optional<int> decimals = std::nullopt);
    static QString round(double amount) { return fmt(amount, 0); }
    static QString label(const QString &text); // "Price (€)"

    // Tests: back to the state before load (first row, amounts shown).
    static void _reset();
};

} // namespace vexo
