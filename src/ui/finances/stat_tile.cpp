/*
 * Paints the small figures of the finances section: a sparkline, a rounded box, and a tile that
 * sets an amount above a caption. Each widget takes its colours at construction and has no setter
 * for them, so another colour needs another widget, while a tile's texts can change in place. The
 * box and the tile share paintFramedBox; the sparkline joins points that a static function works
 * out without a widget. A tile's tap callback may delete the tile, so nothing of the tile is used
 * after it runs.
 */
#include "ui/finances/stat_tile.h"

#include "ui/kit/framed_box.h"
#include "ui/kit/icons.h"
#include "ui/widgets/money_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace vexo {

FinSpark::FinSpark(QList<double> values, const QColor &color, QSize size, QWidget *parent)
    : QWidget(parent), m_values(std::move(values)), m_color(color)
{
    setFixedSize(size);
    setAttribute(Qt::WA_TranslucentBackground);
}

// Spreads the values evenly over the width and scales them so that the lowest lies on the bottom
// edge and the highest on the top one, y growing downwards. For 10, 20, 15 on 70 by 26 the points
// are (0, 26), (35, 0) and (70, 13). Fewer than two values give no points, which also keeps n - 1
// above zero.
QList<QPointF> FinSpark::points(const QList<double> &values, QSizeF size)
{
    QList<QPointF> out;
    const qsizetype n = values.size();
    if (n < 2)
        return out;
    const auto [lo, hi] = std::minmax_element(values.begin(), values.end());
    // A flat series takes a range of 1 instead of 0: no division by zero, and the line runs along
    // the bottom edge.
    const double min = *lo, range = *hi == *lo ? 1 : *hi - *lo;
    for (qsizetype i = 0; i < n; ++i)
        out << QPointF(double(i) / double(n - 1) * size.width(),
                       size.height() - (values.at(i) - min) / range * size.height());
    return out;
}

void FinSpark::paintEvent(QPaintEvent *)
{
    const QList<QPointF> pts = points(m_values, size());
    if (pts.isEmpty())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path(pts.first());
    for (qsizetype i = 1; i < pts.size(); ++i)
        path.lineTo(pts.at(i));
    p.setPen(QPen(m_color, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
}

FinBox::FinBox(const QColor &fill, const QColor &edge, int radius, QWidget *parent)
    : QFrame(parent), m_fill(fill), m_edge(edge), m_radius(radius)
{
    setAttribute(Qt::WA_TranslucentBackground);
}

void FinBox::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintFramedBox(p, rect(), m_radius, m_fill, m_edge);
}

FinStatTile::FinStatTile(const QString &label, const QString &value, const QColor &color, const QString &icon,
                         bool moneyLabel, QWidget *parent)
    : QFrame(parent), m_color(color)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAccessibleName(label);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 10, 14, 10);
    row->setSpacing(10);
    if (!icon.isEmpty())
        row->addWidget(new VIcon(icon, 17, color), 0, Qt::AlignVCenter);
    auto *col = new QVBoxLayout;
    col->setSpacing(1);
    m_value = new MoneyText(value);
    m_value->setFont(vFont(15, QFont::ExtraBold));
    m_value->setColor(color);
    col->addWidget(m_value);
    if (moneyLabel) {
        m_moneyLabel = new MoneyText(label);
        m_moneyLabel->setFont(vFont(10));
        m_moneyLabel->setColor(Vexo::faint);
        col->addWidget(m_moneyLabel);
    } else {
        m_plainLabel = new QLabel(label);
        m_plainLabel->setFont(vFont(10));
        m_plainLabel->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(Vexo::faint.name()));
        col->addWidget(m_plainLabel);
    }
    row->addLayout(col);
}

// The constructor makes exactly one of the two caption widgets, so m_plainLabel is set whenever
// m_moneyLabel is null.
QString FinStatTile::label() const { return m_moneyLabel ? m_moneyLabel->text() : m_plainLabel->text(); }
QString FinStatTile::value() const { return m_value->text(); }

void FinStatTile::setLabel(const QString &label)
{
    if (label == this->label())
        return;
    setAccessibleName(label);
    if (m_moneyLabel)
        m_moneyLabel->setText(label);
    else
        m_plainLabel->setText(label);
}

void FinStatTile::setValue(const QString &value) { m_value->setText(value); }

void FinStatTile::onTap(std::function<void()> fn)
{
    m_tap = std::move(fn);
    setCursor(Qt::PointingHandCursor);
}

// The cast relies on the constructor having installed a QHBoxLayout on the tile.
void FinStatTile::addTrailing(QWidget *w) { static_cast<QHBoxLayout *>(layout())->addWidget(w, 0, Qt::AlignVCenter); }

void FinStatTile::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = m_color, edge = m_color;
    fill.setAlphaF(0.10);
    edge.setAlphaF(0.45);
    paintFramedBox(p, rect(), 11, fill, edge);
}

void FinStatTile::mouseReleaseEvent(QMouseEvent *e)
{
    // Qt sends the release to the pressed widget even when the pointer has left it, so the
    // position check lets a user drag off the tile to cancel.
    if (m_tap && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) {
        auto fn = m_tap; // the tap may rebuild the row that holds this tile
        fn();
        return;
    }
    QFrame::mouseReleaseEvent(e);
}

} // namespace vexo
