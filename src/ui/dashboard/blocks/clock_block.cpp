/*
 * Shows the local time and date and, when the block is tall enough, a scrolling list of times in
 * other zones. Stored text comes in through apply() and show(), which split it into lines, and
 * rebuild() draws everything anew from those lines and the current clock. A single-shot timer
 * calls rebuild() and then arms itself again; showing the block starts it and hiding the block
 * stops it. Editing only writes the setting, so new lines appear once apply() delivers them.
 */
#include "ui/dashboard/blocks/clock_block.h"

#include "core/app_db.h"
#include "core/clock.h"
#include "core/settings/dashboard_settings.h"
#include "core/settings/setting_store.h"
#include "services/error_log.h"
#include "services/focus_service.h"
#include "ui/dashboard/blocks/edit_lines_dialog.h"
#include "ui/kit/clear_layout.h"
#include "ui/kit/icons.h"
#include "ui/kit/scroll_column.h"
#include "ui/kit/tap_area.h"
#include "ui/kit/tinted_label.h"
#include "ui/widgets/empty_state.h"

#include <QHBoxLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <algorithm>

namespace vexo {

using namespace kit;
using namespace dashblocks;

namespace {
constexpr int kTallAbove = 96;     // taller: the big time and the zone list
constexpr int kLongDateFrom = 260; // this wide: the month in the date
} // namespace

ClockBlock::ClockBlock(QWidget *parent) : ColumnBlock(parent)
{
    onTap(this, [this] { runLogged(edit()); });
    // Runs only while the block is shown; the next turn of the minute comes within 10 seconds.
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        rebuild();
        scheduleTick();
    });
    rebuild();
}

void ClockBlock::scheduleTick()
{
    const QTime t = Clock::current().time();
    const int toNextMinute = 60000 - (t.second() * 1000 + t.msec());
    // The extra 50 ms lands just past the turn of the minute. With 20 s gone, 40050 ms is cut to
    // 10000; with 57.5 s gone, the wait is 2550 ms; with 59.99 s gone, 60 ms is raised to 1000, so
    // that turn shows about a second late.
    m_timer.start(std::clamp(toNextMinute + 50, 1000, 10000));
}

// Hidden, the time stood still: shown again, it is read afresh before the first paint.
void ClockBlock::showEvent(QShowEvent *e)
{
    ColumnBlock::showEvent(e);
    rebuild();
    scheduleTick();
}

void ClockBlock::hideEvent(QHideEvent *e)
{
    ColumnBlock::hideEvent(e);
    m_timer.stop();
}

// Blank text leaves the present lines alone, at first the default clocks. Any other text has at
// least one line that is not blank, so the list never becomes empty here.
void ClockBlock::show(const QString &stored)
{
    if (!stored.trimmed().isEmpty()) {
        QStringList lines;
        for (const QString &l : stored.split(QLatin1Char('\n')))
            if (!l.trimmed().isEmpty())
                lines << l;
        m_lines = lines;
    }
    rebuild();
}

// Bit 0 stands for tall and bit 1 for wide: 97 by 260 pixels (height by width) gives 3, 96 by 259
// gives 0. The comparisons must match those in rebuild(), or a resize would leave the wrong layout
// standing.
int ClockBlock::sizeBand() const { return (height() > kTallAbove ? 1 : 0) | (width() >= kLongDateFrom ? 2 : 0); }

void ClockBlock::rebuild()
{
    clearLayout(m_col);
    // Read once, so the big time and every zone row show the same moment.
    const QDateTime now = Clock::current();
    const bool tall = height() > kTallAbove;
    auto *top = new QHBoxLayout;
    top->setSpacing(8);
    m_shown = now.toString(QStringLiteral("HH:mm"));
    auto *time = text(m_shown, tall ? 30 : 26, VColor::text, QFont::ExtraBold);
    time->setFont(vFont(tall ? 30 : 26, QFont::ExtraBold, true));
    top->addWidget(time, 0, Qt::AlignBottom);
    auto *date = text(now.toString(width() >= kLongDateFrom ? QStringLiteral("ddd d MMM") : QStringLiteral("ddd d")),
                      11.5, VColor::muted);
    top->addWidget(date, 0, Qt::AlignBottom);
    top->addStretch();
    // This stretch and the one below centre the time vertically in a low block.
    if (!tall)
        m_col->addStretch();
    m_col->addLayout(top);
    if (!tall) {
        m_col->addStretch();
        return;
    }
    m_col->addSpacing(4);
    auto *list = kit::scrollIn(m_col, 3);
    for (const QString &line : m_lines) {
        const dash::ClockLine c = dash::parseClockLine(line);
        auto *row = new QHBoxLayout;
        row->setSpacing(6);
        auto *label = text(c.label, 12, VColor::muted);
        // Ignoring the label's own width lets a long name give way instead of pushing the time out
        // of the row.
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        row->addWidget(label, 1);
        const auto z = dash::inZone(c.zone, now);
        // A zone that can't be resolved keeps its row and shows a question mark, so the faulty
        // line can be found and edited.
        if (!z) {
            row->addWidget(text(QStringLiteral("?"), 12, VColor::faint));
        } else {
            if (!z->tag.isEmpty())
                row->addWidget(text(z->tag, 10, VColor::faint));
            row->addWidget(text(z->time, 12.5, VColor::text, QFont::DemiBold));
        }
        list->addLayout(row);
    }
    list->addStretch();
}

QCoro::Task<> ClockBlock::edit()
{
    // Built before the wait: a literal's array inside the awaited call is not a coroutine's to keep.
    auto editing = editLines(this, QStringLiteral("World clocks"),
                             {QStringLiteral("One per line: a zone name, then | and what to call it."),
                              QStringLiteral("e.g. America/Los_Angeles|SF   ·   Asia/Tokyo|Tokyo")},
                             m_lines.join(QLatin1Char('\n')), 8, QStringLiteral("Could not save the clocks"),
                             [](QString text) { return settings::set(dash_settings::kClocks, std::move(text)); });
    co_await std::move(editing);
}

void ClockBlock::apply(const SnapshotPtr &s) { show(s->clocks); }

} // namespace vexo
