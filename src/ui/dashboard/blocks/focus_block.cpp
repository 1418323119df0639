/*
 * Shows today's and this week's focus minutes on the left and one timer button on the right. The
 * minutes come from each snapshot through apply(), while the button is built by refresh() from the
 * shared FocusService. refresh() also records the idle state in a dynamic property, which the
 * service's changed signal is compared with to decide whether the button must be rebuilt.
 */
#include "ui/dashboard/blocks/focus_block.h"

#include "core/app_db.h"
#include "core/money.h"
#include "services/focus_service.h"
#include "ui/dashboard/dash_links.h"
#include "ui/dashboard/dash_rules.h"
#include "ui/kit/clear_layout.h"
#include "ui/kit/icons.h"
#include "ui/kit/styled_button.h"
#include "ui/kit/tinted_label.h"
#include "ui/reminders/reminder_tile.h"
#include "ui/widgets/empty_state.h"
#include "ui/widgets/money_text.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QStackedLayout>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace vexo {

using namespace kit;

FocusBlock::FocusBlock(QWidget *parent) : SnapshotBlock(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    auto *col = new QVBoxLayout;
    col->addStretch();
    m_today = text(QStringLiteral("0m"), 26, VColor::text, QFont::Black);
    m_today->setFont(vFont(26, QFont::Black, true));
    col->addWidget(m_today);
    m_week = text(QString(), 11, VColor::muted);
    col->addWidget(m_week);
    col->addStretch();
    row->addLayout(col, 1);
    m_right = new QHBoxLayout;
    row->addLayout(m_right);
    connect(&FocusService::instance(), &FocusService::changed, this, [this] {
        // Only the switch between idle and active matters here; the seconds belong to the timer block.
        const bool idle = !FocusService::instance().active();
        // Before the first refresh() the property is unset and reads as false, so a signal from an
        // idle service still builds the button.
        if (idle != property("idle").toBool())
            refresh();
    });
}

void FocusBlock::apply(const SnapshotPtr &s)
{
    m_s = s;
    m_today->setText(dash::minutesLabel(s->focusToday));
    m_week->setText(QStringLiteral("focused today · ") + dash::minutesLabel(s->focusWeek) +
                    QStringLiteral(" this week"));
    refresh();
}

void FocusBlock::refresh()
{
    clearLayout(m_right);
    FocusService &f = FocusService::instance();
    // A timer with no start time but some accumulated time is not idle: with 60000 ms gathered,
    // the remaining time is shown instead of a start button.
    const bool idle = !f.startedAt() && f.accumulatedMs() == 0;
    setProperty("idle", idle);
    if (idle) {
        m_right->addWidget(button(QString::number(f.minutes) + QStringLiteral(" min"),
                                  QStringLiteral("play_arrow_rounded"), ButtonKind::filled, [this] {
                                      FocusService::instance().start();
                                      refresh();
                                  }));
    } else {
        // This label is a reading taken now; it changes only when refresh() builds the button
        // again. A click opens the focus section and leaves the timer alone.
        auto *b =
            button(f.remainingLabel(), {}, ButtonKind::outlined, [] { dashlinks::openSection(PortalSection::focus); });
        b->setFont(vFont(13, QFont::Bold));
        m_right->addWidget(b);
    }
}

} // namespace vexo
