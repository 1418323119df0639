/*
 * Shows a filtered list of games as cover tiles and fills in missing covers in the background.
 * Snapshots reach apply() through the screen binding and replace m_games and the option lists;
 * user choices change m_filters or m_query. Both paths end in refreshBody(), which recomputes
 * shown() and hands the result to the grid model. The coroutines that touch members after a wait
 * hold a QPointer and check it first, because the widget may be destroyed while they are
 * suspended. m_fetching keeps cover batches from overlapping.
 */
#include "ui/backlog/backlog_screen.h"

#include "core/app_db.h"
#include "core/ops/backlog_cover_ops.h"
#include "core/record_io.h"
#include "core/settings/backlog_settings.h"
#include "core/settings/setting_store.h"
#include "services/artwork.h"
#include "services/error_log.h"
#include "ui/backlog/backlog_game_dialog.h"
#include "ui/backlog/backlog_grid.h"
#include "ui/backlog/poster_grid.h"
#include "ui/kit/clear_layout.h"
#include "ui/kit/icons.h"
#include "ui/kit/loader_registration.h"
#include "ui/kit/menu_button.h"
#include "ui/kit/plain_label.h"
#include "ui/kit/screen_binding.h"
#include "ui/kit/scroll_column.h"
#include "ui/kit/spinner.h"
#include "ui/kit/theme.h"
#include "ui/kit/tone_color.h"
#include "ui/widgets/filter_chip.h"
#include "ui/widgets/role_label.h"
#include "ui/widgets/section_header.h"
#include "ui/widgets/show_snack.h"

#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <qcoro/qcorotimer.h>

namespace vexo {

namespace {

const LoaderRegistrationOf kBacklog("backlog", &backlogLoader); // lint: not a table (the section's name)

// Same order as the Drop enum, because the index is cast with Drop(i). The arrays in
// refreshDrops() and chooseDrop() follow this order too, so a new or moved entry has to change in
// all four places.
const char *const kDropNames[4] = {"Platform", "Launcher", "Year finished", "Genre"};

QString errorText(const std::exception &e) { return QString::fromUtf8(e.what()); }

// Lit while the filter rows show, dim while they are folded away.
QIcon filterIcon(bool open)
{
    return glyphIcon(QStringLiteral("filter_list"), open ? VColor::purpleHi : VColor::faint);
}

// A row that scrolls sideways without a visible bar taking height from it.
QScrollArea *sidewaysRow(QWidget *content)
{
    QScrollArea *area = kit::sideScroller();
    // The sheet goes on while the area is empty: set later, it would polish the row's whole tree.
    area->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    area->setWidget(content);
    area->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    area->viewport()->setAutoFillBackground(false);
    // QScrollArea::setWidget() switches this flag on for its content, so it has to be cleared
    // after that call or the row would paint its own background.
    content->setAutoFillBackground(false);
    return area;
}
} // namespace

// Builds the header, the filter rows and the body before it registers the theme callback,
// refreshes or binds, since those steps write to widgets such as m_clear, m_shown and m_model.
BacklogScreen::BacklogScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("backlogScreen"));
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);

    m_count = vLabel(backlogCountText(0), TextRole::muted);
    m_count->setObjectName(QStringLiteral("backlogCount"));
    m_count->setFont(vFont(13, QFont::DemiBold));
    m_spinner = new Spinner(14);
    m_spinner->hide();
    m_fetchLabel = vLabel(QString(), TextRole::faint);
    m_fetchLabel->setObjectName(QStringLiteral("backlogFetch"));
    m_fetchLabel->hide();
    m_filterBtn = new QToolButton;
    m_filterBtn->setObjectName(QStringLiteral("backlogFilterToggle"));
    m_filterBtn->setToolTip(QStringLiteral("Show/hide filters"));
    m_filterBtn->setAutoRaise(true);
    m_filterBtn->setIconSize(QSize(20, 20));
    m_filterBtn->setCursor(Qt::PointingHandCursor);
    connect(m_filterBtn, &QToolButton::clicked, this, &BacklogScreen::toggleFilters);
    m_add = new QPushButton(glyphIcon(QStringLiteral("add"), QColor(Qt::white)), QStringLiteral("Add game"));
    m_add->setObjectName(QStringLiteral("backlogAdd"));
    m_add->setCursor(Qt::PointingHandCursor);
    connect(m_add, &QPushButton::clicked, this, [this] { runLogged(editGame(std::nullopt)); });
    page->addWidget(vHeader({m_count, m_spinner, m_fetchLabel, vSpacer(), m_filterBtn, m_add}));

    // ---- filter rows ----
    m_filterRows = new QWidget;
    m_filterRows->setObjectName(QStringLiteral("backlogFilters"));
    auto *rows = new QVBoxLayout(m_filterRows);
    rows->setContentsMargins(0, 10, 0, 0);
    rows->setSpacing(8);
    m_chipHost = new QWidget;
    auto *chipRow = new QHBoxLayout(m_chipHost);
    chipRow->setContentsMargins(0, 0, 0, 0);
    chipRow->setSpacing(6);
    // The stretch stays behind the chips: rebuildChips() inserts each chip at an index counted
    // from the left, which pushes the stretch along and keeps the chips packed to the left.
    chipRow->addStretch(1);
    auto *chipArea = sidewaysRow(m_chipHost);
    chipArea->setFixedHeight(40);
    rows->addWidget(chipArea);

    auto *dropHost = new QWidget;
    auto *dropRow = new QHBoxLayout(dropHost);
    dropRow->setContentsMargins(0, 0, 0, 0);
    dropRow->setSpacing(8);
    for (int i = 0; i < 4; ++i) {
        auto *b = new QToolButton;
        b->setObjectName(QStringLiteral("backlogDrop%1").arg(i));
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setCursor(Qt::PointingHandCursor);
        b->setFixedHeight(32);
        auto *menu = new QMenu(b);
        // The entries are made each time the menu opens, so they match the games and options of
        // the latest snapshot. Without the clear(), every opening would append a second set.
        connect(menu, &QMenu::aboutToShow, this, [this, menu, i] {
            menu->clear();
            QAction *all = menu->addAction(QStringLiteral("All \u2014 ") + QLatin1String(kDropNames[i]));
            connect(all, &QAction::triggered, this, [this, i] { chooseDrop(Drop(i), std::nullopt); });
            for (const QString &o : dropOptions(Drop(i))) {
                // Only the text on display goes through plainLabel(); the action passes the
                // unchanged option on, because that is the value the filter stores.
                QAction *a = menu->addAction(plainLabel(o));
                connect(a, &QAction::triggered, this, [this, i, o] { chooseDrop(Drop(i), o); });
            }
        });
        openMenuOnClick(b, menu);
        m_drops[i] = b;
        dropRow->addWidget(b);
    }
    m_search = new QLineEdit;
    m_search->setObjectName(QStringLiteral("backlogSearch"));
    m_search->setPlaceholderText(QStringLiteral("Search title / developer"));
    m_search->setClearButtonEnabled(true);
    m_search->setFixedHeight(32);
    m_search->setMinimumWidth(200);
    m_search->addAction(glyphIcon(QStringLiteral("search"), VColor::faint), QLineEdit::LeadingPosition);
    connect(m_search, &QLineEdit::textChanged, this, &BacklogScreen::setQuery);
    dropRow->addWidget(m_search);
    m_clear = new QPushButton(QStringLiteral("Clear"));
    m_clear->setObjectName(QStringLiteral("backlogClear"));
    setButtonKind(m_clear, ButtonKind::text);
    m_clear->setCursor(Qt::PointingHandCursor);
    connect(m_clear, &QPushButton::clicked, this, &BacklogScreen::clearFilters);
    dropRow->addWidget(m_clear);
    m_shown = vLabel(QString(), TextRole::faint);
    m_shown->setObjectName(QStringLiteral("backlogShown"));
    dropRow->addWidget(m_shown);
    dropRow->addStretch(1);
    auto *dropArea = sidewaysRow(dropHost);
    dropArea->setFixedHeight(46);
    rows->addWidget(dropArea);
    page->addWidget(m_filterRows);
    page->addSpacing(12);

    // ---- body ----
    m_body = new QStackedWidget;
    m_state = vLabel(QStringLiteral("Loading your backlog\u2026"), TextRole::faint);
    m_state->setObjectName(QStringLiteral("backlogState"));
    m_state->setAlignment(Qt::AlignCenter);
    m_state->setWordWrap(true);
    m_empty = vLabel(kNoGamesMatch, TextRole::faint);
    m_empty->setObjectName(QStringLiteral("backlogEmpty"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setWordWrap(true);
    m_model = new BacklogGridModel(this);
    m_grid = makeBacklogGrid(m_model);
    // Rows count the filtered tiles, not m_games, so the game is looked up in the model.
    // editGame() takes it by value, so the dialog keeps its own copy even if a reload refills the
    // model meanwhile.
    connect(m_grid, &PosterGridView::tileClicked, this, [this](int row) {
        if (const BacklogGame *g = m_model->gameAt(row))
            runLogged(editGame(*g));
    });
    m_body->addWidget(m_state);
    m_body->addWidget(m_empty);
    m_body->addWidget(m_grid);
    page->addWidget(m_body, 1);

    // Colours are baked into the icon and the style sheets, so they have to be produced again when
    // the theme changes.
    onTheme(this, [this] {
        m_filterBtn->setIcon(filterIcon(m_filtersOpen));
        refreshDrops();
        rebuildChips();
        m_grid->redraw();
    });
    refreshBody();
    // The stored filters and the first snapshot may arrive in either order. If the filters come
    // first, they wait in m_filters until apply() runs; if the games come first, they show
    // unfiltered until restore() refreshes the body.
    runLogged(restore());
    // Status text from the binding brings m_state to the front, even over a filled grid. Once
    // m_loaded is set, the next refreshBody(), such as the one in apply(), switches back to the
    // tiles or the empty note.
    m_binding = bindScreen(this, kBacklog.make(), [this](BacklogSnapshot s) { apply(std::move(s)); },
                           {QStringLiteral("Loading your backlog\u2026"), QStringLiteral("Could not load your backlog"),
                            [this](const QString &text) {
                                m_state->setText(text);
                                m_body->setCurrentWidget(m_state);
                            }});
}

void BacklogScreen::setPosterSize(int px) { m_grid->setMaxTileWidth(px); }

// Launchers and years are gathered from m_games on each call, while platforms and genres come
// ready-made with the snapshot. All four ignore the current filters, so a choice in one menu does
// not shorten the others.
QStringList BacklogScreen::dropOptions(Drop which) const
{
    switch (which) {
    case platformDrop:
        return m_platformOptions;
    case launcherDrop:
        return distinctLaunchers(m_games);
    case yearDrop:
        return distinctYears(m_games);
    case genreDrop:
        return m_genreOptions;
    }
    return {};
}

QCoro::Task<> BacklogScreen::restore()
{
    QPointer<BacklogScreen> self(this);
    auto read = loadBacklogShelfSettings();
    const BacklogShelfSettings s = co_await std::move(read);
    if (!self)
        co_return;
    // With no stored filters the defaults stay. The chips are redone here because they show which
    // status is selected; nothing is written back.
    if (s.filters) {
        m_filters = *s.filters;
        rebuildChips();
        refreshBody();
    }
    m_filtersOpen = s.filtersOpen;
    m_filterRows->setVisible(m_filtersOpen);
    m_filterBtn->setIcon(filterIcon(m_filtersOpen));
}

// Takes over a snapshot, on first load and on each reload. The data goes in before the chips and
// the body are refreshed, since both read it, and the filters and search text are left as they
// are.
void BacklogScreen::apply(BacklogSnapshot s)
{
    // The new list is in place before the old one is handed off, so m_games is never left empty in
    // between.
    releaseOffUiThread(std::exchange(m_games, std::move(s.games)));
    m_statusCounts = std::move(s.facts.statusCounts);
    m_statusOptions = std::move(s.statusOptions);
    m_genreOptions = std::move(s.genreOptions);
    m_platformOptions = std::move(s.platformOptions);
    // Has to precede refreshBody(), which otherwise keeps the loading page in front.
    m_loaded = true;
    rebuildChips();
    refreshBody();
    // Sent after the widgets have been updated, so a listener already finds the new games in the
    // grid. The cover batch starts afterwards.
    Q_EMIT snapshotApplied();
    runLogged(fetchMissingArt(std::move(s.facts.missingCovers)));
}

// Keeps m_chips one longer than m_chipKeys: chip 0 is "All" and chip i + 1 belongs to key i. With
// the statuses "Playing" and "Done" there are three chips, and "Done", key 1, is chip 2.
void BacklogScreen::rebuildChips()
{
    const QHash<QString, int> &counts = m_statusCounts;
    // The chips are made anew only when the statuses in use change; otherwise their counts and
    // selection are set in place, so a reload does not lay the chip row out anew.
    if (m_chips.isEmpty() || m_chipKeys != m_statusOptions) {
        auto *row = static_cast<QHBoxLayout *>(m_chipHost->layout());
        for (QWidget *chip : std::as_const(m_chips))
            kit::discardWidget(chip);
        m_chips.clear();
        m_chipKeys = m_statusOptions;
        // The click handler copies value, because it outlives this call; row and the other locals
        // are used by reference only while the chips are being made.
        auto add = [&](const QColor &accent, std::optional<QString> value) {
            auto *chip = vFilterChip(
                accent, QString(), [this, value] { chooseStatus(value); }, false);
            chip->setObjectName(QStringLiteral("backlogChip"));
            row->insertWidget(int(m_chips.size()), chip);
            m_chips << chip;
        };
        add(Vexo::purpleHi, std::nullopt);
        for (const QString &label : std::as_const(m_statusOptions))
            add(toneQColor(BacklogGame::statusColor(label)), label);
    }
    // Counts the whole list, not the filtered one, so the number stays put while filters change.
    m_chips[0]->setText(QStringLiteral("All \u00B7 %1").arg(m_games.size()));
    m_chips[0]->setSelected(!m_filters.status);
    for (qsizetype i = 0; i < m_chipKeys.size(); ++i) {
        const QString &label = m_chipKeys[i];
        // A status without an entry in the counts shows 0. If the filter holds a status that is
        // not among the options, no chip is selected, "All" included, but m_filters keeps it.
        m_chips[i + 1]->setText(QStringLiteral("%1 \u00B7 %2").arg(label).arg(counts.value(label)));
        m_chips[i + 1]->setSelected(m_filters.status == label);
    }
}

// A drop-down shows its chosen value in place of its name: with the year filter at "2023" the
// third button reads "2023" and takes the highlighted colours, and without one it reads "Year
// finished".
void BacklogScreen::refreshDrops()
{
    const std::optional<QString> values[4] = {m_filters.platform, m_filters.launcher, m_filters.year, m_filters.genre};
    for (int i = 0; i < 4; ++i) {
        QToolButton *b = m_drops[i];
        const bool on = values[i].has_value();
        b->setText((on ? *values[i] : QString::fromLatin1(kDropNames[i])) + QStringLiteral("  \u25BE"));
        b->setProperty("active", on);
        const QString css =
            QStringLiteral("QToolButton { color: %1; background: %2; border: 1px solid %3; "
                           "border-radius: 8px; padding: 4px 10px; font-size: 12px; }"
                           "QToolButton::menu-indicator { image: none; width: 0; }")
                .arg(cssColor(on ? Vexo::text : Vexo::muted), cssColor(on ? withAlphaF(Vexo::purple, 0.35) : Vexo::bg2),
                     cssColor(on ? Vexo::purpleHi : Vexo::line));
        if (b->styleSheet() != css) // restyling polishes the button again
            b->setStyleSheet(css);
    }
}

void BacklogScreen::refreshHeader()
{
    m_count->setText(backlogCountText(int(m_games.size())));
    m_spinner->setVisible(m_fetching);
    m_fetchLabel->setVisible(m_fetching);
    m_fetchLabel->setText(backlogFetchText(m_fetchDone, m_fetchTotal));
}

// The one place where the list on screen is worked out. Call it after any change to m_games,
// m_filters, m_query or m_loaded.
void BacklogScreen::refreshBody()
{
    refreshHeader();
    refreshDrops();
    const QList<BacklogGame> visible = shown();
    // Depends on m_filters alone; the search text is kept apart in m_query and has its own clear
    // button in the field.
    m_clear->setVisible(m_filters.any());
    m_shown->setText(backlogShownText(int(visible.size()), int(m_games.size())));
    m_model->setGames(visible);
    // Three cases: before the first snapshot the state text stays; afterwards an empty result
    // shows the "no match" note, also when there are no games at all; otherwise the grid shows.
    if (!m_loaded)
        m_body->setCurrentWidget(m_state);
    else
        m_body->setCurrentWidget(visible.isEmpty() ? static_cast<QWidget *>(m_empty) : m_grid);
}

void BacklogScreen::chooseStatus(std::optional<QString> status)
{
    m_filters.status = std::move(status);
    rebuildChips();
    refreshBody();
    persistFilters();
}

// Leaves the chips alone, since their counts come from the snapshot and their selection from the
// status filter. No value removes the filter.
void BacklogScreen::chooseDrop(Drop which, std::optional<QString> value)
{
    std::optional<QString> *targets[4] = {&m_filters.platform, &m_filters.launcher, &m_filters.year, &m_filters.genre};
    *targets[which] = std::move(value);
    refreshBody();
    persistFilters();
}

// Keeps the field and m_query equal whether the text is typed or set by code. For setQuery("ab")
// on an empty field, setText() calls back in here; that inner call stores "ab" and refreshes, and
// the outer one then finds m_query equal and returns, so the list is filtered once. The query is
// not stored.
void BacklogScreen::setQuery(const QString &text)
{
    if (m_search->text() != text)
        m_search->setText(text); // comes back here through textChanged
    if (m_query == text)
        return;
    m_query = text;
    refreshBody();
}

// Resets the status and the four drop-downs and stores that empty state; the search text stays.
void BacklogScreen::clearFilters()
{
    m_filters = BacklogFilters{};
    rebuildChips();
    refreshBody();
    persistFilters();
}

void BacklogScreen::toggleFilters()
{
    m_filtersOpen = !m_filtersOpen;
    m_filterRows->setVisible(m_filtersOpen);
    m_filterBtn->setIcon(filterIcon(m_filtersOpen));
    runLogged(persist(settings::set(backlog_settings::kFiltersOpen, m_filtersOpen)));
}

// Writes the whole filter set each time, not just the part that changed.
void BacklogScreen::persistFilters()
{
    runLogged(persist(settings::set(backlog_settings::kFilters, m_filters.toJson())));
}

// Waits for a settings write and reports a failure. The choice on screen stands even if it could
// not be stored.
QCoro::Task<> BacklogScreen::persist(QCoro::Task<> write)
{
    QPointer<BacklogScreen> self(this);
    try {
        co_await std::move(write);
    } catch (const std::exception &e) {
        // The failure may arrive after the shelf is gone, and the message needs a live parent.
        if (self)
            showSnack(this, QStringLiteral("Could not keep the filters: ") + errorText(e), 4000);
    }
}

// Touches no member after the wait, so it needs no QPointer. It does not change m_games itself
// either.
QCoro::Task<> BacklogScreen::editGame(std::optional<BacklogGame> game)
{
    auto dialog = editBacklogGame(this, std::move(game));
    co_await std::move(dialog);
}

// Looks up covers one game at a time. A list that arrives during a running batch is dropped, not
// queued; games still without a cover can come back with a later snapshot. The batch is taken by
// value so that it lives in the coroutine across its waits.
QCoro::Task<> BacklogScreen::fetchMissingArt(QList<BacklogGame> batch)
{
    if (m_fetching) {
        // Freeing thousands of games costs the interface thread a millisecond; a reload during
        // a running batch hands one in each time.
        releaseOffUiThread(std::move(batch));
        co_return;
    }
    if (batch.isEmpty())
        co_return;
    QPointer<BacklogScreen> self(this);
    // Set before the first wait, so that a reload arriving while the batch is suspended finds it
    // taken.
    m_fetching = true;
    m_fetchTotal = int(batch.size());
    m_fetchDone = 0;
    refreshHeader();
    AppDb &db = AppDb::instance();
    for (const BacklogGame &g : batch) {
        // Covers the pause at the end of the previous round, during which the shelf may have been
        // destroyed.
        if (!self)
            co_return;
        QString path;
        try {
            const QString source = QStringLiteral("backlog"); // lint: not a table (cover source)
            auto look = Artwork::steamGridDb(ScannedGame{g.name, g.name, source, QString(), true});
            path = co_await std::move(look);
            // Uses only the database, the batch and the path, so a cover that was found is stored
            // even if the shelf closed during the lookup. The check for that comes after the
            // write.
            if (!path.isEmpty() && g.id) {
                auto write = ops::setBacklogCover(db, *g.id, path);
                co_await std::move(write);
            }
        } catch (const RecordGone &) {
            path.clear(); // deleted meanwhile: nothing to cover
        } catch (const std::exception &e) {
            // One game's cover failing does not stop the batch.
            ErrorLog::instance().write(QStringLiteral("backlog art"), errorText(e));
            path.clear();
        }
        if (!self)
            co_return;
        // Failed and deleted games count as well, otherwise the count would never reach the total.
        ++m_fetchDone;
        if (!path.isEmpty()) {
            // A reload may have replaced m_games during the waits, so the game is found again by
            // its id. The grid has its own filtered list and sees the new path at the next
            // setGames().
            for (BacklogGame &mine : m_games)
                if (mine.id == g.id)
                    mine.imagePath = path;
        }
        // Refreshes in steps of five and at the end: a batch of 12 updates the grid after 5, 10
        // and 12 games.
        if (m_fetchDone % 5 == 0 || m_fetchDone == m_fetchTotal) {
            refreshHeader();
            m_model->setGames(shown());
        }
        // Spaces out the lookups, the last one included: 12 games spend 12 x 250 ms, three
        // seconds, in pauses, and the spinner stays until the final one is over.
        auto pause = QCoro::sleepFor(std::chrono::milliseconds(kFetchPauseMs));
        co_await std::move(pause);
    }
    if (!self)
        co_return;
    m_fetching = false;
    refreshHeader();
}

} // namespace vexo
