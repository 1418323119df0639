#include "ui/dashboard/blocks/reminders_block.h"

#include "core/app_db.h"
#include "core/iso_time.h"
#include "core/money.h"
#include "core/ops/dashboard_ops.h"
#include "core/settings/dashboard_settings.h"
#include "services/focus_service.h"
#include "services/game_launch.h"
#include "ui/dashboard/blocks/block_parts.h"
#include "ui/dashboard/blocks/click_list.h"
#include "ui/dashboard/dash_kit.h"
#include "ui/dashboard/dash_links.h"
#include "ui/dashboard/dash_rules.h"
#include "ui/icons.h"
#include "ui/reminders/reminder_tile.h"
#include "ui/widgets/empty_state.h"
#include "ui/widgets/money_text.h"
#include "ui/widgets/vexo_widgets.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace vexo {

using namespace dashkit;
using namespace dashblocks;

RemindersBlock::RemindersBlock(QWidget *parent) : SnapshotBlock(parent)
{
    auto *col = blockColumn(this, 8);
    auto *head = new QHBoxLayout;
    m_count = text(QStringLiteral("0"), 12, VColor::muted, QFont::DemiBold);
    head->addWidget(m_count);
    head->addStretch();
    head->addWidget(button(QStringLiteral("Add"), QStringLiteral("add"), ButtonKind::outlined,
                           [this] { dashlinks::editReminder(this); }));
    col->addLayout(head);
    auto *host = new QWidget;
    m_body = blockColumn(host, 0);
    col->addWidget(host, 1);
}

void RemindersBlock::apply(const SnapshotPtr &s)
{
    m_count->setText(QString::number(s->reminders.size()));
    clearLayout(m_body);
    if (s->reminders.isEmpty()) {
        m_body->addWidget(new VEmptyState(QStringLiteral("Nothing to be reminded about."),
                                          QStringLiteral("notifications_none_rounded"),
                                          QStringLiteral("Add a reminder"), [this] { dashlinks::editReminder(this); }));
        return;
    }
    QScrollArea *scroll = nullptr;
    auto *list = scrollColumn(this, &scroll);
    list->setSpacing(0); // each tile keeps its own gap below
    // A long list is cut: the block is a glance, the calendar holds the rest.
    const int shown = int(qMin<qsizetype>(s->reminders.size(), 60));
    for (int i = 0; i < shown; ++i)
        list->addWidget(new ReminderTile(s->reminders[i], QString(), Vexo::purpleHi));
    if (s->reminders.size() > shown)
        list->addWidget(text(QStringLiteral("+%1 more").arg(s->reminders.size() - shown), 11, VColor::faint));
    list->addStretch();
    m_body->addWidget(scroll);
}

} // namespace vexo
