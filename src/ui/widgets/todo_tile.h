// One to-do row: priority bar, check circle, title, repeat rule, due time and tag. Ticking it
// plays a short celebration (pop, strike, confetti, fold) and only then reports completion.
#pragma once

#include "core/records/todos.h"

#include <QColor>
#include <QWidget>
#include <functional>
#include <qcoro/qcorotask.h>

class QPainter;
class QVariantAnimation;

namespace vexo {

// What one to-do row shows and how it is drawn. The tile widget and the to-do list's painted rows
// share it, so a row looks the same wherever it is listed.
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
};

class TodoTile : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDurationMs = 950;

    TodoTile(Todo todo, QColor accent, QString tag, QColor tagColor, QWidget *parent = nullptr);
    ~TodoTile() override;

    // Replaces what is shown; the animation state stays (a rebuild with the same key).
    void setTodo(Todo todo, QString tag, QColor tagColor);
    void setAccent(const QColor &accent);
    const Todo &todo() const { return m_look.todo; }
    QString tag() const { return m_look.tag; }
    QColor tagColor() const { return m_look.tagColor; }
    QColor accent() const { return m_look.accent; }

    std::function<QCoro::Task<>()> onComplete; // after the animation
    std::function<void()> onTap;               // anywhere but the check circle
    std::function<void()> onUndo;              // check circle of a row shown as done

    bool isCompleting() const { return m_look.completing; }
    bool shownAsDone() const { return m_look.shownAsDone(); }
    bool ticked() const { return m_look.ticked(); }
    double progress() const { return m_look.v; }
    bool priorityBarShown() const { return m_look.priorityBarShown(); }
    QRect checkRect() const { return m_look.checkRect(size()); }
    // Whether the row has its second line (repeat, due or tag).
    bool hasMetaLine() const { return m_look.hasMetaLine(); }

    // "Today 14:30", "Tomorrow 09:00", "Yesterday 18:00", else "Mon 5 Jan 14:30".
    static QString dueLabel(const QDateTime &due, const QDateTime &now);
    static double popAt(double v);
    static double strikeAt(double v);
    static double collapseAt(double v);
    static double burstAt(double v);
    // 22 particles from a generator seeded with `seed`, so a frame repeats exactly.
    static void paintConfetti(QPainter &p, const QSizeF &size, double progress, int seed, const QColor &color);

    void tick(); // the check circle's action
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {120, 0}; }

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;

private:
    TodoRowLook m_look;
    QVariantAnimation *m_ctrl;
    bool m_pressOnCheck = false;
};

} // namespace vexo
