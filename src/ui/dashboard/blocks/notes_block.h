// The notes block: notes without a project as cards, searchable and filtered by folder.
#pragma once

#include "ui/dashboard/blocks/snapshot_block.h"
#include "ui/widgets/paged_list_model.h"

#include <QAbstractListModel>
#include <QWidget>
#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>

class QComboBox;
class QLineEdit;
class QListView;
class QStackedLayout;
class QTimer;

namespace vexo {

// The loaded cards; more are asked for through `onFetch` as the list scrolls.
class NotesModel : public PagedListModel {
    Q_OBJECT
public:
    using PagedListModel::PagedListModel;
    void setNotes(QList<Note> notes, bool more);
    void appendNotes(const QList<Note> &notes, bool more);
    void fetchFailed();
    int rowCount(const QModelIndex & = {}) const override { return int(m_notes.size()); }
    QVariant data(const QModelIndex &, int) const override { return {}; }
    const Note &note(int row) const { return m_notes.at(row); }

protected:
    bool hasMore() const override { return m_more; }
    int loadedRows() const override { return int(m_notes.size()); }

private:
    QList<Note> m_notes;
    bool m_more = false;
};

class NotesBlock : public SnapshotBlock {
    Q_OBJECT
public:
    explicit NotesBlock(QWidget *parent = nullptr);
    void apply(const SnapshotPtr &s) override;
    NotesModel *model() const { return m_model; }
    QLineEdit *search() const { return m_search; }
    // Counts the store reads the block made itself (a filter, a further page).
    int fetches() const { return m_fetches; }
    // The empty state's text while it shows, else empty.
    QString emptyText() const { return m_emptyText; }

private:
    bool filtered() const { return !m_query.isEmpty() || m_folder.has_value(); }
    void refetch(int limit);
    QCoro::Task<> fetch(int offset, int limit, bool replace);
    void showState();
    SnapshotPtr m_s;
    QString m_query;
    std::optional<QString> m_folder;
    quint64 m_generation = 0;
    int m_fetches = 0;
    QString m_emptyText;
    QTimer *m_searchDelay;
    QLineEdit *m_search;
    QComboBox *m_folderBox;
    QListView *m_list;
    NotesModel *m_model;
    QStackedLayout *m_stack;
    QWidget *m_emptyHost;
};

} // namespace vexo
