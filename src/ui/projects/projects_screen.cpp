/*
 * Runs the projects section: a filterable grid of cards and the page of a single project, stacked
 * so that one shows at a time. The binding delivers a snapshot to apply, which stores it and
 * refreshes filters, grid and detail in that order. Filter, style and selection are kept apart
 * from the snapshot, so they outlive a reload and are checked against the new data. Editing,
 * running and storing are coroutines, and those that use the screen after a wait first check that
 * it still exists. The header and filter bar are rearranged for narrow windows without creating
 * their widgets again.
 */
#include "ui/projects/projects_screen.h"

#include "core/app_db.h"
#include "core/navigation.h"
#include "core/settings/projects_settings.h"
#include "core/settings/setting_store.h"
#include "services/error_log.h"
#include "services/project_runner.h"
#include "ui/kit/clear_layout.h"
#include "ui/kit/loader_registration.h"
#include "ui/kit/screen_binding.h"
#include "ui/kit/scroll_column.h"
#include "ui/kit/theme.h"
#include "ui/projects/live_pill.h"
#include "ui/projects/project_detail.h"
#include "ui/projects/project_editor.h"
#include "ui/projects/project_grid.h"
#include "ui/projects/project_paint.h"
#include "ui/projects/style_picker.h"
#include "ui/widgets/filter_chip.h"
#include "ui/widgets/narrow_window.h"
#include "ui/widgets/page_padding.h"
#include "ui/widgets/role_label.h"
#include "ui/widgets/snack_queue.h"
#include "ui/widgets/undo_delete.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpacerItem>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <utility>

namespace vexo {

namespace {

// Alone, it reads the grid's style on every load.
const LoaderRegistrationOf kProjects("projects", // lint: not a table (the section's name)
                                     &projectsLoader,
                                     [](const LoaderAlone &) { return projectsLoader([] { return true; }); });

} // namespace

// Needs a snack queue to be found from the anchor; without one the message is dropped silently.
void showProjectSnack(QWidget *anchor, const QString &text, int ms, bool error)
{
    if (SnackQueue *queue = SnackQueue::of(anchor))
        queue->push({text, ms, {}, {}, error});
}

void hideProjectSnack(QWidget *anchor)
{
    if (SnackQueue *queue = SnackQueue::of(anchor))
        queue->dismissPlain();
}

// Order matters here: applyMode arranges widgets that must exist by then, and the binding comes
// last because applying a snapshot touches nearly all of them.
ProjectsScreen::ProjectsScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("projectsScreen"));
    // The grid carries the section's padding; the project page pads itself.
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    m_pages = new QStackedWidget;
    page->addWidget(m_pages);

    // ---- grid page ----
    m_gridPage = new QWidget;
    m_gridCol = new QVBoxLayout(m_gridPage);
    m_gridCol->setContentsMargins(0, 0, 0, 0);
    m_gridCol->setSpacing(0);

    m_title = vLabel(QStringLiteral("Projects"), TextRole::headlineMedium);
    m_title->setObjectName(QStringLiteral("projectsTitle"));
    m_pill = new LivePill;
    m_picker = new StylePicker;
    m_new = new QPushButton(glyphIconOf(pglyph::add, QColor(Qt::white)), QStringLiteral("New project"));
    m_new->setObjectName(QStringLiteral("newProject"));
    m_new->setCursor(Qt::PointingHandCursor);
    setButtonKind(m_new, ButtonKind::filled);

    m_wideHeader = new QWidget;
    m_wideRow = new QHBoxLayout(m_wideHeader);
    m_wideRow->setContentsMargins(0, 0, 0, 0);
    m_wideRow->setSpacing(0);
    m_narrowHeader = new QWidget;
    m_narrowRow = new QHBoxLayout(m_narrowHeader);
    m_narrowRow->setContentsMargins(0, 0, 0, 0);
    m_narrowRow->setSpacing(0);

    // Filter bar: category chips, a rule, the platform list, the counter.
    m_barScroll = kit::sideScroller();
    m_barScroll->setObjectName(QStringLiteral("filterBar"));
    m_barScroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    auto *bar = new QWidget;
    bar->setObjectName(QStringLiteral("filterRow"));
    bar->setAttribute(Qt::WA_TranslucentBackground);
    auto *barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(0, 0, 0, 0);
    barRow->setSpacing(0);
    m_chipRow = new QHBoxLayout;
    m_chipRow->setSpacing(8);
    barRow->addLayout(m_chipRow);
    barRow->addSpacing(14);
    auto *rule = new QFrame;
    rule->setFixedSize(1, 22);
    onTheme(rule, [rule] { rule->setStyleSheet(QStringLiteral("background: %1;").arg(cssColor(Vexo::line))); });
    barRow->addWidget(rule);
    barRow->addSpacing(14);
    m_platform = new QComboBox;
    m_platform->setObjectName(QStringLiteral("platformFilter"));
    m_platform->setPlaceholderText(QStringLiteral("All platforms"));
    m_platform->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    onTheme(m_platform, [b = m_platform] {
        b->setStyleSheet(QStringLiteral("QComboBox { background: transparent; border: none; color: %1; }")
                             .arg(cssColor(Vexo::text)));
    });
    barRow->addWidget(m_platform);
    m_barGap = new QSpacerItem(14, 1, QSizePolicy::Expanding, QSizePolicy::Minimum);
    barRow->addItem(m_barGap);
    m_counter = vLabel(QStringLiteral("0 of 0"), TextRole::faint);
    m_counter->setObjectName(QStringLiteral("projectCounter"));
    barRow->addWidget(m_counter);
    m_barScroll->setWidget(bar);
    // A first height only; fitFilterBar sets it again once the mode is known and after each filter
    // refresh.
    m_barScroll->setFixedHeight(bar->sizeHint().height() + 2);

    // Grid area: loading or failure, nothing to show, or the grid.
    m_gridStack = new QStackedWidget;
    m_state = vLabel(QStringLiteral("Loading projects\u2026"), TextRole::faint);
    m_state->setObjectName(QStringLiteral("projectsState"));
    m_state->setAlignment(Qt::AlignCenter);
    m_state->setWordWrap(true);
    m_empty = vLabel(QStringLiteral("Nothing matches this filter."), TextRole::faint);
    m_empty->setObjectName(QStringLiteral("projectsEmpty"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_grid = new ProjectGridView;
    m_gridStack->addWidget(m_state);
    m_gridStack->addWidget(m_empty);
    m_gridStack->addWidget(m_grid);

    m_pages->addWidget(m_gridPage);
    m_detail = new ProjectDetail;
    m_detail->setObjectName(QStringLiteral("detailPage"));
    m_pages->addWidget(m_detail);

    // While m_mobile is empty it equals neither true nor false, so this first call lays the page
    // out in either mode.
    applyMode(vMobile(this));

    connect(m_picker, &StylePicker::chosen, this, &ProjectsScreen::chooseStyle);
    connect(m_new, &QPushButton::clicked, this, [this] { runLogged(editProject(std::nullopt)); });
    // activated fires for a user's choice only, so refreshFilters can set the index without coming
    // back here. The "All platforms" entry carries no data, and its invalid value becomes an empty
    // filter.
    connect(m_platform, &QComboBox::activated, this, [this](int i) {
        const QVariant v = m_platform->itemData(i);
        setPlatformFilter(v.isValid() ? std::optional<QString>(v.toString()) : std::nullopt);
    });
    connect(m_grid, &ProjectGridView::projectClicked, this, [this](qint64 id) { select(id); });
    connect(m_grid, &ProjectGridView::runClicked, this, [this](qint64 id) { runLogged(run(id)); });
    connect(m_grid, &ProjectGridView::linkClicked, this, &ProjectsScreen::openLink);
    connect(m_detail, &ProjectDetail::backRequested, this, [this] { select(std::nullopt); });
    connect(m_detail, &ProjectDetail::editRequested, this, [this] { runLogged(editProject(m_detail->project())); });
    // Only a saved project can be run, because run looks it up in the snapshot by id.
    connect(m_detail, &ProjectDetail::runRequested, this, [this] {
        if (m_detail->project().id)
            runLogged(run(*m_detail->project().id));
    });
    connect(m_detail, &ProjectDetail::linkRequested, this, &ProjectsScreen::openLink);

    connect(&portalNavProject(), &ObservableValue::valueChanged, this, &ProjectsScreen::onNavProject);
    connect(&portalAddTick(), &ObservableInt::valueChanged, this, [this] { runLogged(editProject(std::nullopt)); });
    // Both repaints are asked for by hand: the grid paints on its viewport, which updating the
    // screen alone need not reach.
    connect(&themeRev(), &ObservableInt::valueChanged, this, [this] {
        m_grid->viewport()->update();
        update();
    });

    // The question is put at each load. Once the style is known, later loads skip that read and
    // leave s.style empty.
    m_binding = bindScreen(this, kProjects.make([this] { return !m_styleRead; }),
                           [this](ProjectsSnapshot s) { apply(std::move(s)); },
                           {QStringLiteral("Loading projects\u2026"), QStringLiteral("Could not load the projects"),
                            [this](const QString &text) { m_state->setText(text); }});
}

// Takes over one load's result. A stored style is adopted when the load brings one; if the first
// load brings none, the default counts as read. Later snapshots come without a style and fall
// through both branches, leaving m_style as it is.
void ProjectsScreen::apply(ProjectsSnapshot s)
{
    if (s.style) {
        m_styleRead = true;
        m_style = parseCardStyle(*s.style);
    } else if (!m_styleRead && !m_loaded) {
        m_styleRead = true; // no stored style: the default stays
    }
    // Replaces the lists that earlier find() results point into, so no such pointer may be held
    // across a call to apply.
    m_snap = std::move(s);
    m_loaded = true;
    m_picker->setStyleChoice(m_style);
    m_grid->setCardStyle(m_style);
    // Filters go first: they may drop a platform filter that no longer matches any project, and
    // the grid must be filled with what is left.
    refreshFilters();
    refreshGrid();
    refreshDetail();
    ++m_applied;
    // Comes after the new snapshot is in place, since a navigation request may have been waiting
    // for a project that this load brought.
    onNavProject();
    Q_EMIT snapshotApplied();
}

QList<Project> ProjectsScreen::filtered() const { return filterProjects(m_snap.projects, m_filter); }

void ProjectsScreen::refreshFilters()
{
    // Category chips: rebuilt only when the vocabulary changed.
    if (m_chips.isEmpty() || m_chipTags != m_snap.categories) {
        for (VFilterChip *c : m_chips)
            kit::discardWidget(c);
        m_chips.clear();
        m_chipTags = m_snap.categories;
        auto add = [this](VFilterChip *chip, std::optional<QString> value) {
            // The "All" chip carries an invalid value; the selection loop below relies on that to
            // tell it from a chip for a category.
            chip->setProperty("category", value ? QVariant(*value) : QVariant());
            connect(chip, &QAbstractButton::clicked, this, [this, value] { setCategoryFilter(value); });
            m_chipRow->addWidget(chip);
            m_chips << chip;
        };
        auto chip = [](const QString &label, const QString &glyph, const QColor &color) {
            auto *c = new VFilterChip(color, label, false);
            c->useCategoryLook(glyph);
            return c;
        };
        VFilterChip *all = chip(QStringLiteral("All"), QStringLiteral("grid_view"), Vexo::muted);
        all->setColors(Vexo::muted, Vexo::purpleDeep); // "All" has no colour of its own to fill with
        add(all, std::nullopt);
        for (const Tag &t : m_snap.categories)
            add(chip(t.label, categoryGlyph(t.value), argbColor(quint32(t.colorValue))), t.value);
    }
    for (VFilterChip *c : m_chips) {
        const QVariant v = c->property("category");
        // A category chip is lit when its value is the filter's, "All" when there is no category
        // filter.
        c->setSelected(v.isValid() ? m_filter.category == v.toString() : !m_filter.category);
    }

    // Splitting every project's platform text is most of a reload's filter work: done again only
    // when some project's text changed (the list shown is always that of the texts kept).
    QStringList sources;
    sources.reserve(m_snap.projects.size());
    for (const Project &p : m_snap.projects)
        sources << p.platform;
    // The texts are compared as a whole list, so a reordered or added project also leads to a new
    // split. The comparison has to come before the next line moves the new texts into the member.
    const QStringList platforms = sources == m_platformSources ? m_platforms : allPlatforms(m_snap.projects);
    m_platformSources = std::move(sources);
    // Case is ignored as in ProjectFilter::passes; an exact test would drop a filter of "ios"
    // although "iOS" projects still match it.
    if (m_filter.platform && !platforms.contains(*m_filter.platform, Qt::CaseInsensitive))
        m_filter.platform.reset(); // its last project went
    // The count test fills the box the first time even when no project names a platform, so that
    // "All platforms" is there to choose.
    if (platforms != m_platforms || m_platform->count() == 0) {
        m_platforms = platforms;
        m_platform->clear();
        m_platform->addItem(QStringLiteral("All platforms"));
        for (const QString &p : platforms)
            m_platform->addItem(p, p);
    }
    // Index 0 is "All platforms" and the search starts after it. With the entries All platforms,
    // Web, iOS and a filter of "ios", the result is 2; with no filter the loop does not run and 0
    // stays.
    int shown = 0;
    for (int i = 1; m_filter.platform && i < m_platform->count(); ++i)
        if (m_platform->itemData(i).toString().compare(*m_filter.platform, Qt::CaseInsensitive) == 0) {
            shown = i;
            break;
        }
    m_platform->setCurrentIndex(shown);
    // New chips or entries can change the row's preferred height.
    fitFilterBar();
}

// The counter compares the filtered list with the whole one, such as "3 of 12", while the live
// pill counts every project whatever the filter.
void ProjectsScreen::refreshGrid()
{
    const QList<Project> shown = filtered();
    m_counter->setText(QStringLiteral("%1 of %2").arg(shown.size()).arg(m_snap.projects.size()));
    m_pill->setCount(m_snap.liveCount());
    m_grid->gridModel()->setProjects(shown, m_snap.openCounts, m_snap.categories, m_snap.rowKeys);
    // Until a snapshot has arrived the state label stays, so that an empty list is not taken for a
    // filter without matches and a load failure remains readable.
    if (!m_loaded)
        m_gridStack->setCurrentWidget(m_state);
    else
        m_gridStack->setCurrentWidget(shown.isEmpty() ? static_cast<QWidget *>(m_empty) : m_grid);
}

// Brings the project page in line with the selection and the latest snapshot. It runs after each
// load as well as after a selection, which is how an edit reaches a page that is already open.
void ProjectsScreen::refreshDetail()
{
    if (m_selected) {
        const Project *p = m_snap.find(*m_selected);
        if (!p) {
            // The project went (deleted here or elsewhere): back to the grid.
            m_selected.reset();
        } else {
            m_detail->setProject(*p);
        }
    }
    m_pages->setCurrentWidget(m_selected ? static_cast<QWidget *>(m_detail) : m_gridPage);
}

bool ProjectsScreen::showingDetail() const { return m_pages->currentWidget() == m_detail; }

void ProjectsScreen::setCategoryFilter(std::optional<QString> value)
{
    // The filter is set before both refreshes: the first relights the chips from it, the second
    // selects the cards by it.
    m_filter.category = std::move(value);
    refreshFilters();
    refreshGrid();
}

void ProjectsScreen::setPlatformFilter(std::optional<QString> value)
{
    m_filter.platform = std::move(value);
    refreshFilters();
    refreshGrid();
}

// The new style shows at once and is stored in the background. Marking it as read keeps later
// loads from asking for the stored one; a failed write leaves the chosen style on screen.
void ProjectsScreen::chooseStyle(CardStyle style)
{
    m_style = style;
    m_styleRead = true;
    m_picker->setStyleChoice(style);
    m_grid->setCardStyle(style);
    runLogged(storeStyle(style));
}

QCoro::Task<> ProjectsScreen::storeStyle(CardStyle style)
{
    QPointer<ProjectsScreen> self(this);
    try {
        auto job = settings::set(projects::kCardStyle, cardStyleName(style));
        co_await std::move(job);
    } catch (const std::exception &e) {
        // Only the message needs the screen. The error is thrown on in either case, so it reaches
        // the runLogged call that started the task even if the screen is gone.
        if (self)
            showProjectSnack(this, QStringLiteral("Could not keep the card style: ") + QString::fromUtf8(e.what()),
                             4000, true);
        throw;
    }
}

// No id means the grid. An id the snapshot doesn't hold ends there too, because refreshDetail
// clears it.
void ProjectsScreen::select(std::optional<qint64> id)
{
    m_selected = id;
    refreshDetail();
}

// Called when a request is made and again after every load, so a request that arrives before its
// project is loaded is kept and served later.
void ProjectsScreen::onNavProject()
{
    const QVariant v = portalNavProject().value();
    if (v.isNull() || !m_loaded)
        return;
    const qint64 id = v.toLongLong();
    // Not loaded (yet): the request waits for the load that finds it.
    if (!m_snap.find(id))
        return;
    // The request is cleared before it is acted on, so later loads don't open the project again.
    // Should clearing bring this slot back, the null value ends that call at once.
    portalNavProject().set(QVariant());
    select(id);
}

QCoro::Task<> ProjectsScreen::editProject(std::optional<Project> project)
{
    QPointer<ProjectsScreen> self(this);
    // Copied now because the project is moved into the editor call below, and the undo message
    // needs the name afterwards.
    const QString name = project ? project->name : QString();
    // The namespace is spelled out because the member of the same name would otherwise be found
    // first and call itself.
    auto editing = vexo::editProject(this, std::move(project), m_snap.categories);
    EditorOutcome out = co_await std::move(editing);
    // A cancelled or saved edit needs nothing more here; only a deletion has to leave the project
    // page and offer Undo.
    if (!self || !out.deleted)
        co_return;
    select(std::nullopt);
    // No question before a delete: everything it took comes back with Undo instead.
    showUndoDelete(this, name, std::move(out.removed));
}

QCoro::Task<> ProjectsScreen::run(qint64 id)
{
    const Project *found = m_snap.find(id);
    if (!found)
        co_return;
    // A copy, not the pointer: a reload during the launch may replace the snapshot it points into.
    const Project p = *found;
    QPointer<ProjectsScreen> self(this);
    showProjectSnack(this, QStringLiteral("Launching ") + p.name + QStringLiteral("\u2026"), 2000, false);
    auto job = runProject(p);
    const RunResult r = co_await std::move(job);
    if (!self)
        co_return;
    // Takes the launching message away first, so the outcome doesn't wait behind it.
    hideProjectSnack(this);
    showProjectSnack(this, r.message, 4000, !r.ok);
}

// openProjectTarget answers with an error text on failure and with nothing on success, so a link
// that opens shows no message.
void ProjectsScreen::openLink(const QString &target)
{
    if (const auto error = openProjectTarget(target))
        showProjectSnack(this, QStringLiteral("Could not open: ") + *error, 4000, false);
}

// Does nothing while the mode is unchanged, which makes it cheap enough to call on every resize.
// On a change it empties the three layouts and fills them again from the same widgets.
void ProjectsScreen::applyMode(bool mobile)
{
    if (m_mobile == mobile)
        return;
    m_mobile = mobile;
    while (m_gridCol->count() > 0)
        delete m_gridCol->takeAt(0); // widgets stay; only the layout items go
    while (m_wideRow->count() > 0)
        delete m_wideRow->takeAt(0);
    while (m_narrowRow->count() > 0)
        delete m_narrowRow->takeAt(0);
    if (!mobile) {
        m_wideRow->addWidget(m_title);
        m_wideRow->addSpacing(12);
        m_wideRow->addWidget(m_pill, 0, Qt::AlignVCenter);
        m_wideRow->addStretch(1);
        m_wideRow->addWidget(m_picker, 0, Qt::AlignVCenter);
        m_wideRow->addSpacing(12);
        m_wideRow->addWidget(m_new, 0, Qt::AlignVCenter);
        m_gridCol->addWidget(m_wideHeader);
        m_gridCol->addSpacing(12);
        m_gridCol->addWidget(m_barScroll);
        m_gridCol->addSpacing(14);
        m_wideHeader->show();
        m_narrowHeader->hide();
        m_title->show();
        m_new->show();
        m_barGap->changeSize(14, 1, QSizePolicy::Expanding, QSizePolicy::Minimum);
    } else {
        // The pill and the picker belong to both arrangements: adding them to this row also moves
        // them from the wide header into the narrow one.
        m_narrowRow->addWidget(m_pill, 0, Qt::AlignVCenter);
        m_narrowRow->addStretch(1);
        m_narrowRow->addWidget(m_picker, 0, Qt::AlignVCenter);
        m_gridCol->addWidget(m_barScroll);
        m_gridCol->addSpacing(10);
        m_gridCol->addWidget(m_narrowHeader);
        m_gridCol->addSpacing(12);
        m_narrowHeader->show();
        m_wideHeader->hide();
        // The shell's narrow top bar offers its own "New project".
        m_title->hide();
        m_new->hide();
        // The gap no longer stretches, so the counter follows the platform list directly; on a
        // wide window the stretching gap pushes it to the right edge.
        m_barGap->changeSize(14, 1, QSizePolicy::Fixed, QSizePolicy::Minimum);
    }
    // A layout doesn't notice a spacer whose size was changed after it was added; without this the
    // bar would be measured with the old gap.
    m_barScroll->widget()->layout()->invalidate();
    fitFilterBar();
    // Added after either header so that it ends up lowest, with the stretch that gives it all the
    // remaining height.
    m_gridCol->addWidget(m_gridStack, 1);
    const QMargins pad = vPadFor(mobile, 0);
    // No bottom margin: the grid runs down to the window's edge.
    m_gridCol->setContentsMargins(pad.left(), pad.top(), pad.right(), 0);
}

// The bar's height is fixed, so the scroll bar needs space of its own. With a row 32 high and a
// scroll bar of 10, a narrow window gets 46 and a wide one 34.
void ProjectsScreen::fitFilterBar()
{
    // A narrow window scrolls the row sideways: room for the scroll bar below the chips.
    const int extra = m_mobile.value_or(false) ? m_barScroll->horizontalScrollBar()->sizeHint().height() + 4 : 2;
    m_barScroll->setFixedHeight(m_barScroll->widget()->sizeHint().height() + extra);
}

void ProjectsScreen::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    // The window's width can cross the narrow limit on any resize, so the mode is asked for again
    // each time.
    applyMode(vMobile(this));
}

} // namespace vexo
