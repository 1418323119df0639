// A to-do list as a model and a view: each open row is drawn as a to-do tile (priority, check,
// title, repeat, due time, tag), the done rows below them as a quiet "RECENTLY DONE" list. Ticking
// a row plays the tile's celebration and only then completes it; in manual order a row can be
// dragged to a new place. Painted rows, so it stays quick with any number of to-dos.
#pragma once

#include "ui/kit/painted_list.h"
#include "ui/widgets/todo_list_model.h"

#include <QColor>
#include <QHash>
#include <functional>
#include <qcoro/qcorotask.h>

class QVariantAnimation;

namespace vexo {

class TodoListView : public PaintedList {
    Q_OBJECT
public:
    explicit TodoListView(TodoListModel *model, QWidget *parent = nullptr);
    ~TodoListView() override;

    TodoListModel *todoModel() const { return m_model; }
    // "manual", "priority" or "due": the order the rows came in; only manual rows can be dragged.
    void setSort(const QString &sort) { m_sort = sort; }
    QString sort() const { return m_sort; }
    bool draggable() const { return m_sort == QLatin1String("manual"); }
    void setAccent(const QColor &accent);
    QColor accent() const;

    // The check circle of open row `row`, in viewport coordinates.
    QRect checkRect(int row) const;
    // The check circle's action on open row `row`: the celebration, then onComplete; on a row
    // shown as done, onUndo.
    void tick(int row);

    // A tap on a row outside its check circle.
    std::function<void(const Todo &)> onTap;
    // Defaults: the to-do completed and saved; its completion cleared and saved. A save that
    // fails says so and puts the row back as it was.
    std::function<QCoro::Task<>(Todo)> onComplete;
    std::function<void(Todo)> onUndo;
    // A drop in manual order: the row at `from` now belongs at `to`. By default shown at once and
    // the whole list saved in its new order (right when every row is loaded); a save that fails
    // says so and moves the row back.
    std::function<void(int from, int to)> onMove;

protected:
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void paintEvent(QPaintEvent *e) override;

private:
    int dropRowAt(const QPoint &at) const;
    void dropAnimations();
    void finishCelebration(qint64 id);
    QCoro::Task<> saveCompleted(Todo todo);
    QCoro::Task<> saveReopened(Todo todo);
    QCoro::Task<> saveMoved(int from, int to);
    void failed(const QString &what, const std::exception &e);

    TodoListModel *m_model;
    QString m_sort = QStringLiteral("manual");
    QColor m_accent;
    QHash<qint64, QVariantAnimation *> m_running;
    int m_pressRow = -1;
    QPoint m_pressPos;
    bool m_pressOnCheck = false;
    int m_dropRow = -1;   // >= 0 while a row is dragged
    quint64 m_resets = 0; // model resets so far: a move put back only onto the rows it moved
};

} // namespace vexo
