/*
 * Draws income and expenses per month as pairs of bars inside a titled box with a legend. The box
 * decides at construction whether it holds the bars or a line of text for months without any flow,
 * and it keeps that choice for life. New months go through the box's setMonths, which passes them
 * on to the bars or returns false when the other content is needed, so that the caller can build
 * another box.
 */
#include "ui/finances/trend_chart.h"

#include "ui/kit/framed_box.h"
#include "ui/kit/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace vexo {

namespace {
// An 8-pixel dot in the colour, 4 pixels, the text.
QWidget *legendDot(const QColor &c, const QString &text)
{
    auto *w = new QWidget;
    auto *row = new QHBoxLayout(w);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    auto *dot = new QLabel;
    dot->setFixedSize(8, 8);
    // A radius of half the side turns the square label into a circle.
    dot->setStyleSheet(QStringLiteral("background: %1; border-radius: 4px;").arg(c.name()));
    row->addWidget(dot);
    auto *l = new QLabel(text);
    l->setFont(vFont(10));
    l->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(Vexo::faint.name()));
    row->addWidget(l);
    return w;
}
// Whether any month has income or expense to draw.
bool anyFlow(const QList<FinTrendMonth> &months)
{
    for (const FinTrendMonth &m : months)
        if (m.income > 0 || m.expense > 0)
            return true;
    return false;
}
} // namespace

FinTrendBars::FinTrendBars(QList<FinTrendMonth> months, QWidget *parent) : QWidget(parent), m_months(std::move(months))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedHeight(96);
}

void FinTrendBars::setMonths(const QList<FinTrendMonth> &months)
{
    // Equal months cause no repaint.
    if (months == m_months)
        return;
    m_months = months;
    update();
}

double FinTrendBars::scaleTop(const QList<FinTrendMonth> &months)
{
    // Starting at 1 keeps the division in paintEvent away from zero when every month is empty.
    double top = 1;
    for (const FinTrendMonth &m : months)
        top = std::max({top, m.income, m.expense});
    return top;
}

void FinTrendBars::paintEvent(QPaintEvent *)
{
    // Without months there is nothing to draw, and the slot width below would divide by zero.
    const qsizetype n = m_months.size();
    if (n == 0)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The bottom 14 pixels are kept for the month labels. At a height of 96 the base line is at
    // 82, and the largest figure fills all 82 pixels above it.
    const double W = width(), H = height(), base = H - 14, top = scaleTop(m_months);
    p.setPen(QPen(Vexo::line, 1));
    p.drawLine(QPointF(0, base), QPointF(W, base));
    // Each slot holds two bars with 2 pixels before, between and after them. With 12 months on 360
    // pixels a slot is 30 wide and a bar 12: income covers 2 to 14 and expenses 16 to 28.
    const double w = W / double(n), b = (w - 6) / 2;
    // Month labels are drawn at a fixed pixel size: they must fit the slot whatever the text size.
    QFont label = vFont(8.5);
    label.setPixelSize(9);
    p.setFont(label);
    const QFontMetrics lm(label);
    for (qsizetype i = 0; i < n; ++i) {
        const FinTrendMonth &m = m_months.at(i);
        const double x = double(i) * w;
        p.setPen(Qt::NoPen);
        const double hi = m.income / top * base, he = m.expense / top * base;
        if (hi > 0) {
            p.setBrush(Vexo::ok);
            p.drawRoundedRect(QRectF(x + 2, base - hi, b, hi), 2, 2);
        }
        if (he > 0) {
            p.setBrush(Vexo::err);
            p.drawRoundedRect(QRectF(x + 4 + b, base - he, b, he), 2, 2);
        }
        // Every second month gets a label, beginning with the first, so twelve months show six.
        if (i % 2 == 0) {
            p.setPen(Vexo::faint);
            p.drawText(QRectF(x, base + 2, w, lm.height()), Qt::AlignHCenter | Qt::AlignTop, m.label);
        }
    }
}

FinTrendBox::FinTrendBox(const QList<FinTrendMonth> &months, QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("finTrend"));
    setAttribute(Qt::WA_TranslucentBackground);
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(14, 10, 14, 8);
    col->setSpacing(8);
    auto *head = new QHBoxLayout;
    head->setSpacing(0);
    auto *title = new QLabel(QStringLiteral("LAST 12 MONTHS"));
    QFont f = vFont(10, QFont::Bold);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 1.3);
    title->setFont(f);
    title->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(Vexo::faint.name()));
    head->addWidget(title);
    head->addStretch(1);
    head->addWidget(legendDot(Vexo::ok, QStringLiteral("income")));
    head->addSpacing(10);
    head->addWidget(legendDot(Vexo::err, QStringLiteral("expenses")));
    col->addLayout(head);
    // Exactly one of m_bars and m_empty is created; setMonths and emptyText rely on that.
    if (anyFlow(months)) {
        m_bars = new FinTrendBars(months);
        col->addWidget(m_bars);
    } else {
        m_empty = new QLabel(QStringLiteral("Add entries and the trend fills in."));
        m_empty->setAlignment(Qt::AlignCenter);
        // As tall as the bars, so both forms of the box take the same height.
        m_empty->setFixedHeight(96);
        m_empty->setFont(vFont(11));
        m_empty->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(Vexo::faint.name()));
        col->addWidget(m_empty);
    }
}

bool FinTrendBox::setMonths(const QList<FinTrendMonth> &months)
{
    // A switch between bars and text is refused here, before anything has changed.
    if (anyFlow(months) != bool(m_bars))
        return false;
    if (m_bars)
        m_bars->setMonths(months);
    return true;
}

QString FinTrendBox::emptyText() const { return m_empty ? m_empty->text() : QString(); }

void FinTrendBox::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = Vexo::panel, edge = Vexo::line;
    fill.setAlphaF(0.55);
    edge.setAlphaF(0.6);
    paintFramedBox(p, rect(), 12, fill, edge);
}

} // namespace vexo
