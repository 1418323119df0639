/*
 * Shows the workout section from one snapshot: header, weekday chips, week panel, routine rows and
 * muscle map. The binding loads a snapshot and hands it to apply, which swaps it in and runs
 * showState; that refreshes the parts and calls rebuildRows, which keeps rows whose look is
 * unchanged. Mode and weekday are held beside the snapshot: a load overwrites the mode but leaves
 * the chosen weekday alone. User actions are coroutines that store something or open a dialog, and
 * while they wait the snapshot can be replaced.
 */
#include "ui/workout/workout_screen.h"
#include "core/next_signal.h"
#include "core/settings/setting_store.h"
#include "ui/kit/loader_registration.h"
#include "ui/kit/screen_binding.h"

#include "core/app_db.h"
#include "core/clock.h"
#include "core/iso_time.h"
#include "core/ops/workout_ops.h"
#include "core/settings/workout_settings.h"
#include "core/units.h"
#include "services/error_log.h"
#include "ui/kit/clear_layout.h"
#include "ui/kit/icons.h"
#include "ui/kit/scroll_column.h"
#include "ui/kit/segmented_control.h"
#include "ui/kit/styled_button.h"
#include "ui/widgets/filter_chip.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/narrow_window.h"
#include "ui/widgets/page_padding.h"
#include "ui/widgets/section_header.h"
#include "ui/widgets/show_snack.h"
#include "ui/widgets/undo_delete.h"
#include "ui/workout/copy_day_dialog.h"
#include "ui/workout/exercise_editor.h"
#include "ui/workout/exercise_manager.h"
#include "ui/workout/heading_label.h"
#include "ui/workout/muscle_map.h"
#include "ui/workout/routine_dialog.h"
#include "ui/workout/routine_row.h"
#include "ui/workout/segment_choice.h"
#include "ui/workout/set_logger.h"
#include "ui/workout/text_label.h"
#include "ui/workout/week_panel.h"
#include "ui/workout/weight_dialogs.h"
#include "ui/workout/workout_platform.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>

namespace vexo {

using namespace workout_kit;

namespace {

// The constructor makes the screen's loader from this object, so the registered loader and the
// bound one are the same.
const LoaderRegistrationOf kWorkout("workout", &workoutLoader);

// The style rule names the object because labels are frames too: a plain QFrame rule would put a
// border around every label inside the panel.
QFrame *panel()
{
    auto *f = new QFrame;
    f->setObjectName(QStringLiteral("workoutPanel"));
    // The colours are read inside the callback, so each run of it picks up the current ones.
    onTheme(f, [f] {
        f->setStyleSheet(QStringLiteral("QFrame#workoutPanel{background:%1;border:1px solid %2;border-radius:14px;}")
                             .arg(Vexo::panel.name(), Vexo::line.name()));
    });
    return f;
}

QScrollArea *plainScroll()
{
    QScrollArea *s = kit::scrollArea(nullptr, nullptr, true);
    s->setStyleSheet(QStringLiteral("QScrollArea{background:transparent;}"));
    return s;
}

// Whether a row made for `a` shows `b` the same: what the row key names of an exercise.
bool sameLook(const Exercise &a, const Exercise &b)
{
    // When one of these differs, rebuildRows makes a new row instead of updating the shown one in
    // place.
    return a.name == b.name && a.muscles == b.muscles && a.asset == b.asset && a.imagePath == b.imagePath &&
           a.measure == b.measure;
}

} // namespace

// Starts with an empty snapshot, so that showState and the lookups always have one to read, even
// before the first load.
WorkoutScreen::WorkoutScreen(QWidget *parent) : QWidget(parent), m_snapshot(std::make_shared<WorkoutSnapshot>())
{
    setObjectName(QStringLiteral("workoutScreen"));
    // Today is only the starting choice; later loads do not touch it, so the weekday the user
    // picked survives a reload.
    m_weekday = Clock::current().date().dayOfWeek();
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_page = plainScroll();
    outer->addWidget(m_page);
    auto *content = new QWidget;
    // The leading dot limits the rule to plain QWidget objects; subclasses such as the labels and
    // buttons inside keep their own look.
    content->setStyleSheet(QStringLiteral(".QWidget{background:transparent;}"));
    m_page->setWidget(content);
    auto *col = new QVBoxLayout(content);
    col->setContentsMargins(vPad(this));
    col->setSpacing(12);
    col->addWidget(buildHeader());

    m_chipRow = new QWidget;
    auto *chips = new FlowLayout(7, 7, false, m_chipRow);
    chips->setContentsMargins(0, 0, 0, 0);
    for (int d = 1; d <= 7; ++d) {
        auto *chip = new VFilterChip(QColor(), weekdayShort(d), d == m_weekday);
        chip->useToggleLook(12);
        chip->setObjectName(QStringLiteral("day%1").arg(d));
        connect(chip, &QAbstractButton::clicked, this, [this, d] { selectWeekday(d); });
        chips->addWidget(chip);
        // The order matters: showState takes index i of this list as weekday i + 1.
        m_dayChips << chip;
    }
    m_chipRow->hide();
    col->addWidget(m_chipRow);

    m_week = new WeekPanel;
    col->addWidget(m_week);

    m_body = new QBoxLayout(QBoxLayout::LeftToRight);
    m_body->setSpacing(14);
    m_routinePanel = buildRoutinePanel();
    m_musclePanel = buildMusclePanel();
    // Wide panels fill the height; the routine list and the map scroll inside them.
    m_body->addWidget(m_routinePanel, 5);
    m_body->addWidget(m_musclePanel, 4);
    col->addLayout(m_body, 1);

    // Bound after the widgets are built, because both callbacks run showState, which writes to
    // them.
    m_binding = bindScreen(this, kWorkout.make(),
                           [this](WorkoutSnapshot s) { apply(std::make_shared<WorkoutSnapshot>(std::move(s))); },
                           {QString(), QStringLiteral("Couldn't load your routine"), [this](const QString &text) {
                                // The snapshot is left as it is, so rows loaded earlier stay
                                // visible together with the failure text.
                                m_loadError = text;
                                showState();
                            }});
    connect(m_binding, &ScreenBinding::loadFinished, this, &WorkoutScreen::loadFinished);
    // Runs before showState because it sets m_mobile, which rowsKey and the rows read. Nothing is
    // loaded yet, so it does not build rows itself.
    relayout();
    showState();
}

WorkoutScreen::~WorkoutScreen() = default;

// Creates the mode control, the copy button and the day strip that showState and relayout use
// without a null check, so it has to run before either of them.
QWidget *WorkoutScreen::buildHeader()
{
    m_title = new QLabel(QStringLiteral("Workout"));
    setTextRole(m_title, TextRole::headlineSmall);
    // The second segment means a routine per day. The selection itself is moved by showState,
    // which setMode calls.
    m_mode = segments({QStringLiteral("Same every day"), QStringLiteral("Per day")}, 0,
                      [this](int i) { runLogged(setMode(i == 1)); });
    m_mode->setObjectName(QStringLiteral("modeControl"));
    m_copy = kit::button(QStringLiteral("Copy to…"), ButtonKind::outlined, QStringLiteral("content_copy"));
    m_copy->setObjectName(QStringLiteral("copyDay"));
    m_copy->setFont(vFont(12));
    m_copy->hide();
    connect(m_copy, &QPushButton::clicked, this, [this] { runLogged(copyDayTo()); });
    auto *exercises = kit::button(QStringLiteral("Exercises"), ButtonKind::outlined, QStringLiteral("fitness_center"));
    exercises->setObjectName(QStringLiteral("manageExercises"));
    exercises->setFont(vFont(12));
    connect(exercises, &QPushButton::clicked, this, [this] { runLogged(manageExercises()); });
    auto *add = kit::button(QStringLiteral("Add"), ButtonKind::filled, QStringLiteral("add"));
    add->setObjectName(QStringLiteral("addToRoutine"));
    add->setFont(vFont(12));
    connect(add, &QPushButton::clicked, this, [this] { runLogged(addToRoutine(std::nullopt)); });
    for (QPushButton *b : {m_copy, exercises, add})
        b->setStyleSheet(QStringLiteral("QPushButton{padding:6px 12px;}"));
    m_strip = new DayStrip;
    return vHeader({m_title, m_mode, m_copy, exercises, add, vSpacer(), m_strip});
}

// Stacks the list, the hint and the done button. All three are created once here, and rebuildRows
// decides which of them are visible.
QWidget *WorkoutScreen::buildRoutinePanel()
{
    QFrame *p = panel();
    auto *col = new QVBoxLayout(p);
    col->setContentsMargins(14, 12, 14, 14);
    col->setSpacing(10);
    m_routineHeading = heading(QStringLiteral("DAILY ROUTINE"));
    m_routineHeading->setObjectName(QStringLiteral("routineHeading"));
    // The heading keeps its height at the top; the list, or the hint without one, takes the rest.
    m_routineHeading->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    col->addWidget(m_routineHeading);
    m_rowScroll = plainScroll();
    auto *host = new QWidget;
    host->setStyleSheet(QStringLiteral(".QWidget{background:transparent;}"));
    m_rowBox = new QVBoxLayout(host);
    m_rowBox->setContentsMargins(0, 0, 0, 0);
    m_rowBox->setSpacing(6);
    // The stretch stays the last entry and pushes the rows to the top. rebuildRows inserts by
    // position, so rows and gaps land before it.
    m_rowBox->addStretch(1);
    m_rowScroll->setWidget(host);
    // eventFilter needs the leave event of the list to know when the gaps of removed items may
    // close.
    m_rowScroll->installEventFilter(this);
    col->addWidget(m_rowScroll, 1);
    m_empty = text(QString(), 12.5, VColor::faint);
    m_empty->setObjectName(QStringLiteral("emptyDay"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setWordWrap(true);
    m_empty->setMinimumHeight(80);
    col->addWidget(m_empty, 1);
    m_done = new QPushButton;
    m_done->setObjectName(QStringLiteral("doneToday"));
    m_done->setCursor(Qt::PointingHandCursor);
    m_done->setAutoDefault(false);
    m_done->setMinimumHeight(38);
    m_done->setFont(vFont(13, QFont::DemiBold));
    connect(m_done, &QPushButton::clicked, this, [this] { runLogged(toggleDone()); });
    col->addWidget(m_done);
    return p;
}

QWidget *WorkoutScreen::buildMusclePanel()
{
    QFrame *p = panel();
    auto *col = new QVBoxLayout(p);
    col->setContentsMargins(14, 12, 14, 14);
    col->setSpacing(10);
    col->addWidget(heading(QStringLiteral("MUSCLES HIT")));
    m_muscleScroll = plainScroll();
    m_map = new MuscleMap;
    m_map->setStyleSheet(QStringLiteral(".QWidget{background:transparent;}"));
    m_muscleScroll->setWidget(m_map);
    col->addWidget(m_muscleScroll, 1);
    return p;
}

void WorkoutScreen::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    relayout();
}

// Runs on every resize, but does the full switch only when the window changes between wide and
// narrow.
void WorkoutScreen::relayout()
{
    const bool mobile = vMobile(this);
    // m_mobile is empty until the first call, so that call always goes through to the full setup
    // below.
    if (m_mobile && *m_mobile == mobile) {
        // In the narrow layout the map does not scroll by itself, so its height has to follow the
        // width at each resize. Widths under 200 count as 200, for instance before the first
        // layout.
        if (mobile)
            m_muscleScroll->setFixedHeight(m_map->heightForWidth(std::max(200, m_muscleScroll->width())) + 4);
        return;
    }
    m_mobile = mobile;
    if (auto *content = m_page->widget(); content && content->layout())
        content->layout()->setContentsMargins(vPad(this));
    m_title->setVisible(!mobile);
    m_strip->setVisible(!mobile);
    m_body->setDirection(mobile ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    // In the narrow layout the fixed heights set below decide the sizes, so neither panel takes a
    // share of the space.
    m_body->setStretchFactor(m_routinePanel, mobile ? 0 : 5);
    m_body->setStretchFactor(m_musclePanel, mobile ? 0 : 4);
    if (mobile) {
        // The list scrolls inside this height, and the page scrolls over both panels.
        m_routinePanel->setFixedHeight(340);
        m_muscleScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_muscleScroll->setFixedHeight(m_map->heightForWidth(std::max(200, m_muscleScroll->width())) + 4);
        m_page->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    } else {
        // setFixedHeight sets both the minimum and the maximum, so both have to be released for
        // the panel to fill the height again.
        m_routinePanel->setMinimumHeight(0);
        m_routinePanel->setMaximumHeight(QWIDGETSIZE_MAX);
        m_muscleScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        m_muscleScroll->setMinimumHeight(0);
        m_muscleScroll->setMaximumHeight(QWIDGETSIZE_MAX);
        m_page->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    }
    // Rows are made for one layout. rowsKey contains it, so after a switch the whole list is built
    // anew; before the first load apply does this.
    if (m_loaded)
        rebuildRows();
}

void WorkoutScreen::apply(std::shared_ptr<WorkoutSnapshot> s)
{
    m_snapshot = std::move(s);
    m_loaded = true;
    // An earlier failure has to be gone before showState, or its text would stay above the new
    // rows.
    m_loadError.clear();
    // The mode that was read replaces the one setMode may have shown in advance.
    m_perDay = m_snapshot->perDay;
    showState();
    ++m_applied;
}

// Filters by the screen's own mode and not by the snapshot's, so a mode just switched takes effect
// before it is stored.
QList<RoutineItem> WorkoutScreen::shown() const { return shownItems(m_snapshot->reads.routine, m_perDay, m_weekday); }

QMap<QString, int> WorkoutScreen::counts() const { return muscleCounts(shown(), m_snapshot->reads.exercises); }

std::optional<Exercise> WorkoutScreen::exercise(qint64 id) const
{
    return exerciseById(m_snapshot->reads.exercises, id);
}

void WorkoutScreen::selectWeekday(int weekday)
{
    // Weekdays run from 1, Monday, to 7, Sunday; anything else leaves the current choice. No load
    // is needed, as the snapshot holds the items of every day.
    if (weekday < 1 || weekday > 7)
        return;
    m_weekday = weekday;
    showState();
}

void WorkoutScreen::setHighlight(const QSet<QString> &muscles)
{
    m_highlight = muscles;
    // Goes straight to the map; rows and figures do not depend on the highlight, so showState is
    // not run.
    m_map->setHighlight(muscles);
}

// Brings the parts in line with the snapshot, mode and weekday. It asks the clock anew each time,
// so after midnight the next refresh moves the mark, the week and the strip.
void WorkoutScreen::showState()
{
    const QDateTime now = Clock::current();
    const WorkoutSectionReads &r = m_snapshot->reads;
    m_mode->setIndex(m_perDay ? 1 : 0);
    m_copy->setVisible(m_perDay);
    m_chipRow->setVisible(m_perDay);
    const int todayWeekday = now.date().dayOfWeek();
    for (int i = 0; i < m_dayChips.size(); ++i) {
        m_dayChips[i]->setSelected(i + 1 == m_weekday);
        m_dayChips[i]->setMarked(i + 1 == todayWeekday);
    }
    m_routineHeading->setText(m_perDay ? QStringLiteral("ROUTINE · ") + weekdayShort(m_weekday).toUpper()
                                       : QStringLiteral("DAILY ROUTINE"));
    m_week->setFigures(weekFigures(now, r.doneDays, r.recentLog, r.routine, m_perDay, r.routineSince));
    QStringList keys;
    // Fourteen days, oldest first: from 13 days ago to today.
    for (int back = 13; back >= 0; --back)
        keys << dayKeyBefore(now, back);
    m_strip->setDays(keys, r.doneDays);
    rebuildRows();
    m_map->setCounts(counts());

    // The button is styled again only when its look changed: a style sheet set anew polishes it
    // and repaints what lies under it on every reload.
    const bool doneToday = r.doneDays.contains(dayKeyOf(now));
    m_done->setText(doneToday ? QStringLiteral("Done today ✓") : QStringLiteral("Done today"));
    setGlyphIcon(m_done, doneToday ? QStringLiteral("check") : QStringLiteral("check_circle_outline"),
                 doneToday ? QColor(Qt::black) : QColor(Qt::white));
    const QString doneSheet = QStringLiteral("QPushButton{background:%1;color:%2;border:none;border-radius:10px;}")
                                  .arg((doneToday ? Vexo::ok : Vexo::purple).name(),
                                       doneToday ? QStringLiteral("black") : QStringLiteral("white"));
    if (m_done->styleSheet() != doneSheet)
        m_done->setStyleSheet(doneSheet);
}

// What the list around the rows shows, in one text: the rows' order and what decides their look.
QString WorkoutScreen::rowsKey() const
{
    // Layout and weight unit are part of the key because they change every row. The load state and
    // the failure text are in it because rebuildRows updates the hint only when the key changes.
    // Items 7 and 9 of exercises 3 and 4 add "7,3;9,4;".
    QString key = QStringLiteral("%1|%2|%3|%4|")
                      .arg(m_loaded)
                      .arg(m_loadError)
                      .arg(m_mobile.value_or(false))
                      .arg(int(Units::weight()));
    for (const RoutineItem &item : shown())
        if (exercise(item.exerciseId)) // an item whose exercise is gone has no row
            key += QString::number(item.id.value_or(0)) + QLatin1Char(',') + QString::number(item.exerciseId) +
                   QLatin1Char(';');
    return key;
}

// What one row shows: a reload that changes none of it keeps the row as it is.
WorkoutScreen::RowLook WorkoutScreen::rowLook(const RoutineItem &item) const
{
    const WorkoutSectionReads &r = m_snapshot->reads;
    // Everything a row shows that can change while the key stays the same has to be in here;
    // otherwise rebuildRows would leave an outdated row standing.
    RowLook look{item.id.value_or(0), item.exerciseId, item.sets, item.reps, item.plan};
    if (const auto ex = exercise(item.exerciseId))
        look.exercise = {ex->name, ex->muscles.join(QLatin1Char(' ')), ex->asset, ex->imagePath, ex->measure};
    look.logged = r.todayLog.contains(item.exerciseId);
    look.todaySets = r.todaySets.value(item.exerciseId);
    // -1 stands for no earlier weight, which keeps it apart from a recorded 0.
    look.lastKg = r.lastKg.value(item.exerciseId, -1);
    return look;
}

// Reads the same three facts as rowLook. The two have to stay in step, since a difference in the
// look is what makes a row receive new values from here.
RoutineRow::Today WorkoutScreen::todayOf(const RoutineItem &item) const
{
    const WorkoutSectionReads &r = m_snapshot->reads;
    RoutineRow::Today today;
    today.logged = r.todayLog.contains(item.exerciseId);
    today.sets = r.todaySets.value(item.exerciseId);
    // Set only when a weight is known, so a missing one is not passed on as 0.
    if (r.lastKg.contains(item.exerciseId))
        today.lastKg = r.lastKg.value(item.exerciseId);
    return today;
}

RoutineRow *WorkoutScreen::makeRow(const RoutineItem &item, const Exercise &ex)
{
    return new RoutineRow(this, item, ex, todayOf(item), m_mobile.value_or(false));
}

bool WorkoutScreen::eventFilter(QObject *watched, QEvent *event)
{
    // The pointer left the list: the places kept for removed items close up.
    if (watched == m_rowScroll && event->type() == QEvent::Leave) {
        for (QWidget *hole : std::as_const(m_holes))
            kit::discardWidget(hole);
        // rebuildRows looks for these pointers in the layout, so none may remain once the widgets
        // are discarded.
        m_holes.clear();
        // With the ids forgotten, later rebuilds leave no gap for these items.
        m_heldIds.clear();
    }
    // The event is only observed; the base class decides, so the list still gets it.
    return QWidget::eventFilter(watched, event);
}

// Works in two ways. With an unchanged key the rows stay, and only those whose look differs are
// updated or replaced. With a new key all rows are discarded and built again, with gaps left where
// rows were removed under the pointer.
void WorkoutScreen::rebuildRows()
{
    const QString key = rowsKey();
    const QList<RoutineItem> items = shown();
    if (key == m_rowsKey) {
        // The same rows in the same order: only the rows whose text changed are made again.
        int at = 0;
        // `at` moves on only for items that have an exercise, since m_rows and m_rowLooks hold one
        // entry for each of those. The equal key guarantees the same rows in the same order.
        for (const RoutineItem &item : items) {
            const std::optional<Exercise> ex = exercise(item.exerciseId);
            if (!ex)
                continue;
            RowLook itemLook = rowLook(item);
            if (itemLook != m_rowLooks.at(at)) {
                // The same exercise as shown: its plan and today's status change in place, and
                // the row keeps its picture.
                RoutineRow *shownRow = m_rows.at(at);
                // showItem can refuse the change by returning false, and then the row is replaced
                // below.
                if (sameLook(shownRow->exercise(), *ex) && shownRow->showItem(item, *ex, todayOf(item))) {
                    m_rowLooks[at] = std::move(itemLook);
                    ++at;
                    continue;
                }
                RoutineRow *row = makeRow(item, *ex);
                // replaceWidget hands back the layout entry of the old row, which now belongs to
                // the caller; the row itself is a separate object and is deleted next. The row is
                // found by its pointer, so gaps in the layout do not disturb `at`.
                delete m_rowBox->replaceWidget(m_rows.at(at), row);
                delete m_rows.at(at);
                m_rows[at] = row;
                m_rowLooks[at] = std::move(itemLook);
            }
            ++at;
        }
        // Gaps, hint and button stay as they are, since nothing they depend on has changed.
        return;
    }
    m_rowsKey = key;
    // The places (position, height) of the rows of removed items to keep empty.
    QSet<qint64> still;
    // An item still in the list is not gone yet, even if its removal was asked for, so it gets a
    // row and no gap.
    for (const RoutineItem &item : items)
        still.insert(item.id.value_or(0));
    // Has to happen before the old rows are discarded, because positions and heights are read from
    // the layout. The result is in ascending order.
    QList<QPair<int, int>> places;
    for (int i = 0; i < m_rowBox->count(); ++i) {
        QWidget *w = m_rowBox->itemAt(i)->widget();
        // The stretch at the end has no widget.
        if (!w)
            continue;
        auto *row = qobject_cast<RoutineRow *>(w);
        const qint64 id = row && row->item().id ? *row->item().id : 0;
        // Two cases keep a place: a gap from an earlier rebuild, and the row of a held item that
        // has now left the list.
        if (m_holes.contains(w) || (row && m_heldIds.contains(id) && !still.contains(id)))
            places.append({i, w->height()});
    }
    for (QWidget *hole : std::as_const(m_holes))
        kit::discardWidget(hole);
    m_holes.clear();
    for (RoutineRow *row : m_rows)
        kit::discardWidget(row);
    m_rows.clear();
    m_rowLooks.clear();
    int at = 0;
    // `at` counts layout positions, gaps included. With rows A, B and C, each 50 high, and B
    // removed, A goes to 0, a gap of 50 to 1 and C to 2, so C does not move under the pointer.
    const auto keepPlaces = [&] {
        // A loop, because rows removed next to each other leave several places in succession.
        while (!places.isEmpty() && places.first().first == at) {
            auto *hole = new QWidget;
            hole->setFixedHeight(places.takeFirst().second);
            m_rowBox->insertWidget(at++, hole);
            m_holes << hole;
        }
    };
    for (const RoutineItem &item : items) {
        const std::optional<Exercise> ex = exercise(item.exerciseId);
        if (!ex)
            continue; // an item whose exercise is gone takes no space
        keepPlaces();
        RoutineRow *row = makeRow(item, *ex);
        m_rowBox->insertWidget(at++, row);
        m_rows << row;
        m_rowLooks << rowLook(item);
    }
    // Once more after the last row, for places that were at the end of the list.
    keepPlaces();
    const bool any = !items.isEmpty();
    QString empty;
    // The failure comes first: when the first load fails, m_loaded is still false and the text
    // would otherwise go on saying that it is loading.
    if (!m_loadError.isEmpty())
        empty = m_loadError;
    else if (!m_loaded)
        empty = QStringLiteral("Loading your routine…");
    else if (!any)
        empty = QStringLiteral("Nothing yet — hit \"Add exercise\".");
    m_empty->setText(empty);
    m_empty->setVisible(!empty.isEmpty());
    // The list and the hint share the same space with equal stretch, so without items the list is
    // hidden and the hint takes all of it.
    m_rowScroll->setVisible(any && m_loaded);
    m_done->setVisible(any && m_loaded);
}

QCoro::Task<> WorkoutScreen::reloadAndWait()
{
    // Listening before the load starts: a load whose read was already done when awaited
    // finishes inside reloadNow, and its signal would otherwise go unheard.
    NextSignal finished(this, &WorkoutScreen::loadFinished, std::chrono::seconds(30));
    m_binding->reloadNow();
    co_await std::move(finished);
}

QCoro::Task<> WorkoutScreen::setMode(bool perDay)
{
    // Shown before it is stored, so the control answers at once.
    m_perDay = perDay;
    showState();
    try {
        co_await settings::set(workout_settings::kPerDay, perDay);
    } catch (const std::exception &e) {
        tellFailure(QStringLiteral("Couldn't switch the routine mode"), e);
    }
}

QCoro::Task<> WorkoutScreen::toggleDone()
{
    // The day the screen shows as today, also when midnight passed since it was drawn.
    const QString day = m_snapshot->today;
    // The screen may be destroyed while the task waits. The pointer is then null, and no member
    // may be touched.
    QPointer<WorkoutScreen> self(this);
    try {
        co_await ops::toggleDoneToday(AppDb::instance(), day);
    } catch (const std::exception &e) {
        if (self)
            tellFailure(QStringLiteral("Couldn't mark today"), e);
    }
}

// Takes copies, because a reload while the logger is open can replace the row and the snapshot the
// arguments came from.
QCoro::Task<> WorkoutScreen::logSets(Exercise exercise, RoutineItem item)
{
    QPointer<WorkoutScreen> self(this);
    try {
        co_await showSetLogger(this, m_snapshot->today, exercise, item.plan, item.reps, item.sets);
    } catch (const std::exception &e) {
        if (self)
            tellFailure(QStringLiteral("Couldn't open the set logger"), e);
    }
    // Reloads after a failure as well as after a normal close, so the rows show whatever was
    // stored.
    if (self)
        m_binding->reloadNow();
}

// An item passed in is handed on to the dialog; the Add button passes none.
QCoro::Task<> WorkoutScreen::addToRoutine(std::optional<RoutineItem> existing)
{
    co_await showRoutineDialog(this, std::move(existing));
}

// Hands on the editor's result as it is, so the caller has to expect an empty one.
QCoro::Task<std::optional<Exercise>> WorkoutScreen::editExercise(std::optional<Exercise> exercise)
{
    co_return co_await showExerciseEditor(this, std::move(exercise));
}

QCoro::Task<> WorkoutScreen::manageExercises() { co_await showExerciseManager(this); }

QCoro::Task<> WorkoutScreen::copyDayTo() { co_await showCopyDay(this); }

QCoro::Task<> WorkoutScreen::removeItem(qint64 itemId, QString name)
{
    // Has to be noted before the deletion: the rebuild that finds the item gone looks here to
    // leave a gap, so that the next row does not slide under the pointer.
    m_heldIds.insert(itemId);
    auto removing = deleteWithUndo(this, QStringLiteral("Couldn't remove the exercise"),
                                   ops::deleteRoutineItem(AppDb::instance(), itemId), {}, name);
    co_await std::move(removing);
}

QCoro::Task<> WorkoutScreen::showHistoryOf(Exercise exercise) { co_await showHistory(this, std::move(exercise)); }

QCoro::Task<> WorkoutScreen::editKgOf(Exercise exercise)
{
    // Used only before the wait below. A load while the dialog is open replaces the snapshot, and
    // this reference would then point at freed data.
    const WorkoutSectionReads &r = m_snapshot->reads;
    std::optional<double> todayKg, lastKg;
    // An exercise without an id cannot have log entries, so both weights stay empty.
    if (exercise.id) {
        todayKg = r.todayLog.value(*exercise.id);
        // Checked first, since value() alone would turn a missing weight into 0.
        if (r.lastKg.contains(*exercise.id))
            lastKg = r.lastKg.value(*exercise.id);
    }
    // Prefilled from the day the screen shows, so it is stored under that day.
    co_await editKg(this, exercise, m_snapshot->today, todayKg, lastKg);
}

// Starts the task and returns at once, without waiting for the picture to be closed.
void WorkoutScreen::zoomImage(const Exercise &exercise) { runLogged(showZoom(this, exercise)); }

// Goes through platform(), so a replaced opener receives the address instead of the desktop.
void WorkoutScreen::openVideo(const Exercise &exercise) { platform().openUrl(videoSearchUrl(exercise.name)); }

// Puts the cause after the sentence, as in "Couldn't mark today: " followed by the exception's
// text, which is read as UTF-8.
void WorkoutScreen::tellFailure(const QString &what, const std::exception &e)
{
    showSnack(this, what + QStringLiteral(": ") + QString::fromUtf8(e.what()));
}

} // namespace vexo
