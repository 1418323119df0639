/*
 * Lists the books being read, each with an icon, its title and, where a percentage can be worked
 * out, a thin bar and the figure. apply() throws the old rows away and builds new ones from the
 * snapshot, so the column is all that lasts from one call to the next. A tap on a row, or on the
 * empty state's button, opens the backlog section.
 */
#include "ui/dashboard/blocks/reading_block.h"

#include "core/app_db.h"
#include "core/money.h"
#include "ui/dashboard/blocks/block_column.h"
#include "ui/dashboard/dash_links.h"
#include "ui/dashboard/dash_rules.h"
#include "ui/kit/clear_layout.h"
#include "ui/kit/icons.h"
#include "ui/kit/tap_area.h"
#include "ui/kit/thin_bar.h"
#include "ui/kit/tinted_label.h"
#include "ui/reminders/reminder_tile.h"
#include "ui/widgets/empty_state.h"
#include "ui/widgets/money_text.h"

#include <QHBoxLayout>
#include <QListView>
#include <QMouseEvent>
#include <QPainterPath>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace vexo {

using namespace kit;
using namespace dashblocks;

ReadingBlock::ReadingBlock(QWidget *parent) : SnapshotBlock(parent) { m_body = blockColumn(this, 4); }

void ReadingBlock::apply(const SnapshotPtr &s)
{
    clearLayout(m_body);
    if (s->reading.isEmpty()) {
        m_body->addWidget(new VEmptyState(QStringLiteral("Nothing on the go."), QStringLiteral("menu_book_rounded"),
                                          QStringLiteral("Pick a book"),
                                          [] { dashlinks::openSection(PortalSection::backlog); }));
        return;
    }
    m_body->addStretch();
    for (const Book &b : s->reading) {
        auto *line = new QWidget;
        auto *row = new QHBoxLayout(line);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        row->addWidget(new VIcon(QStringLiteral("menu_book_rounded"), 15, VColor::purpleHi));
        auto *col = new QVBoxLayout;
        col->setSpacing(3);
        auto *title = text(b.title, 12, VColor::text, QFont::DemiBold);
        // An ignored width lets a long title be squeezed by the layout instead of forcing the
        // block wider.
        title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        col->addWidget(title);
        // Without a percentage both the bar and the figure are left out. Otherwise 75 of 300 pages
        // fill a quarter of the bar, and 330 of 300 give 1.1, which the clamp cuts to a full one.
        const auto pct = dash::bookPercent(b.pages, b.pagesRead);
        if (pct)
            col->addWidget(new ThinBar(std::clamp(double(b.pagesRead) / b.pages, 0.0, 1.0), VColor::purpleHi, 4));
        row->addLayout(col, 1);
        if (pct)
            row->addWidget(text(QString::number(*pct) + QLatin1Char('%'), 11, VColor::muted, QFont::DemiBold));
        onTap(line, [] { dashlinks::openSection(PortalSection::backlog); });
        m_body->addWidget(line);
    }
    m_body->addStretch();
}

} // namespace vexo
