#include "ui/dashboard/dashboard_screen.h"

#include "core/app_db.h"
#include "core/money.h"
#include "core/settings/dashboard_settings.h"
#include "core/settings/setting_store.h"
#include "core/tables.h"
#include "services/boot_trace.h"
#include "services/reminder_service.h"
#include "ui/dashboard/blocks/clock_block.h"
#include "ui/dashboard/blocks/countdown_block.h"
#include "ui/dashboard/blocks/focus_block.h"
#include "ui/dashboard/blocks/focus_presets_block.h"
#include "ui/dashboard/blocks/gaming_block.h"
#include "ui/dashboard/blocks/goals_block.h"
#include "ui/dashboard/blocks/habit_strip_block.h"
#include "ui/dashboard/blocks/journal_block.h"
#include "ui/dashboard/blocks/latest_meeting_block.h"
#include "ui/dashboard/blocks/media_block.h"
#include "ui/dashboard/blocks/money_block.h"
#include "ui/dashboard/blocks/next_workout_block.h"
#include "ui/dashboard/blocks/notes_block.h"
#include "ui/dashboard/blocks/quick_ask_block.h"
#include "ui/dashboard/blocks/quote_block.h"
#include "ui/dashboard/blocks/reading_block.h"
#include "ui/dashboard/blocks/reminders_block.h"
#include "ui/dashboard/blocks/shopping_block.h"
#include "ui/dashboard/blocks/spotify_player.h"
#include "ui/dashboard/blocks/stats_block.h"
#include "ui/dashboard/blocks/sticky_block.h"
#include "ui/dashboard/blocks/store_rating_block.h"
#include "ui/dashboard/blocks/today_block.h"
#include "ui/dashboard/blocks/todo_block.h"
#include "ui/dashboard/blocks/top_projects_block.h"
#include "ui/dashboard/blocks/upcoming_block.h"
#include "ui/dashboard/dash_grid.h"
#include "ui/dashboard/dash_rules.h"
#include "ui/kit/icons.h"
#include "ui/kit/loader_registration.h"
#include "ui/kit/screen_binding.h"
#include "ui/kit/us_locale.h"
#include "ui/widgets/narrow_window.h"
#include "ui/widgets/page_padding.h"
#include "ui/widgets/role_label.h"
#include "ui/widgets/section_header.h"
#include "ui/widgets/show_snack.h"

#include <QPushButton>
#include <QThreadPool>
#include <QVBoxLayout>

namespace vexo {

namespace {

// A load that keeps what it read as the next one's base, as the screen keeps what it applies.
QCoro::Task<DashLoad> loadKeepingBase(std::shared_ptr<std::shared_ptr<const DashSnapshot>> base,
                                      std::function<QCoro::Task<DashLoad>(LiveReload::Ticket)> load,
                                      LiveReload::Ticket ticket)
{
    auto job = load(std::move(ticket));
    DashLoad read = co_await std::move(job);
    *base = read.snapshot;
    co_return read;
}

// Alone, it asks as the screen does: the first pass reads everything and the stored settings,
// later ones only the parts that writes touched.
PartedLoader<DashLoad> dashLoaderAlone(const LoaderAlone &)
{
    auto base = std::make_shared<std::shared_ptr<const DashSnapshot>>();
    PartedLoader<DashLoad> loader = dashLoader([base] {
        return DashAsk{QStringLiteral("manual"), !*base, kTodoPage, *base};
    });
    loader.load = [base, load = std::move(loader.load)](LiveReload::Ticket t) {
        return loadKeepingBase(base, load, std::move(t));
    };
    return loader;
}

const LoaderRegistrationOf kDashboard("dashboard", &dashLoader, &dashLoaderAlone);

} // namespace

DashboardScreen::DashboardScreen(QWidget *parent) : QWidget(parent), m_layout(defaultDashLayout())
{
    setObjectName(QStringLiteral("dashboardScreen"));
    auto *page = new QVBoxLayout(this);
    const QMargins pad = vPad(this, 0);
    page->setContentsMargins(pad.left(), pad.top(), pad.right(), 0);
    page->setSpacing(14);

    auto *titles = new QWidget;
    auto *tcol = new QVBoxLayout(titles);
    tcol->setContentsMargins(0, 0, 0, 0);
    tcol->setSpacing(2);
    m_greeting = vLabel(QString(), TextRole::headlineMedium);
    m_greeting->setObjectName(QStringLiteral("dashGreeting"));
    m_date = vLabel(QString(), TextRole::muted);
    m_date->setFont(vFont(12.5));
    tcol->addWidget(m_greeting);
    tcol->addWidget(m_date);
    m_reset =
        new QPushButton(glyphIcon(QStringLiteral("restart_alt_rounded"), VColor::purpleHi), QStringLiteral("Reset"));
    m_reset->setObjectName(QStringLiteral("dashReset"));
    setButtonKind(m_reset, ButtonKind::text);
    m_edit = new QPushButton;
    m_edit->setObjectName(QStringLiteral("dashEdit"));
    m_edit->setIconSize(QSize(16, 16));
    for (auto *b : {m_reset, m_edit})
        b->setCursor(Qt::PointingHandCursor);
    page->addWidget(vHeader({titles, vSpacer(), m_reset, m_edit}));

    m_grid = new DashGrid(this);
    page->addWidget(m_grid, 1);

    // The blocks are made as the grid needs them (those in view first, the rest once the first
    // frame is out); those that show stored data take it from the pass.
    m_grid->setBlocks(m_layout);

    connect(m_grid, &DashGrid::changed, this, &DashboardScreen::onLayoutChanged);
    connect(m_reset, &QPushButton::clicked, this, &DashboardScreen::resetLayout);
    connect(m_edit, &QPushButton::clicked, this, [this] { setEditing(!m_editing); });
    connect(&Money::changed(), &ObservableInt::valueChanged, this, [this] {
        if (m_snapshot && isVisible())
            apply(m_snapshot, DashMoney);
    });
    connect(&Money::hidden(), &ObservableValue::valueChanged, this, [this] {
        if (m_snapshot)
            apply(m_snapshot, DashMoney);
    });

    m_binding = bindScreen(this, kDashboard.make([this] { return ask(); }),
                           [this](DashLoad l) { apply(std::move(l.snapshot), l.parts); },
                           {QString(), QStringLiteral("Couldn't read the dashboard"),
                            [this](const QString &text) { showSnack(this, text); }});
    // A poll that raised reminders moved them on; the reminders block shows their new state.
    m_binding->live()->follow(ReminderService::instance().changes, {table::kReminders});
    setEditing(false);
    refreshHeader();
    m_grid->setContentMaker([this](const QString &key, QWidget *parent) { return makeBlock(key, parent); });
    // The first frame shows the cards without their bodies, so it needs nothing from the store:
    // the first pass is read once that frame is out, and after the start's own work. Until then
    // the binding's own load on the first show waits too: read beside the first frame, the pass
    // (a count over every open to-do among others) fills the store's page cache and the heap
    // just when the start peaks.
    m_binding->holdWhile([] { return BootTrace::holding(); });
    connect(m_grid, &DashGrid::firstFrameShown, this, [this] {
        BootTrace::afterStart(this, [this] {
            if (!m_binding->applied() && !m_binding->busy())
                m_binding->reloadNow();
        });
    });
}

QWidget *DashboardScreen::makeBlock(const QString &key, QWidget *parent)
{
    SnapshotBlock *fed = nullptr;
    QWidget *w = nullptr;
    if (key == QLatin1String("todo")) {
        auto *todo = new TodoBlock(parent);
        if (!m_showDone)
            todo->setShowDone(false);
        if (m_sort != QLatin1String(dash_settings::kTodoSort.fallback))
            todo->setSort(m_sort);
        connect(todo, &TodoBlock::sortChosen, this, [this](const QString &sort) {
            m_sort = sort;
            // The write reloads the dashboard, which reads the list in the new order.
            runLogged(settings::set(dash_settings::kTodoSort, sort));
        });
        connect(todo, &TodoBlock::showDoneToggled, this,
                [](bool show) { runLogged(settings::set(dash_settings::kShowDone, show)); });
        fed = todo;
    } else if (key == QLatin1String("stats")) {
        fed = new StatsBlock(parent);
    } else if (key == QLatin1String("reminders")) { // lint: not a table (block key)
        fed = new RemindersBlock(parent);
    } else if (key == QLatin1String("notes")) { // lint: not a table (block key)
        fed = new NotesBlock(parent);
    } else if (key == QLatin1String("upcoming")) {
        fed = new UpcomingBlock(parent);
    } else if (key == QLatin1String("money")) {
        fed = new MoneyBlock(parent);
    } else if (key == QLatin1String("today")) {
        fed = new TodayBlock(parent);
    } else if (key == QLatin1String("journal")) { // lint: not a table (block key)
        fed = new JournalBlock(parent);
    } else if (key == QLatin1String("goals")) { // lint: not a table (block key)
        fed = new GoalsBlock(parent);
    } else if (key == QLatin1String("focus")) {
        fed = new FocusBlock(parent);
    } else if (key == QLatin1String("reading")) {
        fed = new ReadingBlock(parent);
    } else if (key == QLatin1String("gaming")) {
        fed = new GamingBlock(parent);
    } else if (key == QLatin1String("media")) { // lint: not a table (block key)
        fed = new MediaBlock(parent);
    } else if (key == QLatin1String("spotify")) {
        w = new SpotifyPlayer(parent);
    } else if (key == QLatin1String("ask")) {
        w = new QuickAskBlock(parent);
    } else if (key == QLatin1String("quote")) {
        fed = new QuoteBlock(parent);
    } else if (key == QLatin1String("clock")) {
        fed = new ClockBlock(parent);
    } else if (key == QLatin1String("projects")) { // lint: not a table (block key)
        fed = new TopProjectsBlock(parent);
    } else if (key == QLatin1String("meeting")) {
        fed = new LatestMeetingBlock(parent);
    } else if (key == QLatin1String("sticky")) {
        fed = new StickyBlock(parent);
    } else if (key == QLatin1String("shopping")) {
        fed = new ShoppingBlock(parent);
    } else if (key == QLatin1String("nextworkout")) {
        fed = new NextWorkoutBlock(parent);
    } else if (key == QLatin1String("habitstrip")) {
        fed = new HabitStripBlock(parent);
    } else if (key == QLatin1String("ratings")) {
        fed = new StoreRatingBlock(parent);
    } else if (key == QLatin1String("countdown")) {
        fed = new CountdownBlock(parent);
    } else if (key == QLatin1String("timer")) {
        w = new FocusPresetsBlock(parent);
    } else {
        return nullptr;
    }
    if (fed) {
        w = fed;
        m_builtIn.append({key, fed});
        // A block made after a pass was shown starts from that pass.
        if (m_snapshot)
            fed->apply(m_snapshot);
    }
    w->setObjectName(QStringLiteral("block_") + key);
    m_contents.insert(key, w);
    return w;
}

QWidget *DashboardScreen::block(const QString &key) { return m_grid->ensureContent(key); }

quint32 DashboardScreen::blockParts(const QString &key)
{
    static const QHash<QString, quint32> parts = {
        {QStringLiteral("stats"), DashTodos | DashProjects},
        {QStringLiteral("todo"), DashTodos | DashProjects},
        {QStringLiteral("reminders"), DashReminders},        // lint: not a table (block key)
        {QStringLiteral("notes"), DashNotes | DashProjects}, // lint: not a table (block key)
        {QStringLiteral("upcoming"), DashEvents},
        {QStringLiteral("money"), DashMoney},
        {QStringLiteral("today"), DashTodos | DashReminders | DashEvents | DashHabits},
        {QStringLiteral("journal"), DashJournal}, // lint: not a table (block key)
        {QStringLiteral("goals"), DashGoals},     // lint: not a table (block key)
        {QStringLiteral("focus"), DashFocus},
        {QStringLiteral("reading"), DashReading},
        {QStringLiteral("gaming"), DashLaunchers},
        {QStringLiteral("media"), 0}, // lint: not a table (block key)
        {QStringLiteral("clock"), DashClocks},
        {QStringLiteral("countdown"), DashCountdown},
        {QStringLiteral("quote"), DashQuotes},
        {QStringLiteral("shopping"), DashShopping},
        {QStringLiteral("sticky"), DashSticky},
        {QStringLiteral("meeting"), DashMeeting},
        {QStringLiteral("nextworkout"), DashNextWorkout},
        {QStringLiteral("habitstrip"), DashHabitStrip},
        {QStringLiteral("projects"), DashTopProjects}, // lint: not a table (block key)
        {QStringLiteral("ratings"), DashRatings},
    };
    return parts.value(key, kAllDashParts);
}

DashAsk DashboardScreen::ask() const
{
    // The first pass reads everything (and the stored settings); later ones only what was touched.
    const bool first = !m_snapshot || !m_settingsRead;
    // As many open to-dos as the list has read so far, so a reload keeps where it was scrolled.
    const auto *todo = static_cast<TodoBlock *>(m_contents.value(QStringLiteral("todo")));
    return {m_sort, !m_settingsRead, todo ? todo->model()->loadedOpen() : kTodoPage,
            first ? SnapshotPtr() : m_snapshot};
}

void DashboardScreen::apply(SnapshotPtr s, quint32 parts)
{
    auto *todo = static_cast<TodoBlock *>(m_contents.value(QStringLiteral("todo")));
    if (!m_settingsRead) {
        m_settingsRead = true;
        if (!s->showDone) {
            m_showDone = false;
            if (todo)
                todo->setShowDone(false);
        }
        if (s->todoSort != m_sort) {
            m_sort = s->todoSort;
            if (todo)
                todo->setSort(m_sort);
        }
        if (s->layout) {
            m_layout = DashBlock::decode(*s->layout, defaultDashLayout());
            m_grid->setBlocks(m_layout);
        }
    }
    SnapshotPtr old = std::move(m_snapshot);
    m_snapshot = std::move(s);
    for (const auto &[key, b] : m_builtIn)
        if (blockParts(key) & parts)
            b->apply(m_snapshot);
    // The blocks now share the new lists, so the old pass holds the last copies of up to
    // hundreds of thousands of records: free them off the UI thread.
    if (old && old.use_count() == 1)
        QThreadPool::globalInstance()->start([old = std::move(old)]() mutable { old.reset(); });
    refreshHeader();
    ++m_applied;
    Q_EMIT snapshotApplied();
}

void DashboardScreen::refreshHeader()
{
    const QDateTime now = m_snapshot ? m_snapshot->now : Clock::current();
    m_greeting->setText(dash::greeting(now.time().hour(), m_snapshot ? m_snapshot->userName : QString()));
    // 19 px in a narrow window, the headline's own size again once it is wide.
    m_greeting->setStyleSheet(vMobile(this) ? QStringLiteral("font-size: 19px;") : QString());
    m_date->setText(usLocale().toString(now.date(), QStringLiteral("dddd d MMMM yyyy")));
}

void DashboardScreen::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    const bool narrow = vMobile(this);
    if (narrow != m_greeting->styleSheet().isEmpty())
        return;
    refreshHeader();
}

void DashboardScreen::setEditing(bool editing)
{
    m_editing = editing;
    m_reset->setVisible(editing);
    if (editing) {
        m_edit->setText(QStringLiteral("Done"));
        m_edit->setIcon(glyphIcon(QStringLiteral("check"), QColor(Qt::white)));
        setButtonKind(m_edit, ButtonKind::filled);
    } else {
        m_edit->setText(QStringLiteral("Customize"));
        m_edit->setIcon(glyphIcon(QStringLiteral("dashboard_customize_rounded"), VColor::purpleHi));
        setButtonKind(m_edit, ButtonKind::outlined);
    }
    m_grid->setEditing(editing);
}

void DashboardScreen::onLayoutChanged(const QList<DashBlock> &blocks)
{
    m_layout = blocks;
    runLogged(settings::set(dash_settings::kLayout, DashBlock::encode(m_layout)));
}

void DashboardScreen::resetLayout()
{
    m_layout = defaultDashLayout();
    m_grid->setBlocks(m_layout);
    runLogged(settings::set(dash_settings::kLayout, DashBlock::encode(m_layout)));
}

} // namespace vexo
