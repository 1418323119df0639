/*
 * Lists the snapshot's upcoming events, one row each, with the day at the right and a tick for
 * booked ones. Each apply clears the body and fills it anew, either with a scrolling column or
 * with a single note when there are no events.
 */
#include "ui/dashboard/blocks/upcoming_block.h"

#include "core/app_db.h"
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
#include "ui/reminders/reminder_tile.h"
#include "ui/widgets/empty_state.h"
#include "ui/widgets/money_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QPainterPath>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace vexo {

using namespace kit;
using namespace dashblocks;

UpcomingBlock::UpcomingBlock(QWidget *parent) : SnapshotBlock(parent) { m_body = blockColumn(this, 0); }

void UpcomingBlock::apply(const SnapshotPtr &s)
{
    clearLayout(m_body);
    if (s->upcoming.isEmpty()) {
        m_body->addWidget(centred(QStringLiteral("Nothing in the next two weeks.")));
        return;
    }
    QScrollArea *scroll = nullptr;
    // Rows go into the returned layout, while scroll is the widget that m_body takes once the
    // column is filled.
    auto *list = kit::scrollColumn(this, &scroll);
    for (const EventItem &e : s->upcoming) {
        // A booked event on a Monday reads like "Mon 3 Mar ✓".
        QString trailing = e.startAt.toString(QStringLiteral("ddd d MMM"));
        if (e.booked)
            trailing += QStringLiteral(" ✓");
        list->addWidget(new MiniRow(eventIcon(e.tag), eventTint(e.tag), e.title, trailing,
                                    [] { dashlinks::openSection(PortalSection::events); }));
    }
    // Takes up the spare height, so a few rows stay at the top instead of spreading out.
    list->addStretch();
    m_body->addWidget(scroll);
}

} // namespace vexo
