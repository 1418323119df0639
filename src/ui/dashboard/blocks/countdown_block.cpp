/*
 * Counts the days to a chosen date and shows the figure, a caption and the date, or an invitation
 * to pick one. apply() passes the stored text to show(), which parses it and rebuilds the column.
 * edit() asks for a date, then for a label, and stores both as one setting; the block's own fields
 * change only when show() receives that text.
 */
#include "ui/dashboard/blocks/countdown_block.h"

#include "core/app_db.h"
#include "core/clock.h"
#include "core/settings/dashboard_settings.h"
#include "core/settings/setting_store.h"
#include "services/error_log.h"
#include "services/focus_service.h"
#include "ui/dashboard/dash_rules.h"
#include "ui/editors/pickers.h"
#include "ui/editors/text_prompt.h"
#include "ui/kit/clear_layout.h"
#include "ui/kit/icons.h"
#include "ui/kit/tap_area.h"
#include "ui/kit/tinted_label.h"
#include "ui/widgets/empty_state.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>

namespace vexo {

using namespace kit;

CountdownBlock::CountdownBlock(QWidget *parent) : ColumnBlock(parent)
{
    // Without a date the tap does nothing, as the empty state has its own button for starting
    // edit().
    onTap(this, [this] {
        if (m_date.isValid())
            runLogged(edit());
    });
    setCursor(Qt::ArrowCursor);
}

// Text that does not parse leaves the earlier date and label in place, so emptying the setting
// does not clear a block already showing a date. The rebuild runs either way and counts from
// today's date again.
void CountdownBlock::show(const QString &stored)
{
    const auto c = dash::parseCountdown(stored);
    if (c) {
        m_date = c->date;
        m_label = c->label;
    }
    rebuild();
}

void CountdownBlock::rebuild()
{
    clearLayout(m_col);
    setCursor(m_date.isValid() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    if (!m_date.isValid()) {
        m_col->addWidget(new VEmptyState(QStringLiteral("Nothing to count down to."),
                                         QStringLiteral("hourglass_empty_rounded"), QStringLiteral("Pick a date"),
                                         [this] { runLogged(edit()); }));
        return;
    }
    // Worked out at each rebuild and not updated in between.
    const int d = dash::countdownDays(Clock::current().date(), m_date);
    m_col->addStretch();
    auto *fig =
        text(dash::countdownFigure(d), d == 0 ? 26 : 34, d < 0 ? VColor::faint : VColor::purpleHi, QFont::Black);
    fig->setFont(vFont(d == 0 ? 26 : 34, QFont::Black, true));
    fig->setAlignment(Qt::AlignCenter);
    m_col->addWidget(fig);
    auto *cap = text(dash::countdownCaption(d, m_label), 12, VColor::muted);
    cap->setAlignment(Qt::AlignCenter);
    cap->setWordWrap(true);
    m_col->addWidget(cap);
    auto *date = text(m_date.toString(QStringLiteral("ddd d MMM yyyy")), 10.5, VColor::faint);
    date->setAlignment(Qt::AlignCenter);
    m_col->addWidget(date);
    m_col->addStretch();
}

QCoro::Task<> CountdownBlock::edit()
{
    QPointer<CountdownBlock> self(this);
    // Opens at the present date or, without one, 30 days ahead (2592000 seconds): on 10 March it
    // offers 9 April.
    auto picking = pickDate(this, m_date.isValid() ? m_date : Clock::current().addSecs(2592000).date(),
                            QDate(2000, 1, 1), QDate(2100, 1, 1));
    const std::optional<QDate> chosen = co_await std::move(picking);
    // The block may be gone once the picker closes, so this comes before m_label is read. A
    // cancelled picker ends the edit with nothing stored.
    if (!self || !chosen)
        co_return;
    TextPromptSetup setup;
    setup.title = QStringLiteral("Counting down to…");
    setup.label = QStringLiteral("What is it?");
    setup.text = m_label;
    setup.failure = QStringLiteral("Could not save the countdown");
    setup.name = QStringLiteral("countdownPrompt");
    setup.enterSubmits = true;
    // The day is copied into the callback as text, so the save does not depend on `chosen`. Date
    // and label are written together, as in "2030-05-01|Trip"; an empty label leaves the bar at
    // the end.
    auto asking = promptText(this, setup, [day = chosen->toString(QStringLiteral("yyyy-MM-dd"))](QString label) {
        return settings::set(dash_settings::kCountdown, day + QLatin1Char('|') + label.trimmed());
    });
    co_await std::move(asking);
}

void CountdownBlock::apply(const SnapshotPtr &s) { show(s->countdown); }

} // namespace vexo
