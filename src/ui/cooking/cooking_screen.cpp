/*
 * Shows the recipes as a filterable grid with a header, and runs the viewer, the editor and the
 * shopping list from it. Loads arrive in apply, which swaps the snapshot and leads to refresh;
 * filter changes go to refresh too and work on the snapshot in memory. Unit and shopping changes
 * alter the snapshot first and are stored afterwards, so the interface reacts at once. The longer
 * actions are coroutines that guard the screen with a QPointer, because it may be destroyed while
 * they wait.
 */
#include "ui/cooking/cooking_screen.h"

#include "core/app_db.h"
#include "core/count_text.h"
#include "core/ops/recipe_ops.h"
#include "core/settings/cooking_settings.h"
#include "core/settings/dashboard_settings.h"
#include "core/settings/setting_store.h"
#include "services/error_log.h"
#include "ui/cooking/basket_button.h"
#include "ui/cooking/recipe_card.h"
#include "ui/cooking/recipe_editor.h"
#include "ui/cooking/recipe_grid.h"
#include "ui/cooking/recipe_view.h"
#include "ui/cooking/shopping_dialog.h"
#include "ui/kit/clear_layout.h"
#include "ui/kit/icons.h"
#include "ui/kit/loader_registration.h"
#include "ui/kit/screen_binding.h"
#include "ui/kit/segmented_control.h"
#include "ui/kit/theme.h"
#include "ui/kit/vexo_modal.h"
#include "ui/widgets/filter_chip.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/mini_add_button.h"
#include "ui/widgets/mobile_filters.h"
#include "ui/widgets/narrow_window.h"
#include "ui/widgets/page_padding.h"
#include "ui/widgets/role_label.h"
#include "ui/widgets/section_header.h"
#include "ui/widgets/show_snack.h"
#include "ui/widgets/undo_delete.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace vexo {

namespace {

// A namespace-scope object, so the loader is registered during static initialisation, before a
// screen is built.
const LoaderRegistrationOf kCooking("cooking", &cookingLoader);

} // namespace

CookingScreen::CookingScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("cookingScreen"));
    // The header is filled once before the first load, so the unit needs a valid value by then.
    m_snap.units = QString::fromLatin1(cooking_settings::kUnits.fallback);
    auto *page = new QVBoxLayout(this);
    page->setSpacing(0);

    // Index 0 goes to the wide header, index 1 to the narrow bar. A widget can sit in just one
    // layout, so both sets exist and refreshHeader keeps them equal; changing the mode then needs
    // no new data.
    for (int w = 0; w < 2; ++w) {
        m_count[w] = vLabel(QString(), TextRole::muted);
        m_count[w]->setObjectName(QStringLiteral("recipeCount"));
        m_switch[w] =
            new SegmentedControl({{QString::fromLatin1(cooking_settings::kUnitsMetric), QStringLiteral("Metric")},
                                  {QString::fromLatin1(cooking_settings::kUnitsUs), QStringLiteral("US cups/oz")}},
                                 {.height = 32,
                                  .radius = 16,
                                  .fontPx = 12,
                                  .weightOn = QFont::DemiBold,
                                  .weightOff = QFont::Normal,
                                  .fill = SegmentedControl::Look::Fill::Soft});
        m_switch[w]->setObjectName(QStringLiteral("unitSwitch"));
        // A repeated pick of the current unit is harmless: setUnits returns before it writes.
        m_switch[w]->setRepeatPicks(true);
        connect(m_switch[w], &SegmentedControl::chosen, this, &CookingScreen::setUnits);
        m_basket[w] = new BasketButton;
        connect(m_basket[w], &QToolButton::clicked, this, [this] { runLogged(openShoppingList()); });
    }

    // ---- wide header ----
    auto *title = vLabel(QStringLiteral("Cooking"), TextRole::headlineMedium);
    m_add = new QPushButton(glyphIcon(QStringLiteral("add_rounded"), QColor(Qt::white)), QStringLiteral("Add recipe"));
    m_add->setObjectName(QStringLiteral("addRecipe"));
    m_add->setCursor(Qt::PointingHandCursor);
    connect(m_add, &QPushButton::clicked, this, [this] { runLogged(editRecipe(std::nullopt)); });
    m_wide = vHeader({title, m_count[0], vSpacer(), m_switch[0], m_basket[0], m_add});

    // ---- narrow bar ----
    auto *mini = vMiniAdd([this] { runLogged(editRecipe(std::nullopt)); }, QStringLiteral("Add recipe"));
    m_mobileBar = new VMobileFilters(cooking_settings::kFiltersOpen, {m_count[1], m_basket[1]}, mini, {m_switch[1]});

    // ---- filter row, on wide and narrow windows alike ----
    auto *filterRow = new QHBoxLayout;
    filterRow->setSpacing(12);
    auto *chipHost = new QWidget;
    chipHost->setObjectName(QStringLiteral("recipeChips"));
    chipHost->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_chipFlow = new FlowLayout(8, 6, false, chipHost);
    m_chipFlow->setContentsMargins(0, 0, 0, 0);
    filterRow->addWidget(chipHost, 1);
    m_search = new QLineEdit;
    m_search->setObjectName(QStringLiteral("recipeSearch"));
    m_search->setPlaceholderText(QStringLiteral("Search recipes"));
    m_search->setFixedSize(180, 34);
    m_search->setClearButtonEnabled(true);
    m_search->addAction(glyphIcon(QStringLiteral("search_rounded"), VColor::faint), QLineEdit::LeadingPosition);
    connect(m_search, &QLineEdit::textChanged, this, &CookingScreen::setSearch);
    // Aligned to the top, so the search field stays beside the first row of chips when they wrap
    // onto a second.
    filterRow->addWidget(m_search, 0, Qt::AlignTop);

    // ---- grid area ----
    m_stack = new QStackedWidget;
    m_state = vLabel(QStringLiteral("Loading recipes\u2026"), TextRole::faint);
    m_state->setObjectName(QStringLiteral("cookState"));
    m_state->setAlignment(Qt::AlignCenter);
    m_state->setWordWrap(true);
    m_empty = vLabel(QStringLiteral("No recipes yet \u2014 add your first one!"), TextRole::faint);
    m_empty->setObjectName(QStringLiteral("cookEmpty"));
    m_empty->setFont(vFont(13));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setWordWrap(true);
    m_grid = new RecipeGridView;
    m_stack->addWidget(m_state);
    m_stack->addWidget(m_empty);
    m_stack->addWidget(m_grid);
    // Hands out a copy, not the model's pointer: the actions started below outlive the click, and
    // a load in the meantime may replace the model's recipes. A row without a recipe gives none
    // and the click is dropped.
    auto recipeAt = [this](int row) -> std::optional<Recipe> {
        const Recipe *r = m_grid->gridModel()->recipeAt(row);
        return r ? std::optional<Recipe>(*r) : std::nullopt;
    };
    connect(m_grid, &RecipeGridView::recipeClicked, this, [this, recipeAt](int row) {
        if (const auto r = recipeAt(row))
            runLogged(viewRecipe(*r));
    });
    connect(m_grid, &RecipeGridView::cartClicked, this, [this, recipeAt](int row) {
        if (const auto r = recipeAt(row))
            runLogged(addRecipeToShop(*r));
    });
    connect(m_grid, &RecipeGridView::heartClicked, this, [this, recipeAt](int row) {
        if (const auto r = recipeAt(row))
            runLogged(toggleFavorite(*r));
    });

    page->addWidget(m_wide);
    page->addWidget(m_mobileBar);
    page->addSpacing(12);
    page->addLayout(filterRow);
    page->addSpacing(14);
    page->addWidget(m_stack, 1);

    // The widgets get their mode, chips and "loading" state before the binding below, whose
    // callbacks use these same widgets.
    applyMode(vMobile(this));
    rebuildChips();
    refresh();
    connect(&themeRev(), &ObservableInt::valueChanged, this, [this] { m_grid->viewport()->update(); });
    m_binding = bindScreen(this, kCooking.make(), [this](CookingSnapshot s) { apply(std::move(s)); },
                           {QStringLiteral("Loading recipes\u2026"), QStringLiteral("Could not load the recipes"),
                            [this](const QString &text) { m_state->setText(text); }});
}

void CookingScreen::apply(CookingSnapshot s)
{
    // The new snapshot is in place before the old recipe list is handed over for release, so
    // freeing many recipes doesn't hold up the interface.
    releaseOffUiThread(std::exchange(m_snap, std::move(s)).recipes);
    m_loaded = true;
    // Chips are rebuilt when the category list differs; after an ordinary save they stay, and
    // refresh merely updates which one is selected.
    if (m_snap.categories != m_categories) {
        m_categories = m_snap.categories;
        rebuildChips();
    }
    refresh();
    Q_EMIT snapshotApplied();
    Q_EMIT shoppingChanged();
}

void CookingScreen::rebuildChips()
{
    // Old chips go first, so the flow layout never holds two sets.
    for (VFilterChip *c : m_chips)
        kit::discardWidget(c);
    m_chips.clear();
    auto add = [this](VFilterChip *chip) {
        m_chipFlow->addWidget(chip);
        m_chips << chip;
    };
    // "All" carries no "category" property; refresh recognises it by that.
    add(vFilterChip(
        kCookAccent, QStringLiteral("All"), [this] { setCategory(std::nullopt); }, false));
    for (const QString &c : std::as_const(m_categories)) {
        auto *chip = vFilterChip(
            kCookAccent, c, [this, c] { setCategory(c); }, false);
        chip->setProperty("category", c);
        add(chip);
    }
}

void CookingScreen::refresh()
{
    refreshHeader();
    for (VFilterChip *c : m_chips) {
        const QVariant v = c->property("category");
        // A chip with a category is selected when the filter equals it, and "All" when there is no
        // category filter.
        c->setSelected(v.isValid() ? m_filter.category == v.toString() : !m_filter.category);
    }
    const QList<Recipe> shown = filtered();
    m_grid->gridModel()->setRecipes(shown);
    // Until the first snapshot an empty list means "not known yet", so the status text stays in
    // front; it also shows a load failure.
    if (!m_loaded)
        m_stack->setCurrentWidget(m_state);
    else
        m_stack->setCurrentWidget(shown.isEmpty() ? static_cast<QWidget *>(m_empty) : m_grid);
}

void CookingScreen::refreshHeader()
{
    for (int w = 0; w < 2; ++w) {
        m_count[w]->setText(countText(m_snap.recipes.size(), QStringLiteral("recipe"),
                                      QStringLiteral("recipes"))); // lint: not a table (plural word)
        // A stored value other than the US one selects "Metric", so the switch has a valid choice
        // even for an unknown setting.
        m_switch[w]->setValue(QString::fromLatin1(m_snap.units == QLatin1String(cooking_settings::kUnitsUs)
                                                      ? cooking_settings::kUnitsUs
                                                      : cooking_settings::kUnitsMetric));
        m_basket[w]->setCount(shopOpen());
    }
}

void CookingScreen::setCategory(std::optional<QString> category)
{
    // A second click on the selected chip clears the filter: with "Soup" active, picking "Soup"
    // again goes back to "All".
    if (category && m_filter.category == category)
        category.reset();
    m_filter.category = std::move(category);
    refresh();
}

void CookingScreen::setSearch(const QString &text)
{
    m_filter.search = text;
    refresh();
}

void CookingScreen::setUnits(const QString &units)
{
    // Stops a repeated pick from causing a repaint and a write.
    if (m_snap.units == units)
        return;
    // Set before the write starts, so the header, the grid and an open list already use the new
    // unit while the setting is being stored.
    m_snap.units = units;
    refreshHeader();
    m_grid->viewport()->update();
    Q_EMIT shoppingChanged(); // an open list shows its amounts in the new units
    runLogged(storeUnits(units));
}

QCoro::Task<> CookingScreen::storeUnits(QString units)
{
    // The coroutine may resume after the screen is destroyed; checking this pointer comes before
    // each use of the screen once the write has been awaited.
    QPointer<CookingScreen> self(this);
    try {
        auto job = settings::set(cooking_settings::kUnits, units);
        co_await std::move(job);
    } catch (const std::exception &e) {
        if (self)
            showSnack(this, QStringLiteral("Could not keep the unit choice: ") + QString::fromUtf8(e.what()), 4000);
    }
}

QCoro::Task<> CookingScreen::changeShop(std::function<void(shopping::Items &)> change)
{
    // Runs before the first suspension, so the change is in memory and on the badge when the
    // caller gets control back, and a second change builds on it.
    change(m_snap.shopping);
    refreshHeader();
    Q_EMIT shoppingChanged();
    // Encoded before waiting, so the write holds the list as it was after this change, whatever
    // happens to the snapshot later.
    const QString text = shopping::encode(m_snap.shopping);
    QPointer<CookingScreen> self(this);
    try {
        auto job = settings::set(dash_settings::kShoppingList, text);
        co_await std::move(job);
    } catch (const std::exception &e) {
        if (self)
            showSnack(this, QStringLiteral("Could not save the shopping list: ") + QString::fromUtf8(e.what()), 4000);
        // Passed on so that addRecipeToShop ends here and doesn't report success after a failed
        // save.
        throw;
    }
}

QCoro::Task<> CookingScreen::addRecipeToShop(Recipe recipe)
{
    QPointer<CookingScreen> self(this);
    // Capturing by reference works because the recipe is a coroutine parameter: it lives in this
    // frame until the awaited job is done.
    auto job = changeShop([&recipe](shopping::Items &items) { shopping::addRecipe(items, recipe); });
    co_await std::move(job);
    // The message is skipped if the user has moved to another screen meanwhile.
    if (self && isVisible())
        showSnack(this, QLatin1Char('"') + recipe.title + QStringLiteral("\" added to the shopping list."), 4000);
}

QCoro::Task<> CookingScreen::toggleFavorite(Recipe recipe)
{
    // The recipe as it was loaded goes along with the edited one, so the save has both states to
    // compare.
    const Recipe loaded = recipe;
    // Flips the local copy and leaves the snapshot alone; a failed save therefore has nothing to
    // roll back on the screen.
    recipe.favorite = !recipe.favorite;
    QPointer<CookingScreen> self(this);
    try {
        auto job = ops::saveRecipe(AppDb::instance(), recipe, loaded);
        co_await std::move(job);
    } catch (const std::exception &e) {
        if (self)
            showSnack(this, QStringLiteral("Could not save the recipe: ") + QString::fromUtf8(e.what()), 4000);
    }
}

QCoro::Task<> CookingScreen::viewRecipe(Recipe recipe)
{
    QPointer<CookingScreen> self(this);
    auto viewing = runRecipeView(this, recipe, m_snap.units);
    // The viewer returns true when the user wants to edit; the editor then opens on the same copy
    // that was viewed.
    const bool edit = co_await std::move(viewing);
    if (self && edit) {
        auto editing = editRecipe(recipe);
        co_await std::move(editing);
    }
}

QCoro::Task<> CookingScreen::editRecipe(std::optional<Recipe> recipe)
{
    QPointer<CookingScreen> self(this);
    auto editing = runRecipeEditor(this, std::move(recipe));
    // The editor returns a recipe when it was deleted there; none covers the other endings, which
    // need no undo.
    const std::optional<Recipe> deleted = co_await std::move(editing);
    if (!self || !deleted)
        co_return;
    const Recipe gone = *deleted;
    // The callback can run long after this coroutine has ended, so it owns a copy of the recipe
    // and a guarded pointer instead of referring to this frame.
    showUndo(this, gone.title, [self, gone] {
        Recipe copy = gone;
        copy.id.reset(); // a new row under a new id
        QCoro::connect(restoreRecipe(copy), self.data(), [self](QString error) {
            // An empty text means the restore worked.
            if (self && !error.isEmpty())
                showSnack(self, QStringLiteral("Could not restore the recipe: ") + error, 4000);
        });
    });
}

QCoro::Task<> CookingScreen::openShoppingList()
{
    QPointer<CookingScreen> self(this);
    auto running = runModal(new ShoppingListDialog(this));
    co_await std::move(running);
    // The open items may have changed while the dialog ran, so the badge is counted again.
    if (self)
        refreshHeader();
}

void CookingScreen::applyMode(bool mobile)
{
    // Called on each resize; returning early while the mode is unchanged avoids needless layout
    // work and, with it, further resize events.
    if (m_mobile == mobile)
        return;
    m_mobile = mobile;
    m_wide->setVisible(!mobile);
    m_mobileBar->setVisible(mobile);
    m_search->setFixedWidth(mobile ? 150 : 180);
    const QMargins pad = vPadFor(mobile, 0);
    // The bottom margin stays 0 in both modes, so the grid runs down to the lower edge.
    layout()->setContentsMargins(pad.left(), pad.top(), pad.right(), 0);
}

void CookingScreen::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    applyMode(vMobile(this));
}

} // namespace vexo
