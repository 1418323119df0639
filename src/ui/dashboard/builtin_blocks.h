// The thirteen blocks whose content the dashboard builds from its own pass over the store
// (DashSnapshot): progress, to-do, reminders, notes, coming up, this month, today, journal,
// goals, focus, reading, quick launch, and movies & series.
#pragma once

#include "ui/dashboard/dash_data.h"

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
class QVBoxLayout;
class QHBoxLayout;

namespace vexo {

using SnapshotPtr = std::shared_ptr<const DashSnapshot>;

// Base of a block built from the snapshot.
class SnapshotBlock : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    virtual void apply(const SnapshotPtr &s) = 0;
};

class StatsBlock : public SnapshotBlock {
    Q_OBJECT
public:
    explicit StatsBlock(QWidget *parent = nullptr);
    void apply(const SnapshotPtr &s) override;

protected:
    void resizeEvent(QResizeEvent *) override;

private:
    void showCompleted(const QString &title, QDateTime from);
    SnapshotPtr m_s;
    QHBoxLayout *m_row;
    QWidget *m_chart = nullptr;
};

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

class RemindersBlock : public SnapshotBlock {
    Q_OBJECT
public:
    explicit RemindersBlock(QWidget *parent = nullptr);
    void apply(const SnapshotPtr &s) override;

private:
    QLabel *m_count;
    QVBoxLayout *m_body;
};

class NotesModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;
    void setNotes(QList<Note> notes, const QString &query, const std::optional<QString> &folder);
    int rowCount(const QModelIndex & = {}) const override { return int(m_rows.size()); }
    QVariant data(const QModelIndex &, int) const override { return {}; }
    const Note &note(int row) const { return m_notes.at(m_rows.at(row)); }
    int total() const { return int(m_notes.size()); }

private:
    QList<Note> m_notes;
    QList<int> m_rows;
};

class NotesBlock : public SnapshotBlock {
    Q_OBJECT
public:
    explicit NotesBlock(QWidget *parent = nullptr);
    void apply(const SnapshotPtr &s) override;
    NotesModel *model() const { return m_model; }
    QLineEdit *search() const { return m_search; }
    static QStringList foldersOf(const QList<Note> &notes);

private:
    void refilter();
    SnapshotPtr m_s;
    QString m_query;
    std::optional<QString> m_folder;
    QLineEdit *m_search;
    QComboBox *m_folderBox;
    QListView *m_list;
    NotesModel *m_model;
    QStackedLayout *m_stack;
    QWidget *m_emptyHost;
};

class UpcomingBlock : public SnapshotBlock {
    Q_OBJECT
public:
    explicit UpcomingBlock(QWidget *parent = nullptr);
    void apply(const SnapshotPtr &s) override;

private:
    QVBoxLayout *m_body;
};

class MoneyBlock : public SnapshotBlock {
    Q_OBJECT
public:
    explicit MoneyBlock(QWidget *parent = nullptr);
    void apply(const SnapshotPtr &s) override;

private:
    QVBoxLayout *m_body;
};

class TodayBlock : public SnapshotBlock {
    Q_OBJECT
public:
    explicit TodayBlock(QWidget *parent = nullptr);
    void apply(const SnapshotPtr &s) override;

private:
    QVBoxLayout *m_body;
};

class JournalBlock : public SnapshotBlock {
    Q_OBJECT
public:
    explicit JournalBlock(QWidget *parent = nullptr);
    void apply(const SnapshotPtr &s) override;

private:
    SnapshotPtr m_s;
    QList<QToolButton *> m_faces;
    QLabel *m_line;
};

class GoalsBlock : public SnapshotBlock {
    Q_OBJECT
public:
    explicit GoalsBlock(QWidget *parent = nullptr);
    void apply(const SnapshotPtr &s) override;

private:
    QVBoxLayout *m_body;
};

class FocusBlock : public SnapshotBlock {
    Q_OBJECT
public:
    explicit FocusBlock(QWidget *parent = nullptr);
    void apply(const SnapshotPtr &s) override;
    void refresh();

private:
    SnapshotPtr m_s;
    QLabel *m_today;
    QLabel *m_week;
    QHBoxLayout *m_right;
};

class ReadingBlock : public SnapshotBlock {
    Q_OBJECT
public:
    explicit ReadingBlock(QWidget *parent = nullptr);
    void apply(const SnapshotPtr &s) override;

private:
    QVBoxLayout *m_body;
};

class GamingBlock : public SnapshotBlock {
    Q_OBJECT
public:
    explicit GamingBlock(QWidget *parent = nullptr);
    void apply(const SnapshotPtr &s) override;
    void pickGames();

private:
    SnapshotPtr m_s;
    QVBoxLayout *m_body;
};

class MediaBlock : public SnapshotBlock {
    Q_OBJECT
public:
    explicit MediaBlock(QWidget *parent = nullptr);
    void apply(const SnapshotPtr &) override {}
    void quickAdd(const QString &type);
};

// A game's cover with its name; grows and shows a play button under the pointer.
class QuickLaunchTile : public QWidget {
    Q_OBJECT
public:
    QuickLaunchTile(const QString &name, const QString &imagePath, std::function<void()> onTap,
                    QWidget *parent = nullptr);
    // Diameter of the play button for a tile of this size.
    static int playSize(const QSize &tile);

protected:
    void paintEvent(QPaintEvent *) override;
    void enterEvent(QEnterEvent *) override;
    void leaveEvent(QEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;

private:
    QString m_name;
    QString m_imagePath;
    std::function<void()> m_onTap;
    bool m_hover = false;
    QPixmap m_cover;
};

} // namespace vexo
