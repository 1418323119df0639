// The templates as a list: a model over the loaded rows and a painted delegate, so a thousand
// templates cost what is on screen. A row: the kind's icon, the name, "Use", a pencil and a
// cross. The list is as tall as its rows; the page around it scrolls.
#pragma once

#include "core/ops/template_ops.h"

#include "ui/kit/painted_list.h"
#include <QAbstractListModel>
#include <QStyledItemDelegate>

namespace vexo {

// The glyph a template of `kind` shows: a sticky note, an open book, else a checklist.
QString templateKindIcon(const QString &kind);

class TemplateListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { KindRole = Qt::UserRole + 1, IdRole };
    using QAbstractListModel::QAbstractListModel;
    void setRows(QList<TemplateItem> rows);
    const QList<TemplateItem> &rows() const { return m_rows; }
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    QList<TemplateItem> m_rows;
};

class TemplateDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 40;
    enum Part { none, use, edit, remove };

    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *p, const QStyleOptionViewItem &opt, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &opt, const QModelIndex &index) const override;
    static QRect partRect(const QRect &row, Part part);
    static Part partAt(const QRect &row, const QPoint &pos);
    void setHover(int row, Part part)
    {
        m_hoverRow = row;
        m_hoverPart = part;
    }

private:
    int m_hoverRow = -1;
    Part m_hoverPart = none;
};

class TemplateListView : public PaintedList {
    Q_OBJECT
public:
    explicit TemplateListView(QWidget *parent = nullptr);
    void setRows(const QList<TemplateItem> &rows);
    const QList<TemplateItem> &rows() const { return m_model->rows(); }
    // A row's button in viewport coordinates (tests).
    QRect partRect(int row, TemplateDelegate::Part part) const;

Q_SIGNALS:
    void useRequested(int row);
    void editRequested(int row);
    void deleteRequested(int row);

protected:
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void leaveEvent(QEvent *e) override;
    bool viewportEvent(QEvent *e) override;
    void wheelEvent(QWheelEvent *e) override;

private:
    void fitHeight();

    TemplateListModel *m_model;
    TemplateDelegate *m_delegate;
};

} // namespace vexo
