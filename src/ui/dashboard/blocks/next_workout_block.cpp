/*
 * Lists the exercises of a workout with sets, repetitions and a suggested next weight, or a
 * rest-day message when there are none. apply() passes the snapshot's rows to show(), which keeps
 * them in members so that rebuild() can draw the block again without a snapshot.
 */
#include "ui/dashboard/blocks/next_workout_block.h"

#include "core/count_text.h"
#include "core/ops/dashboard_ops.h"
#include "services/focus_service.h"
#include "ui/dashboard/dash_links.h"
#include "ui/dashboard/dash_rules.h"
#include "ui/kit/clear_layout.h"
#include "ui/kit/icons.h"
#include "ui/kit/scroll_column.h"
#include "ui/kit/tinted_label.h"
#include "ui/widgets/empty_state.h"
#include "ui/widgets/row_page.h"

#include <QHBoxLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace vexo {

using namespace kit;

NextWorkoutBlock::NextWorkoutBlock(QWidget *parent) : ColumnBlock(parent) {}

void NextWorkoutBlock::show(QList<Row> rows, bool doneToday)
{
    // Both members are set before rebuild(), which reads nothing else about the workout.
    m_rows = std::move(rows);
    m_done = doneToday;
    rebuild();
}

void NextWorkoutBlock::rebuild()
{
    clearLayout(m_col);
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
    const QString count =
        countText(m_rows.size(), QStringLiteral("exercise"), QStringLiteral("exercises")); // lint: not a table (plural)
    head->addWidget(text(count, 11, VColor::faint));
    m_col->addLayout(head);
    auto *list = kit::scrollIn(m_col, 3);
    // At most kRowPage rows get widgets; the line after the loop accounts for the rest, while the
    // heading counts them all.
    for (const Row &r : m_rows.mid(0, kRowPage)) {
        auto *row = new QHBoxLayout;
        row->setSpacing(6);
        auto *name = text(r.name, 12.5, VColor::text, QFont::DemiBold);
        // With an ignored width hint a long name cannot widen the row; it gets what the figures on
        // the right leave over.
        name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        row->addWidget(name, 1);
        row->addWidget(text(QStringLiteral("%1×%2").arg(r.sets).arg(r.reps), 11, VColor::faint));
        // Without a last weight there is nothing to step up from, so the row ends after sets and
        // repetitions. Otherwise the suggestion is 2.5 more: a last weight of 60 leads to 62.5.
        if (r.lastKg) {
            row->addSpacing(8);
            row->addWidget(text(dash::kgText(*r.lastKg) + QStringLiteral(" → ") + dash::kgText(*r.lastKg + 2.5), 11.5,
                                VColor::purpleHi, QFont::DemiBold));
        }
        list->addLayout(row);
    }
    // The difference is zero or negative when all rows fit; a null result means that no line is
    // added.
    if (QLabel *more = moreRowsLine(m_rows.size() - kRowPage))
        list->addWidget(more);
    list->addStretch();
}

void NextWorkoutBlock::apply(const SnapshotPtr &s) { show(s->nextWorkout, s->nextWorkoutDone); }

} // namespace vexo
