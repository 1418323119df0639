// The inventory section without widgets: the snapshot one load reads, the three states of an
// item, the totals, the category list, the filters and the texts of pills, tiles and fields.
#pragma once

#include "core/records/collections.h"
#include "ui/kit/section_loader.h"

#include <QList>
#include <QPair>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

namespace vexo {

enum class InvState { owned, wishlist, sold };
InvState invState(const InventoryItem &item);
// soldFor when sold, boughtFor when owned, price on the wish list.
double invAmount(const InventoryItem &item);

struct InventoryTotals {
    int items = 0;
    int owned = 0;
    double ownedSum = 0;
    int wishlist = 0;
    double wishlistSum = 0;
    int sold = 0;
    double soldSum = 0;
    double profit = 0; // sum of soldFor - boughtFor over sold items
};
InventoryTotals inventoryTotals(const QList<InventoryItem> &items);

// Distinct non-empty categories, by character code, each with its number of items.
QList<QPair<QString, int>> inventoryCategories(const QList<InventoryItem> &items);

struct InventorySnapshot {
    QList<InventoryItem> items; // by name, ignoring case
    // Worked out off the interface thread as the load reads the items.
    InventoryTotals totals;                // inventoryTotals(items)
    QList<QPair<QString, int>> categories; // inventoryCategories(items)
};
QCoro::Task<InventorySnapshot> loadInventorySnapshot();
SectionLoader<InventorySnapshot> inventoryLoader();

struct InventoryFilter {
    std::optional<QString> category; // exact
    std::optional<InvState> state;
    QString search; // lower-cased contains on the name, untrimmed
    bool passes(const InventoryItem &item) const;
};
QList<InventoryItem> filterInventory(const QList<InventoryItem> &items, const InventoryFilter &f);

// An amount in the active currency: "" for 0, two decimals with a fraction, none when whole.
QString invEuro(double amount);

// Pill texts.
QString itemsPillText(const InventoryTotals &t);
QString ownedPillText(const InventoryTotals &t);
QString wishlistPillText(const InventoryTotals &t);
// With the profit part (" (+€25)") only when `withProfit` and the profit is not 0.
QString soldPillText(const InventoryTotals &t, bool withProfit);

// ---- editor ----

// An amount field's text: the stored amount as every money field shows it (moneyFieldText:
// "25.00", "12.3450"), empty for 0.
QString amountFieldText(double amount);

// The sold line of the editor and its colour (ok, err or warn).
struct SoldLine {
    QString text;
    enum Tone { ok, err, warn } tone = warn;
};
SoldLine soldLine(const InventoryItem &stored);

// A store address that may be handed to the system's URL handler: http or https with a host.
bool isWebAddress(const QString &url);

} // namespace vexo
