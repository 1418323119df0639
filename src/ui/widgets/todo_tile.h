// One to-do row's look: priority bar, check circle, title, repeat rule, due time and tag, and the
// short celebration (pop, strike, confetti, fold) a tick plays before it reports completion.
#pragma once

#include "core/records/todos.h"

#include <QColor>
#include <QDateTime>

class QPainter;

namespace vexo {

// What one to-do row shows and how the to-do list's painted rows draw it.
struct TodoRowLook {
    Todo todo;
    QColor accent;
    QString tag; // empty: no chip
    QColor tagColor;
    bool completing = false; // the celebration runs
    double v = 0;            // its progress, 0 to 1

    bool shownAsDone() const { return todo.completedAt.has_value() && !completing; }
    bool ticked() const { return completing || shownAsDone(); }
    bool priorityBarShown() const { return todo.priority != TodoPriority::none && !ticked(); }
    bool hasMetaLine() const;
    // The row with the gap below it, and that height folded as the celebration ends.
    int fullHeight(int width) const;
    int height(int width) const;
    // The check circle within a box of `box`'s size (the row is centred in it while folding).
    QRect checkRect(const QSize &box) const;
    void paint(QPainter &p, const QSize &box) const;

private:
    struct Layout {
        int rowHeight = 0;
        QStringList titleLines;
        int textX = 0;
    };
    Layout layoutFor(int width) const;
    int textX() const;
    int titleWidth(int width) const; // the title's wrap width in a row `width` wide
    int rowHeightFor(int titleLines) const;
};

// The timing of the tick's celebration and the due-time words a row shows.
namespace todoRow {
constexpr int kDurationMs = 950;

// "Today 14:30", "Tomorrow 09:00", "Yesterday 18:00", else "Mon 5 Jan 14:30".
QString dueLabel(const QDateTime &due, const QDateTime &now);
double popAt(double v);
double strikeAt(double v);
double collapseAt(double v);
double burstAt(double v);
// 22 particles from a generator seeded with `seed`, so a frame repeats exactly.
void paintConfetti(QPainter &p, const QSizeF &size, double progress, int seed, const QColor &color);
} // namespace todoRow

} // namespace vexo
