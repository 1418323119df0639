#include "ui/finances/finances_data.h"

#include "core/app_db.h"
#include "core/cents.h"
#include "core/clock.h"
#include "core/ops/finance_month_ops.h"
#include "ui/finances/finances_keys.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

namespace vexo {

double subsMonthlyOf(const QList<Subscription> &subs, const QDate &today)
{
    // Monthly prices and yearly prices in whole cents; the yearly ones are divided once.
    qint64 monthly = 0, yearly = 0;
    for (const Subscription &s : subs) {
        if (!s.activeOn(today))
            continue;
        // The section's own reading of the cycle: anything beginning with "y" is yearly.
        (s.cycle.toLower().startsWith(QLatin1Char('y')) ? yearly : monthly) += toCents(s.price);
    }
    return fromCents(monthly) + fromCents(yearly) / 12;
}

double inventoryValueOf(const QList<InventoryItem> &items)
{
    qint64 cents = 0;
    for (const InventoryItem &i : items) {
        if (i.soldFor > 0)
            continue;
        const bool counts = i.ownedFlag ? *i.ownedFlag : i.boughtFor > 0;
        if (counts)
            cents += toCents(i.price > 0 ? i.price : i.boughtFor);
    }
    return fromCents(cents);
}

QList<double> savingsSeriesOf(const std::optional<QString> &json)
{
    const QString text = json.value_or(QStringLiteral("[]"));
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &err);
    if (err.error != QJsonParseError::NoError || !doc.isArray())
        return {};
    QList<double> out;
    for (const QJsonValue &v : doc.array()) {
        if (!v.isObject())
            return {};
        const QJsonValue x = v.toObject().value(QStringLiteral("v"));
        if (!x.isUndefined() && !x.isNull() && !x.isDouble())
            return {};
        out << x.toDouble(0);
    }
    return out;
}

QMap<QString, double> budgetsOf(const std::optional<QString> &json)
{
    const QString text = json.value_or(QStringLiteral("{}"));
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject())
        return {};
    QMap<QString, double> out;
    const QJsonObject o = doc.object();
    for (auto it = o.begin(); it != o.end(); ++it) {
        if (!it.value().isDouble())
            return {};
        out.insert(it.key(), it.value().toDouble());
    }
    return out;
}

double numberSettingOf(const std::optional<QString> &text)
{
    if (!text)
        return fin::kNumberDefault;
    bool ok = false;
    const double v = QLocale::c().toDouble(text->trimmed(), &ok);
    return ok && std::isfinite(v) ? v : fin::kNumberDefault;
}

std::optional<qint64> profileIdOf(const std::optional<QString> &text, const QList<FinProfile> &profiles)
{
    bool ok = false;
    const qint64 id = text.value_or(fin::kProfileDefault).trimmed().toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    for (const FinProfile &p : profiles)
        if (p.id == id)
            return id;
    return std::nullopt;
}

double houseEquityOf(double worth, double bought, double paid)
{
    return worth != 0 ? fromCents(toCents(worth) - (toCents(bought) - toCents(paid))) : 0;
}

double netWorthOf(double liquid, double inventory, double houseEquity, double debt)
{
    return fromCents(toCents(liquid) + toCents(inventory) + toCents(houseEquity) - toCents(debt));
}

QString profileNameOf(std::optional<qint64> id, const QList<FinProfile> &profiles)
{
    if (id)
        for (const FinProfile &p : profiles)
            if (p.id == id)
                return p.name;
    return QStringLiteral("Personal");
}

QCoro::Task<FinSnapshot> loadFinances(QDate shown)
{
    AppDb &db = AppDb::instance();
    FinSnapshot s;
    const QDateTime now = Clock::current();

    s.carried = co_await ops::materializeRecurring(db, now);
    s.month = QDate(shown.year(), shown.month(), 1);
    s.entries = co_await ops::finEntriesOfMonth(db, s.month);
    s.sums = co_await ops::finMonthSums(db);
    const QList<Subscription> subs = co_await db.subscriptions();
    s.subsMonthly = subsMonthlyOf(subs, now.date());

    const QMap<QString, QString> settings = co_await db.settingsWithPrefix(fin::kPrefix);
    auto setting = [&](const QString &key) -> std::optional<QString> {
        const auto it = settings.constFind(key);
        return it == settings.cend() ? std::nullopt : std::optional<QString>(*it);
    };
    s.savingsSeries = savingsSeriesOf(setting(fin::kSavingsLog));
    s.savings = numberSettingOf(setting(fin::kSavings));
    s.houseBought = numberSettingOf(setting(fin::kHouseBought));
    s.housePaid = numberSettingOf(setting(fin::kHousePaid));
    s.houseWorth = numberSettingOf(setting(fin::kHouseWorth));

    s.inventoryValue = inventoryValueOf(co_await db.inventory());
    s.debts = co_await db.debts();
    qint64 debt = 0;
    for (const DebtItem &d : s.debts)
        debt += toCents(d.remaining);
    s.totalDebt = fromCents(debt);

    NetWorthSnapshot month;
    month.month = now.date().toString(QStringLiteral("yyyy-MM"));
    month.liquid = s.savings;
    month.inventory = s.inventoryValue;
    month.houseEquity = houseEquityOf(s.houseWorth, s.houseBought, s.housePaid);
    month.debt = s.totalDebt;
    const ops::SnapshotRefresh snaps = co_await ops::refreshNetWorthSnapshot(db, month);
    for (const NetWorthSnapshot &n : snaps.snapshots)
        s.netWorthSeries << netWorthOf(n.liquid, n.inventory, n.houseEquity, n.debt);

    s.profiles = co_await db.finProfiles();
    s.profileId = profileIdOf(setting(fin::kProfile), s.profiles);
    s.budgets = budgetsOf(setting(fin::kBudgets));
    co_return s;
}

FinView deriveFinView(const FinSnapshot &s, std::optional<qint64> profileId, const QDate &month,
                      const std::optional<QString> &kindFilter, const QDateTime &now)
{
    FinView v;
    v.profileName = profileNameOf(profileId, s.profiles);
    v.personal = !profileId;
    v.subs = v.personal ? s.subsMonthly : 0;
    const int y = month.year(), m = month.month();
    // The trend and the twelve-month figures run up to today's month, whatever month is shown.
    const int nowIndex = now.date().year() * 12 + now.date().month() - 1;
    const int firstIndex = nowIndex - 11;
    static const QLocale english(QLocale::English);
    for (int i = 0; i < 12; ++i) {
        const int idx = firstIndex + i;
        v.trend << FinTrendMonth{english.toString(QDate(idx / 12, idx % 12 + 1, 1), QStringLiteral("MMM")), 0, 0};
    }
    // Every sum in whole cents; turned back into amounts once at the end.
    bool monthsWithData[12] = {};
    qint64 trendIncome[12] = {}, trendExpense[12] = {};
    qint64 income = 0, expense = 0, invested = 0, fireIncome = 0, fireExpense = 0;
    QMap<QString, qint64> spend;
    for (const FinMonthSum &sum : s.sums) {
        if (sum.profileId != profileId)
            continue;
        const QDate d = sum.month;
        const bool isIncome = sum.kind == fin::kIncome, isExpense = sum.kind == fin::kExpense;
        const int slot = d.year() * 12 + d.month() - 1 - firstIndex;
        if ((isIncome || isExpense) && slot >= 0 && slot < 12) {
            (isIncome ? trendIncome[slot] : trendExpense[slot]) += sum.cents;
            (isIncome ? fireIncome : fireExpense) += sum.cents;
            monthsWithData[slot] = true;
        }
        if (d.year() != y || d.month() != m)
            continue;
        if (isIncome)
            income += sum.cents;
        else if (isExpense) {
            expense += sum.cents;
            const QString cat = sum.category.trimmed();
            spend[cat.isEmpty() ? QStringLiteral("Other") : cat] += sum.cents;
        } else if (sum.kind == fin::kInvestment)
            invested += sum.cents;
    }
    for (const FinEntry &e : s.entries) {
        const QDate d = e.date.date();
        if (e.profileId == profileId && d.year() == y && d.month() == m && (!kindFilter || e.kind == *kindFilter))
            v.month << e;
    }
    for (int i = 0; i < 12; ++i) {
        v.trend[i].income = fromCents(trendIncome[i]);
        v.trend[i].expense = fromCents(trendExpense[i]);
    }
    for (auto it = spend.cbegin(); it != spend.cend(); ++it)
        v.spendByCategory.insert(it.key(), fromCents(it.value()));
    // The same figures as FireStats::computeAt, gathered in the one pass over the sums.
    for (bool has : monthsWithData)
        v.fire.months += has ? 1 : 0;
    v.fire.income = fromCents(fireIncome);
    v.fire.expense = fromCents(fireExpense + toCents(v.subs) * v.fire.months);
    v.fire.savings = s.savings;
    v.income = fromCents(income);
    v.expense = fromCents(expense);
    v.invested = fromCents(invested);
    v.net = fromCents(income - expense - toCents(v.subs));
    return v;
}

} // namespace vexo
