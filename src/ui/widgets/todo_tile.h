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

class TodoTile : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDurationMs = 950;

    TodoTile(Todo todo, QColor accent, QString tag, QColor tagColor, QWidget *parent = nullptr);
    ~TodoTile() override;

    // Replaces what is shown; the animation state stays (a rebuild with the same key).
    void setTodo(Todo todo, QString tag, QColor tagColor);
    void setAccent(const QColor &accent);
    const Todo &todo() const { return m_todo; }
    QString tag() const { return m_tag; }
    QColor tagColor() const { return m_tagColor; }
    QColor accent() const { return m_accent; }

    std::function<QCoro::Task<>()> onComplete; // after the animation
    std::function<void()> onTap;               // anywhere but the check circle
    std::function<void()> onUndo;              // check circle of a row shown as done

    bool isCompleting() const { return m_completing; }
    bool shownAsDone() const { return m_todo.completedAt.has_value() && !m_completing; }
    bool ticked() const { return m_completing || shownAsDone(); }
    double progress() const { return m_v; }
    bool priorityBarShown() const { return m_todo.priority != TodoPriority::none && !ticked(); }
    QRect checkRect() const;
    // Whether the row has its second line (repeat, due or tag).
    bool hasMetaLine() const;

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
    struct Layout {
        int rowHeight = 0;
        QStringList titleLines;
        int textX = 0;
    };
    Layout layoutFor(int width) const;
    int fullHeight(int width) const;

    Todo m_todo;
    QColor m_accent;
    QString m_tag;
    QColor m_tagColor;
    QVariantAnimation *m_ctrl;
    double m_v = 0;
    bool m_completing = false;
    bool m_pressOnCheck = false;
};

} // namespace vexo
