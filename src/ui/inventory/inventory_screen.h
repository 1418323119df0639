// The Inventory section: what the user owns, wishes for and has sold, as a grid of tiles with
// the totals as pills, filters by category, state and name, and the item editor.
#pragma once

#include "ui/inventory/inventory_data.h"

#include <QUrl>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace vexo {

class ScreenBinding;
class FlowLayout;
class InventoryGridView;
class VFilterChip;
class VMobileFilters;

class InventoryScreen : public QWidget {
    Q_OBJECT
public:
    explicit InventoryScreen(QWidget *parent = nullptr);

    // Replaceable for tests: hands a web address to the system.
    static std::function<bool(const QUrl &)> &urlOpener();

    // ---- state ----
    const InventorySnapshot &snapshot() const { return m_snap; }
    bool loaded() const { return m_loaded; }
    int applied() const { return m_applied; } // snapshots shown so far
    const InventoryFilter &filter() const { return m_filter; }
    QList<InventoryItem> filtered() const { return filterInventory(m_snap.items, m_filter); }
    const InventoryTotals &totals() const { return m_snap.totals; }
    ScreenBinding *binding() const { return m_binding; }

    // ---- actions ----
    void apply(InventorySnapshot s);
    void setCategoryFilter(std::optional<QString> category); // a chip: selects, or clears when selected
    void setStateFilter(std::optional<InvState> state);      // a pill or chip: the same
    void clearFilters();                                     // the items pill and "All"
    void setSearch(const QString &text);
    void openStorePage(const QString &url);
    // The editor for an item, or for a new one; completes when it closes.
    QCoro::Task<> editItem(std::optional<InventoryItem> item);

    // ---- views (tests, screenshots) ----
    InventoryGridView *grid() const { return m_grid; }
    VFilterChip *pill(int i, bool narrow = false) const; // 0 items, 1 owned, 2 wishlist, 3 sold
    QList<VFilterChip *> chips(bool narrow = false) const;
    QLineEdit *searchField(bool narrow = false) const { return narrow ? m_search[1] : m_search[0]; }
    QPushButton *addButton() const { return m_add; }
    VMobileFilters *mobileBar() const { return m_mobileBar; }
    bool isNarrow() const { return m_mobile.value_or(false); }

Q_SIGNALS:
    void snapshotApplied();

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    void refresh();
    void refreshPills();
    void rebuildChips();
    void applyMode(bool mobile);
    QWidget *buildChipHost(int which);

    ScreenBinding *m_binding = nullptr;
    InventorySnapshot m_snap;
    bool m_loaded = false;
    int m_applied = 0;
    InventoryFilter m_filter;
    QList<QPair<QString, int>> m_categories;
    std::optional<bool> m_mobile;

    QWidget *m_wide = nullptr;
    VMobileFilters *m_mobileBar = nullptr;
    VFilterChip *m_pills[2][4] = {};
    FlowLayout *m_chipFlow[2] = {};
    QList<VFilterChip *> m_chips[2];
    QLineEdit *m_search[2] = {};
    QLabel *m_counter = nullptr;
    QPushButton *m_add = nullptr;
    QStackedWidget *m_stack = nullptr;
    QLabel *m_state = nullptr;
    QLabel *m_empty = nullptr;
    InventoryGridView *m_grid = nullptr;
};

} // namespace vexo
