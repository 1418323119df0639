// The rows of a to-do list: open to-dos (read a page at a time when there are many), then
// optionally a gap, the "RECENTLY DONE" caption and the done rows. It also knows each row's tag.
#pragma once

#include "core/records/projects.h"
#include "core/records/todos.h"
#include "ui/widgets/paged_list_model.h"

#include <QColor>
#include <QHash>
#include <QMap>

namespace vexo {

// Which tag a row carries: its build's label when the build is known, else its project's name
// when project tags are on and the project is known, else none.
struct TodoTagRules {
    QMap<qint64, QString> buildTags; // build id → tag text
    QHash<qint64, Project> projects;
    bool showTags = false;

    QString tag(const Todo &t) const;
    QColor color(const Todo &t) const;
};

class TodoListModel : public PagedListModel {
    Q_OBJECT
public:
    enum Kind { Open, Gap, Caption, Done };
    struct Item {
        Kind kind;
        Todo todo;
    };
    using PagedListModel::PagedListModel;

    // `total` open rows in all, of which `open` are the first; the done rows follow when
    // `withDone` holds and there are any.
    void setLists(QList<Todo> open, qint64 total, QList<Todo> done, bool withDone);
    void setTagRules(TodoTagRules rules);
    const TodoTagRules &tagRules() const { return m_tags; }
    // The next page of open rows.
    void appendOpen(const QList<Todo> &more);
    // A read of the next page failed: scrolling asks again.
    void fetchFailed() { pageDone(); }
    void moveOpen(int from, int to);
    int rowCount(const QModelIndex & = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    Item item(int row) const;
    const Todo *openAt(int row) const { return row >= 0 && row < m_open.size() ? &m_open[row] : nullptr; }
    int loadedOpen() const { return int(m_open.size()); }
    const QList<Todo> &open() const { return m_open; }

    // Rows whose celebration runs: to-do id → its progress (0 to 1).
    QHash<qint64, double> completing;

protected:
    // Pages hold open rows only; onFetch answers with appendOpen.
    bool hasMore() const override { return m_open.size() < m_total; }
    int loadedRows() const override { return loadedOpen(); }

private:
    QList<Todo> m_open;
    qint64 m_total = 0;
    QList<Todo> m_done;
    bool m_withDone = false;
    TodoTagRules m_tags;
};

} // namespace vexo
