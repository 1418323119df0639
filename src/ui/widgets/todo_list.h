// A column of to-do rows in the order given, with optional footer views. In manual order the
// rows can be dragged to a new place and the whole list is saved in its new order. It owns no
// data: the caller loads the to-dos, passes them in and calls setTodos after every reload.
#pragma once

#include "core/records/projects.h"
#include "core/records/todos.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QWidget>
#include <qcoro/qcorotask.h>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace vexo {

class TodoTile;

struct TodoListOptions {
    QColor accent;                   // invalid: the palette's purpleHi
    QMap<qint64, QString> buildTags; // build id → tag text
    QList<QWidget *> footer;         // taken over by the list
    QMap<qint64, Project> projects;  // for project tags
    bool showTags = false;
};

class TodoList : public QWidget {
    Q_OBJECT
public:
    // sort: "manual", "priority" or "due" (the order the caller used; only manual can be dragged).
    TodoList(QString sort, QList<Todo> todos, TodoListOptions options = {}, QWidget *parent = nullptr);

    // A reload: rows of the same to-do keep their state (a running celebration goes on).
    void setTodos(QString sort, QList<Todo> todos);

    QString tagFor(const Todo &t) const;
    QColor tagColorFor(const Todo &t) const;
    QColor accent() const;
    bool draggable() const { return m_sort == QLatin1String("manual"); }
    QList<TodoTile *> tiles() const; // in shown order
    QLabel *emptyLabel() const { return m_empty; }
    QWidget *footerBox() const { return m_footerBox; }

    // Saves the order with the row at `from` moved to `to` (its place in the new order).
    QCoro::Task<> reorder(int from, int to);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rebuild();
    bool updateInPlace();
    TodoTile *makeTile(const Todo &t);
    int dropIndexAt(int y) const;
    void finishDrag(bool drop);

    QString m_sort;
    QList<Todo> m_todos;
    TodoListOptions m_opt;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_column = nullptr;
    QVBoxLayout *m_rows = nullptr;
    QLabel *m_empty = nullptr;
    QWidget *m_footerBox = nullptr;
    QHash<qint64, QPointer<TodoTile>> m_tiles;

    // dragging
    QPointer<TodoTile> m_pressTile;
    QPoint m_pressPos;
    QPointer<TodoTile> m_dragTile;
    QWidget *m_placeholder = nullptr;
    int m_dragFrom = -1;
    int m_grabOffset = 0;
};

} // namespace vexo
