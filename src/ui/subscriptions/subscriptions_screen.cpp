/*
 * Shows the subscriptions page: a header with totals, filters and alert switches, a band of
 * renewals and the filtered list. The binding loads a snapshot and passes it to apply(), which
 * stores it in m_snap, gives the rows to the list and the band through refilter(), and then
 * updates or rebuilds the header. A filter or sort choice changes m_filter and runs refilter() and
 * rebuildTop() on the snapshot already held, with no new load. rebuildTop() is the one place that
 * measures m_narrow, and refilter() reads it, so a change of layout needs them in that order.
 */
#include "ui/subscriptions/subscriptions_screen.h"

#include "core/settings/setting_store.h"
#include "ui/kit/loader_registration.h"
#include "ui/kit/screen_binding.h"
#include "ui/kit/section_loader.h"

#include "core/app_db.h"
#include "core/money.h"
#include "core/settings/subs_settings.h"
#include "services/error_log.h"
#include "ui/kit/icons.h"
#include "ui/kit/menu_button.h"
#include "ui/kit/scroll_column.h"
#include "ui/subscriptions/renewal_band.h"
#include "ui/subscriptions/sub_editor.h"
#include "ui/subscriptions/subs_list.h"
#include "ui/widgets/filter_chip.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/mini_add_button.h"
#include "ui/widgets/mobile_filters.h"
#include "ui/widgets/money_text.h"
#include "ui/widgets/narrow_window.h"
#include "ui/widgets/page_padding.h"
#include "ui/widgets/role_label.h"
#include "ui/widgets/section_header.h"
#include "ui/widgets/show_snack.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace vexo {

namespace {

// Alone, it shows the default filter, with no list shown before.
const LoaderRegistrationOf kSubscriptions("subscriptions", // lint: not a table (the section's name)
                                          &subscriptionsLoader,
                                          [](const LoaderAlone &) { return subscriptionsLoader(); });

// Label and key of each sort, in the order the box lists them. The key is the item's data, reaches
// m_filter.sort through setSort(), and is what buildSortRow() looks up to mark the current choice.
// The first entry is also the one shown for a key that is not here.
const QList<std::pair<QString, QString>> kSorts{{QStringLiteral("Next payment"), QStringLiteral("due")},
                                                {QStringLiteral("Cost per month"), QStringLiteral("costM")},
                                                {QStringLiteral("Category"), QStringLiteral("category")},
                                                {QStringLiteral("Name"), QStringLiteral("name")}};
} // namespace

// Creates the lasting widgets, connects them and starts the binding last, because its callbacks
// write to the status label, the list and the header. The header is not made here directly:
// rebuildTop() puts it above these widgets and replaces it as a whole later.
SubscriptionsScreen::SubscriptionsScreen(QWidget *parent) : QWidget(parent)
{
    m_root = new QVBoxLayout(this);
    m_root->setSpacing(12);
    // The band scrolls past three lines of chips, so a long list of renewals never pushes the
    // list off the screen.
    m_bandScroll = kit::scrollArea(nullptr, this, true);
    m_bandScroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    // Made without a parent, since setWidget() below gives it to the scroll area, which then owns
    // it.
    m_band = new SubsBand;
    m_band->setObjectName(QStringLiteral("band"));
    m_bandScroll->setWidget(m_band);
    m_bandScroll->hide();
    m_list = new SubsList(this);
    m_status = new QLabel(QStringLiteral("Loading\u2026"), this);
    m_status->setAlignment(Qt::AlignCenter);
    m_status->setWordWrap(true);
    m_status->setFont(vFont(13));
    // Band, status and list keep this order for good, and rebuildTop() inserts the header at index
    // 0. The list alone has a stretch, so it takes the height the others leave.
    m_root->addWidget(m_bandScroll);
    m_root->addWidget(m_status);
    m_root->addWidget(m_list, 1);
    m_list->hide();

    // The row is looked up in the list's model and not in m_snap->rows, because filtering and
    // sorting give the list its own row numbers.
    connect(m_list->subsDelegate(), &SubsDelegate::open, this,
            [this](const QModelIndex &i) { runLogged(edit(m_list->subsModel()->rowAt(i.row()).sub)); });
    // The band reports an index into the snapshot's full rows, so it is checked against the
    // snapshot held now before it is used.
    connect(m_band, &SubsBand::open, this, [this](int row) {
        if (m_snap && row >= 0 && row < m_snap->rows.size())
            runLogged(edit(m_snap->rows.at(row).sub));
    });
    connect(&Money::changed(), &ObservableInt::valueChanged, this, [this] {
        m_list->viewport()->update();
        if (m_snap) {
            rebuildTop(); // the pills' amounts
            refilter();   // the band's chips hold their price texts
        }
        m_band->update();
    });
    onTheme(this, [this] {
        m_status->setStyleSheet(QStringLiteral("color: %1;").arg(Vexo::faint.name()));
        rebuildTop();
        m_list->viewport()->update();
        m_band->update();
    });
    // The filter and the shown snapshot are passed as functions, so a load reads them as they are
    // when it asks and not as they were when the screen was built.
    m_binding = bindScreen(this, kSubscriptions.make([this] { return m_filter; }, [this] { return m_snap; }),
                           [this](SubsSnapshot s) { apply(std::move(s)); },
                           {QStringLiteral("Loading\u2026"), QStringLiteral("Subscriptions could not be loaded"),
                            [this](const QString &text) { m_status->setText(text); }});
}

bool SubscriptionsScreen::loading() const { return m_binding->busy(); }

void SubscriptionsScreen::apply(SubsSnapshot s)
{
    // The previous snapshot is held in `old` while refilter() swaps the rows, so its last
    // reference cannot go in the middle of that work on this thread.
    auto old = std::exchange(m_snap, std::make_shared<const SubsSnapshot>(std::move(s)));
    m_status->hide();
    m_list->show();
    refilter();
    // The list and the band now hold the new rows: thousands of old ones are freed off this thread.
    releaseOffUiThread(std::move(old));
    // A reload refreshes the figures in place; building the header anew costs more than the list.
    if (m_top && m_topHasData)
        refreshTop();
    else
        rebuildTop();
    ++m_applied;
    Q_EMIT snapshotApplied();
}

// Updates the header in place. It needs a snapshot and a header already built, because m_pills,
// m_category and m_alerts point into that header; apply() checks for both before it calls this.
void SubscriptionsScreen::refreshTop()
{
    // The same order as the pills made in rebuildTop(), since texts and pills are matched by
    // position: month, year, count.
    const QStringList texts{subsMonthlyPill(m_snap->monthlyTotal), subsYearlyPill(m_snap->yearlyTotal),
                            QStringLiteral("%1 active").arg(m_snap->activeCount)};
    for (int i = 0; i < m_pills.size() && i < texts.size(); ++i) {
        // buildPill() puts a MoneyText in the two money pills and a plain QLabel in the count
        // pill, so the type found tells which setter to use.
        if (auto *m = m_pills.at(i)->findChild<MoneyText *>())
            m->setText(texts.at(i));
        else if (auto *l = m_pills.at(i)->findChild<QLabel *>())
            l->setText(texts.at(i));
    }
    styleAlerts();
    // The category list: rebuilt only when it changed.
    QStringList shown;
    // Item 0 is "All categories" and is no category of the snapshot, so the comparison starts at
    // 1.
    for (int i = 1; i < m_category->count(); ++i)
        shown << m_category->itemText(i);
    // Builds the list the way buildCategoryBox() does: with categories A and B and a filter on C,
    // which is gone, the box offers A, B, C. Without C the filter would still apply but the box
    // could not show it.
    QStringList wanted = m_snap->categories;
    if (m_filter.category && !wanted.contains(*m_filter.category))
        wanted << *m_filter.category;
    if (shown != wanted) {
        // Removing items moves the current index, so signals stay blocked until the index is set
        // again from the filter. Item 0 is kept throughout.
        const QSignalBlocker block(m_category);
        while (m_category->count() > 1)
            m_category->removeItem(1);
        for (const QString &c : wanted)
            m_category->addItem(c, c);
        m_category->setCurrentIndex(m_filter.category ? m_category->findData(*m_filter.category) : 0);
    }
}

// Draws the button and both check marks from the snapshot. With no snapshot both switches read as
// off and the button is disabled, so the menu cannot be used before the stored values are known.
// m_alerts and both actions must exist by now.
void SubscriptionsScreen::styleAlerts()
{
    const bool y = m_snap && m_snap->alertsYearly, m = m_snap && m_snap->alertsMonthly;
    const bool any = y || m;
    m_alerts->setText(subsAlertsLabel(y, m));
    m_alerts->setIcon(glyphIcon(any ? QStringLiteral("notifications_active") : QStringLiteral("notifications_off"),
                                any ? VColor::warn : VColor::faint));
    m_alerts->setEnabled(m_snap != nullptr);
    // setChecked() does not emit triggered(), the signal the menu is connected to, so showing a
    // state here never starts a write.
    m_alertYearly->setChecked(y);
    m_alertMonthly->setChecked(m);
}

// Hands the rows that pass m_filter to the list and decides whether the band shows. Before the
// first snapshot it does nothing; the filter stays in m_filter and counts once apply() runs.
void SubscriptionsScreen::refilter()
{
    if (!m_snap)
        return;
    m_list->setNarrow(m_narrow);
    // A snapshot brings a list already worked out for the filter in listedFor. If it was loaded
    // for "Active" and the user has since picked "Paused", the two differ and the rows are
    // filtered again here.
    m_list->setRows(m_snap, m_snap->listedFor == m_filter ? m_snap->listed : subsFiltered(*m_snap, m_filter));
    // The band belongs to the wide layout and needs at least one renewal; its height is fitted
    // before it is made visible.
    const bool band = !m_narrow && !m_snap->band.isEmpty();
    if (band) {
        m_band->setRows(m_snap);
        fitBand();
    }
    m_bandScroll->setVisible(band);
}

// Reads the texts from the widgets themselves, so the result is what the header displays and not a
// fresh calculation from the snapshot.
QStringList SubscriptionsScreen::pillTexts() const
{
    QStringList out;
    for (QWidget *p : m_pills) {
        if (auto *m = p->findChild<MoneyText *>())
            out << m->text();
        else if (auto *l = p->findChild<QLabel *>())
            out << l->text();
    }
    return out;
}

// No value means every status. The header is rebuilt because a chip gets its selected look when it
// is made, so the old chips would still mark the previous choice.
void SubscriptionsScreen::setStatusFilter(std::optional<QString> status)
{
    m_filter.status = std::move(status);
    refilter();
    rebuildTop();
}

// Choosing the cycle in force clears it: "Monthly" while "Monthly" is set leaves no cycle filter,
// while "Yearly" replaces it. That is why the cycle chips have no "All" of their own.
void SubscriptionsScreen::toggleCycleFilter(const QString &cycle)
{
    m_filter.cycle = m_filter.cycle == cycle ? std::nullopt : std::optional<QString>(cycle);
    refilter();
    rebuildTop();
}

void SubscriptionsScreen::setCategoryFilter(std::optional<QString> category)
{
    m_filter.category = std::move(category);
    refilter();
    rebuildTop();
}

// An empty key falls back to "due", so the filter always holds a sort key.
void SubscriptionsScreen::setSort(const QString &key)
{
    m_filter.sort = key.isEmpty() ? QStringLiteral("due") : key;
    refilter();
    rebuildTop();
}

// The snapshot is shared and const, so the flag is changed in a copy that then replaces m_snap.
// Only the button and its menu are redrawn; the rows are the same, so refilter() is not needed.
void SubscriptionsScreen::showAlertFlag(bool yearly, bool on)
{
    if (!m_snap)
        return;
    auto shown = std::make_shared<SubsSnapshot>(*m_snap);
    (yearly ? shown->alertsYearly : shown->alertsMonthly) = on;
    m_snap = std::move(shown);
    styleAlerts();
}

QCoro::Task<> SubscriptionsScreen::toggleAlerts(bool yearly)
{
    if (!m_snap)
        co_return;
    // The new value comes from the snapshot and is kept across the write, so a failure can restore
    // exactly the opposite of it.
    const bool on = !(yearly ? m_snap->alertsYearly : m_snap->alertsMonthly);
    showAlertFlag(yearly, on);
    // The screen can be destroyed while the write is pending, so after the wait no member may be
    // touched until this pointer has been checked.
    QPointer<SubscriptionsScreen> self(this);
    try {
        auto write = settings::set(yearly ? subs::kAlertsYearly : subs::kAlertsMonthly, on);
        co_await std::move(write);
    } catch (const std::exception &e) {
        if (!self)
            co_return;
        // The switch goes back to what is stored, and says why.
        showAlertFlag(yearly, !on);
        showSnack(this, QStringLiteral("Could not change the renewal alerts: ") + QString::fromUtf8(e.what()), 4000);
    }
}

// Opens the editor for `sub`, or for a new subscription when there is none. The subscription is
// taken by value, so the coroutine keeps its own copy even if a reload replaces the snapshot while
// the editor is open.
QCoro::Task<> SubscriptionsScreen::edit(std::optional<Subscription> sub)
{
    auto job = editSubscription(this, std::move(sub));
    co_await std::move(job);
}

void SubscriptionsScreen::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    // Crossing between wide and narrow needs another header. rebuildTop() goes first because it
    // updates m_narrow; the other way round, refilter() would lay out the list and the band for
    // the old width.
    if (vMobile(this) != m_narrow) {
        rebuildTop();
        refilter();
    } else if (m_bandScroll->isVisible()) {
        fitBand();
    }
}

// Sets the band's height for the width inside the page margins, up to three lines, after which it
// scrolls. At a width of 1000 with margins of 24 it measures for 952; at 220 with margins of 16
// the 188 left is raised to 200, which also covers a width too small to subtract the margins from.
void SubscriptionsScreen::fitBand()
{
    const QMargins pad = m_root->contentsMargins();
    const int w = std::max(200, width() - pad.left() - pad.right());
    m_bandScroll->setFixedHeight(std::min(m_band->heightForWidth(w), SubsBand::kThreeLines));
}

// ---- the frame ----

QWidget *SubscriptionsScreen::buildPill(const QString &text, const QColor &color, bool money)
{
    auto *pill = new QFrame;
    QColor wash = color;
    wash.setAlphaF(0.14);
    pill->setObjectName(QStringLiteral("subsPill"));
    // The rule names the frame's object, so the text inside does not take the background too.
    // HexArgb keeps the alpha set above; the default colour name would drop it and give a solid
    // pill.
    pill->setStyleSheet(
        QStringLiteral("QFrame#subsPill { background: %1; border-radius: 12px; }").arg(wash.name(QColor::HexArgb)));
    auto *row = new QHBoxLayout(pill);
    row->setContentsMargins(10, 4, 10, 4);
    if (money) {
        auto *m = new MoneyText(text);
        m->setFont(vFont(12, QFont::Bold));
        m->setColor(color);
        row->addWidget(m);
    } else {
        auto *l = new QLabel(text);
        l->setFont(vFont(12, QFont::Bold));
        l->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(color.name()));
        row->addWidget(l);
    }
    // Registered in the order of creation for refreshTop() and pillTexts(). The list does not own
    // the pills; the header does.
    m_pills << pill;
    return pill;
}

// One status can be chosen, with "All" for none, and independently one cycle. Each chip compares
// itself with m_filter as it is made, and an unset filter matches none of the named chips.
QWidget *SubscriptionsScreen::buildChips()
{
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("subsChips"));
    auto *flow = new FlowLayout(6, 6, false, box);
    flow->setContentsMargins(0, 0, 0, 0);
    const QColor accent = Vexo::purpleHi;
    flow->addWidget(vFilterChip(
        accent, QStringLiteral("All"), [this] { setStatusFilter(std::nullopt); }, !m_filter.status, box));
    for (const QString &st : {QStringLiteral("Active"), QStringLiteral("Paused"), QStringLiteral("Cancelled")})
        flow->addWidget(vFilterChip(
            accent, st, [this, st] { setStatusFilter(st); }, m_filter.status == st, box));
    auto *divider = new QFrame(box);
    divider->setFixedSize(1, 22);
    divider->setStyleSheet(QStringLiteral("background: %1;").arg(Vexo::line.name()));
    flow->addWidget(divider);
    for (const QString &c : {QStringLiteral("Monthly"), QStringLiteral("Yearly")})
        flow->addWidget(vFilterChip(
            accent, c, [this, c] { toggleCycleFilter(c); }, m_filter.cycle == c, box));
    return box;
}

QWidget *SubscriptionsScreen::buildCategoryBox()
{
    m_category = new QComboBox;
    m_category->setObjectName(QStringLiteral("subsCategory"));
    m_category->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_category->setMinimumContentsLength(12);
    m_category->setPlaceholderText(QStringLiteral("All categories"));
    // The invalid QVariant marks "no filter". The handler below tests the data and not the label,
    // so a category with this very name would still work as a filter.
    m_category->addItem(QStringLiteral("All categories"), QVariant());
    const QStringList cats = m_snap ? m_snap->categories : QStringList();
    for (const QString &c : cats)
        m_category->addItem(c, c);
    // A filter whose category is gone stays in force and is still shown.
    if (m_filter.category && !cats.contains(*m_filter.category))
        m_category->addItem(*m_filter.category, *m_filter.category);
    m_category->setCurrentIndex(m_filter.category ? m_category->findData(*m_filter.category) : 0);
    // activated() comes from a choice by the user and not from setCurrentIndex(), so filling the
    // box does not set a filter.
    connect(m_category, &QComboBox::activated, this, [this](int i) {
        const QVariant v = m_category->itemData(i);
        setCategoryFilter(v.isValid() ? std::optional<QString>(v.toString()) : std::nullopt);
    });
    return m_category;
}

QWidget *SubscriptionsScreen::buildSortRow()
{
    auto *box = new QWidget;
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(new VIcon(QStringLiteral("sort"), 18, VColor::muted));
    m_sort = new QComboBox;
    m_sort->setObjectName(QStringLiteral("subsSort"));
    for (const auto &[label, key] : kSorts)
        m_sort->addItem(label, key);
    // findData() gives -1 for a key that is not in kSorts; the maximum turns that into 0, "Next
    // payment".
    m_sort->setCurrentIndex(std::max(0, m_sort->findData(m_filter.sort)));
    connect(m_sort, &QComboBox::activated, this, [this](int i) { setSort(m_sort->itemData(i).toString()); });
    row->addWidget(m_sort);
    return box;
}

QToolButton *SubscriptionsScreen::buildAlertsMenu()
{
    auto *b = new QToolButton;
    b->setObjectName(QStringLiteral("subsAlerts"));
    b->setToolTip(QStringLiteral("Renewal notifications"));
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setCursor(Qt::PointingHandCursor);
    b->setAutoRaise(true);
    auto *menu = new QMenu(b);
    m_alertYearly = menu->addAction(QStringLiteral("Notify for yearly renewals"));
    m_alertYearly->setCheckable(true);
    m_alertMonthly = menu->addAction(QStringLiteral("Notify for monthly renewals"));
    m_alertMonthly->setCheckable(true);
    // The check marks show the stored switches; a choice writes and the reload sets them.
    connect(m_alertYearly, &QAction::triggered, this, [this] { runLogged(toggleAlerts(true)); });
    // Qt has already flipped the check mark when this runs. toggleAlerts() ignores it and works
    // from the snapshot, and styleAlerts() then sets the marks to match.
    connect(m_alertMonthly, &QAction::triggered, this, [this] { runLogged(toggleAlerts(false)); });
    openMenuOnClick(b, menu);
    // Set before styleAlerts(), which writes through m_alerts and the two actions.
    m_alerts = b;
    m_alerts->setObjectName(QStringLiteral("alertsButton"));
    styleAlerts();
    return b;
}

// Measures the layout, builds a whole new header from m_snap and m_filter, and swaps it in. The
// builders point m_category, m_sort, m_alerts and m_pills at the new widgets, so pointers to them
// must not be kept across a call.
void SubscriptionsScreen::rebuildTop()
{
    m_narrow = vMobile(this);
    m_root->setContentsMargins(vPad(this));
    // buildPill() appends, so the old header's pills have to go first or refreshTop() would write
    // into those.
    m_pills.clear();
    const double monthly = m_snap ? m_snap->monthlyTotal : 0, yearly = m_snap ? m_snap->yearlyTotal : 0;
    const int count = m_snap ? m_snap->activeCount : 0;
    auto pills = [&] {
        // Braced elements are evaluated from left to right, which fixes the order in m_pills. Each
        // layout below calls this once; a second call would register three more pills.
        return QList<QWidget *>{buildPill(subsMonthlyPill(monthly), Vexo::purpleHi, true),
                                buildPill(subsYearlyPill(yearly), Vexo::lilac, true),
                                buildPill(QStringLiteral("%1 active").arg(count), Vexo::muted, false)};
    };
    auto *top = new QWidget(this);
    top->setObjectName(QStringLiteral("subsTop"));
    auto *col = new QVBoxLayout(top);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(12);
    if (!m_narrow) {
        auto *title = vLabel(QStringLiteral("Subscriptions"), TextRole::headlineMedium);
        auto *add = new QPushButton(QStringLiteral("Add subscription"));
        add->setObjectName(QStringLiteral("subsAdd"));
        add->setIcon(glyphIcon(QStringLiteral("add"), VColor::text));
        add->setCursor(Qt::PointingHandCursor);
        add->setAutoDefault(false);
        connect(add, &QPushButton::clicked, this, [this] { runLogged(edit(std::nullopt)); });
        QList<QWidget *> head{title};
        head << pills() << vSpacer() << buildAlertsMenu() << add;
        col->addWidget(vHeader(head));
        auto *filters = new QWidget;
        auto *row = new QHBoxLayout(filters);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(10);
        row->addWidget(buildChips(), 1);
        row->addWidget(buildCategoryBox());
        row->addWidget(buildSortRow());
        col->addWidget(filters);
    } else {
        QPushButton *add = vMiniAdd([this] { runLogged(edit(std::nullopt)); }, QStringLiteral("Add subscription"));
        add->setObjectName(QStringLiteral("subsAdd"));
        auto *selects = new QWidget;
        auto *row = new QHBoxLayout(selects);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        row->addWidget(buildCategoryBox(), 1);
        row->addWidget(buildSortRow());
        auto *alerts = new QWidget;
        auto *arow = new QHBoxLayout(alerts);
        arow->setContentsMargins(0, 0, 0, 0);
        arow->addWidget(buildAlertsMenu());
        arow->addStretch(1);
        col->addWidget(new VMobileFilters(subs::kFiltersOpen, pills(), add, {buildChips(), selects, alerts}));
    }
    if (m_top) {
        // The new header takes the old one's place in the layout. The old one is hidden at once,
        // as it lives until the event loop runs again: the chip or box whose signal led here may
        // be inside it and must outlast its own handler.
        m_root->replaceWidget(m_top, top);
        m_top->hide();
        m_top->deleteLater();
    } else {
        m_root->insertWidget(0, top);
    }
    m_top = top;
    // Tells apply() whether this header was built from a snapshot and can be refreshed, or has to
    // be built again.
    m_topHasData = m_snap != nullptr;
}

} // namespace vexo
