#include "ui/kit/elide_label.h"

#include "ui/kit/shaped_text.h"

#include <algorithm>

namespace vexo {

ElideLabel::ElideLabel(const QString &text, QWidget *parent) : ShapedLabel(parent), m_full(text)
{
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setToolTip(text);
    // Fitted on its first resize, which every show sends: before that it has no width of its own.
    setText(text);
}

void ElideLabel::setFullText(const QString &text)
{
    m_full = text;
    setToolTip(text);
    refit();
}

void ElideLabel::resizeEvent(QResizeEvent *e)
{
    ShapedLabel::resizeEvent(e);
    refit();
}

void ElideLabel::refit()
{
    // Eliding shapes the whole text each time: rows laid out again and again (a list filling in,
    // a scroll bar coming) take its width from the shared cache and elide only when it is too long.
    const int w = std::max(0, width());
    setText(lineAdvance(font(), m_full) <= w ? m_full : fontMetrics().elidedText(m_full, Qt::ElideRight, w));
}

} // namespace vexo
