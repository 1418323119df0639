/*
 * Reads everything the section shows into one FinSnapshot and derives from it the figures for one
 * book, month and kind. loadFinances awaits the reads and hands the stored texts to small parsers
 * that answer malformed input with an empty result. deriveFinView then works on the snapshot
 * alone, without the database, so another book or kind needs no new read. Sums are added in whole
 * cents and turned back into doubles at the end. financesLoader ties the load to the tables and
 * settings whose changes concern it.
 */
#include "ui/finances/finances_data.h"

#include "core/app_db.h"
#include "core/cents.h"
#include "core/clock.h"
#include "core/ops/collection_ops.h"
#include "core/ops/finance_month_ops.h"
#include "core/ops/finance_ops.h"
#include "core/records/finance_rules.h"
#include "core/settings/finance_settings.h"
#include "core/settings/setting_store.h"
#include "core/tables.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

namespace vexo {

double inventoryValueOf(const QList<InventoryItem> &items)
{
    qint64 cents = 0;
    for (const InventoryItem &i : items) {
        // A sale price above zero takes the item out of the inventory, whatever its owned flag
        // says.
        if (i.soldFor > 0)
            continue;
        // A set flag decides, even when it is false; without one, a purchase price above zero
        // counts as owned. With no flag, boughtFor 0 and price 50 the item adds nothing; with the
        // flag true it adds 50.
        const bool counts = i.ownedFlag ? *i.ownedFlag : i.boughtFor > 0;
        if (counts)
            cents += toCents(i.price > 0 ? i.price : i.boughtFor);
    }
    return fromCents(cents);
}

namespace {
// The section's settings, read at once.
QStringList finSettingKeys()
{
    return {fin::kSavings.name(),    fin::kSavingsLog.name(), fin::kHouseBought.name(), fin::kHousePaid.name(),
            fin::kHouseWorth.name(), fin::kBudgets.name(),    fin::kProfile.name()};
}
} // namespace

QList<double> savingsSeriesOf(const QString &json)
{
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(json.toUtf8(), &err);
    if (err.error != QJsonParseError::NoError || !doc.isArray())
        return {};
    QList<double> out;
    for (const QJsonValue &v : doc.array()) {
        // One bad element discards the whole series, so a damaged log never shows as a shortened
        // curve.
        if (!v.isObject())
            return {};
        const QJsonValue x = v.toObject().value(QStringLiteral("v"));
        // A missing or null v passes and becomes 0 below, while text or a boolean rejects the
        // list: [{"v":5},{}] gives 5 and 0, [{"v":"5"}] gives nothing.
        if (!x.isUndefined() && !x.isNull() && !x.isDouble())
            return {};
        out << x.toDouble(0);
    }
    return out;
}

QMap<QString, double> budgetsOf(const QString &json)
{
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(json.toUtf8(), &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject())
        return {};
    QMap<QString, double> out;
    const QJsonObject o = doc.object();
    for (auto it = o.begin(); it != o.end(); ++it) {
        // Stricter than the savings log: null is rejected here too, and one bad amount drops all
        // budgets.
        if (!it.value().isDouble())
            return {};
        out.insert(it.key(), it.value().toDouble());
    }
    return out;
}

std::optional<qint64> profileIdOf(const QString &text, const QList<FinProfile> &profiles)
{
    bool ok = false;
    const qint64 id = text.trimmed().toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    // A number alone is not enough. The id of a profile that no longer exists gives none, so the
    // section falls back to Personal instead of an empty book.
    for (const FinProfile &p : profiles)
        if (p.id == id)
            return id;
    return std::nullopt;
}

double houseEquityOf(double worth, double bought, double paid)
{
    // Worth less what is still owed: worth 300000, bought 250000 and paid 100000 give 300000 -
    // 150000 = 150000. A worth of zero gives 0, not the open debt as a negative equity.
    return worth != 0 ? fromCents(toCents(worth) - (toCents(bought) - toCents(paid))) : 0;
}

double netWorthOf(double liquid, double inventory, double houseEquity, double debt)
{
    return fromCents(toCents(liquid) + toCents(inventory) + toCents(houseEquity) - toCents(debt));
}

QString profileNameOf(std::optional<qint64> id, const QList<FinProfile> &profiles)
{
    // An id that is not in the list gets the same name as no id.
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

FinSumsQuery finMonthQuery(const QDate &month)
{
    const QDateTime first = monthStart(month);
    return {first, first.addMonths(1), true, false, true};
}

QCoro::Task<FinSnapshot> loadFinances(QDate shown)
{
    AppDb &db = AppDb::instance();
    FinSnapshot s;
    const QDateTime now = Clock::current();
    // The default argument is an invalid date and means the current month. Every other date is cut
    // to the first of its month, the form deriveFinView compares with.
    s.month = monthStart(shown.isValid() ? shown : now.date()).date();

    // This has to run before the entries and sums are read, or the copies it saves would be
    // missing from this load's figures.
    s.carried = co_await ops::materializeRecurring(db, now);
    // One month of entries and the sums of the figures, not every entry: what the section shows.
    s.entries = co_await ops::finEntriesBetween(db, QDateTime(s.month, QTime(0, 0)),
                                                QDateTime(s.month.addMonths(1), QTime(0, 0)));
    // The month's figures are those of the entries just read: summed on the thread pool while
    // the store sums the twelve months, instead of the store walking the month a second time.
    auto window = ops::finSums(db, fireWindow(now));
    // The lambda holds its own entries, so the worker thread never touches s. QList is implicitly
    // shared, which makes this a reference count and not a copy of the rows.
    auto categories = offUiThread([entries = s.entries, q = finMonthQuery(s.month)] { return finSumsOf(entries, q); });
    s.monthCategories = co_await std::move(categories);
    s.monthSums = co_await std::move(window);
    s.subs = SubscriptionCosts::of(co_await ops::subscriptions(db), now.date());

    const settings::Stored stored = co_await settings::getAll(finSettingKeys());
    s.savingsSeries = savingsSeriesOf(stored.get(fin::kSavingsLog));
    s.savings = stored.get(fin::kSavings);
    s.houseBought = stored.get(fin::kHouseBought);
    s.housePaid = stored.get(fin::kHousePaid);
    s.houseWorth = stored.get(fin::kHouseWorth);

    s.inventoryValue = inventoryValueOf(co_await ops::inventory(db));
    s.debts = co_await ops::debts(db);
    qint64 debt = 0;
    for (const DebtItem &d : s.debts)
        debt += toCents(d.remaining);
    s.totalDebt = fromCents(debt);

    NetWorthSnapshot month;
    // Taken from today and not from s.month: savings, inventory and debts are current values, so
    // they belong to today's month even while an older one is shown.
    month.month = now.date().toString(QStringLiteral("yyyy-MM"));
    month.liquid = s.savings;
    month.inventory = s.inventoryValue;
    month.houseEquity = houseEquityOf(s.houseWorth, s.houseBought, s.housePaid);
    month.debt = s.totalDebt;
    const ops::SnapshotRefresh snaps = co_await ops::refreshNetWorthSnapshot(db, month);
    for (const NetWorthSnapshot &n : snaps.snapshots)
        s.netWorthSeries << netWorthOf(n.liquid, n.inventory, n.houseEquity, n.debt);

    // The profiles come first because profileIdOf accepts only an id found in them.
    s.profiles = co_await ops::finProfiles(db);
    s.profileId = profileIdOf(stored.get(fin::kProfile), s.profiles);
    s.budgets = budgetsOf(stored.get(fin::kBudgets));
    co_return s;
}

FinView deriveFinView(const FinSnapshot &s, std::optional<qint64> profileId, const QDate &month,
                      const std::optional<QString> &kindFilter, const QDateTime &now)
{
    FinView v;
    v.profileName = profileNameOf(profileId, s.profiles);
    v.personal = !profileId;
    v.subs = v.personal ? s.subs.perMonth() : 0;
    // The trend and the twelve-month figures run up to today's month, whatever month is shown.
    const int nowIndex = now.date().year() * 12 + now.date().month() - 1;
    // Months count as year * 12 + month - 1, so a span over a year's end is plain subtraction. For
    // March 2025 the index is 24302 and the first one 24291; 24291 / 12 is 2024 and 24291 % 12 is
    // 3, plus 1 makes April 2024.
    const int firstIndex = nowIndex - 11;
    static const QLocale english(QLocale::English);
    for (int i = 0; i < 12; ++i) {
        const int idx = firstIndex + i;
        v.trend << FinTrendMonth{english.toString(QDate(idx / 12, idx % 12 + 1, 1), QStringLiteral("MMM")), 0, 0};
    }
    QList<FinSum> window;
    for (const FinSum &sum : s.monthSums) {
        // Slot 0 is the oldest month and 11 today's. The amounts are assigned below, not added,
        // which relies on one sum per book and month.
        const int slot = sum.year * 12 + sum.month - 1 - firstIndex;
        if (sum.profileId != profileId || slot < 0 || slot >= 12)
            continue;
        window << sum;
        // The trend sets income against expenses; investments are not part of it.
        v.trend[slot].income = fromCents(sum.cents.income);
        v.trend[slot].expense = fromCents(sum.cents.expense);
    }
    v.fire = fireStatsOf(window, profileId, s.savings, v.subs);

    // The month's figures: each kind on its own, and the expenses by category for the budgets.
    FinCents m;
    QMap<QString, qint64> spend;
    // While another month is still being read, the snapshot holds the old one; its sums are then
    // left out and the month's figures stay zero.
    if (monthStart(month).date() == s.month) {
        for (const FinSum &sum : s.monthCategories) {
            if (sum.profileId != profileId)
                continue;
            m += sum.cents;
            if (sum.cents.expense != 0)
                spend[sum.category.isEmpty() ? QStringLiteral("Other") : sum.category] += sum.cents.expense;
        }
    }
    for (auto it = spend.cbegin(); it != spend.cend(); ++it)
        v.spendByCategory.insert(it.key(), fromCents(it.value()));
    v.income = fromCents(m.income);
    v.expense = fromCents(m.expense);
    v.invested = fromCents(m.invested);
    // Investments do not lower the net; a month of subscriptions does, for Personal only.
    v.net = v.personal ? s.subs.monthLeft(m.net()) : fromCents(m.net());

    const qsizetype n = s.entries.size();
    for (qsizetype i = 0; i < n; ++i) {
        const FinEntry &e = s.entries.at(i);
        if (e.profileId != profileId)
            continue;
        // Positions in this snapshot's entries, usable only together with it. They ignore the kind
        // filter, so the CSV export of a month that walks them contains every kind.
        v.prof << i;
        if (sameMonth(e.date, QDateTime(month, QTime(0, 0))) && (!kindFilter || e.kind == *kindFilter))
            v.month << e;
    }
    return v;
}

// The month function is called at each load, not once here, so a reload reads the month on show at
// that time.
SectionLoader<FinSnapshot> financesLoader(std::function<QDate()> month)
{
    QStringList reads{table::kFinEntries, table::kFinProfiles, table::kSubscriptions,
                      table::kInventory,  table::kDebts,       table::kNetWorthSnapshots};
    // The same key list feeds the load, so a key added there is watched as well.
    for (const QString &key : finSettingKeys())
        reads << settings::changeOf(key);
    // The month's carry-over and the twelve months of figures follow the day.
    return {reads, true, [month = std::move(month)](LiveReload::Ticket) { return loadFinances(month()); }};
}

} // namespace vexo
