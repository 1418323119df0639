// The to-do block: the dashboard's open to-dos as the shared to-do list (a page at a time, dragged
// into a new place in manual order), quick add and recently done.
#pragma once

#include "core/settings/dashboard_settings.h"
#include "ui/dashboard/blocks/snapshot_block.h"
#include "ui/widgets/todo_list_model.h"

#include <QWidget>
#include <qcoro/qcorotask.h>

class QComboBox;
class QLabel;
class QLineEdit;
class QStackedLayout;
class QToolButton;

namespace vexo {

class TodoListView;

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
    TodoListView *list() const { return m_list; }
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

    SnapshotPtr m_s;
    QString m_sort = QString::fromLatin1(dash_settings::kTodoSort.fallback);
    bool m_showDone = true;
    bool m_adding = false;
    quint64 m_listGeneration = 0; // a page read for an older list is dropped
    QLabel *m_count;
    QComboBox *m_sortBox;
    QToolButton *m_eye;
    QLineEdit *m_quickAdd;
    TodoListView *m_list;
    TodoListModel *m_model;
    QLabel *m_allClear;
    QStackedLayout *m_stack;
};

} // namespace vexo
