#include "ui/finances/finances_data.h"

#include "core/app_db.h"
#include "core/cents.h"
#include "core/clock.h"
#include "core/ops/collection_ops.h"
#include "core/ops/finance_month_ops.h"
#include "core/ops/finance_ops.h"
#include "ui/finances/finances_keys.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <tuple>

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

namespace {
// The first moment of the month `d` is in.
QDateTime monthStart(const QDate &d) { return QDateTime(QDate(d.year(), d.month(), 1), QTime(0, 0)); }
} // namespace

QList<FinMonthSum> finMonthSumsOf(const QList<FinEntry> &entries, const QDateTime &from, const QDateTime &to)
{
    QMap<std::tuple<qint64, int, int>, FinMonthSum> sums;
    for (const FinEntry &e : entries) {
        const bool income = e.kind == fin::kIncome;
        if ((!income && e.kind != fin::kExpense) || e.date < from || e.date >= to)
            continue;
        FinMonthSum &m = sums[{e.profileId.value_or(-1), e.date.date().year(), e.date.date().month()}];
        m.profileId = e.profileId;
        m.year = e.date.date().year();
        m.month = e.date.date().month();
        // Through cents, as the store sums them.
        double &sum = income ? m.income : m.expense;
        sum = fromCents(toCents(sum) + toCents(e.amount));
        ++m.entries;
    }
    return sums.values();
}

QCoro::Task<FinSnapshot> loadFinances(QDate shown)
{
    AppDb &db = AppDb::instance();
    FinSnapshot s;
    const QDateTime now = Clock::current();
    s.month = monthStart(shown.isValid() ? shown : now.date()).date();

    s.carried = co_await ops::materializeRecurring(db, now);
    // One month of entries and twelve months of sums, not every entry: what the section shows.
    s.entries = co_await ops::finEntriesBetween(db, QDateTime(s.month, QTime(0, 0)),
                                                QDateTime(s.month.addMonths(1), QTime(0, 0)));
    const QDateTime thisMonth = monthStart(now.date());
    s.monthSums = co_await ops::finMonthSums(db, thisMonth.addMonths(-11), thisMonth.addMonths(1));
    const QList<Subscription> subs = co_await ops::subscriptions(db);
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

    s.inventoryValue = inventoryValueOf(co_await ops::inventory(db));
    s.debts = co_await ops::debts(db);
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

    s.profiles = co_await ops::finProfiles(db);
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
    for (const FinMonthSum &sum : s.monthSums) {
        const int slot = sum.year * 12 + sum.month - 1 - firstIndex;
        if (sum.profileId != profileId || slot < 0 || slot >= 12)
            continue;
        const qint64 in = toCents(sum.income), out = toCents(sum.expense);
        trendIncome[slot] += in;
        trendExpense[slot] += out;
        fireIncome += in;
        fireExpense += out;
        monthsWithData[slot] = monthsWithData[slot] || sum.entries > 0;
    }
    const qsizetype n = s.entries.size();
    for (qsizetype i = 0; i < n; ++i) {
        const FinEntry &e = s.entries.at(i);
        if (e.profileId != profileId)
            continue;
        v.prof << i;
        const QDate d = e.date.date();
        const bool isIncome = e.kind == fin::kIncome, isExpense = e.kind == fin::kExpense;
        const qint64 cents = toCents(e.amount);
        if (d.year() != y || d.month() != m)
            continue;
        if (isIncome)
            income += cents;
        else if (isExpense) {
            expense += cents;
            const QString cat = e.category.trimmed();
            spend[cat.isEmpty() ? QStringLiteral("Other") : cat] += cents;
        } else if (e.kind == fin::kInvestment)
            invested += cents;
        if (!kindFilter || e.kind == *kindFilter)
            v.month << e;
    }
    for (int i = 0; i < 12; ++i) {
        v.trend[i].income = fromCents(trendIncome[i]);
        v.trend[i].expense = fromCents(trendExpense[i]);
    }
    for (auto it = spend.cbegin(); it != spend.cend(); ++it)
        v.spendByCategory.insert(it.key(), fromCents(it.value()));
    // The same figures as FireStats::computeAt, from the months' sums.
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

SectionLoader<FinSnapshot> financesLoader(std::function<QDate()> month)
{
    QStringList reads{QStringLiteral("fin_entries"),   QStringLiteral("fin_profiles"),
                      QStringLiteral("subscriptions"), QStringLiteral("inventory"),
                      QStringLiteral("debts"),         QStringLiteral("net_worth_snapshots")};
    for (const QString &key : {fin::kSavings, fin::kSavingsLog, fin::kHouseBought, fin::kHousePaid, fin::kHouseWorth,
                               fin::kBudgets, fin::kProfile})
        reads << QStringLiteral("settings/") + key;
    // The month's carry-over and the twelve months of figures follow the day.
    return {reads, true, [month = std::move(month)](LiveReload::Ticket) { return loadFinances(month()); }};
}

} // namespace vexo
