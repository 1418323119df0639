/*
 * Builds a short agenda for the day from one snapshot: habits, workout, due to-dos, events and
 * reminders, in that order. Each apply throws the old rows away and makes new ones, so no row is
 * updated in place. To-do and reminder rows open an editor for their own record, and the other
 * rows open a section of the app. When there is nothing to list, a single centred note takes the
 * place of the rows.
 */
#include "ui/dashboard/blocks/today_block.h"

#include "core/money.h"
#include "ui/dashboard/blocks/block_column.h"
#include "ui/dashboard/blocks/centred_note.h"
#include "ui/dashboard/blocks/event_mark.h"
#include "ui/dashboard/dash_links.h"
#include "ui/dashboard/dash_rules.h"
#include "ui/kit/clear_layout.h"
#include "ui/kit/icons.h"
#include "ui/kit/mini_row.h"
#include "ui/kit/scroll_column.h"
#include "ui/kit/tint.h"
#include "ui/reminders/reminder_tile.h"
#include "ui/widgets/empty_state.h"
#include "ui/widgets/money_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace vexo {

using namespace kit;
using namespace dashblocks;

TodayBlock::TodayBlock(QWidget *parent) : SnapshotBlock(parent) { m_body = blockColumn(this, 0); }

void TodayBlock::apply(const SnapshotPtr &s)
{
    clearLayout(m_body);
    const QList<Todo> &due = s->dueToday;
    const QList<Reminder> rems = dueReminders(*s);
    // The workout does not count here: with no habits, to-dos, events or reminders the note shows
    // even if the workout is still open.
    if (due.isEmpty() && s->todayEvents.isEmpty() && rems.isEmpty() && s->habitsTotal == 0) {
        m_body->addWidget(centred(QStringLiteral("Nothing on the plate today. 🎉")));
        return;
    }
    QScrollArea *scroll = nullptr;
    // The returned layout takes the rows, and scroll receives the widget around it, which is what
    // m_body must hold in the end.
    auto *list = kit::scrollColumn(this, &scroll);
    if (s->habitsTotal > 0) {
        // At least as many done as there are turns the row green, so 5 of 4 counts as complete
        // too.
        const bool all = s->habitsDone >= s->habitsTotal;
        list->addWidget(new MiniRow(QStringLiteral("local_fire_department_rounded"),
                                    all ? Tint(VColor::ok) : Tint(QColor::fromRgba(0xFFFF9F43)),
                                    QStringLiteral("Habits"),
                                    QStringLiteral("%1/%2 done").arg(s->habitsDone).arg(s->habitsTotal),
                                    [] { dashlinks::openSection(PortalSection::habits); }));
    }
    list->addWidget(new MiniRow(QStringLiteral("fitness_center_rounded"), s->workoutDone ? VColor::ok : VColor::faint,
                                QStringLiteral("Workout"),
                                s->workoutDone ? QStringLiteral("done ✓") : QStringLiteral("not yet"),
                                [] { dashlinks::openSection(PortalSection::workout); }));
    for (int i = 0; i < due.size() && i < 5; ++i) {
        // Copied, because the click handler below runs long after this loop and needs its own
        // record.
        const Todo t = due[i];
        // Reading dueAt without a check relies on dueToday holding only to-dos with a due time.
        // The snapshot's own clock decides what is overdue, so all rows are judged at the same
        // moment.
        const bool overdue = *t.dueAt < s->now;
        QPointer<TodayBlock> self(this);
        list->addWidget(new MiniRow(
            QStringLiteral("check_circle_outline_rounded"), overdue ? VColor::err : VColor::purpleHi, t.title,
            overdue ? QStringLiteral("overdue") : t.dueAt->toString(QStringLiteral("HH:mm")), [self, t] {
                if (self)
                    dashlinks::editTodo(self, t);
            }));
    }
    for (int i = 0; i < s->todayEvents.size() && i < 4; ++i) {
        // A reference is enough here, since the click handler takes nothing from the event.
        const EventItem &e = s->todayEvents[i];
        list->addWidget(new MiniRow(eventIcon(e.tag), eventTint(e.tag), e.title,
                                    e.allDay ? QStringLiteral("all day") : e.startAt.toString(QStringLiteral("HH:mm")),
                                    [] { dashlinks::openSection(PortalSection::events); }));
    }
    for (int i = 0; i < rems.size() && i < 4; ++i) {
        const Reminder r = rems[i];
        // The guard lets a late click do nothing once the block is gone.
        QPointer<TodayBlock> self(this);
        list->addWidget(new MiniRow(QStringLiteral("notifications_active_rounded"), VColor::warn, r.title,
                                    r.remindAt.toString(QStringLiteral("HH:mm")), [self, r] {
                                        if (self)
                                            dashlinks::editReminder(self, r);
                                    }));
    }
    list->addStretch();
    m_body->addWidget(scroll);
}

} // namespace vexo
