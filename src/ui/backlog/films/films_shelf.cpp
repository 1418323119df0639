/*
 * Builds the films and series shelf and keeps it in step with the loaded data: a header, two
 * filter rows, and a stack of loading text, empty text and poster grid. The binding hands each
 * snapshot to apply, which replaces the kept titles, facts and choices and calls refresh. The
 * refresh methods derive what is shown from those members alone, so a change is made by setting
 * members and then refreshing. Saved filters come in with the first snapshot only, and the editor
 * runs as a coroutine that may outlast the shelf.
 */
#include "ui/backlog/films/films_shelf.h"

#include "core/settings/films_settings.h"
#include "services/error_log.h"
#include "ui/backlog/films/film_editor.h"
#include "ui/backlog/films/films_grid.h"
#include "ui/backlog/films/films_tile.h"
#include "ui/kit/clear_layout.h"
#include "ui/kit/cover_tile.h"
#include "ui/kit/icons.h"
#include "ui/kit/loader_registration.h"
#include "ui/kit/screen_binding.h"
#include "ui/kit/scroll_column.h"
#include "ui/kit/spinner.h"
#include "ui/kit/theme.h"
#include "ui/widgets/css_font.h"
#include "ui/widgets/filter_chip.h"
#include "ui/widgets/icon_button.h"
#include "ui/widgets/role_label.h"
#include "ui/widgets/section_header.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace vexo {

namespace {

// Alone, it reads its own settings on its first load only, as the shelf does.
const LoaderRegistrationOf kFilms("films", &filmsLoader,
                                  [](const LoaderAlone &) { return filmsLoader(firstLoadOnly()); });

// The order is shared: label i belongs to m_drops[i] and to Filter(i + 1), because status has
// chips instead of a box. Reordering means changing the enum, this list and the fillDrop calls in
// refreshRows together.
const char *const kDropLabels[] = {"Type", "Platform", "Genre", "Year watched"};

// A row that scrolls sideways when it does not fit.
QScrollArea *sideways(QWidget *content, int height)
{
    QScrollArea *area = kit::sideScroller();
    // The sheet goes on while the area is empty: set later, it would polish the row's whole tree.
    area->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; border: none; }"));
    // The scroll area takes ownership of the row.
    area->setWidget(content);
    area->setFixedHeight(height);
    content->setAttribute(Qt::WA_TranslucentBackground);
    return area;
}
} // namespace

FilmsShelf::FilmsShelf(QWidget *parent)
    : QWidget(parent), m_posterPause(films_settings::kPosterPauseMs), m_seasonPause(films_settings::kSeasonPauseMs)
{
    setObjectName(QStringLiteral("filmsShelf"));
    m_page = new QVBoxLayout(this);
    m_page->setContentsMargins(0, 0, 0, 0);
    m_page->setSpacing(0);

    // ---- header ----
    m_count = vLabel(QString(), TextRole::faint);
    m_count->setObjectName(QStringLiteral("filmsCount"));
    setCssFont(m_count, vFont(12.5));
    m_fetchSpin = new Spinner(14);
    m_progress = vLabel(QString(), TextRole::muted);
    m_progress->setObjectName(QStringLiteral("filmsProgress"));
    setCssFont(m_progress, vFont(11.5));
    m_hintIcon = new VIcon(QStringLiteral("info"), 15, VColor::warn);
    m_hint = vLabel(kNeedKeyHint, TextRole::body);
    m_hint->setObjectName(QStringLiteral("filmsKeyHint"));
    setCssFont(m_hint, vFont(11.5));
    onTheme(m_hint, [this] { setCssColor(m_hint, Vexo::warn); });

    m_pill = new QPushButton;
    m_pill->setObjectName(QStringLiteral("filmsNewPill"));
    m_pill->setCursor(Qt::PointingHandCursor);
    m_pill->setFont(vFont(12, QFont::DemiBold));
    connect(m_pill, &QPushButton::clicked, this, &FilmsShelf::toggleNewOnly);

    m_bell = vIconButton(QStringLiteral("notifications_off"), 20, QString());
    m_bell->setObjectName(QStringLiteral("filmsBell"));
    connect(m_bell, &QToolButton::clicked, this, &FilmsShelf::toggleAlerts);

    m_checkSpin = new Spinner(14);
    m_seasonBtn = new QPushButton;
    m_seasonBtn->setObjectName(QStringLiteral("filmsCheckSeasons"));
    m_seasonBtn->setCursor(Qt::PointingHandCursor);
    setButtonKind(m_seasonBtn, ButtonKind::outlined);
    connect(m_seasonBtn, &QPushButton::clicked, this, [this] { runLogged(checkAllSeasons()); });

    m_filterBtn = vIconButton(QStringLiteral("filter_list"), 20, QStringLiteral("Show/hide filters"));
    m_filterBtn->setObjectName(QStringLiteral("filmsFilterSwitch"));
    connect(m_filterBtn, &QToolButton::clicked, this, &FilmsShelf::toggleFiltersOpen);

    m_add = new QPushButton(glyphIcon(QStringLiteral("add"), QColor(Qt::white)), QStringLiteral("Add title"));
    m_add->setObjectName(QStringLiteral("filmsAdd"));
    m_add->setCursor(Qt::PointingHandCursor);
    connect(m_add, &QPushButton::clicked, this, [this] { runLogged(editItem(std::nullopt)); });

    m_page->addWidget(vHeader({m_count, m_fetchSpin, m_progress, m_hintIcon, m_hint, vSpacer(), m_pill, m_bell,
                               m_checkSpin, m_seasonBtn, m_filterBtn, m_add}));

    // ---- filter rows ----
    m_rows = new QWidget;
    m_rows->setObjectName(QStringLiteral("filmsFilterRows"));
    auto *rows = new QVBoxLayout(m_rows);
    rows->setContentsMargins(0, 12, 0, 0);
    rows->setSpacing(8);
    auto *chipHost = new QWidget;
    m_chipRow = new QHBoxLayout(chipHost);
    m_chipRow->setContentsMargins(0, 0, 0, 0);
    m_chipRow->setSpacing(6);
    // This stretch must stay the last item of the row: rebuildChips inserts each chip just before
    // it, which keeps the chips packed to the left.
    m_chipRow->addStretch(1);
    m_chipArea = sideways(chipHost, 40);
    rows->addWidget(m_chipArea);

    auto *second = new QWidget;
    auto *secondRow = new QHBoxLayout(second);
    secondRow->setContentsMargins(0, 0, 0, 0);
    secondRow->setSpacing(8);
    for (int i = 0; i < 4; ++i) {
        auto *box = new QComboBox;
        box->setObjectName(QStringLiteral("filmsDrop%1").arg(i));
        box->setFixedHeight(36);
        box->setMinimumWidth(120);
        box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        box->setFont(vFont(12.5));
        box->setCursor(Qt::PointingHandCursor);
        // activated fires only for a choice by the user, not when fillDrop sets the index, so a
        // refresh cannot set a filter by itself.
        connect(box, &QComboBox::activated, this, [this, i, box](int index) {
            // The first item, "All", was added without data, so its value is invalid and clears
            // the filter. Box 1 with a platform chosen sets Filter(2) to that text.
            const QVariant v = box->itemData(index);
            setFilter(Filter(i + 1), v.isValid() ? std::optional<QString>(v.toString()) : std::nullopt);
        });
        m_drops[i] = box;
        secondRow->addWidget(box);
    }
    secondRow->addSpacing(2);
    m_search = new QLineEdit;
    m_search->setObjectName(QStringLiteral("filmsSearch"));
    m_search->setPlaceholderText(QStringLiteral("Search title"));
    m_search->setFixedSize(180, 36);
    m_search->setFont(vFont(12.5));
    m_search->setClearButtonEnabled(true);
    m_search->addAction(glyphIcon(QStringLiteral("search"), VColor::faint), QLineEdit::LeadingPosition);
    // textChanged is also sent by the field's clear button and when code sets the text, so
    // setQuery hears of those changes too.
    connect(m_search, &QLineEdit::textChanged, this, &FilmsShelf::setQuery);
    secondRow->addWidget(m_search);
    secondRow->addSpacing(6);
    m_clear = new QPushButton(glyphIcon(QStringLiteral("close"), VColor::purpleHi), QStringLiteral("Clear"));
    m_clear->setObjectName(QStringLiteral("filmsClear"));
    m_clear->setCursor(Qt::PointingHandCursor);
    setButtonKind(m_clear, ButtonKind::text);
    connect(m_clear, &QPushButton::clicked, this, &FilmsShelf::clearFilters);
    secondRow->addWidget(m_clear);
    m_counter = vLabel(QString(), TextRole::faint);
    m_counter->setObjectName(QStringLiteral("filmsCounter"));
    setCssFont(m_counter, vFont(11.5));
    secondRow->addWidget(m_counter);
    secondRow->addStretch(1);
    rows->addWidget(sideways(second, 44));
    m_page->addWidget(m_rows);
    m_page->addSpacing(14);

    // ---- grid ----
    m_stack = new QStackedWidget;
    m_state = vLabel(QStringLiteral("Loading your films and series\u2026"), TextRole::faint);
    m_state->setObjectName(QStringLiteral("filmsState"));
    m_state->setAlignment(Qt::AlignCenter);
    m_state->setWordWrap(true);
    m_empty = vLabel(kNoTitlesMatch, TextRole::faint);
    m_empty->setObjectName(QStringLiteral("filmsEmpty"));
    setCssFont(m_empty, vFont(13));
    m_empty->setAlignment(Qt::AlignCenter);
    m_grid = new FilmsGridView;
    m_stack->addWidget(m_state);
    m_stack->addWidget(m_empty);
    m_stack->addWidget(m_grid);
    m_page->addWidget(m_stack, 1);
    // The title is copied into the editor's task. A reload may replace the model's list while the
    // editor is open, and a pointer into it would then dangle.
    connect(m_grid, &FilmsGridView::itemClicked, this, [this](int row) {
        if (const MediaItem *m = m_grid->gridModel()->itemAt(row))
            runLogged(editItem(*m));
    });
    // refresh renews the icons and style sheets that have colours written into them. The tile keys
    // hold no colours, so the grid has to be told to draw again.
    connect(&themeRev(), &ObservableInt::valueChanged, this, [this] {
        refresh();
        m_grid->redraw();
    });

    // Painted once while nothing is loaded, which hides the count and shows the loading text. The
    // binding comes last because its callbacks use the widgets made above.
    refresh();
    m_binding = bindScreen(
        this, kFilms.make([this] { return m_first; }), [this](FilmsSnapshot s) { apply(std::move(s)); },
        {QStringLiteral("Loading your films and series\u2026"), QStringLiteral("Could not load your films and series"),
         [this](const QString &text) { m_state->setText(text); }});
}

void FilmsShelf::setPosterSize(int px) { m_grid->setMaxTileWidth(px); }
int FilmsShelf::posterSize() const { return m_grid->maxTileWidth(); }

void FilmsShelf::setBatchPauses(int posterMs, int seasonMs)
{
    m_posterPause = posterMs;
    m_seasonPause = seasonMs;
}

// Null for status, which has chips and no box, so callers must allow for it.
QComboBox *FilmsShelf::dropDown(Filter which) const
{
    return which == Filter::status ? nullptr : m_drops[int(which) - 1];
}

void FilmsShelf::resizeEvent(QResizeEvent *e) { QWidget::resizeEvent(e); }

// ---- loading ----

void FilmsShelf::apply(FilmsSnapshot s)
{
    // Done before refresh, so that the first picture is already filtered. A missing or unreadable
    // setting leaves the defaults in place, and later snapshots do not touch the user's choices.
    if (m_first) {
        m_first = false;
        if (s.filters)
            m_view.filters = *s.filters;
        if (s.filtersOpen)
            m_filtersOpen = *s.filtersOpen;
    }
    // Freeing a list of thousands of titles takes time, so the old one is handed away instead of
    // being destroyed here.
    releaseOffUiThread(std::exchange(m_items, std::move(s.items)));
    m_facts = std::move(s.facts);
    m_alertsOn = s.alertsOn;
    m_statusOptions = std::move(s.statusOptions);
    m_genreOptions = std::move(s.genreOptions);
    m_loaded = true;
    refresh();
    // Counted after painting and before the signal, so a listener finds both the new count and the
    // new widgets' state.
    ++m_applied;
    Q_EMIT snapshotApplied();
    runLogged(fetchMissingArt());
}

// ---- painting ----

void FilmsShelf::refresh()
{
    const QList<MediaItem> shown = visible();
    refreshHeader();
    refreshRows(int(shown.size()));
    m_grid->gridModel()->setItems(shown);
    // An empty list before loading does not mean that nothing matches, so the state text stays
    // until a snapshot has arrived. The cast below gives both branches one pointer type.
    if (!m_loaded)
        m_stack->setCurrentWidget(m_state);
    else
        m_stack->setCurrentWidget(shown.isEmpty() ? static_cast<QWidget *>(m_empty) : m_grid);
}

void FilmsShelf::refreshHeader()
{
    m_count->setText(titlesCountText(int(m_items.size())));
    m_count->setVisible(m_loaded);
    m_fetchSpin->setVisible(m_fetching);
    m_progress->setVisible(m_fetching);
    m_progress->setText(postersProgressText(m_fetchDone, m_fetchTotal));
    // The key hint gives way to the progress display while posters are being fetched.
    m_hintIcon->setVisible(!m_fetching && m_needKey);
    m_hint->setVisible(!m_fetching && m_needKey);

    // Counted over all titles, not the filtered ones, so the pill does not change its number when
    // a filter is set.
    const int k = m_facts.newSeasons;
    m_pill->setVisible(k > 0);
    const bool on = m_view.newOnly;
    // When on, the pill is filled with the warning colour and gets near-black ink: 255 * 0.87 is
    // 221.85, cut to an alpha of 221. When off, the ink itself is the warning colour.
    const QColor ink = on ? QColor(0, 0, 0, int(255 * 0.87)) : Vexo::warn;
    m_pill->setIcon(glyphIcon(QStringLiteral("new_releases"), ink));
    m_pill->setText(newSeasonPillText(k) + (on ? QStringLiteral("  \u2715") : QString()));
    m_pill->setToolTip(on ? QStringLiteral("Showing series with a new season \u2014 click to clear")
                          : QStringLiteral("Show only series with a new season to watch"));
    const QString pillCss =
        QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3; border-radius: 14px; "
                       "padding: 4px 12px; min-height: 20px; }")
            .arg(cssColor(on ? Vexo::warn : withAlphaF(Vexo::warn, 0.14)), cssColor(ink),
                 cssColor(withAlphaF(Vexo::warn, 0.55)));
    // Setting a style sheet makes Qt restyle the button even for the same text, and this method
    // runs on every refresh, so an equal sheet is skipped.
    if (m_pill->styleSheet() != pillCss)
        m_pill->setStyleSheet(pillCss);

    m_bell->setIcon(m_alertsOn ? glyphIcon(QStringLiteral("notifications_active"), VColor::warn)
                               : glyphIcon(QStringLiteral("notifications_off"), VColor::faint));
    m_bell->setToolTip(m_alertsOn ? QStringLiteral("New-season notifications ON \u2014 click to disable")
                                  : QStringLiteral("New-season notifications OFF \u2014 click to enable"));

    m_checkSpin->setVisible(m_checking);
    // Disabled while a check runs, so a second click cannot start another one beside it.
    m_seasonBtn->setEnabled(!m_checking);
    m_seasonBtn->setIcon(m_checking ? QIcon() : glyphIcon(QStringLiteral("tv"), VColor::purpleHi));
    m_seasonBtn->setText(m_checking ? checkingText(m_checkDone, m_checkTotal) : QStringLiteral("Check new seasons"));

    m_filterBtn->setIcon(glyphIcon(QStringLiteral("filter_list"), m_filtersOpen ? VColor::purpleHi : VColor::muted));
    m_rows->setVisible(m_filtersOpen);
}

// Brings one box in line with its values and the chosen filter. Item 0 is "All", so a value sits
// one place after its position in the list: "Series" in Movie, Series has position 1 and index 2.
// No filter gives index 0.
void FilmsShelf::fillDrop(QComboBox *box, const QString &label, const QStringList &values,
                          const std::optional<QString> &value)
{
    // A restored value that no title carries any more shows only the muted label.
    const int index = !value ? 0 : values.contains(*value) ? int(values.indexOf(*value)) + 1 : -1;
    const bool set = value.has_value();
    const QString css =
        QStringLiteral("QComboBox { background: %1; border: 1px solid %2; border-radius: 8px; "
                       "padding: 0 10px; color: %3; font-size: 12.5px; }")
            .arg(cssColor(set ? withAlphaF(Vexo::purpleDeep, 0.35) : Vexo::bg2),
                 cssColor(set ? Vexo::purple : Vexo::line), cssColor(index < 0 ? Vexo::muted : Vexo::text));
    // An unchanged box is left as it is: refilling and restyling it on every reload would polish
    // and lay it out again for nothing.
    if (box->property("values").toStringList() == values && box->count() == values.size() + 1 &&
        box->currentIndex() == index && box->styleSheet() == css)
        return;
    // Kept on the box for the comparison above. A box never filled has no such property, which
    // reads as an empty list, so the count test is what makes an empty value list still get its
    // "All" item.
    box->setProperty("values", values);
    // Clearing and refilling move the current index, and that is no choice by the user, so the box
    // sends no signals until this function ends.
    const QSignalBlocker block(box);
    box->clear();
    // Carries no data, which the activated handler reads as "no filter".
    box->addItem(QStringLiteral("All \u2014 ") + label);
    for (const QString &v : values)
        box->addItem(v, v);
    // Qt shows the placeholder when the index is -1, which is how a chosen value missing from the
    // list appears.
    box->setPlaceholderText(label);
    box->setCurrentIndex(index);
    box->setStyleSheet(css);
}

// Replaces all status chips, the "All" chip first and then one for each status option. They are
// made without text; refreshRows, the caller, fills in text, accent and selection right after.
void FilmsShelf::rebuildChips()
{
    for (VFilterChip *c : std::as_const(m_chips))
        kit::discardWidget(c);
    m_chips.clear();
    auto add = [this](VFilterChip *chip, const std::optional<QString> &value) {
        chip->setObjectName(QStringLiteral("filmsStatusChip"));
        // An invalid value marks the "All" chip, and refreshRows tells the chips apart by it.
        chip->setProperty("status", value ? QVariant(*value) : QVariant());
        // The last item is the stretch, so count() - 1 is the place right before it.
        m_chipRow->insertWidget(m_chipRow->count() - 1, chip);
        m_chips << chip;
    };
    add(vFilterChip(
            Vexo::purpleHi, QString(), [this] { setFilter(Filter::status, std::nullopt); }, false),
        std::nullopt);
    // The handler captures its own copy of the label, because the chip outlives the loop and
    // m_statusOptions is replaced by the next snapshot.
    for (const QString &label : std::as_const(m_statusOptions))
        add(vFilterChip(
                filmStatusColor(label), QString(), [this, label] { setFilter(Filter::status, label); }, false),
            label);
}

void FilmsShelf::refreshRows(int shown)
{
    const QHash<QString, int> &counts = m_facts.statusCounts;
    // Chips are rebuilt only when the status options change. Before the first load both lists are
    // empty and therefore equal, so the second test is what creates the "All" chip.
    if (m_chipKeys != m_statusOptions || m_chips.isEmpty()) {
        m_chipKeys = m_statusOptions;
        rebuildChips();
    }
    const FilmsFilters &f = m_view.filters;
    for (VFilterChip *c : std::as_const(m_chips)) {
        const QVariant v = c->property("status");
        if (!v.isValid()) {
            c->setText(QStringLiteral("All \u00B7 %1").arg(m_items.size()));
            c->setSelected(!f.status);
        } else {
            const QString label = v.toString();
            // value() gives 0 for a status no title has, without adding it to the hash. The counts
            // cover all titles, whatever filter is set.
            c->setText(QStringLiteral("%1 \u00B7 %2").arg(label).arg(counts.value(label)));
            // Chips are kept across a theme change, so their colour is given again on each
            // refresh.
            c->setAccent(filmStatusColor(label));
            c->setSelected(f.status == label);
        }
    }
    fillDrop(m_drops[0], QString::fromLatin1(kDropLabels[0]), {QStringLiteral("Movie"), QStringLiteral("Series")},
             f.type);
    fillDrop(m_drops[1], QString::fromLatin1(kDropLabels[1]), m_facts.platforms, f.platform);
    fillDrop(m_drops[2], QString::fromLatin1(kDropLabels[2]), m_genreOptions, f.genre);
    fillDrop(m_drops[3], QString::fromLatin1(kDropLabels[3]), m_facts.years, f.year);
    // The new-season choice counts here as well: once no title has a new season the pill is
    // hidden, but this button still shows.
    m_clear->setVisible(f.any() || m_view.newOnly);
    // Shown against loaded, such as "12 of 340".
    m_counter->setText(QStringLiteral("%1 of %2").arg(shown).arg(m_items.size()));
}

// ---- editing ----

QCoro::Task<> FilmsShelf::editItem(std::optional<MediaItem> item)
{
    // The shelf can be destroyed while the editor is open, so after the wait no member may be
    // touched unless this pointer still holds.
    QPointer<FilmsShelf> self(this);
    auto editing = runFilmEditor(this, std::move(item));
    const bool posterChanged = co_await std::move(editing);
    if (self && posterChanged)
        clearPictureCache();
}

// A new poster can have the same path as the old one, which leaves the tile's key unchanged. So
// the pictures and the found paths are dropped first, and only then is the grid told to redraw;
// the other way round it could draw from the old ones.
void FilmsShelf::clearPictureCache()
{
    clearCoverCache();
    m_grid->gridModel()->forgetCovers();
    m_grid->redraw();
}

} // namespace vexo
