/*
 * Lists the snapshot's goals in a scrolling column, each with its title, its period and a thin
 * progress bar in the goal's colour. apply() throws the old content away and builds everything
 * anew, so no goal data is kept between snapshots. A tap on a goal, or on the note shown when
 * there are none, opens the goals section.
 */
#include "ui/dashboard/blocks/goals_block.h"

#include "core/money.h"
#include "ui/dashboard/blocks/block_column.h"
#include "ui/dashboard/blocks/centred_note.h"
#include "ui/dashboard/dash_links.h"
#include "ui/dashboard/dash_rules.h"
#include "ui/kit/argb_color.h"
#include "ui/kit/clear_layout.h"
#include "ui/kit/icons.h"
#include "ui/kit/scroll_column.h"
#include "ui/kit/tap_area.h"
#include "ui/kit/thin_bar.h"
#include "ui/kit/tint.h"
#include "ui/kit/tinted_label.h"
#include "ui/reminders/reminder_tile.h"
#include "ui/widgets/empty_state.h"
#include "ui/widgets/money_text.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QListView>
#include <QMouseEvent>
#include <QPainterPath>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace vexo {

using namespace kit;
using namespace dashblocks;

GoalsBlock::GoalsBlock(QWidget *parent) : SnapshotBlock(parent) { m_body = blockColumn(this, 0); }

void GoalsBlock::apply(const SnapshotPtr &s)
{
    clearLayout(m_body);
    if (s->goals.isEmpty()) {
        auto *l = centred(QStringLiteral("No active goals — set one →"));
        onTap(l, [] { dashlinks::openSection(PortalSection::goals); });
        m_body->addWidget(l);
        return;
    }
    QScrollArea *scroll = nullptr;
    // The call gives back two things: the layout the entries go into, and through the pointer the
    // scroll area around it, which is added to the body at the end.
    auto *list = kit::scrollColumn(this, &scroll);
    list->setSpacing(10);
    for (const Goal &g : s->goals) {
        // Milestones are looked up by goal id, so a goal without one counts as having none.
        const QList<GoalMilestone> ms = g.id ? s->milestones.value(*g.id) : QList<GoalMilestone>{};
        int done = 0;
        for (const auto &m : ms)
            done += m.done ? 1 : 0;
        auto *entry = new QWidget;
        auto *col = new QVBoxLayout(entry);
        col->setContentsMargins(0, 0, 0, 0);
        col->setSpacing(5);
        auto *row = new QHBoxLayout;
        auto *title = text(g.title, 12.5, VColor::text, QFont::DemiBold);
        // An ignored width hint lets a long title be cut short instead of widening the block or
        // pushing the period out.
        title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        row->addWidget(title, 1);
        row->addWidget(text(dash::goalPeriodLabel(g.period, g.quarter, g.year), 10.5, VColor::faint));
        col->addLayout(row);
        // The bar gets the milestone total, the number done and the goal's own done state. Three
        // of four finished milestones pass 4 and 3.
        col->addWidget(new ThinBar(dash::goalProgress(int(ms.size()), done, g.done()), Tint(argb(g.colorValue)), 5));
        onTap(entry, [] { dashlinks::openSection(PortalSection::goals); });
        list->addWidget(entry);
    }
    // Takes up the spare height, so a few goals stay at the top instead of spreading out.
    list->addStretch();
    m_body->addWidget(scroll);
}

} // namespace vexo
