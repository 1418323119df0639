#include "ui/settings/wrap_label.h"

#include <QEvent>

namespace vexo {

namespace {
constexpr int kRemembered = 8;
} // namespace

WrapLabel::WrapLabel(const QString &text, QWidget *parent) : QLabel(text, parent) { setWordWrap(true); }

WrapLabel::Basis WrapLabel::basis() const
{
    return {text(), int(alignment()) | (wordWrap() ? int(Qt::TextWordWrap) : 0), margin(), indent()};
}

int WrapLabel::heightForWidth(int width) const
{
    Basis now = basis();
    if (!(now == m_basis)) {
        m_basis = std::move(now);
        m_heights.clear();
    }
    for (const Height &h : std::as_const(m_heights))
        if (h.width == width)
            return h.height;
    const int height = QLabel::heightForWidth(width);
    if (m_heights.size() >= kRemembered)
        m_heights.removeFirst();
    m_heights.append({width, height});
    return height;
}

void WrapLabel::changeEvent(QEvent *e)
{
    if (e->type() == QEvent::FontChange || e->type() == QEvent::StyleChange ||
        e->type() == QEvent::LayoutDirectionChange)
        m_heights.clear();
    QLabel::changeEvent(e);
}

bool WrapLabel::event(QEvent *e)
{
    // Padding from a style sheet and contents margins change the room the text has.
    if (e->type() == QEvent::ContentsRectChange || e->type() == QEvent::Polish)
        m_heights.clear();
    return QLabel::event(e);
}

} // namespace vexo
