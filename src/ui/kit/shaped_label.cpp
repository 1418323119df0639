#include "ui/kit/shaped_label.h"

#include "ui/kit/shaped_text.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QStyleOption>

namespace vexo {

bool ShapedLabel::paintsOneLine() const
{
    const QString t = text();
    const Qt::Alignment h = alignment() & Qt::AlignHorizontal_Mask;
    const Qt::Alignment v = alignment() & Qt::AlignVertical_Mask;
    const Qt::TextInteractionFlags selectable =
        Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard | Qt::TextEditable;
    return !t.isEmpty() && !wordWrap() && frameWidth() == 0 && margin() == 0 && indent() <= 0 && !buddy() &&
           !(textInteractionFlags() & selectable) && textFormat() != Qt::RichText && textFormat() != Qt::MarkdownText &&
           !(textFormat() == Qt::AutoText && Qt::mightBeRichText(t)) && pixmap().isNull() && picture().isNull() &&
           !movie() && layoutDirection() == Qt::LeftToRight && (v == Qt::AlignVCenter || v == Qt::AlignTop) &&
           (h == 0 || h == Qt::AlignLeft || h == Qt::AlignRight || h == Qt::AlignHCenter) &&
           !t.contains(QLatin1Char('\n')) && !t.isRightToLeft();
}

void ShapedLabel::paintEvent(QPaintEvent *e)
{
    if (!paintsOneLine()) {
        QLabel::paintEvent(e);
        return;
    }
    // What QLabel's paint does for such a text: the frame, then the text in the foreground role
    // of the palette's current group, in the contents rectangle.
    QPainter p(this);
    drawFrame(&p);
    QStyleOption opt;
    opt.initFrom(this);
    p.setPen(QPen(opt.palette.brush(foregroundRole()), p.pen().widthF()));
    QRectF box = contentsRect();
    if (alignment() & Qt::AlignTop)
        box.setHeight(QFontMetricsF(font()).height()); // the line at the top: centred in a box of its height
    drawShapedLine(p, box, alignment() & Qt::AlignHorizontal_Mask, text());
}

ShapedLabel *shapedLabel(const QString &text, TextRole role, QWidget *parent)
{
    auto *l = new ShapedLabel(text, parent);
    setTextRole(l, role);
    return l;
}

} // namespace vexo
