// The three project cards, painted: squared, card and spotlight, with the hover lift. The grid
// paints every tile through paintProjectCard and asks cardButtons what a click hit.
#pragma once

#include "ui/projects/projects_data.h"

#include <QColor>
#include <QList>
#include <QRectF>

class QPainter;

namespace vexo {

struct CardData {
    const Project *project = nullptr;
    int openCount = 0;
    QString categoryLabel;
    QColor categoryColor;
};

// A run or link button on a card.
struct CardButton {
    QRectF rect;
    bool run = false;
    QString tooltip;
    QString target; // link target; empty for the run button
};

// The run button (first, when the project has a run type) and the link buttons of a card's
// actions row, placed in the tile rectangle `r`; none on squared cards.
QList<CardButton> cardButtons(CardStyle style, const QRectF &r, const CardData &d);

// Paints the card in `r`; `hover` 0..1 lifts it (scale up to 1.025) and fades its glow in.
void paintProjectCard(QPainter &p, CardStyle style, const QRectF &r, const CardData &d, double hover);

// Cubic ease-out of the hover animation.
double easeOutCubic(double t);

} // namespace vexo
