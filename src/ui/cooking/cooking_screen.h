// The Cooking section: the recipe book as a grid of cards filtered by category and title, the
// unit system, the recipe view that scales and converts, the recipe editor and the shopping
// list that the dashboard shares.
#pragma once

#include "ui/cooking/cooking_data.h"

#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace vexo {

class ScreenBinding;
class BasketButton;
class FlowLayout;
class RecipeGridView;
class SegmentedControl;
class VFilterChip;
class VMobileFilters;

class CookingScreen : public QWidget {
    Q_OBJECT
public:
    explicit CookingScreen(QWidget *parent = nullptr);

    // ---- state ----
    const CookingSnapshot &snapshot() const { return m_snap; }
    bool loaded() const { return m_loaded; }
    const QString &units() const { return m_snap.units; }
    const RecipeFilter &filter() const { return m_filter; }
    QList<Recipe> filtered() const { return filterRecipes(m_snap.recipes, m_filter); }
    const shopping::Items &shoppingItems() const { return m_snap.shopping; }
    int shopOpen() const { return shopping::openCount(m_snap.shopping); }
    ScreenBinding *binding() const { return m_binding; }

    // ---- actions ----
    void apply(CookingSnapshot s);
    void setCategory(std::optional<QString> category); // selects, or clears when selected
    void setSearch(const QString &text);
    void setUnits(const QString &units); // on screen at once, then stored
    // Changes the list the section holds now, redraws and stores it; completes when stored.
    QCoro::Task<> changeShop(std::function<void(shopping::Items &)> change);
    QCoro::Task<> addRecipeToShop(Recipe recipe);
    QCoro::Task<> toggleFavorite(Recipe recipe);
    QCoro::Task<> viewRecipe(Recipe recipe);
    QCoro::Task<> editRecipe(std::optional<Recipe> recipe);
    QCoro::Task<> openShoppingList();

    // ---- views (tests, screenshots) ----
    RecipeGridView *grid() const { return m_grid; }
    QList<VFilterChip *> chips() const { return m_chips; }
    SegmentedControl *unitSwitch(bool narrow = false) const { return m_switch[narrow ? 1 : 0]; }
    BasketButton *basket(bool narrow = false) const { return m_basket[narrow ? 1 : 0]; }
    QLabel *countLabel() const { return m_count[0]; }
    QPushButton *addButton() const { return m_add; }
    VMobileFilters *mobileBar() const { return m_mobileBar; }
    bool isNarrow() const { return m_mobile.value_or(false); }

Q_SIGNALS:
    void snapshotApplied();
    void shoppingChanged();

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    QCoro::Task<> storeUnits(QString units);
    void refresh();
    void refreshHeader();
    void rebuildChips();
    void applyMode(bool mobile);

    ScreenBinding *m_binding = nullptr;
    CookingSnapshot m_snap;
    bool m_loaded = false;
    RecipeFilter m_filter;
    QStringList m_categories;
    std::optional<bool> m_mobile;

    QWidget *m_wide = nullptr;
    VMobileFilters *m_mobileBar = nullptr;
    QLabel *m_count[2] = {};
    SegmentedControl *m_switch[2] = {};
    BasketButton *m_basket[2] = {};
    QPushButton *m_add = nullptr;
    FlowLayout *m_chipFlow = nullptr;
    QList<VFilterChip *> m_chips;
    QLineEdit *m_search = nullptr;
    QStackedWidget *m_stack = nullptr;
    QLabel *m_state = nullptr;
    QLabel *m_empty = nullptr;
    RecipeGridView *m_grid = nullptr;
};

} // namespace vexo
