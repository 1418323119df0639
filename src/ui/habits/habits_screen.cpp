/*
 * Builds the habits section and turns clicks on its cards into database writes. The write handlers
 * leave the list and the snapshot alone: new figures arrive through the binding, which hands each
 * loaded snapshot to apply. The handlers are coroutines, and the screen may be destroyed while one
 * waits, so they check a QPointer before touching a member after a wait. Failed adds, ticks,
 * deletes and undos are reported through failed.
 */
#include "ui/habits/habits_screen.h"

#include "core/app_db.h"
#include "core/clock.h"
#include "core/iso_time.h"
#include "core/ops/tracking_ops.h"
#include "core/records/habit_day.h"
#include "services/error_log.h"
#include "ui/habits/habit_dialog.h"
#include "ui/habits/habit_list.h"
#include "ui/kit/icons.h"
#include "ui/kit/loader_registration.h"
#include "ui/kit/screen_binding.h"
#include "ui/widgets/css_font.h"
#include "ui/widgets/narrow_window.h"
#include "ui/widgets/page_padding.h"
#include "ui/widgets/role_label.h"
#include "ui/widgets/section_header.h"
#include "ui/widgets/show_snack.h"
#include "ui/widgets/undo_delete.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace vexo {

namespace {

const LoaderRegistrationOf kHabits("habits", &habitsLoader); // lint: not a table (the section's name)

} // namespace

HabitsScreen::HabitsScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("habitsScreen"));
    auto *col = new QVBoxLayout(this);
    col->setSpacing(10);
    auto *title = vLabel(QStringLiteral("Habits"), TextRole::headlineSmall);
    m_count = new QLabel;
    m_count->setObjectName(QStringLiteral("habitsDoneToday"));
    setCssFont(m_count, vFont(12.5));
    // Stays hidden until apply sees at least one habit.
    m_count->hide();
    col->addWidget(vHeader({title, m_count}));
    auto *hint = new QLabel(QStringLiteral("Check off each day — keep the flame alive. Tap past days to fix misses."));
    setCssFont(hint, vFont(12.5));
    hint->setWordWrap(true);
    setTextRole(hint, TextRole::faint);
    col->addWidget(hint);

    m_add = new QLineEdit;
    m_add->setObjectName(QStringLiteral("habitAdd"));
    m_add->setPlaceholderText(QStringLiteral("Add a habit (e.g. Workout, Read 10 pages)"));
    m_add->setFixedHeight(42);
    m_add->addAction(glyphIcon(QStringLiteral("add"), VColor::muted), QLineEdit::LeadingPosition);
    col->addWidget(m_add);
    connect(m_add, &QLineEdit::returnPressed, this, [this] { runLogged(addHabit()); });

    // The stack shows one page at a time. The status page is added first and so is the one on show
    // until the binding or apply picks another.
    m_body = new QStackedWidget;
    m_status = new QLabel(QStringLiteral("Loading habits…"));
    m_status->setAlignment(Qt::AlignCenter);
    m_status->setWordWrap(true);
    setTextRole(m_status, TextRole::faint);
    m_empty = new QLabel(QStringLiteral("No habits yet — add your first one above."));
    m_empty->setObjectName(QStringLiteral("habitsEmpty"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setWordWrap(true);
    setCssFont(m_empty, vFont(13));
    setTextRole(m_empty, TextRole::faint);
    m_list = new HabitListView;
    m_body->addWidget(m_status);
    m_body->addWidget(m_empty);
    m_body->addWidget(m_list);
    col->addWidget(m_body, 1);

    auto *d = m_list->cardDelegate();
    // The tick marks the day the cards show as today: after midnight, until they show the new
    // day, that is still the day they were drawn for.
    connect(d, &HabitCardDelegate::tickToday, this, [this](qint64 id) {
        // The clock is used only while no snapshot has been applied. For cards drawn on the 1st
        // and ticked at 00:05 on the 2nd, the key is that of the 1st.
        const QDate shown = m_snapshot ? m_snapshot->today : Clock::current().date();
        runLogged(toggleDay(id, habitDayKey(shown)));
    });
    connect(d, &HabitCardDelegate::toggleDay, this,
            [this](qint64 id, const QString &key) { runLogged(toggleDay(id, key)); });
    connect(d, &HabitCardDelegate::editHabit, this, [this](qint64 id) { runLogged(editHabit(id)); });
    connect(d, &HabitCardDelegate::removeHabit, this, [this](qint64 id) { runLogged(removeHabit(id)); });

    // Needs the layout, the add field and the list, so it runs after all three are made. The
    // binding follows last because its callbacks use the count, the status label and the list.
    relayoutForWidth();
    m_binding = bindScreen(
        this, kHabits.make(), [this](HabitsSnapshotPtr s) { apply(std::move(s)); },
        {QStringLiteral("Loading habits…"), QStringLiteral("Couldn't read your habits"), [this](const QString &text) {
             m_status->setText(text);
             m_body->setCurrentWidget(m_status);
         }});
}

void HabitsScreen::apply(HabitsSnapshotPtr snapshot)
{
    // The snapshot must not be null, as it is read at once. Storing it here also moves the day
    // that tickToday writes to, together with the cards.
    m_snapshot = std::move(snapshot);
    const int total = int(m_snapshot->rows.size());
    m_count->setVisible(total > 0);
    m_count->setText(QStringLiteral("%1/%2 done today").arg(m_snapshot->doneToday).arg(total));
    // Restyled only when the colour changes: a new sheet polishes the label and lays out the header.
    const QColor countColor = m_snapshot->doneToday == total ? Vexo::ok : Vexo::faint;
    // 3 of 3 gives the ok colour, 2 of 3 the faint one. m_countColor starts as an invalid colour,
    // so the first snapshot always sets one. With no habits 0 equals 0 and picks ok, but the label
    // is hidden then.
    if (countColor != m_countColor) {
        m_countColor = countColor;
        setCssColor(m_count, countColor);
    }
    m_list->habitModel()->setSnapshot(m_snapshot);
    m_body->setCurrentWidget(total == 0 ? static_cast<QWidget *>(m_empty) : m_list);
    // Raised before the signal, and after the list and page are set, so a listener sees the new
    // count and the new cards.
    ++m_applied;
    Q_EMIT snapshotApplied();
}

void HabitsScreen::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    relayoutForWidth();
}

void HabitsScreen::relayoutForWidth()
{
    const bool mobile = vMobile(this);
    layout()->setContentsMargins(vPad(this));
    // QWIDGETSIZE_MAX lifts the limit again when the window turns narrow after having been wide.
    m_add->setMaximumWidth(mobile ? QWIDGETSIZE_MAX : 380);
    const int cells = mobile ? kHabitStripDaysNarrow : kHabitStripDays;
    // This runs on every resize, so the cards are repainted only when the strip switches between 7
    // and 14 days. setCells merely stores the number, hence the explicit update.
    if (m_list->cardDelegate()->cells() != cells) {
        m_list->cardDelegate()->setCells(cells);
        m_list->viewport()->update();
    }
}

void HabitsScreen::failed(const QString &what, const std::exception &e)
{
    showSnack(this, QStringLiteral("%1: %2").arg(what, QString::fromUtf8(e.what())));
}

QCoro::Task<> HabitsScreen::addHabit()
{
    // The untrimmed text is kept for giving back; the trimmed one is saved, and a field of blanks
    // adds nothing.
    const QString typed = m_add->text();
    const QString name = typed.trimmed();
    if (name.isEmpty())
        co_return;
    QPointer<HabitsScreen> self(this);
    // Cleared before the wait, so a second Enter during the write finds an empty field and adds no
    // duplicate, and the next name can be typed meanwhile.
    m_add->clear();
    Habit h(name, std::nullopt, Clock::current());
    try {
        co_await ops::saveHabit(AppDb::instance(), h);
    } catch (const std::exception &e) {
        // Give the typed name back so nothing is lost.
        if (self) {
            // Whatever was typed during the write wins over the name given back.
            if (m_add->text().isEmpty())
                m_add->setText(typed);
            failed(QStringLiteral("Couldn't add the habit"), e);
        }
    }
}

// dayKey is taken by value so that the coroutine owns it: the signal's argument may be gone once
// the first wait returns to the caller.
QCoro::Task<> HabitsScreen::toggleDay(qint64 habitId, QString dayKey)
{
    QPointer<HabitsScreen> self(this);
    try {
        co_await ops::toggleHabitDay(AppDb::instance(), habitId, dayKey);
    } catch (const std::exception &e) {
        if (self)
            failed(QStringLiteral("Couldn't update the day"), e);
    }
}

QCoro::Task<> HabitsScreen::editHabit(qint64 habitId)
{
    if (!m_snapshot)
        co_return;
    // A copy, because apply may replace the snapshot while the dialog is open. An id that the
    // snapshot does not hold ends the call quietly.
    std::optional<Habit> found;
    for (const HabitSummary &row : m_snapshot->rows)
        if (row.habit.id == habitId)
            found = row.habit;
    if (!found)
        co_return;
    // The dialog writes the habit itself and stays open when the write fails.
    auto editing = runModal(new HabitDialog(this, *found));
    co_await std::move(editing);
}

QCoro::Task<> HabitsScreen::removeHabit(qint64 habitId)
{
    if (!m_snapshot)
        co_return;
    std::optional<Habit> found;
    for (const HabitSummary &row : m_snapshot->rows)
        if (row.habit.id == habitId)
            found = row.habit;
    if (!found)
        co_return;
    QPointer<HabitsScreen> self(this);
    AppDb &db = AppDb::instance();
    QSet<QString> days;
    try {
        // The days are read before the delete so that Undo has them to bring back. Both calls
        // share one try: if the read fails, nothing is deleted.
        days = co_await ops::habitDays(db, habitId);
        co_await ops::deleteHabit(db, habitId);
    } catch (const std::exception &e) {
        if (self)
            failed(QStringLiteral("Couldn't delete the habit"), e);
        co_return;
    }
    // The habit is already deleted here; without a screen there is just no Undo to offer.
    if (!self)
        co_return;
    const Habit gone = *found;
    showUndo(this, gone.name, [self, gone, days] {
        // This lambda captures nothing and takes its values as parameters, which live in the
        // coroutine's frame. Captures would live in the temporary lambda and dangle after the
        // first wait.
        runLogged([](QPointer<HabitsScreen> self, Habit gone, QSet<QString> days) -> QCoro::Task<> {
            // The habit and all its kept days come back together, or nothing does.
            Habit again(gone.name, std::nullopt, Clock::current(), gone.schedule);
            try {
                // Runs even when the screen has gone; only the failure message needs it.
                co_await ops::restoreHabit(AppDb::instance(), again, days);
            } catch (const std::exception &e) {
                if (self)
                    self->failed(QStringLiteral("Couldn't bring the habit back"), e);
            }
        }(self, gone, days));
    });
}

} // namespace vexo
