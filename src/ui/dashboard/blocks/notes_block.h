// The notes block: notes without a project as cards, searchable and filtered by folder.
#pragma once

#include "ui/dashboard/blocks/snapshot_block.h"

#include <QAbstractListModel>
#include <QStyledItemDelegate>
#include <QWidget>
#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>

class QComboBox;
class QLineEdit;
class QListView;
class QStackedLayout;

namespace vexo {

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

} // namespace vexo
