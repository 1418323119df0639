// Money records (entries, business profiles, debts, net-worth snapshots, subscriptions) and the
// figures computed from them. Amounts are plain numbers in the user's currency.
#pragma once

#include "core/clock.h"
#include "core/records/tone.h"
#include "core/sqlite.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <optional>

namespace vexo {

struct FinEntry {
    std::optional<qint64> id;
    QString title;
    QString kind = QStringLiteral("Income"); // "Income", "Expense", "Investment"
    QString category;
    double amount = 0; // positive; the kind gives the direction
    QDateTime date = Clock::current();
    QString notes;
    bool recurring = false;
    std::optional<qint64> profileId;
    QString invoicePath;

    static ToneColor kindColor(const QString &kind);

    QVariantMap toRow() const;
    static FinEntry fromRow(const Row &r);
};

struct FinProfile {
    std::optional<qint64> id;
    QString name;
    quint32 colorValue = 0xFF4EA7E7;
    int sortOrder = 0;

    QVariantMap toRow() const;
    static FinProfile fromRow(const Row &r);
};

struct DebtItem {
    std::optional<qint64> id;
    QString name;
    QString kind = QStringLiteral("Other");
    double original = 0;
    double remaining = 0;
    double rate = 0; // yearly, percent
    double monthlyPayment = 0;
    QString notes;
    QJsonArray log; // {"d": moment, "v": remaining after the change}

    double paidOff() const;
    double progress() const;
    // Months until paid off; none when the payment never covers the interest.
    std::optional<int> monthsLeft() const;

    QVariantMap toRow() const;
    static DebtItem fromRow(const Row &r);
};

struct NetWorthSnapshot {
    std::optional<qint64> id;
    QString month; // "yyyy-MM"
    double liquid = 0;
    double inventory = 0;
    double houseEquity = 0;
    double debt = 0;

    QVariantMap toRow() const;
    static NetWorthSnapshot fromRow(const Row &r);
};

struct Subscription {
    std::optional<qint64> id;
    QString name;
    double price = 0;
    QString cycle = QStringLiteral("Monthly"); // "Yearly"; see cycleMonthsOf
    QString category;
    QString status = QStringLiteral("Active"); // "Active", "Paused", "Cancelled"
    std::optional<QDateTime> startDate;
    bool willNotRenew = false;
    std::optional<QDateTime> endDate;
    QString url;
    QString notes;

    // Months from one payment to the next, the one reading of `cycle` for payments and costs:
    // 12 when it begins with "y" in any case ("Yearly", "yearly", "Y"), 3 for "Quarterly" in any
    // case, else 1.
    static int cycleMonthsOf(const QString &cycle);
    bool yearly() const { return cycleMonthsOf(cycle) == 12; }
    // Against the process clock's today.
    bool ended() const;
    bool active() const;
    std::optional<int> daysLeft() const;
    // The same, against a given day.
    bool endedOn(const QDate &today) const;
    bool activeOn(const QDate &today) const;
    std::optional<QDate> nextPaymentOn(const QDate &today) const;
    std::optional<int> daysLeftOn(const QDate &today) const;
    // Days from `today` to a next payment already worked out (nextPaymentOn of the same day).
    static std::optional<int> daysLeftTo(const std::optional<QDate> &next, const QDate &today);

    double monthlyCost() const { return price / cycleMonthsOf(cycle); }
    double yearlyCost() const { return price * (12 / cycleMonthsOf(cycle)); }

    // The walk to the next payment stops after this many cycles.
    static constexpr int kMaxCycles = 1200;
    // One cycle on from `date`; the day is clamped to the target month's length.
    static QDate addCycle(const QDate &date, bool yearly);

    QVariantMap toRow() const;
    static Subscription fromRow(const Row &r);
    // fromRow, for a read of many rows: the moments (by their stored text) that other rows of
    // the read already gave are taken from `moments` instead of being parsed again.
    using Moments = QHash<QString, std::optional<QDateTime>>;
    static Subscription fromRowWith(const Row &r, Moments &moments);
};

// Twelve-month income and spending, and how long the savings last.
struct FireStats {
    double income = 0;
    double expense = 0;
    int months = 0; // months of the window that have income or expense entries
    double savings = 0;

    std::optional<double> savingsRate() const;
    double monthlySpending() const;
    std::optional<double> runwayMonths() const;
    // The figures are made from the store's sums of the window (fireStatsOf, core/ops/fin_sums.h).
};

// What the active subscriptions cost together, by their cycles (Subscription::cycleMonthsOf).
// Kept as the exact yearly cost in whole cents: a month is that divided by 12 once, so yearly
// prices add up without a remainder piling up.
struct SubscriptionCosts {
    qint64 perYearCents = 0;
    int active = 0;

    static SubscriptionCosts of(const QList<Subscription> &subs, const QDate &today);
    double perMonth() const;
    double perYear() const;
    // `cents` less one month of the costs, divided once at the end: equal amounts leave exactly 0.
    double monthLeft(qint64 cents) const;
};

// "∞", "1.5 yr", "3 mo".
QString formatRunway(std::optional<double> months);

} // namespace vexo
