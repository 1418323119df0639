/*
 * Draws the dashboard blocks that read their own data or react to a service. For blocks backed by
 * AppDb, load(g) starts a coroutine that reads the data and hands it to show() if the block still
 * exists and g is still the current generation; show() stores the result and calls rebuild().
 * rebuild() empties m_col and lays the block out again from the stored members, so a new result, a
 * timer tick or a resize can run it again. Edits go the other way: a setting or log entry is
 * written, and another load then brings the new state back, though the shopping list changes its
 * own copy first. The focus block follows the signals of FocusService, and the quick ask block
 * just passes text on.
 */
#include "ui/dashboard/self_blocks.h"

#include "core/app_db.h"
#include "core/clock.h"
#include "core/iso_time.h"
#include "core/ops/dashboard_ops.h"
#include "core/settings/dashboard_settings.h"
#include "services/focus_service.h"
#include "ui/dashboard/dash_links.h"
#include "ui/icons.h"
#include "ui/widgets/empty_state.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/vexo_widgets.h"

#include <QCalendarWidget>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace vexo {

using namespace dashkit;

namespace {

// Returns the column inside the scroll area, not the scroll area itself, so callers add their rows
// to the result and finish with a stretch. The area takes the height left over in `host`, and
// ownership passes to the host's widget through addWidget().
QVBoxLayout *scrollIn(QVBoxLayout *host, int spacing = 2)
{
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // With no sideways scrolling, a row has to fit the width of the block. That is why callers
    // give long names an Ignored size policy.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto *inner = new QWidget;
    inner->setAutoFillBackground(false);
    auto *col = new QVBoxLayout(inner);
    col->setContentsMargins(0, 0, 4, 0);
    col->setSpacing(spacing);
    scroll->setWidget(inner);
    host->addWidget(scroll, 1);
    return col;
}

// Key and value are taken by value because the coroutine outlives the caller's temporaries;
// references could dangle once it suspends. No reload follows, as the caller has already updated
// its own copy.
QCoro::Task<> setSetting(QString key, QString value) { co_await AppDb::instance().setSetting(key, value); }

// Saves a setting and then reloads the block that owns it (its own edit).
QCoro::Task<> setThenReload(QString key, QString value, QPointer<SelfBlock> block)
{
    // The write is awaited first so that the reload reads the new value. Blocks that watch no
    // table depend on this explicit reload to show their own edit.
    co_await AppDb::instance().setSetting(key, value);
    // The block may have been destroyed while the write ran; QPointer is null then, and the saved
    // value simply stays in the database.
    if (block)
        block->reload()->reloadNow();
}

// A dialog with a hint and a multi-line field; the trimmed text on Save.
std::optional<QString> editLines(QWidget *anchor, const QString &title, const QStringList &hints,
                                 const QString &prefill, int visibleLines)
{
    QDialog dlg(anchor->window());
    dlg.setWindowTitle(title);
    auto *col = new QVBoxLayout(&dlg);
    col->addWidget(vLabel(title, TextRole::titleLarge));
    for (const QString &h : hints) {
        // The size depends on the number of hints: a single hint is set at 10, two or more at
        // 11.5.
        auto *l = text(h, hints.size() > 1 ? 11.5 : 10, VColor::faint);
        l->setWordWrap(true);
        l->setFixedWidth(520);
        col->addWidget(l);
    }
    auto *field = new QPlainTextEdit(prefill);
    field->setFont(vFont(12.5));
    field->setFixedWidth(520);
    // Sized to show `visibleLines` lines plus 16 pixels for frame and margins. With a line spacing
    // of 20 and 8 lines that is 20 * 8 + 16 = 176; longer text scrolls.
    field->setFixedHeight(QFontMetrics(field->font()).lineSpacing() * visibleLines + 16);
    col->addWidget(field);
    auto *buttons = new QDialogButtonBox;
    auto *cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    setButtonKind(cancel, ButtonKind::text);
    auto *save = buttons->addButton(QStringLiteral("Save"), QDialogButtonBox::AcceptRole);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    QObject::connect(save, &QPushButton::clicked, &dlg, &QDialog::accept);
    col->addWidget(buttons);
    // Cancel must stay distinct from saving an empty field: the first gives nullopt, the second an
    // empty string, which callers do write.
    if (dlg.exec() != QDialog::Accepted)
        return std::nullopt;
    // Trims just the two ends of the whole text. Blank lines and spaces in the middle reach the
    // caller and are dealt with when the setting is read back.
    return field->toPlainText().trimmed();
}

} // namespace

// Creates m_col and m_reload before the derived constructors run, since those ask for the first
// load or build the layout straight away. The reload callback passes the ticket's generation to
// load(), which is the number the coroutines later check with current().
SelfBlock::SelfBlock(QStringList reads, QWidget *parent) : QWidget(parent)
{
    m_col = new QVBoxLayout(this);
    m_col->setContentsMargins(0, 0, 0, 0);
    m_col->setSpacing(4);
    m_reload = new LiveReload(this, [this](LiveReload::Ticket t) { load(t.generation()); });
    // A name no write uses: only writes that name no tables reach such a block.
    m_reload->watch(reads.isEmpty() ? QStringList{QStringLiteral("(own writes)")} : reads);
}

// Rebuilds only for blocks whose layout depends on their size, and only when the size differs from
// the last one handled here. m_builtFor is set before rebuild(), so a further event for the same
// size does not build the block again.
void SelfBlock::resizeEvent(QResizeEvent *)
{
    if (layoutDependsOnSize() && size() != m_builtFor) {
        m_builtFor = size();
        rebuild();
    }
}

// ======================= shopping =======================

namespace {
// Reads the list as a JSON array of objects. A setting that was not stored counts as "[]", and
// text that does not parse gives an empty list too, because isArray() is false for it.
QCoro::Task<> loadShopping(QPointer<ShoppingBlock> self, quint64 g)
{
    const QString text = (co_await AppDb::instance().getSetting(QString::fromLatin1(dash_settings::kShoppingList)))
                             .value_or(QStringLiteral("[]"));
    // While the read was suspended the block may have been deleted or a newer load started. Both
    // are checked before `self` is used, so an old result cannot replace a newer one.
    if (!self || !self->reload()->current(g))
        co_return;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
    QJsonArray items;
    bool ok = doc.isArray();
    for (const QJsonValue &v : doc.array()) {
        // One entry that is not an object rejects the whole list: [{"n":"Milk"}, 5] shows as empty
        // instead of as one item. As toggle() refuses an index outside the list, taps on that
        // empty view cannot write over the stored text.
        if (!v.isObject()) {
            ok = false;
            break;
        }
        items.append(v.toObject());
    }
    self->show(ok ? items : QJsonArray());
}

// Accepts both forms of the tick, the number 1 and the boolean true. toInt() gives 0 for a boolean
// and toBool() gives false for a number, so both have to be asked; 0, false, 2 and a missing "c"
// count as open.
bool ticked(const QJsonObject &o)
{
    const QJsonValue c = o.value(QLatin1String("c"));
    return c.toInt() == 1 || c.toBool();
}
} // namespace

ShoppingBlock::ShoppingBlock(QWidget *parent)
    : SelfBlock({QStringLiteral("settings/") + QString::fromLatin1(dash_settings::kShoppingList)}, parent)
{
    m_reload->reloadNow();
}

void ShoppingBlock::load(quint64 g) { detach(loadShopping(QPointer<ShoppingBlock>(this), g)); }

void ShoppingBlock::show(QJsonArray items)
{
    m_items = std::move(items);
    rebuild();
}

// Changes the copy in memory and redraws at once, then writes in the background, so the tick
// appears without waiting for the database.
void ShoppingBlock::toggle(int index)
{
    // The index was fixed when the row was built and the call comes through the event queue, so
    // the list may have become shorter in between.
    if (index < 0 || index >= m_items.size())
        return;
    QJsonObject o = m_items[index].toObject();
    // Writes back 0 or 1 even if the tick was read as a boolean. The other keys of the object are
    // left as they were.
    o.insert(QStringLiteral("c"), ticked(o) ? 0 : 1);
    m_items[index] = o;
    rebuild();
    // The whole array is stored, not just the changed item, so m_items has to hold the complete
    // list at this point.
    detach(setSetting(QString::fromLatin1(dash_settings::kShoppingList),
                      QString::fromUtf8(QJsonDocument(m_items).toJson(QJsonDocument::Compact))));
}

// The open items are counted first, because the rows are shown only while at least one is open.
// With three items, all ticked, the block shows "All ticked off." and no list.
void ShoppingBlock::rebuild()
{
    clearLayout(m_col);
    int open = 0;
    for (const auto &v : m_items)
        open += ticked(v.toObject()) ? 0 : 1;
    if (m_items.isEmpty() || open == 0) {
        m_col->addWidget(new VEmptyState(
            m_items.isEmpty() ? QStringLiteral("Nothing on the list.") : QStringLiteral("All ticked off."),
            m_items.isEmpty() ? QStringLiteral("shopping_basket_outlined")
                              : QStringLiteral("check_circle_outline_rounded"),
            QStringLiteral("Open Cooking"), [] { dashlinks::openSection(PortalSection::cooking); }));
        return;
    }
    // Counts open items, while the list below also shows the ticked ones: five items with two
    // ticked read "3 to get" above five rows.
    m_col->addWidget(text(QString::number(open) + QStringLiteral(" to get"), 12, VColor::muted, QFont::DemiBold));
    auto *list = scrollIn(m_col, 0);
    for (int i = 0; i < m_items.size(); ++i) {
        const QJsonObject o = m_items[i].toObject();
        const bool on = ticked(o);
        auto *row = new QWidget;
        row->setObjectName(QStringLiteral("shopItem%1").arg(i));
        auto *h = new QHBoxLayout(row);
        h->setContentsMargins(2, 2, 2, 2);
        h->setSpacing(6);
        h->addWidget(
            new VIcon(on ? QStringLiteral("check_box_rounded") : QStringLiteral("check_box_outline_blank_rounded"), 15,
                      on ? VColor::purpleHi : VColor::muted));
        auto *name = text(o.value(QLatin1String("n")).toString(), 12.5, on ? VColor::faint : VColor::text);
        if (on) {
            QFont f = name->font();
            f.setStrikeOut(true);
            name->setFont(f);
        }
        // Ignored lets the name become narrower than its text, so a long one is cut off and does
        // not push the quantity out of the row.
        name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        h->addWidget(name, 1);
        QStringList detail;
        const QJsonValue q = o.value(QLatin1String("q"));
        // Only a JSON number is shown as a quantity; a string in "q" is passed over. The variant
        // type tells a whole number from a fraction, so 2 is passed on as integral and 2.5 is not.
        if (q.isDouble()) {
            const bool integral =
                q.toVariant().typeId() == QMetaType::LongLong || q.toVariant().typeId() == QMetaType::Int;
            detail << dash::quantityText(q.toDouble(), integral);
        }
        const QString u = o.value(QLatin1String("u")).toString();
        if (!u.isEmpty())
            detail << u;
        if (!detail.isEmpty())
            h->addWidget(text(detail.join(QLatin1Char(' ')), 11, VColor::faint));
        // toggle() ends in rebuild(), which clears away the very row that was tapped. The queued
        // call lets that row's event handler finish first, and having `this` as the context drops
        // the call if the block is gone by then.
        onTap(row, [this, i] {
            QMetaObject::invokeMethod(
                this, [this, i] { toggle(i); }, Qt::QueuedConnection);
        });
        list->addWidget(row);
    }
    // The stretch takes the spare height, so a short list stays at the top instead of being spread
    // out.
    list->addStretch();
}

// ======================= next workout =======================

namespace {
// Makes five reads in a row and checks the block once after the last one. That is enough because
// `self` is not touched before then.
QCoro::Task<> loadWorkout(QPointer<NextWorkoutBlock> self, quint64 g)
{
    AppDb &db = AppDb::instance();
    const QString mode = (co_await db.getSetting(QStringLiteral("workout_mode"))).value_or(QStringLiteral("same"));
    const QList<RoutineItem> items = co_await db.routineItems();
    const QList<Exercise> exercises = co_await db.exercises();
    const QMap<qint64, double> last = co_await db.lastKgAll();
    const QSet<QString> days = co_await db.workoutDays();
    if (!self || !self->reload()->current(g))
        co_return;
    const QDateTime now = Clock::current();
    // Routine items carry a day number. In "perday" mode today's weekday is wanted, from 1 for
    // Monday to 7 for Sunday, so a Wednesday picks the items with day 3. In other modes the items
    // with day 0 are used.
    const int wanted = mode == QLatin1String("perday") ? now.date().dayOfWeek() : 0;
    QHash<qint64, QString> names;
    for (const auto &e : exercises)
        if (e.id)
            names.insert(*e.id, e.name);
    QList<NextWorkoutBlock::Row> rows;
    for (const auto &it : items) {
        // An item whose exercise is not in the list is left out, since there would be no name to
        // show for it.
        if (it.day != wanted || !names.contains(it.exerciseId))
            continue;
        NextWorkoutBlock::Row r;
        r.name = names.value(it.exerciseId);
        r.sets = it.sets;
        r.reps = it.reps;
        // lastKg stays unset for an exercise without a recorded weight, and rebuild() then leaves
        // out the weight text instead of showing zero.
        if (last.contains(it.exerciseId))
            r.lastKg = last.value(it.exerciseId);
        rows << r;
    }
    self->show(rows, days.contains(dayKey(now.date())));
}
} // namespace

NextWorkoutBlock::NextWorkoutBlock(QWidget *parent)
    : SelfBlock({QStringLiteral("settings/workout_mode"), QStringLiteral("routine_items"), QStringLiteral("exercises"),
                 QStringLiteral("exercise_log"), QStringLiteral("set_log"), QStringLiteral("workout_log")},
                parent)
{
    m_reload->reloadNow();
}

void NextWorkoutBlock::load(quint64 g) { detach(loadWorkout(QPointer<NextWorkoutBlock>(this), g)); }

void NextWorkoutBlock::show(QList<Row> rows, bool doneToday)
{
    m_rows = std::move(rows);
    m_done = doneToday;
    rebuild();
}

void NextWorkoutBlock::rebuild()
{
    clearLayout(m_col);
    // No rows reads as a rest day whatever the reason: nothing planned for the wanted day, or
    // items whose exercises are gone. m_done plays no part here.
    if (m_rows.isEmpty()) {
        m_col->addWidget(new VEmptyState(QStringLiteral("Rest day."), QStringLiteral("self_improvement_rounded"),
                                         QStringLiteral("Open Workout"),
                                         [] { dashlinks::openSection(PortalSection::workout); }));
        return;
    }
    auto *head = new QHBoxLayout;
    head->addWidget(m_done ? text(QStringLiteral("Done today"), 12, VColor::ok, QFont::DemiBold)
                           : text(QStringLiteral("Today's session"), 12, VColor::muted, QFont::DemiBold));
    head->addStretch();
    head->addWidget(text(QString::number(m_rows.size()) + QStringLiteral(" exercises"), 11, VColor::faint));
    m_col->addLayout(head);
    auto *list = scrollIn(m_col, 3);
    for (const Row &r : m_rows) {
        auto *row = new QHBoxLayout;
        row->setSpacing(6);
        auto *name = text(r.name, 12.5, VColor::text, QFont::DemiBold);
        name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        row->addWidget(name, 1);
        row->addWidget(text(QStringLiteral("%1×%2").arg(r.sets).arg(r.reps), 11, VColor::faint));
        // Shows the last weight and, after the arrow, the same weight plus 2.5: a last weight of
        // 40 leads to 42.5.
        if (r.lastKg) {
            row->addSpacing(8);
            row->addWidget(text(dash::kgText(*r.lastKg) + QStringLiteral(" → ") + dash::kgText(*r.lastKg + 2.5), 11.5,
                                VColor::purpleHi, QFont::DemiBold));
        }
        list->addLayout(row);
    }
    list->addStretch();
}

// ======================= habit strip =======================

namespace {
// Reads the habits and then the logged days of each one that has an id. The block's existence is
// checked after every read so that the loop can stop early; whether the load is still current is
// checked once, at the end.
QCoro::Task<> loadHabits(QPointer<HabitStripBlock> self, quint64 g)
{
    AppDb &db = AppDb::instance();
    const QList<Habit> habits = co_await db.habits();
    QList<HabitStripBlock::Row> rows;
    for (const Habit &h : habits) {
        if (!h.id)
            continue;
        QSet<QString> days = co_await db.habitDays(*h.id);
        if (!self)
            co_return;
        rows << HabitStripBlock::Row{h, days};
    }
    if (self && self->reload()->current(g))
        self->show(rows);
}

// Flips today's entry for one habit. It holds an id and a QPointer, not a reference to a row, so a
// rebuild or the end of the block during the write does no harm. The cells change once the
// requested reload has read the log again.
QCoro::Task<> toggleToday(qint64 id, QPointer<HabitStripBlock> self)
{
    co_await AppDb::instance().toggleHabitDay(id, dayKey(Clock::current().date()));
    if (self)
        self->reload()->request();
}

// Paints one small square per day for the last `cells` days, oldest on the left and today on the
// right. It keeps its own copy of the habit and its days, so it does not depend on the block's
// rows after it is built.
class HabitCells : public QWidget {
public:
    HabitCells(Habit h, QSet<QString> days, int cells, QWidget *parent)
        : QWidget(parent), m_h(std::move(h)), m_days(std::move(days)), m_cells(cells)
    {
        // Each day takes 11 pixels, a gap of 2 and a square of 9, so 7 cells make a width of 77.
        setFixedSize(cells * 11, 11);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QDate today = Clock::current().date();
        // `i` is the number of days back from today. With 7 cells, i = 6 lands at x = 2 and i = 0
        // at x = 68, whose square ends exactly at the width of 77.
        for (int i = m_cells - 1; i >= 0; --i) {
            const QDate d = today.addDays(-i);
            const QRectF cell((m_cells - 1 - i) * 11 + 2, 1, 9, 9);
            // The log is asked before the schedule, so a day that was done is filled even if the
            // habit does not apply on it. Days that apply but were not done get a plain box, and
            // the remaining ones a fainter outline with no fill.
            if (m_days.contains(dayKey(d))) {
                p.setBrush(Vexo::ok);
                p.setPen(QPen(Vexo::ok, 1));
            } else if (m_h.appliesOn(d)) {
                p.setBrush(Vexo::bg2);
                p.setPen(QPen(Vexo::line, 1));
            } else {
                p.setBrush(Qt::NoBrush);
                p.setPen(QPen(withAlphaF(Vexo::line, 0.4), 1));
            }
            // Half a pixel is taken off each side so that the one-pixel outline is centred on
            // whole pixels and stays inside the 9 by 9 square.
            p.drawRoundedRect(cell.adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
        }
    }

private:
    Habit m_h;
    QSet<QString> m_days;
    int m_cells;
};
} // namespace

HabitStripBlock::HabitStripBlock(QWidget *parent)
    : SelfBlock({QStringLiteral("habits"), QStringLiteral("habit_log")}, parent)
{
    m_reload->reloadNow();
}

void HabitStripBlock::load(quint64 g) { detach(loadHabits(QPointer<HabitStripBlock>(this), g)); }

void HabitStripBlock::show(QList<Row> rows)
{
    m_rows = std::move(rows);
    rebuild();
}

void HabitStripBlock::rebuild()
{
    clearLayout(m_col);
    if (m_rows.isEmpty()) {
        m_col->addWidget(new VEmptyState(QStringLiteral("No habits yet."), QStringLiteral("repeat_rounded"),
                                         QStringLiteral("Add one"),
                                         [] { dashlinks::openSection(PortalSection::habits); }));
        return;
    }
    // The number of days comes from the width at the moment of building, so a wider or narrower
    // block needs another rebuild() to show more or fewer of them.
    const int cells = cellsFor(width());
    auto *list = scrollIn(m_col, 6);
    for (const Row &r : m_rows) {
        auto *row = new QHBoxLayout;
        row->setSpacing(8);
        auto *name = text(r.habit.name, 12, VColor::text);
        name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        const std::optional<qint64> id = r.habit.id;
        QPointer<HabitStripBlock> self(this);
        // Only the name reacts to a tap, not the cells. The handler captures the id and a QPointer
        // by value, so it does not rely on m_rows, which show() replaces.
        onTap(name, [id, self] {
            if (id)
                detach(toggleToday(*id, self));
        });
        row->addWidget(name, 1);
        row->addWidget(new HabitCells(r.habit, r.days, cells, nullptr));
        list->addLayout(row);
    }
    list->addStretch();
}

// ======================= store ratings =======================

namespace {
QCoro::Task<> loadRatings(QPointer<StoreRatingBlock> self, quint64 g)
{
    const QMap<QString, QString> cached = co_await AppDb::instance().settingsWithPrefix(QStringLiteral("store_stats_"));
    // Stops here if the block is gone, which saves the second read. The generation check can wait
    // until both results are in.
    if (!self)
        co_return;
    const QList<Project> projects = co_await AppDb::instance().projects();
    if (!self || !self->reload()->current(g))
        co_return;
    QList<QPair<QString, StoreStatsData>> rows;
    for (const Project &p : projects) {
        if (!p.id)
            continue;
        // Projects keep the order in which they were read, and those with no cached text,
        // unreadable text or no figures are skipped. The block is therefore empty when no project
        // has usable figures, even if there are projects.
        const QString text = cached.value(StoreStats::settingKey(*p.id)).trimmed();
        if (text.isEmpty())
            continue;
        const auto stats = StoreStatsData::fromJsonText(text);
        if (!stats || !stats->hasAny())
            continue;
        rows.append({p.name, *stats});
    }
    self->show(rows);
}

// Builds one store's rating, with one decimal place: 4.26 is shown as 4.3. The count in brackets
// is left out when it is not known, so a missing count is not mistaken for zero.
QWidget *score(const QString &icon, std::optional<qint64> count, double rating)
{
    auto *w = new QWidget;
    auto *h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(2);
    h->addWidget(new VIcon(icon, 13, VColor::muted));
    h->addSpacing(1);
    h->addWidget(new VIcon(QStringLiteral("star_rounded"), 12, VColor::warn));
    h->addWidget(text(QString::number(rating, 'f', 1), 11.5, VColor::text, QFont::DemiBold));
    if (count) {
        h->addSpacing(1);
        h->addWidget(text(QStringLiteral("(%1)").arg(*count), 11, VColor::faint));
    }
    return w;
}
} // namespace

StoreRatingBlock::StoreRatingBlock(QWidget *parent) : SelfBlock({}, parent) { m_reload->reloadNow(); }

void StoreRatingBlock::load(quint64 g) { detach(loadRatings(QPointer<StoreRatingBlock>(this), g)); }

void StoreRatingBlock::show(QList<QPair<QString, StoreStatsData>> rows)
{
    m_rows = std::move(rows);
    rebuild();
}

void StoreRatingBlock::rebuild()
{
    clearLayout(m_col);
    if (m_rows.isEmpty()) {
        m_col->addWidget(new VEmptyState(QStringLiteral("No store figures cached yet."),
                                         QStringLiteral("star_border_rounded"), QStringLiteral("Open Projects"),
                                         [] { dashlinks::openSection(PortalSection::projects); }));
        return;
    }
    auto *list = scrollIn(m_col, 6);
    for (const auto &[name, s] : m_rows) {
        auto *row = new QHBoxLayout;
        row->setSpacing(8);
        auto *n = text(name, 12.5, VColor::text);
        n->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        row->addWidget(n, 1);
        // For android, pr is preferred and pi is used only when pr is missing; with neither, that
        // part is left out. The apple part is decided separately, so a row can show both.
        if (s.pr) {
            row->addWidget(score(QStringLiteral("android"), s.pc, *s.pr));
        } else if (s.pi && !s.pi->isEmpty()) {
            row->addWidget(new VIcon(QStringLiteral("android"), 13, VColor::muted));
            row->addWidget(new VIcon(QStringLiteral("download_rounded"), 13, VColor::muted));
            row->addWidget(text(*s.pi, 11.5, VColor::muted, QFont::DemiBold));
        }
        if (s.ir)
            row->addWidget(score(QStringLiteral("apple"), s.ic, *s.ir));
        list->addLayout(row);
    }
    list->addStretch();
}

// ======================= countdown =======================

namespace {
QCoro::Task<> loadCountdown(QPointer<CountdownBlock> self, quint64 g)
{
    const QString v =
        (co_await AppDb::instance().getSetting(QString::fromLatin1(dash_settings::kCountdown))).value_or(QString());
    if (self && self->reload()->current(g))
        self->show(v);
}
} // namespace

CountdownBlock::CountdownBlock(QWidget *parent) : SelfBlock({}, parent)
{
    // A tap on the block opens the editor only once there is a date. Before that, the button of
    // the empty state does it.
    onTap(this, [this] {
        if (m_date.isValid())
            edit();
    });
    setCursor(Qt::ArrowCursor);
    m_reload->reloadNow();
}

void CountdownBlock::load(quint64 g) { detach(loadCountdown(QPointer<CountdownBlock>(this), g)); }

// Text that cannot be parsed, such as the empty string passed for a setting that was not stored,
// leaves the current date and label as they are. On a new block that means no valid date, and so
// the empty state.
void CountdownBlock::show(const QString &stored)
{
    const auto c = dash::parseCountdown(stored);
    if (c) {
        m_date = c->date;
        m_label = c->label;
    }
    rebuild();
}

void CountdownBlock::rebuild()
{
    clearLayout(m_col);
    // The cursor follows the same condition as the tap handler, so the hand appears only where a
    // tap on the block has an effect.
    setCursor(m_date.isValid() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    if (!m_date.isValid()) {
        m_col->addWidget(new VEmptyState(QStringLiteral("Nothing to count down to."),
                                         QStringLiteral("hourglass_empty_rounded"), QStringLiteral("Pick a date"),
                                         [this] { edit(); }));
        return;
    }
    // d decides the look as well as the text: zero is drawn at 26 instead of 34, and a negative
    // value is faint.
    const int d = dash::countdownDays(Clock::current().date(), m_date);
    m_col->addStretch();
    auto *fig =
        text(dash::countdownFigure(d), d == 0 ? 26 : 34, d < 0 ? VColor::faint : VColor::purpleHi, QFont::Black);
    fig->setFont(vFont(d == 0 ? 26 : 34, QFont::Black, true));
    fig->setAlignment(Qt::AlignCenter);
    m_col->addWidget(fig);
    auto *cap = text(dash::countdownCaption(d, m_label), 12, VColor::muted);
    cap->setAlignment(Qt::AlignCenter);
    cap->setWordWrap(true);
    m_col->addWidget(cap);
    auto *date = text(m_date.toString(QStringLiteral("ddd d MMM yyyy")), 10.5, VColor::faint);
    date->setAlignment(Qt::AlignCenter);
    m_col->addWidget(date);
    m_col->addStretch();
}

// Asks for the date and then for the label in two dialogs. Nothing is stored until the second is
// accepted, so cancelling either one leaves both the date and the label unchanged.
void CountdownBlock::edit()
{
    QDialog pick(window());
    pick.setWindowTitle(QStringLiteral("Pick a date"));
    auto *col = new QVBoxLayout(&pick);
    auto *cal = new QCalendarWidget;
    cal->setDateRange(QDate(2000, 1, 1), QDate(2100, 1, 1));
    // Without a date the calendar starts 30 days ahead: 30 * 24 * 3600 = 2592000 seconds.
    cal->setSelectedDate(m_date.isValid() ? m_date : Clock::current().addSecs(2592000).date());
    col->addWidget(cal);
    auto *bb = new QDialogButtonBox(QDialogButtonBox::Cancel | QDialogButtonBox::Ok);
    QObject::connect(bb, &QDialogButtonBox::accepted, &pick, &QDialog::accept);
    QObject::connect(bb, &QDialogButtonBox::rejected, &pick, &QDialog::reject);
    col->addWidget(bb);
    if (pick.exec() != QDialog::Accepted)
        return;
    const QDate chosen = cal->selectedDate();

    QDialog dlg(window());
    dlg.setWindowTitle(QStringLiteral("Counting down to…"));
    auto *c2 = new QVBoxLayout(&dlg);
    c2->addWidget(vLabel(QStringLiteral("Counting down to…"), TextRole::titleLarge));
    c2->addWidget(text(QStringLiteral("What is it?"), 11.5, VColor::muted));
    auto *field = new QLineEdit(m_label);
    field->setMinimumWidth(320);
    c2->addWidget(field);
    auto *b2 = new QDialogButtonBox;
    auto *cancel = b2->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    setButtonKind(cancel, ButtonKind::text);
    auto *save = b2->addButton(QStringLiteral("Save"), QDialogButtonBox::AcceptRole);
    QObject::connect(b2, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    QObject::connect(save, &QPushButton::clicked, &dlg, &QDialog::accept);
    c2->addWidget(b2);
    field->setFocus();
    if (dlg.exec() != QDialog::Accepted)
        return;
    // Stored as yyyy-MM-dd, a bar and the label, which may be empty. m_date and m_label are not
    // set here; the reload that follows parses the stored text and show() fills them in.
    detach(setThenReload(QString::fromLatin1(dash_settings::kCountdown),
                         chosen.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('|') + field->text().trimmed(),
                         QPointer<SelfBlock>(this)));
}

// ======================= focus presets =======================

FocusPresetsBlock::FocusPresetsBlock(QWidget *parent) : SelfBlock({}, parent)
{
    // While a session runs and the label exists, a change updates only the remaining time. A
    // switch between idle and active needs the full rebuild, and so does a change while idle,
    // because m_remaining is null then.
    connect(&FocusService::instance(), &FocusService::changed, this, [this] {
        const bool idle = !FocusService::instance().active();
        if (idle != m_wasIdle || !m_remaining)
            rebuild();
        else
            m_remaining->setText(FocusService::instance().remainingLabel());
    });
    rebuild();
}

void FocusPresetsBlock::rebuild()
{
    clearLayout(m_col);
    // clearLayout() has just cleared the old label away, so the pointer must be reset before the
    // `changed` handler can use it. It is set again only in the running view.
    m_remaining = nullptr;
    FocusService &f = FocusService::instance();
    m_wasIdle = !f.active();
    m_col->addStretch();
    if (m_wasIdle) {
        auto *wrap = new QWidget;
        auto *flow = new FlowLayout(8, 8, false, wrap);
        for (int preset : {25, 50, 90}) {
            auto *b = new QPushButton(QString::number(preset) + QStringLiteral(" min"));
            b->setObjectName(QStringLiteral("preset%1").arg(preset));
            b->setCursor(Qt::PointingHandCursor);
            // The colours are written into the style sheet text, so the string has to be made
            // again when the theme changes.
            onTheme(b, [b] {
                b->setStyleSheet(
                    QStringLiteral("QPushButton { color: %1; background: %2; border: none; border-radius: 10px; "
                                   "padding: 8px 14px; font-size: 12.5px; font-weight: 700; }"
                                   "QPushButton:hover { background: %3; }")
                        .arg(cssColor(Vexo::purpleHi), cssColor(withAlphaF(Vexo::purpleHi, 0.16)),
                             cssColor(withAlphaF(Vexo::purpleHi, 0.26))));
            });
            connect(b, &QPushButton::clicked, this, [this, preset] {
                // The preset is stored before start(), so that the session begins with the chosen
                // length in place.
                FocusService::instance().minutes = preset;
                FocusService::instance().start();
                rebuild();
            });
            flow->addWidget(b);
        }
        m_col->addWidget(wrap, 0, Qt::AlignHCenter);
    } else {
        m_remaining = text(f.remainingLabel(), 28, VColor::purpleHi, QFont::Black);
        m_remaining->setFont(vFont(28, QFont::Black, true));
        m_remaining->setAlignment(Qt::AlignCenter);
        m_col->addWidget(m_remaining);
        auto *label = text(f.label.isEmpty() ? QStringLiteral("focusing") : f.label, 11.5, VColor::muted);
        label->setAlignment(Qt::AlignCenter);
        m_col->addWidget(label);
        auto *open = button(QStringLiteral("Open Focus"), {}, ButtonKind::text,
                            [] { dashlinks::openSection(PortalSection::focus); });
        m_col->addWidget(open, 0, Qt::AlignHCenter);
    }
    m_col->addStretch();
}

// ======================= quote =======================

namespace {
QCoro::Task<> loadQuotes(QPointer<QuoteBlock> self, quint64 g)
{
    const QString v =
        (co_await AppDb::instance().getSetting(QString::fromLatin1(dash_settings::kQuotes))).value_or(QString());
    if (self && self->reload()->current(g))
        self->show(v);
}
} // namespace

QuoteBlock::QuoteBlock(QWidget *parent) : SelfBlock({}, parent)
{
    onTap(this, [this] { edit(); });
    m_reload->reloadNow();
    // Draws from the lines m_lines already holds, so the block has content while the stored quotes
    // are being read.
    rebuild();
}

void QuoteBlock::load(quint64 g) { detach(loadQuotes(QPointer<QuoteBlock>(this), g)); }

// A stored text without any quote lines keeps the lines already held, so the block falls back on
// those and not on an empty list.
void QuoteBlock::show(const QString &stored)
{
    const QStringList lines = dash::quoteLines(stored);
    if (!lines.isEmpty())
        m_lines = lines;
    rebuild();
}

void QuoteBlock::rebuild()
{
    clearLayout(m_col);
    // Below 110 pixels the icon is dropped, the text is slightly smaller and it gets two lines
    // instead of four.
    const bool compact = height() < 110;
    // The index comes from the date and the number of lines, so redrawing on the same day gives
    // the same quote as long as that number does not change. value() returns an empty string for
    // an index outside the list.
    const dash::Quote q =
        dash::parseQuote(m_lines.value(dash::quoteIndex(Clock::current().date(), int(m_lines.size()))));
    m_col->addStretch();
    if (!compact) {
        auto *icon = new VIcon(QStringLiteral("format_quote_rounded"), 20, VColor::purpleHi);
        m_col->addWidget(icon, 0, Qt::AlignHCenter);
    }
    auto *body = text(QStringLiteral("“") + q.text + QStringLiteral("”"), compact ? 12.5 : 13.5, VColor::text);
    QFont f = body->font();
    f.setItalic(true);
    body->setFont(f);
    body->setWordWrap(true);
    body->setAlignment(Qt::AlignCenter);
    // The limit is measured with the italic font that is really used. At a line spacing of 18 the
    // roomy form allows 18 * 4 + 4 = 76 pixels; longer quotes are cut off there.
    body->setMaximumHeight(QFontMetrics(f).lineSpacing() * (compact ? 2 : 4) + 4);
    m_col->addWidget(body);
    if (!q.author.isEmpty()) {
        auto *a = text(QStringLiteral("— ") + q.author, 11, VColor::muted);
        a->setAlignment(Qt::AlignCenter);
        m_col->addWidget(a);
    }
    m_col->addStretch();
}

void QuoteBlock::edit()
{
    // The local `text` hides the text() helper within this function. It is nullopt on Cancel and
    // may be empty on Save.
    const auto text =
        editLines(this, QStringLiteral("Quotes"),
                  {QStringLiteral("One per line. Put the author after a | if you want one — a quote a day, in "
                                  "order, so it does not change under you.")},
                  m_lines.join(QLatin1Char('\n')), 12);
    if (text)
        detach(setThenReload(QString::fromLatin1(dash_settings::kQuotes), *text, QPointer<SelfBlock>(this)));
}

// ======================= clock =======================

namespace {
QCoro::Task<> loadClocks(QPointer<ClockBlock> self, quint64 g)
{
    const QString v =
        (co_await AppDb::instance().getSetting(QString::fromLatin1(dash_settings::kClocks))).value_or(QString());
    if (self && self->reload()->current(g))
        self->show(v);
}
} // namespace

ClockBlock::ClockBlock(QWidget *parent) : SelfBlock({}, parent)
{
    onTap(this, [this] { edit(); });
    m_reload->reloadNow();
    // A tick every 10 seconds keeps the shown minute at most about that far behind while the event
    // loop is free. Hidden blocks skip the rebuild, but the timer goes on running.
    m_timer.setInterval(10000);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        if (isVisible())
            rebuild();
    });
    m_timer.start();
    rebuild();
}

void ClockBlock::load(quint64 g) { detach(loadClocks(QPointer<ClockBlock>(this), g)); }

// Blank text keeps the current lines. Otherwise lines holding nothing but spaces are dropped and
// the rest are kept untrimmed: "A", an empty line and " B" give "A" and " B".
void ClockBlock::show(const QString &stored)
{
    if (!stored.trimmed().isEmpty()) {
        QStringList lines;
        for (const QString &l : stored.split(QLatin1Char('\n')))
            if (!l.trimmed().isEmpty())
                lines << l;
        m_lines = lines;
    }
    rebuild();
}

void ClockBlock::rebuild()
{
    clearLayout(m_col);
    // One reading of the clock serves the large time, the date and the zone rows, so they cannot
    // disagree when a minute passes during the rebuild.
    const QDateTime now = Clock::current();
    // Only a block higher than 96 pixels has the list of zones. A lower one shows just the local
    // time and date, held in the middle by a stretch above and below.
    const bool tall = height() > 96;
    auto *top = new QHBoxLayout;
    top->setSpacing(8);
    auto *time = text(now.toString(QStringLiteral("HH:mm")), tall ? 30 : 26, VColor::text, QFont::ExtraBold);
    time->setFont(vFont(tall ? 30 : 26, QFont::ExtraBold, true));
    top->addWidget(time, 0, Qt::AlignBottom);
    // From 260 pixels of width the month is included, as in "Wed 5 Mar"; a narrower block shows
    // "Wed 5".
    auto *date =
        text(now.toString(width() >= 260 ? QStringLiteral("ddd d MMM") : QStringLiteral("ddd d")), 11.5, VColor::muted);
    top->addWidget(date, 0, Qt::AlignBottom);
    top->addStretch();
    if (!tall)
        m_col->addStretch();
    m_col->addLayout(top);
    if (!tall) {
        m_col->addStretch();
        return;
    }
    m_col->addSpacing(4);
    auto *list = scrollIn(m_col, 3);
    for (const QString &line : m_lines) {
        const dash::ClockLine c = dash::parseClockLine(line);
        auto *row = new QHBoxLayout;
        row->setSpacing(6);
        auto *label = text(c.label, 12, VColor::muted);
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        row->addWidget(label, 1);
        const auto z = dash::inZone(c.zone, now);
        // A zone that cannot be resolved keeps its row and shows a question mark, so a mistyped
        // name can be seen and corrected in the editor.
        if (!z) {
            row->addWidget(text(QStringLiteral("?"), 12, VColor::faint));
        } else {
            if (!z->tag.isEmpty())
                row->addWidget(text(z->tag, 10, VColor::faint));
            row->addWidget(text(z->time, 12.5, VColor::text, QFont::DemiBold));
        }
        list->addLayout(row);
    }
    list->addStretch();
}

void ClockBlock::edit()
{
    const auto text = editLines(this, QStringLiteral("World clocks"),
                                {QStringLiteral("One per line: a zone name, then | and what to call it."),
                                 QStringLiteral("e.g. America/Los_Angeles|SF   ·   Asia/Tokyo|Tokyo")},
                                m_lines.join(QLatin1Char('\n')), 8);
    if (text)
        detach(setThenReload(QString::fromLatin1(dash_settings::kClocks), *text, QPointer<SelfBlock>(this)));
}

// ======================= quick ask =======================

QuickAskBlock::QuickAskBlock(QWidget *parent) : SelfBlock({}, parent)
{
    // Created once and kept for the life of the block, unlike the widgets that rebuild() makes
    // anew. Its signals are connected here for that reason.
    m_field = new QLineEdit;
    m_field->setObjectName(QStringLiteral("quickAsk"));
    m_field->setPlaceholderText(QStringLiteral("Ask about your portal…"));
    m_field->setFont(vFont(13));
    auto *send =
        m_field->addAction(glyphIcon(QStringLiteral("send_rounded"), VColor::purpleHi), QLineEdit::TrailingPosition);
    send->setToolTip(QStringLiteral("Ask"));
    connect(send, &QAction::triggered, this, &QuickAskBlock::ask);
    connect(m_field, &QLineEdit::returnPressed, this, &QuickAskBlock::ask);
    rebuild();
}

// Both the send icon and the Enter key end here. Text of nothing but spaces is ignored and stays
// in the field; a real question is passed on trimmed and the field is then emptied.
void QuickAskBlock::ask()
{
    const QString q = m_field->text().trimmed();
    if (q.isEmpty())
        return;
    dashlinks::askAssistant(q);
    m_field->clear();
}

void QuickAskBlock::rebuild()
{
    // Takes the field out of the block before the layout is cleared, so that it is not thrown away
    // with the other widgets. The text being typed and the connections survive a resize this way;
    // addWidget() gives it a parent again.
    m_field->setParent(nullptr);
    clearLayout(m_col);
    m_col->addStretch();
    m_col->addWidget(m_field);
    // The ready-made questions need at least 118 pixels of height; below that the field stands
    // alone.
    if (height() >= 118) {
        auto *chips = new QWidget;
        auto *flow = new FlowLayout(6, 6, false, chips);
        for (const QString &q : {QStringLiteral("What did I do this week?"), QStringLiteral("What is overdue?"),
                                 QStringLiteral("How much do subscriptions cost?")}) {
            auto *chip = new VFilterChip(Vexo::purpleHi, q, false);
            // Sends the question directly without going through the field, so a half-typed text is
            // left untouched.
            connect(chip, &QAbstractButton::clicked, this, [q] { dashlinks::askAssistant(q); });
            flow->addWidget(chip);
        }
        m_col->addSpacing(4);
        m_col->addWidget(chips);
    }
    m_col->addStretch();
}

// ======================= latest meeting =======================

namespace {
QCoro::Task<> loadMeeting(QPointer<LatestMeetingBlock> self, quint64 g)
{
    const QList<Meeting> all = co_await AppDb::instance().meetings();
    // Takes the first entry as the latest, so the block relies on the order in which meetings()
    // returns its list. No meetings gives nullopt, which rebuild() shows as the empty state.
    if (self && self->reload()->current(g))
        self->show(all.isEmpty() ? std::nullopt : std::optional<Meeting>(all.first()));
}
} // namespace

LatestMeetingBlock::LatestMeetingBlock(QWidget *parent) : SelfBlock({QStringLiteral("meetings")}, parent)
{
    m_reload->reloadNow();
}

void LatestMeetingBlock::load(quint64 g) { detach(loadMeeting(QPointer<LatestMeetingBlock>(this), g)); }

void LatestMeetingBlock::show(std::optional<Meeting> m)
{
    m_meeting = std::move(m);
    rebuild();
}

// Joins the instruction, with the title in quotes, a blank line and the full transcript. The
// transcript is neither trimmed nor shortened here, though the block itself shows only a few lines
// of it.
QString LatestMeetingBlock::draftPrompt(const Meeting &m)
{
    return QStringLiteral("Here are the notes from \"") + m.displayTitle() +
           QStringLiteral(
               "\". Pull out the actions, the decisions worth keeping, and anything with a date on it.\n\n") +
           m.transcript;
}

void LatestMeetingBlock::rebuild()
{
    clearLayout(m_col);
    if (!m_meeting) {
        m_col->addWidget(new VEmptyState(QStringLiteral("No meetings recorded."), QStringLiteral("mic_none_rounded"),
                                         QStringLiteral("Record one"),
                                         [] { dashlinks::openSection(PortalSection::meetings); }));
        return;
    }
    const Meeting &m = *m_meeting;
    auto *title = text(m.displayTitle(), 13, VColor::text, QFont::Bold);
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_col->addWidget(title);
    QString when = m.startedAt.toString(QStringLiteral("d MMM · HH:mm"));
    if (!m.lengthLabel().isEmpty())
        when += QStringLiteral(" · ") + m.lengthLabel();
    m_col->addWidget(text(when, 11.5, VColor::faint));
    m_col->addSpacing(6);
    // A transcript of nothing but white space counts as missing: the placeholder is shown and the
    // button for drafting tasks is left out.
    const bool has = !m.transcript.trimmed().isEmpty();
    auto *body = text(has ? m.transcript : QStringLiteral("Not transcribed yet."), 12, VColor::muted);
    body->setWordWrap(true);
    body->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    // Shows at most six lines plus 4 pixels; the remainder is cut off, as this text does not
    // scroll.
    body->setMaximumHeight(QFontMetrics(body->font()).lineSpacing() * 6 + 4);
    body->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
    m_col->addWidget(body, 1);
    if (has) {
        // The handler keeps its own copy of the meeting. `m` refers into m_meeting, which show()
        // replaces, so a captured reference could outlive what it points to.
        const Meeting copy = m;
        auto *draft = button(QStringLiteral("Draft tasks"), QStringLiteral("auto_awesome_rounded"), ButtonKind::text,
                             [copy] { dashlinks::askAssistant(draftPrompt(copy)); });
        m_col->addWidget(draft, 0, Qt::AlignLeft);
    }
}

// ======================= top projects =======================

namespace {
QCoro::Task<> loadProjects(QPointer<TopProjectsBlock> self, quint64 g)
{
    AppDb &db = AppDb::instance();
    const QList<Project> projects = co_await db.projects();
    const ProjectActivity activity = co_await projectActivity(db);
    if (self && self->reload()->current(g))
        self->show(TopProjectsBlock::rank(projects, activity.open, activity.last));
}
} // namespace

// Works on its arguments alone: orders the projects by latest activity and keeps at most three.
// Projects without an id are skipped, and one without an entry in `open` counts as having zero.
QList<TopProjectsBlock::Row> TopProjectsBlock::rank(const QList<Project> &projects, const QHash<qint64, qint64> &open,
                                                    const QHash<qint64, QString> &lastActivity)
{
    const QDateTime epoch(QDate(1970, 1, 1), QTime(0, 0));
    QList<Row> rows;
    for (const Project &p : projects) {
        if (!p.id)
            continue;
        const auto t = parseLocalIso(lastActivity.value(*p.id));
        // A project with no readable activity time is given the start of 1970, which puts it
        // behind those with later activity but does not drop it.
        rows << Row{open.value(*p.id, 0), p, t ? *t : epoch};
    }
    // The stable sort keeps equal times in their incoming order. With A and D untouched, B at
    // 10:00 and C at 12:00, the order is C, B, A, D and the first three are kept.
    std::stable_sort(rows.begin(), rows.end(), [](const Row &a, const Row &b) { return a.touched > b.touched; });
    return rows.mid(0, 3);
}

TopProjectsBlock::TopProjectsBlock(QWidget *parent)
    : SelfBlock({QStringLiteral("projects"), QStringLiteral("todos"), QStringLiteral("notes")}, parent)
{
    m_reload->reloadNow();
}

void TopProjectsBlock::load(quint64 g) { detach(loadProjects(QPointer<TopProjectsBlock>(this), g)); }

void TopProjectsBlock::show(QList<Row> rows)
{
    m_rows = std::move(rows);
    rebuild();
}

namespace {
// Paints a whole row by itself: colour dot, name, and the open count at the right edge. It holds a
// copy of the row, so it does not depend on the block's list.
class ProjectRow : public QWidget {
public:
    ProjectRow(const TopProjectsBlock::Row &r, QWidget *parent) : QWidget(parent), m_r(r)
    {
        setCursor(Qt::PointingHandCursor);
        setMinimumHeight(24);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (underMouse()) {
            p.setPen(Qt::NoPen);
            p.setBrush(withAlphaF(Vexo::purple, 0.10));
            p.drawRoundedRect(QRectF(rect()), 8, 8);
        }
        const int cy = height() / 2;
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgba(m_r.project.color()));
        p.drawEllipse(QRectF(4, cy - 3, 6, 6));
        // `right` is the right edge of the space still free. The count is drawn first and moves it
        // left, so the name gets exactly what remains. In a row 200 wide, a "clear" of 26 leaves
        // 196 - 26 - 8 = 162, and the name 162 - 18 = 144.
        int right = width() - 4;
        if (m_r.open == 0) {
            p.setFont(vFont(11));
            p.setPen(Vexo::faint);
            const int w = QFontMetrics(p.font()).horizontalAdvance(QStringLiteral("clear"));
            p.drawText(QRect(right - w, 0, w, height()), Qt::AlignVCenter, QStringLiteral("clear"));
            right -= w + 8;
        } else {
            const QString n = QString::number(m_r.open);
            p.setFont(vFont(10.5, QFont::Bold));
            // Adds 6 pixels on each side of the number, so the pill grows with its digits.
            const int w = QFontMetrics(p.font()).horizontalAdvance(n) + 12;
            const QRectF pill(right - w, cy - 9, w, 18);
            p.setBrush(withAlphaF(Vexo::purpleHi, 0.15));
            p.drawRoundedRect(pill, 9, 9);
            p.setPen(Vexo::purpleHi);
            p.drawText(pill, Qt::AlignCenter, n);
            right -= w + 8;
        }
        p.setPen(Vexo::text);
        p.setFont(vFont(12.5, QFont::DemiBold));
        // In a very narrow row `right` can fall below 18; the width is then held at zero instead
        // of going negative.
        const QRect tr(18, 0, qMax(0, right - 18), height());
        p.drawText(tr, Qt::AlignVCenter,
                   QFontMetrics(p.font()).elidedText(m_r.project.name, Qt::ElideRight, tr.width()));
    }
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        // The id is optional, so it is checked before being read, even though rank() has already
        // left out projects without one.
        if (e->button() == Qt::LeftButton && m_r.project.id)
            dashlinks::openProject(*m_r.project.id);
    }
    // The hover background is decided by underMouse() while painting, so entering and leaving must
    // each ask for a repaint.
    void enterEvent(QEnterEvent *) override { update(); }
    void leaveEvent(QEvent *) override { update(); }

private:
    TopProjectsBlock::Row m_r;
};
} // namespace

void TopProjectsBlock::rebuild()
{
    clearLayout(m_col);
    if (m_rows.isEmpty()) {
        m_col->addWidget(new VEmptyState(QStringLiteral("No projects yet."), QStringLiteral("rocket_launch_outlined"),
                                         QStringLiteral("Open Projects"),
                                         [] { dashlinks::openSection(PortalSection::projects); }));
        return;
    }
    // The equal stretch shares the height evenly among the rows, so one project fills the block
    // and three take a third each, less the spacing.
    for (const Row &r : m_rows)
        m_col->addWidget(new ProjectRow(r, nullptr), 1);
}

} // namespace vexo
