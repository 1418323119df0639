/*
 * Splits a flat list of controls at its null entries and lays the resulting groups out in wrapping
 * rows, nested in an outer flow only when there are several.
 */
#include "ui/widgets/section_header.h"

#include "ui/widgets/flow_layout.h"

#include <QWidget>

namespace vexo {

QWidget *vHeader(const QList<QWidget *> &children, QWidget *parent)
{
    // Starts with one empty group so that last() is valid for the first control.
    QList<QList<QWidget *>> groups{{}};
    for (QWidget *c : children) {
        if (!c)
            groups.append(QList<QWidget *>{});
        else
            groups.last().append(c);
    }
    // Leading, trailing or doubled markers leave empty groups: a, null, null, b ends as two
    // groups, not three.
    groups.removeIf([](const QList<QWidget *> &g) { return g.isEmpty(); });

    auto *box = new QWidget(parent);
    if (groups.isEmpty()) {
        box->setFixedSize(0, 0);
        return box;
    }
    auto rowOf = [](const QList<QWidget *> &items, QWidget *host) {
        auto *flow = new FlowLayout(8, 8, false, host);
        for (QWidget *w : items)
            flow->addWidget(w);
    };
    if (groups.size() == 1) {
        rowOf(groups.first(), box);
        return box;
    }
    auto *outer = new FlowLayout(12, 8, true, box);
    for (const auto &g : groups) {
        auto *inner = new QWidget(box);
        rowOf(g, inner);
        outer->addWidget(inner);
    }
    return box;
}

} // namespace vexo
