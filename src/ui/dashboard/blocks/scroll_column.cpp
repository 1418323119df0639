/*
 * Builds a frameless scroll area without a horizontal bar and returns the layout of its inner
 * widget for the caller to fill. scrollColumn() makes the scroller a child of the host and leaves
 * placing it to the caller, while scrollIn() adds it to the host's layout.
 */
#include "ui/dashboard/blocks/scroll_column.h"

#include <QScrollArea>
#include <QVBoxLayout>

namespace vexo::dashblocks {

QVBoxLayout *scrollColumn(QWidget *host, QScrollArea **out)
{
    auto *scroll = new QScrollArea(host);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *inner = new QWidget;
    inner->setAttribute(Qt::WA_TranslucentBackground);
    scroll->viewport()->setAutoFillBackground(false);
    inner->setAutoFillBackground(false);
    auto *col = new QVBoxLayout(inner);
    col->setContentsMargins(0, 0, 4, 0);
    col->setSpacing(2);
    // The scroll area takes ownership of the inner widget, whose layout has to be set before this
    // call.
    scroll->setWidget(inner);
    if (out)
        *out = scroll;
    return col;
}

QVBoxLayout *scrollIn(QVBoxLayout *host, int spacing)
{
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto *inner = new QWidget;
    inner->setAutoFillBackground(false);
    auto *col = new QVBoxLayout(inner);
    col->setContentsMargins(0, 0, 4, 0);
    col->setSpacing(spacing);
    scroll->setWidget(inner);
    host->addWidget(scroll, 1);
    return col;
}

} // namespace vexo::dashblocks
