/*
 * Turns the weights of a list of rows into points and draws them as a line with dots. layout()
 * does the arithmetic without painting, and paintEvent() calls it with the current size each time,
 * so no points have to be renewed after a resize. The plot runs from y = 6 to h - 18, just above
 * the base line at h - 14.
 */
#include "ui/workout/kg_graph.h"

#include "ui/kit/theme.h"
#include "ui/workout/workout_rules.h"

#include <QPainter>
#include <QPainterPath>

namespace vexo {

KgGraph::KgGraph(const QList<QVariantMap> &rows, QWidget *parent) : QWidget(parent), m_rows(rows)
{
    setFixedHeight(150);
}

void KgGraph::setRows(const QList<QVariantMap> &rows)
{
    if (rows == m_rows)
        return;
    m_rows = rows;
    update();
}

KgGraphLayout KgGraph::layout(const QList<QVariantMap> &rows, double w, double h)
{
    KgGraphLayout g;
    QList<double> kgs;
    for (const QVariantMap &r : rows) {
        const QVariant v = r.value(QStringLiteral("kg"));
        // A row without a weight is dropped and leaves no gap, since x counts only the weights
        // kept.
        if (v.isValid() && !v.isNull())
            kgs << v.toDouble();
    }
    if (kgs.isEmpty())
        return g;
    g.lo = *std::min_element(kgs.begin(), kgs.end());
    g.hi = *std::max_element(kgs.begin(), kgs.end());
    // Equal weights would divide by zero below. A lone 60 gets the range 59 to 61 and so lies at
    // half height.
    if (g.hi - g.lo < 1) {
        g.hi += 1;
        g.lo -= 1;
    }
    const double p = h - 24;
    const int n = int(kgs.size());
    for (int i = 0; i < n; ++i) {
        // A single point is centred, which also avoids dividing by n - 1 = 0. Otherwise w = 216
        // and three weights give x = 8, 108 and 208.
        const double x = n == 1 ? w / 2 : 8 + (w - 16) * i / (n - 1);
        // y grows downwards: at h = 150, p is 126, the highest weight lies at 6 and the lowest at
        // 132.
        const double y = 6 + p - p * (kgs.at(i) - g.lo) / (g.hi - g.lo);
        g.points << QPointF(x, y);
    }
    g.hiLabel = fmtKg(g.hi) + QStringLiteral(" kg");
    g.loLabel = fmtKg(g.lo) + QStringLiteral(" kg");
    return g;
}

void KgGraph::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double w = width(), h = height();
    p.setPen(QPen(Vexo::line, 1));
    p.drawLine(QPointF(0, h - 14), QPointF(w, h - 14));
    const KgGraphLayout g = layout(m_rows, w, h);
    if (g.points.isEmpty()) {
        p.setFont(vFont(11));
        p.setPen(Vexo::faint);
        const QString text = QStringLiteral("No weights logged yet");
        const QFontMetricsF fm(p.font());
        p.drawText(QPointF((w - fm.horizontalAdvance(text)) / 2, h / 2 + fm.ascent()), text);
        return;
    }
    // With one weight the path has no segment, and only the dot shows.
    QPainterPath path(g.points.first());
    for (int i = 1; i < g.points.size(); ++i)
        path.lineTo(g.points.at(i));
    p.setPen(QPen(Vexo::purpleHi, 2));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
    p.setPen(Qt::NoPen);
    p.setBrush(Vexo::purpleHi);
    for (const QPointF &pt : g.points)
        p.drawEllipse(pt, 3, 3);
    p.setFont(vFont(9.5));
    p.setPen(Vexo::faint);
    const QFontMetricsF fm(p.font());
    const double plot = h - 24;
    p.drawText(QPointF(w - fm.horizontalAdvance(g.hiLabel), 1 + fm.ascent()), g.hiLabel);
    p.drawText(QPointF(w - fm.horizontalAdvance(g.loLabel), plot + 1 + fm.ascent()), g.loLabel);
}

} // namespace vexo
