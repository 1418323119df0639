// The to-dos completed in a period, opened from the progress block's tiles: a modal card over the
// window with the title, the count and a painted list. A year can hold tens of thousands of
// completions, so the list knows only the count at first and reads the rows a page at a time as
// they come into view, keeping the last few pages read.
#pragma once

#include "core/ops/dashboard_ops.h"
#include "core/records/projects.h"
#include "ui/kit/vexo_modal.h"

#include <QAbstractListModel>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <functional>

class QLabel;
class QListView;

namespace vexo {

class CompletedModel : public QAbstractListModel {
    Q_OBJECT
public:
    static constexpr int kPage = 100;
    static constexpr int kKeptPages = 8;

    using QAbstractListModel::QAbstractListModel;

    // Asked for the page starting at `offset` (a multiple of kPage); the owner answers with
    // setPage or pageFailed.
    std::function<void(int offset)> onFetch;

    // `total` rows in all; `first` are the first of them.
    void reset(qint64 total, QList<Todo> first);
    void setPage(int offset, QList<Todo> rows);
    // A failed read is not asked for again while the list is open.
    void pageFailed(int offset);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    // The row's to-do, or null while its page is unread; asking starts the read.
    const Todo *todo(int row) const;
    int keptPages() const { return int(m_pages.size()); }
    // Pages asked for so far, including the first one handed over at reset.
    int pagesRead() const { return m_pagesRead; }

private:
    int m_total = 0;
    QHash<int, QList<Todo>> m_pages; // page index → its rows
    mutable QList<int> m_recent;     // page indexes, the one used last at the end
    mutable QSet<int> m_asked;
    QSet<int> m_failed;
    mutable int m_pagesRead = 0;
};

class CompletedDialog : public VexoModal {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 28;
    static inline const QString kEmptyText = QStringLiteral("Nothing completed in this period.");

    // The to-dos completed in [from, to); `first` is the first page, read with its total.
    CompletedDialog(QWidget *parent, const QString &title, QDateTime from, QDateTime to, CompletedPage first,
                    QHash<qint64, Project> projects);

    CompletedModel *model() const { return m_model; }
    QListView *list() const { return m_list; }
    // The empty state's label; null when the period has rows.
    const QHash<qint64, Project> &projects() const { return m_projects; }

    // Reads the period's first page with its count and, unless `anchor` is gone by then, shows
    // the list over its window until it is closed. A failing read shows nothing.
    static QCoro::Task<> show(QPointer<QWidget> anchor, QString title, QDateTime from, QDateTime to,
                              QHash<qint64, Project> projects);

private:
    QCoro::Task<> fetch(int offset);

    QDateTime m_from, m_to;
    QHash<qint64, Project> m_projects;
    CompletedModel *m_model;
    QListView *m_list = nullptr;
    QLabel *m_count;
    QLabel *m_empty = nullptr;
};

} // namespace vexo
