/*
 * Shows one of three shelves under a header with a tab picker and a poster size picker. A choice
 * sets the member, is applied to pickers and shelves, and is then written to the settings;
 * restoring stored values takes the same apply steps without the write. Shelves are built when
 * first shown, so their pointers can be null and must be checked before use. The header exists in
 * a wide and a narrow form, and resizing decides which is visible.
 */
#include "ui/backlog/backlog_hub.h"

#include "core/app_db.h"
#include "core/settings/backlog_settings.h"
#include "core/settings/setting_store.h"
#include "services/error_log.h"
#include "ui/backlog/backlog_data.h"
#include "ui/backlog/backlog_screen.h"
#include "ui/backlog/books_screen.h"
#include "ui/backlog/films/films_shelf.h"
#include "ui/kit/segmented_control.h"
#include "ui/widgets/narrow_window.h"
#include "ui/widgets/page_padding.h"
#include "ui/widgets/role_label.h"
#include "ui/widgets/section_header.h"
#include "ui/widgets/show_snack.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QResizeEvent>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <type_traits>

namespace vexo {

namespace {
const SegmentedControl::Look kHubLook{
    .height = 34, .radius = 9, .fontPx = 13, .iconPx = 17, .glyphOnlyWidth = 40, .hoverBorder = true};

// It is called twice because a widget can sit in just one header. The first word of each entry is
// the value that is stored and that shelfFor compares, so those words must agree.
SegmentedControl *makeTabPicker()
{
    auto *tabs = new SegmentedControl(
        {{QStringLiteral("games"), QStringLiteral("Games"), QStringLiteral("sports_esports")},
         {QStringLiteral("media"), QStringLiteral("Movies & Series"), // lint: not a table (shelf)
          QStringLiteral("local_movies")},
         {QStringLiteral("books"), QStringLiteral("Books"), QStringLiteral("menu_book")}}, // lint: not a table (shelf)
        kHubLook);
    tabs->setRepeatPicks(true);
    return tabs;
}
} // namespace

BacklogHub::BacklogHub(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("backlogHub"));
    m_page = new QVBoxLayout(this);
    m_page->setSpacing(0);

    m_tabs[0] = makeTabPicker();
    m_tabs[0]->setObjectName(QStringLiteral("backlogTabs"));
    m_tabs[1] = makeTabPicker();
    m_tabs[1]->setObjectName(QStringLiteral("backlogTabsNarrow"));
    // Index 1 is the media tab; just its label is shortened, and its value stays "media".
    m_tabs[1]->setLabel(1, QStringLiteral("Movies"));
    m_sizes = new SegmentedControl(
        {{QStringLiteral("s"), {}, QStringLiteral("photo_size_select_small"), QStringLiteral("Small posters")},
         {QStringLiteral("m"), {}, QStringLiteral("photo_size_select_large"), QStringLiteral("Medium posters")},
         {QStringLiteral("l"), {}, QStringLiteral("photo_size_select_actual"), QStringLiteral("Large posters")}},
        kHubLook);
    m_sizes->setRepeatPicks(true);
    m_sizes->setObjectName(QStringLiteral("backlogSizes"));
    // Both pickers lead to the same slot, and applyTab sets the value on both, so the hidden one
    // is right when the width changes.
    for (SegmentedControl *t : m_tabs)
        connect(t, &SegmentedControl::chosen, this, &BacklogHub::chooseTab);
    connect(m_sizes, &SegmentedControl::chosen, this, &BacklogHub::chooseSize);

    auto *title = vLabel(QStringLiteral("Backlog"), TextRole::headlineMedium);
    title->setObjectName(QStringLiteral("backlogTitle"));
    m_wide = vHeader({title, m_tabs[0], vSpacer(), m_sizes});
    m_wide->setObjectName(QStringLiteral("wideHeader"));
    m_narrowRow = new QWidget;
    m_narrowRow->setObjectName(QStringLiteral("narrowHeader"));
    auto *narrowRow = new QHBoxLayout(m_narrowRow);
    narrowRow->setContentsMargins(0, 0, 0, 0);
    narrowRow->addStretch(1);
    narrowRow->addWidget(m_tabs[1]);
    narrowRow->addStretch(1);
    m_page->addWidget(m_wide);
    m_page->addWidget(m_narrowRow);
    m_page->addSpacing(14);

    // The stack joins the page while empty, so that each shelf's widgets take the style once.
    m_body = new QStackedWidget;
    m_page->addWidget(m_body, 1);

    applyMode();
    applyTab();
    applySize();
    // This comes last because restore begins running here and needs the pickers and the stack.
    // Until the settings arrive, the page shows the members' starting values.
    runLogged(restore());
}

int BacklogHub::tileWidth() const { return posterExtent(m_size); }

QWidget *BacklogHub::currentShelf() const { return m_body->currentWidget(); }

QCoro::Task<> BacklogHub::restore()
{
    // The hub may be gone by the time the settings are read, so no member is touched after the
    // wait before this is checked.
    QPointer<BacklogHub> self(this);
    auto read = loadBacklogHubSettings();
    const BacklogHubSettings s = co_await std::move(read);
    if (!self)
        co_return;
    // Stored values apply as they are; an unknown word selects no segment.
    m_tab = s.tab;
    // A shelf built here still takes the old size; applySize below then gives it the stored one.
    applyTab();
    m_size = s.size;
    applySize();
    // Set last, so it turns true once both the stored tab and the stored size have been applied.
    m_read = true;
}

void BacklogHub::chooseTab(const QString &tab)
{
    m_tab = tab;
    applyTab();
    // The write starts after the tab is already showing, so a slow or failed write doesn't hold
    // the page back.
    runLogged(store(settings::set(backlog_settings::kTab, tab)));
}

void BacklogHub::chooseSize(const QString &size)
{
    m_size = size;
    applySize();
    runLogged(store(settings::set(backlog_settings::kPosterSize, size)));
}

// Handles a failed write itself by showing the reason; the choice stays applied on the page and
// isn't rolled back.
QCoro::Task<> BacklogHub::store(QCoro::Task<> write)
{
    QPointer<BacklogHub> self(this);
    try {
        co_await std::move(write);
    } catch (const std::exception &e) {
        // The message needs a living hub as its parent, so it is dropped if the hub closed during
        // the write.
        if (self)
            showSnack(this, QStringLiteral("Could not keep this choice: ") + QString::fromUtf8(e.what()), 4000);
    }
}

void BacklogHub::applyTab()
{
    for (SegmentedControl *t : m_tabs)
        t->setValue(m_tab);
    // The stack accepts a current widget only if it already holds it, which shelfFor ensures by
    // adding a new shelf before returning it.
    m_body->setCurrentWidget(shelfFor(m_tab));
}

// Building a shelf (its filter rows, drop-downs and grid) costs tens of milliseconds, so the
// section's first frame builds only the one it shows.
QWidget *BacklogHub::shelfFor(const QString &tab)
{
    // The pointer is taken by reference, so the new shelf lands in the member itself and the next
    // call returns the same one. The class to build is worked out from that pointer's type.
    const auto shelf = [this](auto *&made, const QString &name) -> QWidget * {
        if (!made) {
            made = new std::remove_reference_t<decltype(*made)>(m_body);
            if (!name.isEmpty())
                made->setObjectName(name);
            // applySize skips shelves that don't exist yet, so a new one has to pick up the
            // current size here.
            made->setPosterSize(posterExtent(m_size));
            m_body->addWidget(made);
        }
        return made;
    };
    if (tab == QLatin1String("games"))
        return shelf(m_games, QStringLiteral("gamesShelf"));
    if (tab == QLatin1String("media")) // lint: not a table (shelf)
        return shelf(m_films, QString());
    // Any other word ends here, so an unknown stored tab shows the books while no segment is
    // selected.
    return shelf(m_books, QStringLiteral("booksShelf"));
}

void BacklogHub::applySize()
{
    m_sizes->setValue(m_size);
    // Worked out once for all shelves: "l" gives 265 to those already built.
    const int px = posterExtent(m_size);
    if (m_games)
        m_games->setPosterSize(px);
    if (m_films)
        m_films->setPosterSize(px);
    if (m_books)
        m_books->setPosterSize(px);
}

void BacklogHub::applyMode()
{
    const QMargins pad = vPad(this, 0);
    // The bottom margin is 0 whatever the padding says, so the shelf runs down to the page's lower
    // edge.
    m_page->setContentsMargins(pad.left(), pad.top(), pad.right(), 0);
    m_wide->setVisible(!m_narrow);
    m_narrowRow->setVisible(m_narrow);
}

void BacklogHub::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    // The flag must be updated before applyMode, which reads it to pick the header.
    m_narrow = vMobile(this);
    applyMode();
}

} // namespace vexo
