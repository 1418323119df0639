/*
 * Wraps text into a limited number of lines and paints them at an even step. clampLines does the
 * wrapping and cutting, and ClampedLabel calls it anew for its height and for every paint, so no
 * wrapped result is stored that a change of text, width or font could leave stale. The lines must
 * be drawn with the font they were cut for: drawClampedLines takes its step from the painter's
 * font, and the label sets its own there first.
 */
#include "ui/widgets/clamped_text.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <cmath>

namespace vexo {

QStringList clampLines(const QString &text, const QFont &font, int width, int maxLines)
{
    QStringList out;
    if (width <= 0 || maxLines <= 0)
        return out;
    const QFontMetricsF fm(font);
    const QStringList paragraphs = text.trimmed().split(QLatin1Char('\n'));
    // Each paragraph gets a layout of its own, because QTextLayout does not break a line at a
    // newline character.
    for (qsizetype pi = 0; pi < paragraphs.size(); ++pi) {
        const QString &para = paragraphs[pi];
        if (para.trimmed().isEmpty()) {
            // A blank line keeps its place; as the last line shown it only marks the cut.
            out << (out.size() == maxLines - 1 ? QStringLiteral("…") : QString());
            if (out.size() == maxLines)
                return out;
            continue;
        }
        QTextLayout layout(para, font);
        QTextOption opt;
        opt.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(opt);
        layout.beginLayout();
        for (;;) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            // The width has to be set before textLength() is read: only then is it settled how
            // much text the line takes.
            line.setLineWidth(width);
            const QString piece = para.mid(line.textStart(), line.textLength());
            if (out.size() == maxLines - 1) {
                // The last line shown: the rest of this paragraph, elided, and an ellipsis also
                // when only later paragraphs are cut.
                const QString rest = para.mid(line.textStart());
                bool more = false;
                for (qsizetype k = pi + 1; k < paragraphs.size() && !more; ++k)
                    more = !paragraphs[k].trimmed().isEmpty();
                QString shown = fm.elidedText(rest, Qt::ElideRight, width);
                // The rest fits but later paragraphs are dropped: "Hello\nWorld" in one line
                // becomes "Hello …". If the added mark does not fit, eliding again still ends the
                // line with one.
                if (more && shown == rest)
                    shown = fm.elidedText(rest + QStringLiteral(" …"), Qt::ElideRight, width);
                out << shown;
                layout.endLayout();
                return out;
            }
            out << piece.trimmed();
        }
        layout.endLayout();
    }
    return out;
}

void drawClampedLines(QPainter &p, const QRectF &rect, const QStringList &lines, double lineHeight,
                      Qt::Alignment horizontal)
{
    const QFontMetricsF fm(p.font());
    // Rounded up in the same way as the label's own height, so the lines fill it exactly: a font
    // height of 15.2 at factor 1.3 gives 19.76, so 20, and three lines take 60.
    const double step = std::ceil(fm.height() * lineHeight);
    double y = rect.top();
    for (const QString &l : lines) {
        p.drawText(QRectF(rect.left(), y, rect.width(), step), int(horizontal | Qt::AlignVCenter), l);
        y += step;
    }
}

ClampedLabel::ClampedLabel(QString text, int maxLines, QWidget *parent)
    : QWidget(parent), m_text(std::move(text)), m_maxLines(maxLines)
{
    QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Preferred);
    sp.setHeightForWidth(true);
    setSizePolicy(sp);
}

void ClampedLabel::setText(const QString &text)
{
    m_text = text;
    // The new text may wrap into another number of lines, so layouts must ask for the height
    // again; a repaint alone would keep the old one.
    updateGeometry();
    update();
}

void ClampedLabel::setColor(const QColor &c)
{
    m_color = c;
    update();
}

void ClampedLabel::setLineHeight(double factor)
{
    m_lineHeight = factor;
    updateGeometry();
    update();
}

void ClampedLabel::setAlignment(Qt::Alignment a)
{
    // Vertical flags are dropped, since drawing adds its own vertical centring within each line.
    m_align = a & Qt::AlignHorizontal_Mask;
    update();
}

QStringList ClampedLabel::shownLines() const { return clampLines(m_text, font(), width(), m_maxLines); }

int ClampedLabel::heightForWidth(int w) const
{
    const int line = int(std::ceil(QFontMetricsF(font()).height() * m_lineHeight));
    // One line at any width: layouts ask at many widths, and laying the text out is costly.
    if (m_maxLines <= 1)
        return line;
    const int n = int(clampLines(m_text, font(), w, m_maxLines).size());
    // A width of zero or less yields no lines, yet the label still claims the height of one.
    return line * std::max(1, n);
}

QSize ClampedLabel::sizeHint() const
{
    // The added pixel makes up for the fraction cut off by int(): an advance of 120.6 gives 121,
    // so a short text does not wrap at its own hint.
    const int w = std::min(400, int(QFontMetricsF(font()).horizontalAdvance(m_text)) + 1);
    return {w, heightForWidth(w)};
}

QSize ClampedLabel::minimumSizeHint() const
{
    return {0, int(std::ceil(QFontMetricsF(font()).height() * m_lineHeight))};
}

void ClampedLabel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(font());
    p.setPen(m_color.isValid() ? m_color : palette().color(QPalette::WindowText));
    const QStringList lines = shownLines();
    const double step = std::ceil(QFontMetricsF(font()).height() * m_lineHeight);
    // Centred in the height the layout gave.
    const double top = std::max(0.0, (height() - step * lines.size()) / 2);
    drawClampedLines(p, QRectF(0, top, width(), height() - top), lines, m_lineHeight, m_align);
}

} // namespace vexo
