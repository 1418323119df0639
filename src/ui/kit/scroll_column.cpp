/*
 * Builds scroll areas around a content widget, and columns that the caller fills inside them.
 * scrollIn goes through scrollColumn, which goes through scrollArea, so the vertical scrollers
 * share one setup, while sideScroller has its own with the other bar switched off. Content handed
 * to a scroller belongs to it from then on and is deleted with it.
 */
#include "ui/kit/scroll_column.h"

#include <QScrollArea>
#include <QVBoxLayout>

namespace vexo::kit {

QScrollArea *scrollArea(QWidget *content, QWidget *parent, bool seeThrough)
{
    auto *scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    if (seeThrough)
        scroll->viewport()->setAutoFillBackground(false);
    if (content) {
        if (seeThrough)
            content->setAutoFillBackground(false);
        scroll->setWidget(content);
    }
    return scroll;
}

QScrollArea *sideScroller(QWidget *content, QWidget *parent)
{
    auto *scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    if (content)
        scroll->setWidget(content);
    return scroll;
}

QVBoxLayout *scrollColumn(QWidget *host, QScrollArea **out, int spacing)
{
    auto *inner = new QWidget;
    inner->setAttribute(Qt::WA_TranslucentBackground);
    auto *col = new QVBoxLayout(inner);
    col->setContentsMargins(0, 0, 4, 0);
    col->setSpacing(spacing);
    QScrollArea *scroll = scrollArea(inner, host, true);
    if (out)
        *out = scroll;
    return col;
}

QVBoxLayout *scrollIn(QVBoxLayout *host, int spacing)
{
    QScrollArea *scroll = nullptr;
    QVBoxLayout *col = scrollColumn(nullptr, &scroll, spacing);
    // The scroller was made without a parent; the layout gives it to the widget it is installed
    // on.
    host->addWidget(scroll, 1);
    return col;
}

} // namespace vexo::kit
