/*
 * Edits the name and weekdays of one habit and writes them on Save. Chip clicks go through toggle
 * into m_schedule, and save joins that list with the name field in a copy. m_habit stays as
 * loaded, since the write needs both the old and the new state.
 */
#include "ui/habits/habit_dialog.h"

#include "core/app_db.h"
#include "core/iso_time.h"
#include "core/ops/tracking_ops.h"
#include "services/error_log.h"
#include "ui/habits/habits_data.h"
#include "ui/widgets/css_font.h"
#include "ui/widgets/filter_chip.h"
#include "ui/widgets/role_label.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vexo {

// m_schedule reads m_habit, not the parameter, which has been moved from by then. This relies on
// m_habit being declared before m_schedule.
HabitDialog::HabitDialog(QWidget *parent, Habit habit)
    : EditorFrame(parent, QStringLiteral("Edit habit"), 420), m_habit(std::move(habit)), m_schedule(m_habit.schedule)
{
    setObjectName(QStringLiteral("habitDialog"));
    QVBoxLayout *col = content();
    m_name = textRow(col, QStringLiteral("Name"), m_habit.name);
    m_name->setObjectName(QStringLiteral("habitName"));
    auto *caption = vLabel(QStringLiteral("DAYS (none selected = every day)"), TextRole::faint);
    QFont f = vFont(9.5, QFont::Bold);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    setCssFont(caption, f);
    col->addWidget(caption);
    auto *chips = new QHBoxLayout;
    chips->setSpacing(6);
    for (int d = 1; d <= 7; ++d) {
        auto *chip = vFilterChip(
            Vexo::purpleHi, weekdayShort(d), [this, d] { toggle(d); }, m_schedule.contains(d));
        m_chips << chip;
        chips->addWidget(chip);
    }
    chips->addStretch(1);
    col->addLayout(chips);
    addCancelAction();
    connect(addPrimaryAction(QStringLiteral("Save")), &QPushButton::clicked, this, [this] { runLogged(save()); });
    fitContent();
}

QCoro::Task<> HabitDialog::save()
{
    Habit h = m_habit;
    h.name = nameOr(h.name);
    h.schedule = m_schedule;
    // The lambda holds its own copies of both states, so it does not depend on later edits in the
    // dialog.
    auto saving = commit([h, loaded = m_habit] { return dropResult(ops::saveHabit(AppDb::instance(), h, loaded)); },
                         QStringLiteral("Could not save the habit"));
    co_await std::move(saving);
}

void HabitDialog::toggle(int weekday)
{
    // Days are kept in click order, so 5 and then 1 gives {5, 1}. Removing the last one leaves the
    // empty list that the caption describes as every day.
    if (m_schedule.contains(weekday))
        m_schedule.removeAll(weekday);
    else
        m_schedule << weekday;
    // Weekdays run from 1 to 7 and chips from 0 to 6, so day 3 is m_chips[2].
    m_chips[weekday - 1]->setSelected(m_schedule.contains(weekday));
}

QString HabitDialog::nameOr(const QString &previous) const
{
    const QString t = m_name->text().trimmed();
    return t.isEmpty() ? previous : t;
}

} // namespace vexo
