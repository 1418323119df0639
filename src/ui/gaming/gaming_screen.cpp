/*
 * Shows the launcher library and carries out what the user does with it. The binding loads
 * snapshots and hands them to apply(), which replaces the list, feeds the grid and calls refresh()
 * to choose the visible page and the header state. Tile clicks and menu entries meet in
 * runMenuAction(), which looks the launcher up by id and passes a copy to the matching action; the
 * three cover actions end in saveCover(). Scans are left to GameImportFlow, whose status signal
 * leads back to refresh(). Actions that wait hold a QPointer to the screen, since it may be
 * destroyed meanwhile.
 */
#include "ui/gaming/gaming_screen.h"

#include "core/app_db.h"
#include "core/count_text.h"
#include "core/ops/launcher_cover_ops.h"
#include "core/ops/launcher_ops.h"
#include "core/record_io.h"
#include "core/settings/gaming_settings.h"
#include "core/settings/setting_store.h"
#include "core/tables.h"
#include "services/artwork.h"
#include "services/error_log.h"
#include "services/game_launch.h"
#include "ui/gaming/game_edit_dialog.h"
#include "ui/gaming/game_grid.h"
#include "ui/gaming/game_import_dialog.h"
#include "ui/gaming/game_import_flow.h"
#include "ui/gaming/scan_dirs_dialog.h"
#include "ui/kit/cover_tile.h"
#include "ui/kit/icons.h"
#include "ui/kit/loader_registration.h"
#include "ui/kit/picker_owner.h"
#include "ui/kit/screen_binding.h"
#include "ui/kit/segmented_control.h"
#include "ui/kit/spinner.h"
#include "ui/kit/theme.h"
#include "ui/widgets/art_picker_dialog.h"
#include "ui/widgets/page_padding.h"
#include "ui/widgets/role_label.h"
#include "ui/widgets/section_header.h"
#include "ui/widgets/show_snack.h"
#include "ui/widgets/undo_delete.h"

#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidgetAction>

namespace vexo {

namespace {

// Alone, it reads the cover size on every load.
const LoaderRegistrationOf kGaming("gaming", &gamingLoader,
                                   [](const LoaderAlone &) { return gamingLoader([] { return true; }); });

const QString &kTable = table::kLaunchers;

QString errorText(const std::exception &e) { return QString::fromUtf8(e.what()); }
} // namespace

std::function<QString(QWidget *, const QString &)> &GamingScreen::imagePicker()
{
    // One function object serves the whole program, and the caller gets a reference to it: a
    // replacement assigned through that reference stays in force for later calls.
    static std::function<QString(QWidget *, const QString &)> pick = [](QWidget *parent, const QString &title) {
        return pickFor(parent, [&](QWidget *owner) {
            return QFileDialog::getOpenFileName(owner, title, QString(),
                                                QStringLiteral("Pictures (*.png *.jpg *.jpeg *.webp *.bmp *.gif)"));
        });
    };
    return pick;
}

GamingScreen::GamingScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("gamingScreen"));
    // The lambda reads m_launchers when the flow calls it, so the flow compares with the list as
    // it is after the scan, not as it was when the screen was built. The flow is a child of the
    // screen and goes with it, which keeps the captured pointer valid.
    m_import = new GameImportFlow(this, [this] { return m_launchers; });
    connect(m_import, &GameImportFlow::statusChanged, this, &GamingScreen::refresh);
    m_page = new QVBoxLayout(this);
    auto *page = m_page;
    const QMargins pad = vPad(this, 0);
    page->setContentsMargins(pad.left(), pad.top(), pad.right(), 0);
    page->setSpacing(0);

    m_title = vLabel(QStringLiteral("Gaming"), TextRole::headlineMedium);
    m_title->setObjectName(QStringLiteral("gamingTitle"));
    m_count = vLabel(QString(), TextRole::faint);
    m_count->setObjectName(QStringLiteral("gamingCount"));
    m_count->hide();
    m_spinner = new Spinner(16);
    m_spinner->hide();
    m_statusLabel = vLabel(QString(), TextRole::muted);
    m_statusLabel->setObjectName(QStringLiteral("gamingStatus"));
    m_statusLabel->hide();
    // The doubled ampersand shows as one; a single one would mark a keyboard shortcut in a Qt
    // button text.
    m_scanBtn = new QPushButton(glyphIcon(QStringLiteral("search"), QColor(Qt::white)),
                                QStringLiteral("Scan Steam, Epic && Xbox"));
    m_scanBtn->setObjectName(QStringLiteral("gamingScan"));
    m_dirsBtn = new QPushButton(glyphIcon(QStringLiteral("folder_open"), VColor::purpleHi),
                                QStringLiteral("Scan folders\u2026"));
    m_dirsBtn->setObjectName(QStringLiteral("gamingScanDirs"));
    setButtonKind(m_dirsBtn, ButtonKind::outlined);
    m_addBtn = new QPushButton(glyphIcon(QStringLiteral("add"), VColor::purpleHi), QStringLiteral("Add manually"));
    m_addBtn->setObjectName(QStringLiteral("gamingAdd"));
    setButtonKind(m_addBtn, ButtonKind::outlined);
    // The values "s", "m" and "l" are the words that go into the cover size setting and that
    // coverMaxWidth() understands. A new size has to be added there as well, or its tiles get the
    // 168 limit of "s".
    m_switch = new SegmentedControl(
        {{QStringLiteral("s"), {}, QStringLiteral("photo_size_select_small"), QStringLiteral("Small covers")},
         {QStringLiteral("m"), {}, QStringLiteral("photo_size_select_large"), QStringLiteral("Medium covers")},
         {QStringLiteral("l"), {}, QStringLiteral("photo_size_select_actual"), QStringLiteral("Large covers")}},
        {.height = 32, .iconPx = 18, .glyphOnlyWidth = 38, .fill = SegmentedControl::Look::Fill::Purple});
    m_switch->setObjectName(QStringLiteral("coverSizeSwitch"));
    m_switch->setRepeatPicks(true);
    for (QPushButton *b : {m_scanBtn, m_dirsBtn, m_addBtn})
        b->setCursor(Qt::PointingHandCursor);
    page->addWidget(
        vHeader({m_title, m_count, vSpacer(), m_spinner, m_statusLabel, m_scanBtn, m_dirsBtn, m_addBtn, m_switch}));
    page->addSpacing(6);
    m_hint = vLabel(QStringLiteral("Click to play \u00B7 right-click or \u22EF to edit. Cover art comes from Steam or "
                                   "SteamGridDB (key in Settings)."),
                    TextRole::faint);
    m_hint->setObjectName(QStringLiteral("gamingHint"));
    m_hint->setWordWrap(true);
    page->addWidget(m_hint);
    page->addSpacing(12);

    m_body = new QStackedWidget;
    m_state = vLabel(QStringLiteral("Loading your games\u2026"), TextRole::faint);
    m_state->setObjectName(QStringLiteral("gamingState"));
    m_state->setAlignment(Qt::AlignCenter);
    m_state->setWordWrap(true);

    m_empty = new QWidget;
    m_empty->setObjectName(QStringLiteral("gamingEmpty"));
    auto *emptyCol = new QVBoxLayout(m_empty);
    emptyCol->addStretch(1);
    auto *pad1 = new QHBoxLayout;
    pad1->addStretch(1);
    pad1->addWidget(new VIcon(QStringLiteral("sports_esports"), 56, VColor::purpleHi));
    pad1->addStretch(1);
    emptyCol->addLayout(pad1);
    emptyCol->addSpacing(10);
    auto *emptyTitle = vLabel(QStringLiteral("Your library is empty."), TextRole::titleMedium);
    emptyTitle->setAlignment(Qt::AlignCenter);
    emptyCol->addWidget(emptyTitle);
    auto *emptyText =
        vLabel(QStringLiteral("Hit \"Scan Steam & Epic\" to import everything with cover art."), TextRole::muted);
    emptyText->setAlignment(Qt::AlignCenter);
    emptyText->setWordWrap(true);
    emptyCol->addWidget(emptyText);
    emptyCol->addSpacing(12);
    auto *pad2 = new QHBoxLayout;
    pad2->addStretch(1);
    m_scanNow = new QPushButton(glyphIcon(QStringLiteral("search"), QColor(Qt::white)), QStringLiteral("Scan now"));
    m_scanNow->setObjectName(QStringLiteral("gamingScanNow"));
    m_scanNow->setCursor(Qt::PointingHandCursor);
    pad2->addWidget(m_scanNow);
    pad2->addStretch(1);
    emptyCol->addLayout(pad2);
    emptyCol->addStretch(2);

    m_grid = new GameGridView;
    // The first page added to a QStackedWidget becomes the current one, so the loading text shows
    // until refresh() picks another page.
    m_body->addWidget(m_state);
    m_body->addWidget(m_empty);
    m_body->addWidget(m_grid);
    page->addWidget(m_body, 1);

    connect(m_scanBtn, &QPushButton::clicked, this, [this] { runLogged(scan()); });
    connect(m_scanNow, &QPushButton::clicked, this, [this] { runLogged(scan()); });
    connect(m_dirsBtn, &QPushButton::clicked, this, [this] { runLogged(manageScanDirs()); });
    connect(m_addBtn, &QPushButton::clicked, this, [this] { runLogged(editLauncher(std::nullopt)); });
    connect(m_switch, &SegmentedControl::chosen, this, &GamingScreen::chooseSize);
    // A click on a tile takes the same way as the menu's "Play", so the look-up by id and the
    // error message exist once.
    connect(m_grid, &GameGridView::launchClicked, this,
            [this](qint64 id) { runLogged(runMenuAction(id, QStringLiteral("play"))); });
    connect(m_grid, &GameGridView::menuRequested, this, &GamingScreen::showMenu);
    connect(m_grid, &GameGridView::editRequested, this,
            [this](qint64 id) { runLogged(runMenuAction(id, QStringLiteral("edit"))); });
    connect(&themeRev(), &ObservableInt::valueChanged, this, [this] {
        m_grid->viewport()->update();
        update();
    });

    // The switch and the grid start with the default "s", a limit of 168, until the first load
    // brings a stored size.
    m_switch->setValue(m_size);
    m_grid->setMaxTileWidth(coverMaxWidth(m_size));
    // The binding comes last because its callbacks use m_state, m_switch and m_grid, which have to
    // exist by then. The size is asked for while m_sizeRead is false, that is, until a first
    // snapshot has been applied.
    m_binding = bindScreen(this, kGaming.make([this] { return !m_sizeRead; }),
                           [this](GamingSnapshot s) { apply(std::move(s)); },
                           {QStringLiteral("Loading your games\u2026"), QStringLiteral("Could not load your games"),
                            [this](const QString &text) { m_state->setText(text); }});
}

void GamingScreen::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    // The padding is worked out again for the new size. The bottom margin stays 0, as in the
    // constructor, so the grid reaches the lower edge.
    const QMargins pad = vPad(this, 0);
    m_page->setContentsMargins(pad.left(), pad.top(), pad.right(), 0);
}

void GamingScreen::apply(GamingSnapshot s)
{
    // Only the first snapshot may set the size. From then on m_size belongs to chooseSize(), and a
    // reload cannot put an older stored value over the user's choice.
    if (!m_sizeRead) {
        m_sizeRead = true;
        if (s.coverSize) {
            m_size = *s.coverSize;
            m_switch->setValue(m_size);
            m_grid->setMaxTileWidth(coverMaxWidth(m_size));
        }
    }
    // The exchange puts the new list in place and passes the old one on to be released. Pointers
    // that find() returned before this point into the old list and must not be used afterwards.
    releaseOffUiThread(std::exchange(m_launchers, std::move(s.launchers)));
    // Set before refresh(), which would otherwise keep showing the loading page.
    m_loaded = true;
    m_grid->gridModel()->setLaunchers(m_launchers);
    refresh();
    Q_EMIT snapshotApplied();
}

void GamingScreen::refresh()
{
    // Runs after each applied snapshot and each status change of the import, so it derives
    // everything from the current state and can be called at any time once the widgets exist.
    m_count->setVisible(!m_launchers.isEmpty());
    m_count->setText(countText(m_launchers.size(), QStringLiteral("game"), QStringLiteral("games")));
    m_spinner->setVisible(scanning());
    m_statusLabel->setVisible(scanning());
    m_statusLabel->setText(status());
    // The buttons that start a scan are locked while one runs; "Add manually" stays usable.
    for (QPushButton *b : {m_scanBtn, m_dirsBtn, m_scanNow})
        b->setEnabled(!scanning());
    // Before the first snapshot the list is empty too, so this test comes first: otherwise a
    // library still loading, or one that failed to load, would be shown as empty. The state page
    // also carries the binding's error text.
    if (!m_loaded)
        m_body->setCurrentWidget(m_state);
    else
        m_body->setCurrentWidget(m_launchers.isEmpty() ? m_empty : static_cast<QWidget *>(m_grid));
}

// The running state and its text live in the flow alone; the screen keeps no copy that could
// differ from it.
bool GamingScreen::scanning() const { return m_import->running(); }

const QString &GamingScreen::status() const { return m_import->status(); }

QCoro::Task<> GamingScreen::scan() { return m_import->scan(); }

QCoro::Task<> GamingScreen::manageScanDirs() { return m_import->manageDirs(); }

const Launcher *GamingScreen::find(qint64 id) const
{
    // The result points into m_launchers and holds only until the next apply(). Callers that wait
    // in between must copy the launcher first, as runMenuAction() does.
    for (const Launcher &l : m_launchers)
        if (l.id == id)
            return &l;
    return nullptr;
}

void GamingScreen::chooseSize(const QString &size)
{
    // The new size is shown at once and stored afterwards. If storing fails, the user gets a
    // message and the chosen size stays on the screen.
    m_size = size;
    m_switch->setValue(size);
    m_grid->setMaxTileWidth(coverMaxWidth(size));
    runLogged(storeSize(size));
}

// The size is taken by value: a coroutine keeps a reference parameter only as a reference, and the
// caller's string may be gone when the coroutine resumes.
QCoro::Task<> GamingScreen::storeSize(QString size)
{
    QPointer<GamingScreen> self(this);
    try {
        auto pending33 = settings::set(gaming_settings::kCoverSize, size);
        co_await std::move(pending33);
    } catch (const std::exception &e) {
        if (self)
            showSnack(this, QStringLiteral("Could not keep the cover size: ") + errorText(e), 4000);
    }
}

void GamingScreen::clearPictureCache()
{
    clearCoverCache();
    m_grid->viewport()->update();
}

// ---- tiles ----

QCoro::Task<> GamingScreen::editLauncher(std::optional<Launcher> launcher)
{
    // An empty optional comes from "Add manually" and means there is no launcher to start from.
    auto pending43 = editGame(this, std::move(launcher));
    co_await std::move(pending43);
}

void GamingScreen::showMenu(qint64 id, const QPoint &globalPos)
{
    // The launcher may have left the list since the tile was drawn; then no menu opens.
    if (!find(id))
        return;
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("gameTileMenu"));
    // popup() returns at once, so no scope here could own the menu; it deletes itself when it
    // closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    struct Entry {
        const char *value, *glyph, *label;
    };
    // The first word of each entry travels as the action's data to runMenuAction() and must match
    // one of the words compared there; an unknown word does nothing.
    const Entry entries[] = {
        {"play", "play_arrow", "Play"},
        {"pick", "image_search", "Choose art (top 10)\u2026"},
        {"grid", "auto_awesome", "Auto-find art"},
        {"art", "image", "Use own image\u2026"},
        {"edit", "edit", "Edit\u2026"},
    };
    for (const Entry &e : entries) {
        // The labels need fromUtf8() because some contain an ellipsis character, which Latin-1
        // does not have.
        QAction *a =
            menu->addAction(glyphIcon(QString::fromLatin1(e.glyph), VColor::muted), QString::fromUtf8(e.label));
        a->setData(QString::fromLatin1(e.value));
    }
    // "Remove" in the error colour: a row of its own.
    auto *remove = new QWidgetAction(menu);
    auto *row = new QPushButton(glyphIcon(QStringLiteral("delete"), Vexo::err), QStringLiteral("Remove"));
    row->setObjectName(QStringLiteral("gameMenuRemove"));
    row->setFlat(true);
    row->setStyleSheet(QStringLiteral("QPushButton { color: %1; text-align: left; padding: 6px 12px; border: none; "
                                      "background: transparent; } QPushButton:hover { background: %2; }")
                           .arg(cssColor(Vexo::err), cssColor(withAlphaF(Vexo::err, 0.12))));
    remove->setDefaultWidget(row);
    remove->setData(QStringLiteral("remove"));
    menu->addAction(remove);
    // The menu does not see clicks on a widget placed inside it. The button therefore triggers its
    // action by hand, which makes the menu emit triggered() as for the other entries, and the next
    // connection closes the menu.
    connect(row, &QPushButton::clicked, remove, &QAction::trigger);
    connect(remove, &QAction::triggered, menu, &QMenu::close);
    // A turn later: "Use own image…" runs a file picker's loop, in which a reload may close and
    // free the menu; run from inside the menu's click, the menu's code would go on in freed memory.
    connect(menu, &QMenu::triggered, this, [this, id](QAction *a) {
        // The word is copied out of the action now, as the action may be deleted with the menu
        // before the timer fires. With `this` as context, the call is dropped if the screen is
        // destroyed first.
        QTimer::singleShot(0, this, [this, id, value = a->data().toString()] { runLogged(runMenuAction(id, value)); });
    });
    menu->popup(globalPos);
}

QCoro::Task<> GamingScreen::runMenuAction(qint64 id, QString value)
{
    const Launcher *found = find(id);
    if (!found)
        co_return;
    // A copy, because a reload during one of the waits below replaces the list `found` points
    // into.
    const Launcher l = *found;
    QPointer<GamingScreen> self(this);
    if (value == QLatin1String("play")) {
        // launchGame() gives back a text only when there is something to report; without one
        // nothing is shown.
        if (const auto error = launchGame(l))
            showSnack(this, *error, 4000);
    } else if (value == QLatin1String("pick")) {
        auto pending44 = pickArt(l);
        co_await std::move(pending44);
    } else if (value == QLatin1String("grid")) {
        auto pending45 = findArt(l);
        co_await std::move(pending45);
    } else if (value == QLatin1String("art")) {
        auto pending46 = changeArt(l);
        co_await std::move(pending46);
    } else if (value == QLatin1String("edit")) {
        auto pending47 = editGame(this, l);
        co_await std::move(pending47);
    } else if (value == QLatin1String("remove")) {
        auto removing = deleteWithUndo(this, QStringLiteral("Could not remove ") + l.name,
                                       ops::deleteLauncher(AppDb::instance(), id), {}, l.name);
        co_await std::move(removing);
    }
}

// The shared last step of the three cover actions. It catches nothing, so a failed save reaches
// the caller, which words the message. The parameters are copies and stay valid across the wait.
QCoro::Task<> GamingScreen::saveCover(Launcher l, QString path)
{
    QPointer<GamingScreen> self(this);
    if (l.id) {
        // Only the cover: a rename saved while the art was fetched stays.
        auto pending49 = ops::setLauncherImage(AppDb::instance(), *l.id, path);
        co_await std::move(pending49);
    }
    // The cover cache does not belong to this screen, so it is emptied even if the screen has
    // gone; the repaint needs the screen. This comes after the save, so a failed save leaves the
    // cache as it was.
    if (self)
        clearPictureCache();
    else
        clearCoverCache();
}

QCoro::Task<> GamingScreen::pickArt(Launcher l)
{
    QPointer<GamingScreen> self(this);
    auto pending50 = showArtPicker(this, l.name);
    const auto url = co_await std::move(pending50);
    // No address means the picker was closed without a choice.
    if (!url || !self)
        co_return;
    try {
        // A launcher without an appId is known by its name here, the same fallback
        // scannedGameFor() uses, so both ways of finding art use the same identity for one game.
        auto pending51 = Artwork::setCoverFromUrl(l.source, l.appId.isEmpty() ? l.name : l.appId, *url);
        const QString path = co_await std::move(pending51);
        // An empty path means there is no cover to set; the launcher keeps the one it has.
        if (path.isEmpty())
            co_return;
        auto pending52 = saveCover(l, path);
        co_await std::move(pending52);
    } catch (const std::exception &e) {
        if (self)
            showSnack(this, QStringLiteral("Could not set the cover: ") + errorText(e), 4000);
    }
}

QCoro::Task<> GamingScreen::findArt(Launcher l)
{
    QPointer<GamingScreen> self(this);
    showSnack(this, QStringLiteral("Searching SteamGridDB for \"%1\"\u2026").arg(l.name), 2000);
    try {
        auto pending53 = Artwork::steamGridDb(scannedGameFor(l), true);
        const QString path = co_await std::move(pending53);
        // If the screen was closed during the search, the result is dropped: nothing is stored and
        // nothing is shown.
        if (!self)
            co_return;
        if (path.isEmpty()) {
            // The old cover file may be gone by now; the tile falls back to its placeholder.
            clearPictureCache();
            showSnack(this,
                      QStringLiteral("No art found \u2014 check the SteamGridDB key in Settings or the game name."),
                      4000);
            co_return;
        }
        auto pending54 = saveCover(l, path);
        co_await std::move(pending54);
        // Reached only when saveCover() went through; a failure jumps to the handler below, so the
        // two messages never both appear.
        if (self)
            showSnack(this, QStringLiteral("New cover art set for ") + l.name, 3200);
    } catch (const std::exception &e) {
        if (self)
            showSnack(this, QStringLiteral("Could not set the cover: ") + errorText(e), 4000);
    }
}

QCoro::Task<> GamingScreen::changeArt(Launcher l)
{
    // The picture is imported under the launcher's id, so a launcher that has not been stored yet
    // cannot take one.
    if (!l.id)
        co_return;
    QPointer<GamingScreen> self(this);
    const QString file = imagePicker()(this, QStringLiteral("Choose cover art for ") + l.name);
    // The file dialog runs its own event loop, in which the screen may be destroyed; hence the
    // test of `self` although nothing was awaited yet.
    if (file.isEmpty() || !self)
        co_return;
    try {
        // The copy is made before the record is changed, so the launcher is never pointed at a
        // picture that failed to import.
        auto pending55 = Artwork::importCustom(file, *l.id);
        const QString path = co_await std::move(pending55);
        try {
            auto pending56 = saveCover(l, path);
            co_await std::move(pending56);
        } catch (const RecordGone &) {
            QFile::remove(path); // the copy made for a game that is gone would stay unused
            // Passed on to the outer handler, so the user still learns that the picture was not
            // used.
            throw;
        }
    } catch (const std::exception &e) {
        if (self)
            showSnack(this, QStringLiteral("Could not use that picture: ") + errorText(e), 4000);
    }
}

} // namespace vexo
