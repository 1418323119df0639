/*
 * Works out the figures and texts of the inventory section. A load reads the items, then derives
 * totals and categories from that same list off the interface thread, so the three parts of a
 * snapshot agree. invState is the one place that decides an item's state; amounts, totals and the
 * state filter all go through it. The pill texts are then built from the totals, while soldLine
 * and amountFieldText serve the editor from stored values.
 */
#include "ui/inventory/inventory_data.h"

#include "core/amount.h"
#include "core/app_db.h"
#include "core/cents.h"
#include "core/count_text.h"
#include "core/money.h"
#include "core/ops/collection_ops.h"
#include "core/tables.h"
#include "ui/kit/us_locale.h"

#include <QMap>
#include <QUrl>
#include <cmath>

namespace vexo {

QCoro::Task<InventorySnapshot> loadInventorySnapshot()
{
    QList<InventoryItem> items = co_await ops::inventory(AppDb::instance());
    auto counting = offUiThread([items = std::move(items)] {
        return InventorySnapshot{items, inventoryTotals(items), inventoryCategories(items)};
    });
    co_return co_await std::move(counting);
}

InvState invState(const InventoryItem &item)
{
    // The sale is tested first, so an item with both a purchase and a sale price counts as sold
    // only. A sale price of 0 means not sold.
    if (item.soldFor > 0)
        return InvState::sold;
    return item.owned() ? InvState::owned : InvState::wishlist;
}

double invAmount(const InventoryItem &item)
{
    switch (invState(item)) {
    case InvState::sold:
        return item.soldFor;
    case InvState::owned:
        return item.boughtFor;
    case InvState::wishlist:
        return item.price;
    }
    return 0;
}

InventoryTotals inventoryTotals(const QList<InventoryItem> &items)
{
    InventoryTotals t;
    t.items = int(items.size());
    // Each amount is turned into whole cents before adding, so rounding errors cannot pile up: ten
    // items at 0.10 come to exactly 1.00, where adding doubles gives 0.9999999999999999.
    qint64 owned = 0, wished = 0, sold = 0, profit = 0; // cents
    for (const InventoryItem &i : items) {
        switch (invState(i)) {
        case InvState::sold:
            ++t.sold;
            sold += toCents(i.soldFor);
            // Bought for 20 and sold for 45 adds 2500 cents; a loss subtracts. An item without a
            // purchase price adds its whole sale price here, whereas soldLine shows no profit for
            // it.
            profit += toCents(i.soldFor) - toCents(i.boughtFor);
            break;
        case InvState::owned:
            ++t.owned;
            owned += toCents(i.boughtFor);
            break;
        case InvState::wishlist:
            ++t.wishlist;
            wished += toCents(i.price);
            break;
        }
    }
    t.ownedSum = fromCents(owned);
    t.wishlistSum = fromCents(wished);
    t.soldSum = fromCents(sold);
    t.profit = fromCents(profit);
    return t;
}

QList<QPair<QString, int>> inventoryCategories(const QList<InventoryItem> &items)
{
    // QMap orders QString keys by UTF-16 code units: upper case before lower case.
    QMap<QString, int> counts;
    // A category seen for the first time starts at 0 through operator[]; items without one are
    // left out of the list.
    for (const InventoryItem &i : items)
        if (!i.category.isEmpty())
            ++counts[i.category];
    QList<QPair<QString, int>> out;
    out.reserve(counts.size());
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        out.append({it.key(), it.value()});
    return out;
}

bool InventoryFilter::passes(const InventoryItem &item) const
{
    // An unset filter lets everything through, and the set ones must all match. A category set to
    // the empty string is still a filter: it finds the items without a category.
    if (category && item.category != *category)
        return false;
    if (state && invState(item) != *state)
        return false;
    return search.isEmpty() || item.name.toLower().contains(search.toLower());
}

QList<InventoryItem> filterInventory(const QList<InventoryItem> &items, const InventoryFilter &f)
{
    // Without filters the list is handed back as it is; Qt shares its data, so no items are
    // copied.
    if (!f.category && !f.state && f.search.isEmpty())
        return items;
    QList<InventoryItem> out;
    for (const InventoryItem &i : items)
        if (f.passes(i))
            out.append(i);
    return out;
}

QString invEuro(double amount)
{
    // No decimals means there is nothing to show; pillText relies on the empty text to leave out
    // its dot.
    const auto decimals = InventoryItem::euroDecimals(amount);
    return decimals ? Money::fmt(amount, *decimals) : QString();
}

QString itemsPillText(const InventoryTotals &t)
{
    return countText(t.items, QStringLiteral("item"), QStringLiteral("items"));
}

namespace {

// "3 owned · €120": the sum after a dot only when there is one to show ("0 wishlist", not "0 wishlist ·").
QString pillText(qint64 count, const QString &what, double sum)
{
    const QString amount = invEuro(sum);
    return groupedCount(count) + QLatin1Char(' ') + what +
           (amount.isEmpty() ? QString() : QStringLiteral(" \u00B7 ") + amount);
}

} // namespace

QString ownedPillText(const InventoryTotals &t) { return pillText(t.owned, QStringLiteral("owned"), t.ownedSum); }

QString wishlistPillText(const InventoryTotals &t)
{
    return pillText(t.wishlist, QStringLiteral("wishlist"), t.wishlistSum);
}

QString soldPillText(const InventoryTotals &t, bool withProfit)
{
    QString s = pillText(t.sold, QStringLiteral("sold"), t.soldSum);
    // The sign is written here and the amount passed without it, so a loss of 25 puts the minus
    // before the currency.
    if (withProfit && t.profit != 0)
        s += (t.profit > 0 ? QStringLiteral(" (+") : QStringLiteral(" (-")) + invEuro(std::abs(t.profit)) +
             QLatin1Char(')');
    return s;
}

// Infinities and NaN leave the field empty, like 0; NaN does not equal 0, so it needs the second
// test.
QString amountFieldText(double amount)
{
    // Negative amounts are kept too: an unchanged save must not turn them into 0.
    if (amount == 0 || !std::isfinite(amount))
        return {};
    return moneyFieldText(amount);
}

SoldLine soldLine(const InventoryItem &stored)
{
    SoldLine line;
    line.text = QStringLiteral("Sold");
    if (stored.soldAt)
        line.text += QStringLiteral(" on ") + dayText(stored.soldAt->date());
    // Without a purchase price there is no profit to state, and the tone stays at its default,
    // warn.
    if (stored.boughtFor > 0) {
        const double profit = stored.soldFor - stored.boughtFor;
        if (profit > 0)
            line.text += QStringLiteral("  \u00B7  profit +") + invEuro(profit);
        else if (profit < 0)
            line.text += QStringLiteral("  \u00B7  profit \u2212") + invEuro(-profit);
        else
            line.text += QStringLiteral("  \u00B7  no profit");
        // Breaking even counts as ok. Bought for 20 and sold for 15 reads as a profit of minus 5
        // in the err tone.
        line.tone = profit < 0 ? SoldLine::err : SoldLine::ok;
    }
    return line;
}

bool isWebAddress(const QString &url)
{
    // Strict mode refuses malformed addresses instead of repairing them. A name typed without a
    // scheme parses as a relative path with no host and is refused too.
    const QUrl u(url.trimmed(), QUrl::StrictMode);
    if (!u.isValid() || u.host().isEmpty())
        return false;
    const QString scheme = u.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

SectionLoader<InventorySnapshot> inventoryLoader()
{
    // The ticket is not used: every load reads the inventory afresh.
    return {{table::kInventory}, false, [](LiveReload::Ticket) { return loadInventorySnapshot(); }};
}

} // namespace vexo
