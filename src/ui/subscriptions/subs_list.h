// The subscription list: a model over the loaded rows in filter-and-sort order and a delegate
// that paints each row as a card (five columns on wide windows, two lines on narrow ones), so a
// thousand subscriptions cost what is on screen.
#pragma once

#include "ui/kit/kept_pictures.h"
#include "ui/subscriptions/subs_data.h"

#include "ui/kit/painted_list.h"
#include <QAbstractListModel>
#include <QStyledItemDelegate>
#include <memory>

namespace vexo {

class SubsModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;
    void setRows(std::shared_ptr<const SubsSnapshot> snap, QList<int> order);
    const SubRow &rowAt(int row) const { return m_snap->rows.at(m_order.at(row)); }
    const QList<int> &order() const { return m_order; }
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    std::shared_ptr<const SubsSnapshot> m_snap;
    QList<int> m_order;
};

class SubsDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kWideHeight = 52;
    static constexpr int kNarrowHeight = 58;
    static constexpr int kGap = 7;

    using QStyledItemDelegate::QStyledItemDelegate;
    void setNarrow(bool narrow) { m_narrow = narrow; }
    bool narrow() const { return m_narrow; }
    void paint(QPainter *p, const QStyleOptionViewItem &opt, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &opt, const QModelIndex &index) const override;

Q_SIGNALS:
    void open(const QModelIndex &index);

protected:
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &opt,
                     const QModelIndex &index) override;

private:
    void paintRow(QPainter *p, const QRect &rect, const SubRow &r, bool hovered) const;
    void paintWide(QPainter *p, const QRect &card, const SubRow &r) const;
    void paintNarrow(QPainter *p, const QRect &card, const SubRow &r) const;
    bool m_narrow = false;
    mutable KeptPictures m_kept; // the rows, a screen or two
};

class SubsList : public PaintedList {
    Q_OBJECT
public:
    explicit SubsList(QWidget *parent = nullptr);
    SubsModel *subsModel() const { return m_model; }
    SubsDelegate *subsDelegate() const { return m_delegate; }
    // Rows of the other height: the rows are laid out again.
    void setNarrow(bool narrow);
    // The model's setRows, and the rows shown painted again.
    void setRows(std::shared_ptr<const SubsSnapshot> snap, QList<int> order);

private:
    SubsModel *m_model;
    SubsDelegate *m_delegate;
};

// The marker after a wide row's name: "ENDED", "WON'T RENEW", or the status when not active.
QString subsMarker(const SubRow &r);

} // namespace vexo
