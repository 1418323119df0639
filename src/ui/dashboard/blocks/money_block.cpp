/*
 * Shows the income, expenses, subscriptions and net of a snapshot as rows of label and amount, and
 * opens the finances section on a tap. The constructor makes the column once; each apply() empties
 * it and builds the rows anew, so no row widget may be kept between snapshots.
 */
#include "ui/dashboard/blocks/money_block.h"

#include "core/app_db.h"
#include "core/money.h"
#include "services/focus_service.h"
#include "ui/dashboard/blocks/block_column.h"
#include "ui/dashboard/blocks/money_amount.h"
#include "ui/dashboard/dash_links.h"
#include "ui/dashboard/dash_rules.h"
#include "ui/kit/clear_layout.h"
#include "ui/kit/icons.h"
#include "ui/kit/tap_area.h"
#include "ui/kit/tinted_label.h"
#include "ui/reminders/reminder_tile.h"
#include "ui/widgets/divider.h"
#include "ui/widgets/empty_state.h"
#include "ui/widgets/money_text.h"

#include <QHBoxLayout>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace vexo {

using namespace kit;
using namespace dashblocks;

MoneyBlock::MoneyBlock(QWidget *parent) : SnapshotBlock(parent)
{
    m_body = blockColumn(this, 4);
    onTap(this, [] { dashlinks::openSection(PortalSection::finances); });
}

void MoneyBlock::apply(const SnapshotPtr &s)
{
    clearLayout(m_body);
    auto line = [&](const QString &label, double amount, VColor c) {
        auto *row = new QHBoxLayout;
        row->addWidget(text(label, 12.5, VColor::muted));
        row->addStretch();
        row->addWidget(moneyText(amount, 14, c, QFont::Bold));
        m_body->addLayout(row);
    };
    // This stretch and the one at the end share the spare height, which keeps the rows centred.
    m_body->addStretch();
    line(QStringLiteral("Income"), s->income, VColor::ok);
    line(QStringLiteral("Expenses"), s->expenses, VColor::err);
    line(QStringLiteral("Subs"), s->subs, VColor::warn);
    m_body->addWidget(vDivider());
    // The net is taken from the snapshot, not summed from the rows above. Zero counts as positive:
    // 0 is shown in the ok colour, -1 in the err colour.
    const double net = s->net;
    auto *row = new QHBoxLayout;
    row->addWidget(text(QStringLiteral("Net"), 13, VColor::text, QFont::DemiBold));
    row->addStretch();
    row->addWidget(moneyText(net, 18, net >= 0 ? VColor::ok : VColor::err, QFont::ExtraBold));
    m_body->addLayout(row);
    m_body->addStretch();
}

} // namespace vexo
