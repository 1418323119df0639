// A project's to-dos as cards in three columns, BACKLOG, IN PROGRESS and DONE, that the user
// drags from one column to another. The board decides where each to-do stands and which drops
// it takes; what a move does, and saving it, belong to its owner, which rebuilds the board with
// reloaded lists. Each column paints its cards in a list view, so thousands stay cheap.
#pragma once

#include "core/records/todos.h"

#include "ui/kit/painted_list.h"
#include <QAbstractListModel>
#include <QColor>
#include <QFrame>
#include <QMimeData>
#include <functional>
#include <qcoro/qcorotask.h>

class QLabel;
class QStackedWidget;
class QVariantAnimation;

namespace vexo {

// What a dragged card carries: its to-do.
class TodoMimeData : public QMimeData {
public:
    static inline const QString kFormat = QStringLiteral("application/x-vexo-todo");
    explicit TodoMimeData(const Todo &todo);
    const Todo &todo() const { return m_todo; }

private:
    Todo m_todo;
};

class KanbanCardsModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;
    void setTodos(QList<Todo> todos);
    const QList<Todo> &todos() const { return m_todos; }
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    QList<Todo> m_todos;
};

class KanbanColumn;

// The cards of one column; a press and a move start the drag at once, a click opens the card.
class KanbanCardsView : public PaintedList {
public:
    KanbanCardsView(KanbanColumn *column, bool doneStyle);
    KanbanCardsModel *cards() const { return m_model; }
    bool doneStyle() const { return m_done; }
    int draggingRow() const { return m_dragRow; }
    // The card at `row` drawn alone at `width` (the drag picture).
    QPixmap cardPixmap(int row, int width) const;

protected:
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    KanbanColumn *m_column;
    KanbanCardsModel *m_model;
    bool m_done;
    int m_pressRow = -1;
    QPoint m_pressPos;
    int m_dragRow = -1;
};

class KanbanBoard;

class KanbanColumn : public QFrame {
public:
    KanbanColumn(KanbanBoard *board, QString key, QString title, char32_t icon, bool doneStyle);
    QString key() const { return m_key; }
    void setColor(const QColor &c);
    void setTodos(QList<Todo> todos);
    int count() const { return int(m_view->cards()->todos().size()); }
    bool hovered() const { return m_hover; }
    KanbanCardsView *view() const { return m_view; }
    KanbanBoard *board() const { return m_board; }

protected:
    void paintEvent(QPaintEvent *) override;
    void dragEnterEvent(QDragEnterEvent *e) override;
    void dragMoveEvent(QDragMoveEvent *e) override;
    void dragLeaveEvent(QDragLeaveEvent *e) override;
    void dropEvent(QDropEvent *e) override;

private:
    void setHover(bool on);
    void refreshEmpty();

    KanbanBoard *m_board;
    QString m_key;
    QString m_title;
    char32_t m_icon;
    QColor m_color;
    bool m_hover = false;
    double m_mix = 0; // 0 resting, 1 highlighted; animated
    QVariantAnimation *m_anim;
    QWidget *m_iconView;
    QLabel *m_titleLabel;
    QLabel *m_count;
    QStackedWidget *m_body;
    QLabel *m_empty;
    KanbanCardsView *m_view;
};

class KanbanBoard : public QWidget {
    Q_OBJECT
public:
    explicit KanbanBoard(QWidget *parent = nullptr);

    // `open` in the order to show, `done` as the owner passes them; `accent` colours IN PROGRESS.
    void setTodos(QList<Todo> open, QList<Todo> done, const QColor &accent);

    std::function<QCoro::Task<>(Todo, QString)> onMove; // a card dropped on a column's key
    std::function<QCoro::Task<>(Todo)> onOpen;          // a card tapped

    KanbanColumn *column(const QString &key) const;
    QList<KanbanColumn *> columns() const { return m_columns; }

    // Which column shows an open to-do: "progress" or else "backlog".
    static QString columnOf(const Todo &t);
    // The DONE column refuses a to-do that is completed already; everything else is taken.
    static bool accepts(const QString &key, const Todo &t);

    // Called by the columns.
    void dropped(const Todo &todo, const QString &key);
    void tapped(const Todo &todo);

private:
    QList<KanbanColumn *> m_columns;
};

} // namespace vexo
