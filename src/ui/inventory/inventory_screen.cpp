/*
 * Shows the inventory with its totals, filters and search, and opens the editor for its items. A
 * loaded snapshot enters through apply() and is kept in m_snap, while filter and search actions
 * change m_filter; both paths end in refresh(), which derives the pills, chips, counter and grid
 * from the two. The header exists twice, index 0 for the wide layout and 1 for the narrow one.
 * Both are kept up to date, and applyMode() chooses which is visible.
 */
#include "ui/inventory/inventory_screen.h"

#include "core/app_db.h"
#include "core/money.h"
#include "core/settings/inventory_settings.h"
#include "services/error_log.h"
#include "ui/inventory/inventory_editor.h"
#include "ui/inventory/inventory_grid.h"
#include "ui/kit/clear_layout.h"
#include "ui/kit/icons.h"
#include "ui/kit/loader_registration.h"
#include "ui/kit/screen_binding.h"
#include "ui/kit/theme.h"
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
#include <QDesktopServices>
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

// The constructor takes its loader from this registration through make().
const LoaderRegistrationOf kInventory("inventory", &inventoryLoader); // lint: not a table (the section's name)

// QColor ignores the alpha byte of a plain QRgb value, so this colour is opaque in any case.
const QColor kWishBlue(0xFF4EA7E7);

QLineEdit *makeSearchField(const QString &hint, int height)
{
    auto *e = new QLineEdit;
    e->setPlaceholderText(hint);
    e->setFont(vFont(12.5));
    e->setFixedHeight(height);
    e->setClearButtonEnabled(true);
    e->addAction(glyphIcon(QStringLiteral("search_rounded"), VColor::faint), QLineEdit::LeadingPosition);
    return e;
}
} // namespace

// Assigning to the returned reference replaces the opener. It does no checking itself:
// openStorePage() tests the address before it calls this.
std::function<bool(const QUrl &)> &InventoryScreen::urlOpener()
{
    static std::function<bool(const QUrl &)> open = [](const QUrl &u) { return QDesktopServices::openUrl(u); };
    return open;
}

InventoryScreen::InventoryScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("inventoryScreen"));
    auto *page = new QVBoxLayout(this);
    page->setSpacing(0);

    // Both headers get their own pills and search field, connected to the same slots, so either
    // set acts on the one m_filter. The pills start without text, which refreshPills() fills in.
    for (int w = 0; w < 2; ++w) {
        const QColor colors[] = {Vexo::muted, Vexo::ok, kWishBlue, Vexo::warn};
        for (int i = 0; i < 4; ++i) {
            m_pills[w][i] = new VFilterChip(colors[i], QString(), false);
            m_pills[w][i]->usePillLook(i > 0); // every pill but the count shows an amount
        }
        connect(m_pills[w][0], &QAbstractButton::clicked, this, &InventoryScreen::clearFilters);
        const InvState states[] = {InvState::owned, InvState::wishlist, InvState::sold};
        for (int i = 0; i < 3; ++i)
            connect(m_pills[w][i + 1], &QAbstractButton::clicked, this, [this, s = states[i]] { setStateFilter(s); });
        for (VFilterChip *p : m_pills[w])
            p->setObjectName(QStringLiteral("invPill"));
        m_search[w] = makeSearchField(w == 0 ? QStringLiteral("Search") : QString(), w == 0 ? 34 : 36);
        m_search[w]->setObjectName(w == 0 ? QStringLiteral("invSearch") : QStringLiteral("invSearchNarrow"));
        // textEdited reports edits by the user and not setText(), so the copying between the two
        // fields in setSearch() does not call back into it.
        connect(m_search[w], &QLineEdit::textEdited, this, &InventoryScreen::setSearch);
    }
    m_search[0]->setFixedWidth(180);
    m_search[1]->setMinimumWidth(240);
    m_search[1]->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    // ---- wide header ----
    m_wide = new QWidget;
    auto *wideCol = new QVBoxLayout(m_wide);
    wideCol->setContentsMargins(0, 0, 0, 0);
    wideCol->setSpacing(0);
    auto *title = vLabel(QStringLiteral("Inventory"), TextRole::headlineMedium);
    title->setContentsMargins(0, 0, 6, 0); // 14 px to the first pill with the row's 8
    m_add = new QPushButton(glyphIcon(QStringLiteral("add_rounded"), QColor(Qt::white)), QStringLiteral("Add item"));
    m_add->setObjectName(QStringLiteral("invAdd"));
    m_add->setIconSize(QSize(17, 17));
    m_add->setCursor(Qt::PointingHandCursor);
    connect(m_add, &QPushButton::clicked, this, [this] { runLogged(editItem(std::nullopt)); });
    wideCol->addWidget(vHeader({title, m_pills[0][0], m_pills[0][1], m_pills[0][2], m_pills[0][3], vSpacer(), m_add}));
    wideCol->addSpacing(12);
    auto *bar = new QHBoxLayout;
    bar->setSpacing(12);
    bar->addWidget(buildChipHost(0), 1);
    bar->addWidget(m_search[0], 0, Qt::AlignTop);
    m_counter = vLabel(QString(), TextRole::faint);
    m_counter->setObjectName(QStringLiteral("invCounter"));
    m_counter->setFont(vFont(11.5));
    m_counter->setFixedHeight(34);
    bar->addWidget(m_counter, 0, Qt::AlignTop);
    wideCol->addLayout(bar);

    // ---- narrow bar ----
    auto *mini = vMiniAdd([this] { runLogged(editItem(std::nullopt)); }, QStringLiteral("Add item"));
    m_mobileBar = new VMobileFilters(inventory_settings::kFiltersOpen,
                                     {m_pills[1][0], m_pills[1][1], m_pills[1][2], m_pills[1][3]}, mini,
                                     {buildChipHost(1), m_search[1]});

    // ---- grid area ----
    m_stack = new QStackedWidget;
    // The stack shows one of three pages: this text while loading or after a failed load, the
    // empty note, or the grid. refresh() picks the page.
    m_state = vLabel(QStringLiteral("Loading the inventory\u2026"), TextRole::faint);
    m_state->setObjectName(QStringLiteral("invState"));
    m_state->setAlignment(Qt::AlignCenter);
    m_state->setWordWrap(true);
    m_empty = vLabel(QStringLiteral("Nothing here yet."), TextRole::faint);
    m_empty->setObjectName(QStringLiteral("invEmpty"));
    m_empty->setFont(vFont(13));
    m_empty->setAlignment(Qt::AlignCenter);
    m_grid = new InventoryGridView;
    m_stack->addWidget(m_state);
    m_stack->addWidget(m_empty);
    m_stack->addWidget(m_grid);
    // The editor gets a copy of the item, so a reload that replaces the model's list while the
    // dialog is open does not touch it.
    connect(m_grid, &InventoryGridView::itemClicked, this, [this](int row) {
        if (const InventoryItem *i = m_grid->gridModel()->itemAt(row))
            runLogged(editItem(*i));
    });
    connect(m_grid, &InventoryGridView::cartClicked, this, &InventoryScreen::openStorePage);

    page->addWidget(m_wide);
    page->addWidget(m_mobileBar);
    page->addSpacing(14);
    page->addWidget(m_stack, 1);

    applyMode(vMobile(this));
    // No snapshot has arrived yet, so this fills the header from an empty one and shows the
    // loading text.
    refresh();

    // Currency and hiding change how amounts are drawn, not which items are shown, so the pills
    // and tiles are redone without a full refresh().
    connect(&Money::changed(), &ObservableInt::valueChanged, this, [this] {
        refreshPills();
        m_grid->redraw();
    });
    connect(&themeRev(), &ObservableInt::valueChanged, this, [this] {
        m_grid->redraw();
        update();
    });
    // Bound last, because apply() touches the pills, chip rows and grid made above.
    m_binding =
        bindScreen(this, kInventory.make(), [this](InventorySnapshot s) { apply(std::move(s)); },
                   {QStringLiteral("Loading the inventory\u2026"), QStringLiteral("Could not load the inventory"),
                    [this](const QString &text) { m_state->setText(text); }});
}

// The host starts empty; rebuildChips() fills its layout once a snapshot is there.
QWidget *InventoryScreen::buildChipHost(int which)
{
    auto *host = new QWidget;
    host->setObjectName(which == 0 ? QStringLiteral("invChips") : QStringLiteral("invChipsNarrow"));
    m_chipFlow[which] = new FlowLayout(8, 6, false, host);
    m_chipFlow[which]->setContentsMargins(0, 0, 0, 0);
    host->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    return host;
}

void InventoryScreen::apply(InventorySnapshot s)
{
    // The new snapshot is in place before the old items are handed off, so nothing below sees the
    // old list.
    releaseOffUiThread(std::exchange(m_snap, std::move(s)).items);
    m_loaded = true;
    // The chips show names and counts, so they are rebuilt only when one of these changed. The
    // second test is for the first load: an inventory without categories equals the initial empty
    // m_categories and would otherwise get no "All" and no state chips.
    if (m_snap.categories != m_categories || m_chips[0].isEmpty()) {
        m_categories = m_snap.categories;
        rebuildChips();
    }
    refresh();
    ++m_applied;
    Q_EMIT snapshotApplied();
}

void InventoryScreen::rebuildChips()
{
    for (int w = 0; w < 2; ++w) {
        for (VFilterChip *c : m_chips[w])
            kit::discardWidget(c);
        // refresh() walks these lists, so they must not keep pointers to discarded chips.
        m_chips[w].clear();
        kit::clearLayout(m_chipFlow[w]);
        auto add = [&](VFilterChip *chip) {
            m_chipFlow[w]->addWidget(chip);
            m_chips[w] << chip;
        };
        // This chip gets neither a "category" nor a "state" property, and refresh() recognises it
        // by that.
        add(vFilterChip(
            Vexo::purpleHi, QStringLiteral("All"), [this] { clearFilters(); }, false));
        for (const auto &[name, n] : std::as_const(m_categories)) {
            auto *chip = vFilterChip(
                Vexo::lilac, name + QStringLiteral(" \u00B7 ") + QString::number(n),
                [this, name] { setCategoryFilter(name); }, false);
            chip->setProperty("category", name);
            add(chip);
        }
        auto *rule = new QFrame;
        rule->setFixedSize(1, 22);
        onTheme(rule, [rule] { rule->setStyleSheet(QStringLiteral("background: %1;").arg(cssColor(Vexo::line))); });
        m_chipFlow[w]->addWidget(rule);
        const std::pair<const char *, InvState> states[] = {
            {"Owned", InvState::owned}, {"Wishlist", InvState::wishlist}, {"Sold", InvState::sold}};
        const QColor colors[] = {Vexo::ok, kWishBlue, Vexo::warn};
        for (int i = 0; i < 3; ++i) {
            auto *chip = vFilterChip(
                colors[i], QString::fromLatin1(states[i].first), [this, s = states[i].second] { setStateFilter(s); },
                false);
            // The state is kept as its enum number, which refresh() compares with the number of
            // the filter's state.
            chip->setProperty("state", int(states[i].second));
            add(chip);
        }
    }
}

void InventoryScreen::refresh()
{
    refreshPills();
    const QList<InventoryItem> shown = filtered();
    const int all = int(m_snap.items.size());
    m_counter->setText(QStringLiteral("%1 of %2").arg(shown.size()).arg(all));
    // The narrow header has no counter label, so its search hint carries the same numbers, such as
    // "Search (12 of 340)".
    m_search[1]->setPlaceholderText(QStringLiteral("Search (%1 of %2)").arg(shown.size()).arg(all));
    for (int w = 0; w < 2; ++w)
        for (VFilterChip *c : m_chips[w]) {
            // The property a chip carries decides which part of the filter it is compared with.
            // With category LP and state Sold set, those two chips are both selected; "All" needs
            // both parts to be empty, whatever the search text is.
            const QVariant cat = c->property("category");
            const QVariant st = c->property("state");
            if (cat.isValid())
                c->setSelected(m_filter.category == cat.toString());
            else if (st.isValid())
                c->setSelected(m_filter.state && int(*m_filter.state) == st.toInt());
            else
                c->setSelected(!m_filter.category && !m_filter.state);
        }
    m_grid->gridModel()->setItems(shown);
    // Before the first snapshot an empty list only means that nothing has been loaded, so the
    // empty note must wait. Afterwards it also appears when the filters match no item.
    if (!m_loaded)
        m_stack->setCurrentWidget(m_state);
    else
        m_stack->setCurrentWidget(shown.isEmpty() ? static_cast<QWidget *>(m_empty) : m_grid);
}

void InventoryScreen::refreshPills()
{
    const InventoryTotals t = totals();
    for (int w = 0; w < 2; ++w) {
        m_pills[w][0]->setText(itemsPillText(t));
        m_pills[w][1]->setText(ownedPillText(t));
        m_pills[w][2]->setText(wishlistPillText(t));
        m_pills[w][3]->setText(soldPillText(t, w == 0));
        // Shown only if something was sold, and only in the header in use. When wide, the second
        // test is true for w = 0 and false for w = 1; when narrow it is the other way round.
        m_pills[w][3]->setVisible(t.sold > 0 && (w == 0) != isNarrow());
        const InvState states[] = {InvState::owned, InvState::wishlist, InvState::sold};
        for (int i = 0; i < 3; ++i)
            m_pills[w][i + 1]->setSelected(m_filter.state == states[i]);
        for (VFilterChip *p : m_pills[w]) {
            p->updateGeometry();
            p->update(); // hiding amounts keeps the text and changes the drawing
        }
    }
    m_wide->updateGeometry();
}

VFilterChip *InventoryScreen::pill(int i, bool narrow) const { return m_pills[narrow ? 1 : 0][i]; }

QList<VFilterChip *> InventoryScreen::chips(bool narrow) const { return m_chips[narrow ? 1 : 0]; }

// Picking the category that is already set removes it, so a second click on a chip undoes the
// first. The state and the search text are left alone, so the filters combine.
void InventoryScreen::setCategoryFilter(std::optional<QString> category)
{
    if (category && m_filter.category == category)
        category.reset();
    m_filter.category = std::move(category);
    refresh();
}

// Toggles like setCategoryFilter(). The pills and the state chips both come here, so either can
// undo the other's choice.
void InventoryScreen::setStateFilter(std::optional<InvState> state)
{
    if (state && m_filter.state == state)
        state.reset();
    m_filter.state = state;
    refresh();
}

// The search text is kept; only the category and the state are dropped.
void InventoryScreen::clearFilters()
{
    m_filter.category.reset();
    m_filter.state.reset();
    refresh();
}

void InventoryScreen::setSearch(const QString &text)
{
    m_filter.search = text;
    // Brings the other header's field in line. The field being typed in already has this text and
    // is skipped, since setText() would move its cursor to the end.
    for (QLineEdit *e : m_search)
        if (e->text() != text)
            e->setText(text);
    refresh();
}

void InventoryScreen::openStorePage(const QString &url)
{
    // Only web addresses go to the system's handler: a stored "file:" or program link is not
    // started from a store button.
    if (!isWebAddress(url)) {
        showSnack(this, QStringLiteral("Only web addresses (http or https) open from here."), 4000);
        return;
    }
    urlOpener()(QUrl(url.trimmed()));
}

QCoro::Task<> InventoryScreen::editItem(std::optional<InventoryItem> item)
{
    // The screen can be destroyed while the dialog is open, so after the co_await this is used
    // only once self has been checked.
    QPointer<InventoryScreen> self(this);
    auto editing = runInventoryEditor(this, std::move(item));
    const std::optional<InventoryItem> deleted = co_await std::move(editing);
    // Only a deletion needs a follow-up here; after a save or a cancel there is nothing to undo.
    if (!self || !deleted)
        co_return;
    const InventoryItem gone = *deleted;
    // The undo can be pressed long after this coroutine has ended, so the callback holds its own
    // copy of the item and a guarded pointer.
    showUndo(this, gone.name, [self, gone] {
        InventoryItem copy = gone;
        copy.id.reset(); // a new row under a new id; files stay with the old id
        // An empty text means the item was restored, so only a failure shows a message, and only
        // if the screen still exists.
        QCoro::connect(restoreInventoryItem(copy), self.data(), [self](QString error) {
            if (self && !error.isEmpty())
                showSnack(self, QStringLiteral("Could not restore the item: ") + error, 4000);
        });
    });
}

void InventoryScreen::applyMode(bool mobile)
{
    // Every resize calls this, so an unchanged mode leaves before any layout work.
    if (m_mobile == mobile)
        return;
    m_mobile = mobile;
    m_wide->setVisible(!mobile);
    m_mobileBar->setVisible(mobile);
    const QMargins pad = vPadFor(mobile, 0);
    // The bottom margin is 0 whatever vPadFor() gives, so the grid runs down to the screen's lower
    // edge.
    layout()->setContentsMargins(pad.left(), pad.top(), pad.right(), 0);
    // Which of the two Sold pills is visible depends on the mode, so the pills are refreshed after
    // the switch.
    refreshPills();
}

void InventoryScreen::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    applyMode(vMobile(this));
}

} // namespace vexo
