#include "ui/settings/wrap_label.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QTextBoundaryFinder>
#include <QTextDocument>
#include <cmath>

namespace vexo {

namespace {
constexpr int kRemembered = 8;
// A line whose pieces come this close to the width is taken as full: the sum of the pieces'
// advances can fall a fraction of a pixel short of the shaped line's.
constexpr qreal kFullWithin = 1.0;
} // namespace

WrapLabel::WrapLabel(const QString &text, QWidget *parent) : QLabel(text, parent) { setWordWrap(true); }

WrapLabel::Basis WrapLabel::basis() const
{
    return {text(), int(alignment()) | (wordWrap() ? int(Qt::TextWordWrap) : 0), margin(), indent()};
}

void WrapLabel::forgetHeights() const
{
    m_heights.clear();
    m_pieces.clear();
    m_measured = false;
}

int WrapLabel::remember(int width, int height, bool exact) const
{
    for (Height &h : m_heights)
        if (h.width == width) {
            h = {width, height, exact};
            return height;
        }
    if (m_heights.size() >= kRemembered)
        m_heights.removeFirst();
    m_heights.append({width, height, exact});
    return height;
}

int WrapLabel::quickHeightForWidth(int width) const
{
    const QString t = text();
    const bool plain = textFormat() == Qt::PlainText || (textFormat() == Qt::AutoText && !Qt::mightBeRichText(t));
    // A frame or an indent moves the text by amounts QLabel works out for itself.
    if (!plain || !wordWrap() || t.isEmpty() || indent() > 0 || (indent() < 0 && frameWidth() != 0) || width <= 0)
        return -1;
    const QFontMetricsF fm(font());
    if (!m_measured) {
        m_measured = true;
        m_pieces.clear();
        bool simple = true;
        for (const QChar c : t)
            if (c == QLatin1Char('\n') || c == QLatin1Char('\t') || c.isSurrogate() || c == QChar::LineSeparator ||
                c == QChar::ParagraphSeparator || !fm.inFont(c)) {
                simple = false; // another font's line height, or a break of its own
                break;
            }
        if (simple) {
            QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, t);
            int from = 0;
            while (breaks.toNextBoundary() >= 0) {
                const int to = breaks.position();
                if (to <= from)
                    continue;
                const QString piece = t.mid(from, to - from);
                from = to;
                int end = int(piece.size());
                while (end > 0 && piece.at(end - 1).isSpace())
                    --end;
                m_pieces.append({fm.horizontalAdvance(piece), fm.horizontalAdvance(piece.left(end))});
            }
        }
    }
    if (m_pieces.isEmpty())
        return -1;
    const QMargins pad = contentsMargins();
    if (minimumWidth() > 0)
        width = std::max(width, minimumWidth());
    const qreal room = width - 2 * margin() - pad.left() - pad.right();
    int lines = 1;
    qreal x = m_pieces.first().width;
    for (qsizetype i = 1; i < m_pieces.size(); ++i) {
        const Piece &p = m_pieces.at(i);
        if (x + p.inked > room - kFullWithin) {
            ++lines;
            x = p.width;
        } else {
            x += p.width;
        }
    }
    // Lines as the toolkit stacks them: each after the font's leading, on a whole pixel.
    qreal y = 0;
    for (int i = 0; i < lines; ++i) {
        y = std::ceil(y + fm.leading());
        y += fm.ascent() + fm.descent();
    }
    const int height = int(std::ceil(y)) + 2 * margin() + pad.top() + pad.bottom();
    return std::max(height, minimumHeight());
}

int WrapLabel::heightForWidth(int width) const
{
    Basis now = basis();
    if (!(now == m_basis)) {
        m_basis = std::move(now);
        forgetHeights();
    }
    for (const Height &h : std::as_const(m_heights))
        if (h.width == width)
            return h.height;
    const int quick = quickHeightForWidth(width);
    return quick >= 0 ? remember(width, quick, false) : remember(width, QLabel::heightForWidth(width), true);
}

void WrapLabel::paintEvent(QPaintEvent *e)
{
    // On screen at this width: QLabel's own answer, should the quick one differ.
    const int w = width();
    for (const Height &h : std::as_const(m_heights))
        if (h.width == w && !h.exact) {
            const int quick = h.height;
            const int exact = QLabel::heightForWidth(w);
            remember(w, exact, true);
            if (exact != quick)
                updateGeometry();
            break;
        }
    QLabel::paintEvent(e);
}

void WrapLabel::changeEvent(QEvent *e)
{
    if (e->type() == QEvent::FontChange || e->type() == QEvent::StyleChange ||
        e->type() == QEvent::LayoutDirectionChange)
        forgetHeights();
    QLabel::changeEvent(e);
}

bool WrapLabel::event(QEvent *e)
{
    // Padding from a style sheet and contents margins change the room the text has.
    if (e->type() == QEvent::ContentsRectChange || e->type() == QEvent::Polish)
        forgetHeights();
    return QLabel::event(e);
}

} // namespace vexo
