/*
 * Turns a snapshot into three count tiles and a bar chart of the recent days. Each apply clears
 * the row and builds it anew, so no tile is ever updated in place. A tapped tile opens the list of
 * completions from the start of its period, using the projects of the snapshot kept in m_s. The
 * chart is shown or hidden for the window's width both after a rebuild and on each resize.
 */
#include "ui/dashboard/blocks/stats_block.h"

#include "core/app_db.h"
#include "core/money.h"
#include "core/ops/dashboard_ops.h"
#include "services/error_log.h"
#include "services/focus_service.h"
#include "services/game_launch.h"
#include "ui/dashboard/blocks/completed_dialog.h"
#include "ui/dashboard/blocks/stat_tile.h"
#include "ui/dashboard/dash_rules.h"
#include "ui/kit/clear_layout.h"
#include "ui/kit/icons.h"
#include "ui/reminders/reminder_tile.h"
#include "ui/widgets/empty_state.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/money_text.h"
#include "ui/widgets/narrow_window.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace vexo {

using namespace kit;

namespace {

// Draws one bar per entry of perDay, left to right, with the last one highlighted. The weekday
// passed in is that of the snapshot's day and serves to work out the letters.
class WeekChart : public QWidget {
public:
    WeekChart(QList<int> perDay, int weekday, QWidget *parent)
        : QWidget(parent), m_perDay(std::move(perDay)), m_weekday(weekday)
    {
        // Each day takes 20 pixels, with 20 more for the margins: seven days give 160. A shorter
        // list keeps that width.
        setFixedWidth(qMax(7, int(m_perDay.size())) * 20 + 20);
        setMinimumHeight(64);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(withAlphaF(Vexo::line, 0.6), 1));
        p.setBrush(withAlphaF(Vexo::bg2, 0.7));
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
        const int n = int(m_perDay.size());
        const QStringList letters = dash::weekLetters(n, m_weekday);
        // The bottom 22 pixels are kept for the letters; bars grow upwards from here.
        const int base = height() - 22;
        for (int i = 0; i < n; ++i) {
            const double h = dash::weekBarHeight(m_perDay[i], m_perDay);
            // Bar i starts at 14 + 20i, so the seventh covers 134 to 143 of 160. Its letter's box
            // is 17 wide and starts 4 earlier, which centres it under the 9-pixel bar.
            const double x = 14 + i * 20;
            p.setPen(Qt::NoPen);
            p.setBrush(i == n - 1 ? Vexo::purpleHi : Vexo::purpleDeep);
            p.drawRoundedRect(QRectF(x, base - h, 9, h), 3, 3);
            p.setPen(i == n - 1 ? Vexo::purpleHi : Vexo::faint);
            p.setFont(vFont(9.5, QFont::DemiBold));
            // value() gives an empty string if there are fewer letters than bars, where operator[]
            // would be out of range.
            p.drawText(QRectF(x - 4, base + 3, 17, 14), Qt::AlignCenter, letters.value(i));
        }
    }

private:
    QList<int> m_perDay;
    int m_weekday;
};

} // namespace

StatsBlock::StatsBlock(QWidget *parent) : SnapshotBlock(parent)
{
    // Tiles keep their width and wrap onto another row when the block is narrow: a tile squeezed
    // to the room left cut its label and shrank its count to specks.
    m_row = new FlowLayout(10, 10, false, this);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Wrapping makes the height depend on the width, and a parent layout asks for that height only
    // when the policy says so.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void StatsBlock::apply(const SnapshotPtr &s)
{
    m_s = s;
    clearLayout(m_row);
    // A plain pointer to a widget that was just cleared from the row, so it is dropped before
    // resizeEvent could use it.
    m_chart = nullptr;
    const QDateTime now = s->now;
    const QDate d = now.date();
    // The tap handler holds copies of the title and the start, as it outlives this call.
    auto tile = [&](const QString &label, qint64 count, QString title, QDateTime from) {
        QPointer<StatsBlock> self(this);
        auto *t = new StatTile(
            label, count,
            [self, title, from] {
                if (self)
                    self->showCompleted(title, from);
            },
            nullptr);
        m_row->addWidget(t);
    };
    // Period starts are taken from the snapshot's time, not from the moment of the tap. A snapshot
    // from 14 May starts the month at 1 May 00:00 and the year at 1 January 00:00, and a tile left
    // open past midnight keeps its own period.
    tile(QStringLiteral("This week"), s->doneWeek, QStringLiteral("Completed this week"), weekStartOf(now));
    tile(QStringLiteral("This month"), s->doneMonth, QStringLiteral("Completed this month"),
         QDateTime(QDate(d.year(), d.month(), 1), QTime(0, 0)));
    tile(QStringLiteral("This year"), s->doneYear, QStringLiteral("Completed this year"),
         QDateTime(QDate(d.year(), 1, 1), QTime(0, 0)));
    m_chart = new WeekChart(s->perDay, d.dayOfWeek(), this);
    m_row->addWidget(m_chart);
    // Needed here as well as in resizeEvent, since a new snapshot can come without any resize.
    m_chart->setVisible(!vMobile(this));
}

void StatsBlock::resizeEvent(QResizeEvent *)
{
    if (m_chart)
        m_chart->setVisible(!vMobile(this));
}

// The end of the range is taken at the tap, so completions made since the snapshot are within it.
// An empty project table stands in when there is no snapshot.
void StatsBlock::showCompleted(const QString &title, QDateTime from)
{
    // Up to a day ahead: a completion stamped a little in the future (another device's clock) counts.
    runLogged(CompletedDialog::show(QPointer<QWidget>(this), title, from, Clock::current().addSecs(24 * 3600),
                                    m_s ? m_s->projects : QHash<qint64, Project>{}));
}

} // namespace vexo
