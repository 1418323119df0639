// The meetings list: a model over the loaded rows and a painted delegate, so thousands of
// meetings cost what is on screen. A row shows the title (two lines at most), the start and
// length, and a status mark: a spinner while transcribing, text lines when transcribed, else an
// hourglass.
#pragma once

#include "core/ops/meeting_ops.h"
#include "ui/kit/kept_pictures.h"

#include "ui/kit/painted_list.h"
#include <QAbstractListModel>
#include <QHash>
#include <QSet>
#include <QStyledItemDelegate>
#include <QTimer>
#include <optional>

namespace vexo {

class MeetingListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { IdRole = Qt::UserRole + 1, WhenRole, LengthRole, MarkRole, SelectedRole };
    enum Mark { hourglass, transcribed, busy };

    using QAbstractListModel::QAbstractListModel;
    ~MeetingListModel() override;
    // A new list: the model is reset.
    void setRows(QList<MeetingListRow> rows);
    // Whether `rows` holds the meetings shown, in the order shown.
    bool sameMeetings(const QList<MeetingListRow> &rows) const;
    // Of the same meetings, the rows that look different in `rows`.
    QList<int> changedRows(const QList<MeetingListRow> &rows) const;
    // Of the same meetings: takes `rows`, the view repainting those that changed.
    void updateRows(QList<MeetingListRow> rows);
    void setTranscribing(const QSet<qint64> &ids);
    void setSelected(std::optional<qint64> id);
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    int rowOf(qint64 id) const;
    bool anyBusy() const { return !m_busy.isEmpty(); }

private:
    QList<MeetingListRow> m_rows;
    QSet<qint64> m_busy;
    std::optional<qint64> m_selected;
};

class MeetingDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kGap = 6;
    static constexpr int kPadX = 14;
    static constexpr int kPadY = 10;

    explicit MeetingDelegate(QObject *parent = nullptr);
    void paint(QPainter *p, const QStyleOptionViewItem &opt, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &opt, const QModelIndex &index) const override;
    void setPhase(int phase) { m_phase = phase; }

private:
    void paintRow(QPainter *p, const QRect &rect, const QModelIndex &index, bool hovered) const;
    int titleAdvance(const QString &title) const;

    int m_phase = 0;
    mutable KeptPictures m_kept; // the rows at rest, a screen or two
    int m_titleLine;
    int m_metaLine;
    // Each title's width in the title font: a reload lays every row out again, and measuring
    // thousands of titles anew costs more than the rest of it.
    mutable QHash<QString, int> m_advance;
};

class MeetingListView : public PaintedList {
    Q_OBJECT
public:
    explicit MeetingListView(QWidget *parent = nullptr);
    // Applies what the state shows: rows, the running transcriptions and the selection.
    void showRows(const QList<MeetingListRow> &rows, const QSet<qint64> &busy, std::optional<qint64> selected);
    // The rectangle of a meeting's row in viewport coordinates (tests).
    QRect rowRect(qint64 id) const;

Q_SIGNALS:
    void picked(qint64 id);

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    MeetingListModel *m_model;
    MeetingDelegate *m_delegate;
    QTimer m_spin;
    int m_phase = 0;
};

} // namespace vexo
