#include "ui/kit/elide_label.h"

#include <algorithm>

namespace vexo {

ElideLabel::ElideLabel(const QString &text, QWidget *parent) : QLabel(parent), m_full(text)
{
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setToolTip(text);
    refit();
}

void ElideLabel::setFullText(const QString &text)
{
    m_full = text;
    setToolTip(text);
    refit();
}

void ElideLabel::resizeEvent(QResizeEvent *e)
{
    QLabel::resizeEvent(e);
    refit();
}

void ElideLabel::refit() { setText(fontMetrics().elidedText(m_full, Qt::ElideRight, std::max(0, width()))); }

} // namespace vexo
