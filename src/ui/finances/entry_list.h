// The month's entry list: a model of the shown entries and a delegate that paints each as a
// card, so thousands of entries cost what is on screen.
#pragma once

#include "core/records/finance.h"
#include "ui/kit/kept_pictures.h"

#include "ui/kit/painted_list.h"
#include <QAbstractListModel>
#include <QStyledItemDelegate>

namespace vexo {

// "Expense · Rent · 5 May", or "Expense · 5 May" without a category.
QString finEntrySubtitle(const FinEntry &e);
// "+" for Income, "−" otherwise, then the amount with two decimals in the active currency.
QString finEntryAmountText(const FinEntry &e);

class FinEntryModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;
    void setEntries(QList<FinEntry> entries);
    const QList<FinEntry> &entries() const { return m_entries; }
    const FinEntry &entryAt(int row) const { return m_entries.at(row); }
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    QList<FinEntry> m_entries;
};

class FinEntryDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kCardHeight = 52;
    static constexpr int kGap = 7;

    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *p, const QStyleOptionViewItem &opt, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &opt, const QModelIndex &index) const override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &opt,
                   const QModelIndex &index) override;
    static constexpr int kAmountWidth = 130;

    // The amount column of a row: 130 wide, wider for an amount that needs it.
    static int amountWidth(const FinEntry &e, int rowWidth);
    // Where a row's invoice button sits (only rows with an invoice have one).
    static QRect invoiceRect(const QRect &row, const FinEntry &e);

Q_SIGNALS:
    void openInvoice(const QModelIndex &index);
    void openEntry(const QModelIndex &index);

protected:
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &opt,
                     const QModelIndex &index) override;

private:
    void paintRow(QPainter *p, const QRect &rect, const FinEntry &e, bool hovered) const;
    mutable KeptPictures m_kept; // the rows, a screen or two
};

// The list view with its model and delegate.
class FinEntryList : public PaintedList {
    Q_OBJECT
public:
    explicit FinEntryList(QWidget *parent = nullptr);
    FinEntryModel *entryModel() const { return m_model; }
    FinEntryDelegate *entryDelegate() const { return m_delegate; }

private:
    FinEntryModel *m_model;
    FinEntryDelegate *m_delegate;
};

} // namespace vexo
