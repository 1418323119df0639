/*
 * Draws one row per habit: its name and a strip of small squares for the last 7 or 14 days,
 * depending on the block's width. Snapshots enter through apply() and show(), which store the rows
 * so that rebuild() can lay them out again without new data. Tapping a name toggles today in the
 * database; the strip itself changes only when new rows arrive.
 */
#include "ui/dashboard/blocks/habit_strip_block.h"

#include "core/app_db.h"
#include "core/clock.h"
#include "core/iso_time.h"
#include "core/ops/dashboard_ops.h"
#include "core/ops/tracking_ops.h"
#include "services/error_log.h"
#include "services/focus_service.h"
#include "ui/dashboard/dash_links.h"
#include "ui/kit/clear_layout.h"
#include "ui/kit/icons.h"
#include "ui/kit/scroll_column.h"
#include "ui/kit/tap_area.h"
#include "ui/kit/tinted_label.h"
#include "ui/widgets/empty_state.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/row_page.h"

#include <QHBoxLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace vexo {

using namespace kit;

namespace {
// Today is read from the clock at the moment of the tap, so a block left open past midnight ticks
// the new day.
QCoro::Task<> toggleToday(qint64 id)
{
    co_await ops::toggleHabitDay(AppDb::instance(), id, dayKey(Clock::current().date()));
}

// Paints the strip as one widget rather than one widget per day. It owns copies of the habit and
// its day keys, so it does not depend on the block's rows.
class HabitCells : public QWidget {
public:
    HabitCells(Habit h, QSet<QString> days, int cells, QWidget *parent)
        : QWidget(parent), m_h(std::move(h)), m_days(std::move(days)), m_cells(cells)
    {
        // Each cell takes 11 pixels, gap included: 7 cells are 77 wide and 14 are 154.
        setFixedSize(cells * 11, 11);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QDate today = Clock::current().date();
        // i counts days back from today, so the oldest day is drawn first, at the left. With 7
        // cells, i = 6 starts at x = 2 and today, i = 0, at x = 68.
        for (int i = m_cells - 1; i >= 0; --i) {
            const QDate d = today.addDays(-i);
            const QRectF cell((m_cells - 1 - i) * 11 + 2, 1, 9, 9);
            // A ticked day is tested first, so it shows as done even if the habit does not apply
            // on it. Otherwise a due day is filled dark, and a day off has only a faint outline.
            if (m_days.contains(dayKey(d))) {
                p.setBrush(Vexo::ok);
                p.setPen(QPen(Vexo::ok, 1));
            } else if (m_h.appliesOn(d)) {
                p.setBrush(Vexo::bg2);
                p.setPen(QPen(Vexo::line, 1));
            } else {
                p.setBrush(Qt::NoBrush);
                p.setPen(QPen(withAlphaF(Vexo::line, 0.4), 1));
            }
            p.drawRoundedRect(cell.adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
        }
    }

private:
    Habit m_h;
    QSet<QString> m_days;
    int m_cells;
};
} // namespace

HabitStripBlock::HabitStripBlock(QWidget *parent) : ColumnBlock(parent) {}

void HabitStripBlock::show(QList<Row> rows)
{
    m_rows = std::move(rows);
    rebuild();
}

// Uses the same rule as rebuild(), so the band differs exactly when the number of cells would: a
// width of 259 gives 7 and 260 gives 14.
int HabitStripBlock::sizeBand() const { return cellsFor(width()); }

void HabitStripBlock::rebuild()
{
    clearLayout(m_col);
    if (m_rows.isEmpty()) {
        m_col->addWidget(new VEmptyState(QStringLiteral("No habits yet."), QStringLiteral("repeat_rounded"),
                                         QStringLiteral("Add one"),
                                         [] { dashlinks::openSection(PortalSection::habits); }));
        return;
    }
    const int cells = cellsFor(width());
    auto *list = kit::scrollIn(m_col, 6);
    // At most kRowPage habits get a row; the rest are only counted in the line below.
    for (const Row &r : m_rows.mid(0, kRowPage)) {
        auto *row = new QHBoxLayout;
        row->setSpacing(8);
        auto *name = text(r.habit.name, 12, VColor::text);
        name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        // Copied into the handler because the row reference does not outlive this loop. A habit
        // without an id ignores the tap.
        const std::optional<qint64> id = r.habit.id;
        onTap(name, [id] {
            if (id)
                runLogged(toggleToday(*id));
        });
        row->addWidget(name, 1);
        row->addWidget(new HabitCells(r.habit, r.days, cells, nullptr));
        list->addLayout(row);
    }
    // The count is zero or negative when all habits fit, and a null result adds no line.
    if (QLabel *more = moreRowsLine(m_rows.size() - kRowPage))
        list->addWidget(more);
    list->addStretch();
}

void HabitStripBlock::apply(const SnapshotPtr &s) { show(s->habitStrip); }

} // namespace vexo
