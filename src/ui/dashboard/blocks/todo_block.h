// The to-do block: the dashboard's open to-dos a page at a time, quick add and recently done.
#pragma once

#include "ui/dashboard/blocks/snapshot_block.h"

#include <QAbstractListModel>
#include <QStyledItemDelegate>
#include <QWidget>
#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>

class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QStackedLayout;
class QToolButton;

namespace vexo {

// Rows of the to-do block: the open to-dos read so far (a page at a time, as the list scrolls),
// then optionally the recently done caption and rows.
class TodoListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Kind { Open, Gap, Caption, Done };
    struct Item {
        Kind kind;
        Todo todo;
    };
    using QAbstractListModel::QAbstractListModel;
    // The lists are shared with the snapshot, not copied.
    void setLists(QList<Todo> open, qint64 total, QList<Todo> done, bool withDone, QHash<qint64, Project> projects);
    // The next page of open rows.
    void appendOpen(const QList<Todo> &more);
    // A read of the next page failed: scrolling asks again.
    void fetchFailed() { m_fetching = false; }
    void moveOpen(int from, int to);
    int rowCount(const QModelIndex & = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;
    Item item(int row) const;
    int loadedOpen() const { return int(m_open.size()); }
    const QHash<qint64, Project> &projects() const { return m_projects; }
    QSet<qint64> completing;
    // Asked for the open rows from `offset` on; answers with appendOpen.
    std::function<void(int offset)> onFetch;

private:
    QList<Todo> m_open;
    qint64 m_total = 0;
    bool m_fetching = false;
    QList<Todo> m_done;
    bool m_withDone = false;
    QHash<qint64, Project> m_projects;
};

class TodoBlock : public SnapshotBlock {
    Q_OBJECT
public:
    explicit TodoBlock(QWidget *parent = nullptr);
    void apply(const SnapshotPtr &s) override;
    void setSort(const QString &sort);
    void setShowDone(bool show);
    bool showDone() const { return m_showDone; }
    QString sort() const { return m_sort; }
    QLineEdit *quickAdd() const { return m_quickAdd; }
    TodoListModel *model() const { return m_model; }
    QListView *list() const { return m_list; }
    // Moves the open to-do at row `from` to row `to` and stores the new manual order.
    void moveTodo(int from, int to);

Q_SIGNALS:
    void sortChosen(const QString &sort);
    void showDoneToggled(bool show);

private:
    void quickAddTodo();
    QCoro::Task<> addTodo(QString title);
    QCoro::Task<> fetchPage(int offset);
    void rebuildRows();
    void onClicked(const QModelIndex &index, const QPoint &pos);

    SnapshotPtr m_s;
    QString m_sort = QStringLiteral("manual");
    bool m_showDone = true;
    bool m_adding = false;
    quint64 m_listGeneration = 0; // a page read for an older list is dropped
    QLabel *m_count;
    QComboBox *m_sortBox;
    QToolButton *m_eye;
    QLineEdit *m_quickAdd;
    QListView *m_list;
    TodoListModel *m_model;
    QLabel *m_allClear;
    QStackedLayout *m_stack;
};

} // namespace vexo
