/*
 * Shows the three projects touched most recently, each with its number of open to-dos. apply feeds
 * the snapshot through rank, a pure function that orders and cuts the list, and show keeps the
 * result and rebuilds the column. The rows paint themselves and open their project on a left
 * click. With no rows, a hint that leads to the projects section is shown instead.
 */
#include "ui/dashboard/blocks/top_projects_block.h"

#include "core/app_db.h"
#include "core/iso_time.h"
#include "core/ops/dashboard_ops.h"
#include "services/focus_service.h"
#include "ui/dashboard/dash_links.h"
#include "ui/kit/clear_layout.h"
#include "ui/kit/icons.h"
#include "ui/widgets/empty_state.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace vexo {

using namespace kit;

// Projects without an id are left out, since both tables are keyed by it. The open count is
// carried along for display and plays no part in the order: a project touched today with 0 open
// comes before one touched yesterday with 20.
QList<TopProjectsBlock::Row> TopProjectsBlock::rank(const QList<Project> &projects, const QHash<qint64, qint64> &open,
                                                    const QHash<qint64, QString> &lastActivity)
{
    // Stands for no known activity, so such projects sort behind those with a later date.
    const QDateTime epoch(QDate(1970, 1, 1), QTime(0, 0));
    QList<Row> rows;
    for (const Project &p : projects) {
        if (!p.id)
            continue;
        // A project missing from the table yields an empty text, and a text that does not parse
        // falls back to epoch below.
        const auto t = parseLocalIso(lastActivity.value(*p.id));
        rows << Row{open.value(*p.id, 0), p, t ? *t : epoch};
    }
    // The stable sort keeps projects with equal times in list order, which also settles the order
    // among those at epoch.
    std::stable_sort(rows.begin(), rows.end(), [](const Row &a, const Row &b) { return a.touched > b.touched; });
    return rows.mid(0, 3);
}

TopProjectsBlock::TopProjectsBlock(QWidget *parent) : ColumnBlock(parent) {}

void TopProjectsBlock::show(QList<Row> rows)
{
    m_rows = std::move(rows);
    rebuild();
}

namespace {
// One painted row. It works from the right edge inwards: the count or the word "clear" first, then
// the name in whatever width is left.
class ProjectRow : public QWidget {
public:
    ProjectRow(const TopProjectsBlock::Row &r, QWidget *parent) : QWidget(parent), m_r(r)
    {
        setCursor(Qt::PointingHandCursor);
        setMinimumHeight(24);
        // Painted: the name is given to screen readers.
        setAccessibleName(r.project.name);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (underMouse()) {
            p.setPen(Qt::NoPen);
            p.setBrush(withAlphaF(Vexo::purple, 0.10));
            p.drawRoundedRect(QRectF(rect()), 8, 8);
        }
        const int cy = height() / 2;
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgba(m_r.project.color()));
        p.drawEllipse(QRectF(4, cy - 3, 6, 6));
        // The right end of the free space; each trailing item takes its width plus a gap of 8 from
        // it.
        int right = width() - 4;
        if (m_r.open == 0) {
            p.setFont(vFont(11));
            p.setPen(Vexo::faint);
            const int w = QFontMetrics(p.font()).horizontalAdvance(QStringLiteral("clear"));
            p.drawText(QRect(right - w, 0, w, height()), Qt::AlignVCenter, QStringLiteral("clear"));
            right -= w + 8;
        } else {
            const QString n = QString::number(m_r.open);
            p.setFont(vFont(10.5, QFont::Bold));
            // The extra 12 is the pill's padding: a number 14 wide gives a pill of 26, and the
            // name then ends 34 further left.
            const int w = QFontMetrics(p.font()).horizontalAdvance(n) + 12;
            const QRectF pill(right - w, cy - 9, w, 18);
            p.setBrush(withAlphaF(Vexo::purpleHi, 0.15));
            p.drawRoundedRect(pill, 9, 9);
            p.setPen(Vexo::purpleHi);
            p.drawText(pill, Qt::AlignCenter, n);
            right -= w + 8;
        }
        p.setPen(Vexo::text);
        p.setFont(vFont(12.5, QFont::DemiBold));
        // Never negative, so a very narrow row yields an empty name box.
        const QRect tr(18, 0, qMax(0, right - 18), height());
        p.drawText(tr, Qt::AlignVCenter,
                   QFontMetrics(p.font()).elidedText(m_r.project.name, Qt::ElideRight, tr.width()));
    }
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        if (e->button() == Qt::LeftButton && m_r.project.id)
            dashlinks::openProject(*m_r.project.id);
    }
    // Hover is read with underMouse in paintEvent, so entering and leaving only have to ask for a
    // repaint.
    void enterEvent(QEnterEvent *) override { update(); }
    void leaveEvent(QEvent *) override { update(); }

private:
    TopProjectsBlock::Row m_r;
};
} // namespace

void TopProjectsBlock::rebuild()
{
    clearLayout(m_col);
    if (m_rows.isEmpty()) {
        m_col->addWidget(new VEmptyState(QStringLiteral("No projects yet."), QStringLiteral("rocket_launch_outlined"),
                                         QStringLiteral("Open Projects"),
                                         [] { dashlinks::openSection(PortalSection::projects); }));
        return;
    }
    // The equal stretch shares the height evenly among one to three rows.
    for (const Row &r : m_rows)
        m_col->addWidget(new ProjectRow(r, nullptr), 1);
}

void TopProjectsBlock::apply(const SnapshotPtr &s) { show(rank(s->projectList, s->activity.open, s->activity.last)); }

} // namespace vexo
