/*
 * Draws a framed box with a month caption and one line per budget: category, a bar filled to the
 * used share, and the amounts spent and capped. The constructor and setRows only store rows and
 * caption, and everything visible is worked out anew in paintEvent. sizeHint and paintEvent use
 * the same paddings, fonts and row height, so a change to the spacing in one has to be made in the
 * other too, or the last row is cut off.
 */
#include "ui/finances/budget_bars.h"

#include "core/money.h"
#include "ui/kit/framed_box.h"
#include "ui/widgets/money_text.h"

#include <QLocale>
#include <QPainter>

namespace vexo {

namespace {
constexpr int kPadX = 14, kPadTop = 10, kPadBottom = 12, kRowGap = 7, kCatW = 110;

QFont captionFont()
{
    QFont f = vFont(10, QFont::Bold);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 1.3);
    return f;
}
// Measured from the category font, but at least 16 pixels, so a small font can't squeeze the rows.
int rowHeight() { return std::max(QFontMetrics(vFont(12)).height(), 16); }
QString amountsText(const FinBudgetRow &r)
{
    return Money::fmt(r.spent, 2) + QStringLiteral(" / ") + Money::fmt(r.cap, 2);
}
} // namespace

namespace {
QString captionOf(const QDate &month)
{
    return QStringLiteral("BUDGETS \u00B7 ") + QLocale(QLocale::English).toString(month, QStringLiteral("MMMM"));
}
} // namespace

FinBudgetBars::FinBudgetBars(QList<FinBudgetRow> rows, const QDate &month, QWidget *parent)
    : QWidget(parent), m_rows(std::move(rows)), m_caption(captionOf(month))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(QStringLiteral("Budgets"));
}

void FinBudgetBars::setRows(QList<FinBudgetRow> rows, const QDate &month)
{
    const QString caption = captionOf(month);
    // The caption stands in for the date here: two days of the same month give the same text and
    // cause no repaint.
    if (rows == m_rows && caption == m_caption)
        return;
    // True for fewer rows as well as for more. The height depends on the row count alone, so new
    // figures in the same number of rows need a repaint but no new layout.
    const bool taller = rows.size() != m_rows.size();
    m_rows = std::move(rows);
    m_caption = caption;
    if (taller)
        updateGeometry();
    update();
}

QSize FinBudgetBars::sizeHint() const
{
    const int n = int(m_rows.size());
    // With 3 rows of 16 pixels this is 10 + caption + 8 + 48 + 2 * 7 + 12. The max keeps an empty
    // list from subtracting a gap.
    const int h = kPadTop + QFontMetrics(captionFont()).height() + 8 + n * rowHeight() + std::max(0, n - 1) * kRowGap +
                  kPadBottom;
    return {320, h};
}

QSize FinBudgetBars::minimumSizeHint() const { return {200, sizeHint().height()}; }

void FinBudgetBars::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = Vexo::panel, edge = Vexo::line;
    fill.setAlphaF(0.55);
    edge.setAlphaF(0.6);
    paintFramedBox(p, rect(), 12, fill, edge);

    const QFont cap = captionFont();
    p.setFont(cap);
    p.setPen(Vexo::faint);
    const int capH = QFontMetrics(cap).height();
    p.drawText(QRect(kPadX, kPadTop, width() - 2 * kPadX, capH), Qt::AlignLeft | Qt::AlignVCenter, m_caption);

    const QFont catFont = vFont(12), amtFont = vFont(11);
    const QFontMetrics cm(catFont), am(amtFont);
    // One column for the amounts, as wide as the widest, so that the bars line up.
    int amtW = 0;
    for (const FinBudgetRow &r : m_rows)
        amtW = std::max(amtW, am.horizontalAdvance(amountsText(r)));
    // Long amounts may take half the box at most, but 60 pixels in a very narrow one: 160 at a
    // width of 320, 60 at 100.
    amtW = std::min(amtW, std::max(60, width() / 2));
    const int rh = rowHeight();
    int y = kPadTop + capH + 8;
    for (const FinBudgetRow &r : m_rows) {
        const QRect catRect(kPadX, y, kCatW, rh);
        p.setFont(catFont);
        p.setPen(Vexo::text);
        p.drawText(catRect, Qt::AlignLeft | Qt::AlignVCenter, cm.elidedText(r.category, Qt::ElideRight, kCatW - 6));
        const int barL = kPadX + kCatW;
        const int barR = width() - kPadX - amtW - 8;
        // At a width of 320 with 100 pixels of amounts the bar runs from 124 to 198. In a narrow
        // box the right end can fall before the left one, and the max then gives an empty track
        // instead of a negative width.
        const QRectF track(barL, y + (rh - 7) / 2.0, std::max(0, barR - barL), 7);
        p.setPen(Qt::NoPen);
        p.setBrush(Vexo::bg2);
        p.drawRoundedRect(track, 4, 4);
        // Only the length is clamped. A ratio of 1.3 fills the whole track, while the colours
        // below still see 1.3 and can show the overrun.
        const double part = std::clamp(r.ratio, 0.0, 1.0);
        if (part > 0) {
            p.setBrush(Vexo::color(finBudgetColor(r.ratio)));
            p.drawRoundedRect(QRectF(track.left(), track.top(), track.width() * part, track.height()), 4, 4);
        }
        p.setFont(amtFont);
        p.setPen(r.ratio > 1 ? Vexo::err : Vexo::muted);
        paintMoneyText(&p, QRect(width() - kPadX - amtW, y, amtW, rh), amountsText(r),
                       Qt::AlignRight | Qt::AlignVCenter);
        y += rh + kRowGap;
    }
}

} // namespace vexo
