/*
 * Shows templates as painted rows whose buttons are only rectangles, not widgets. The delegate's
 * partRect() is the one source of that geometry: paint() draws with it, and partAt() uses it to
 * turn a pointer position into a button for hover, cursor, clicks and tooltips. The view feeds the
 * hovered row and part to the delegate and repaints; a click leaves as a signal carrying a row
 * number. New rows must go in through the view's setRows(), which also resets the hover and the
 * height.
 */
#include "ui/settings/template_list.h"

#include "ui/kit/icons.h"
#include "ui/kit/theme.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace vexo {

QString templateKindIcon(const QString &kind)
{
    if (kind == QLatin1String("note"))
        return QStringLiteral("sticky_note_2");
    if (kind == QLatin1String("journal")) // lint: not a table (template kind)
        return QStringLiteral("menu_book");
    // Every other kind lands here, the empty one included, in step with the editor, which takes a
    // missing kind for to-dos.
    return QStringLiteral("checklist");
}

void TemplateListModel::setRows(QList<TemplateItem> rows)
{
    // The rows are swapped between the two reset calls, so that attached views drop their old
    // indexes and ask for count and data again.
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

// A flat list: a row has no children, so a valid parent must answer 0.
int TemplateListModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : m_rows.size(); }

QVariant TemplateListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const TemplateItem &r = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return r.name;
    case KindRole:
        return r.kind;
    case IdRole:
        return r.id;
    default:
        return {};
    }
}

namespace {
constexpr int kIconButton = 28;
QFont useFont() { return vFont(12.5, QFont::DemiBold); }
// The label is drawn centred, so the extra 20 pixels become about 10 on either side of it.
int useWidth() { return QFontMetrics(useFont()).horizontalAdvance(QStringLiteral("Use")) + 20; }
} // namespace

// Lays the buttons out from the right edge. For a row at 0,0 of 400 by 40 pixels, y is (40 - 28) /
// 2 = 6, the cross starts at 399 + 1 - 28 = 372 and the pencil at 344; a "Use" 44 wide starts at
// 344 - 4 - 44 = 296. The + 1 is there because QRect::right() is the last pixel inside the
// rectangle.
QRect TemplateDelegate::partRect(const QRect &row, Part part)
{
    const int y = row.top() + (row.height() - kIconButton) / 2;
    const QRect remove(row.right() + 1 - kIconButton, y, kIconButton, kIconButton);
    const QRect edit = remove.translated(-kIconButton, 0);
    const QRect use(edit.left() - 4 - useWidth(), y, useWidth(), kIconButton);
    switch (part) {
    case Part::use:
        return use;
    case Part::edit:
        return edit;
    case Part::remove:
        return remove;
    default:
        return {};
    }
}

TemplateDelegate::Part TemplateDelegate::partAt(const QRect &row, const QPoint &pos)
{
    for (Part p : {Part::use, Part::edit, Part::remove})
        if (partRect(row, p).contains(pos))
            return p;
    // The name, the icon and the 4 pixel gap between "Use" and the pencil all end up here.
    return Part::none;
}

QSize TemplateDelegate::sizeHint(const QStyleOptionViewItem &opt, const QModelIndex &) const
{
    // The height must stay kRowHeight: fitHeight() multiplies the same constant, and a different
    // one would cut rows off or leave a blank strip.
    return {opt.rect.width(), kRowHeight};
}

void TemplateDelegate::paint(QPainter *p, const QStyleOptionViewItem &opt, const QModelIndex &index) const
{
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const QRect r = opt.rect;
    // With nothing hovered m_hoverRow is -1, which no row equals.
    const bool rowHover = index.row() == m_hoverRow;
    if (rowHover) {
        p->setPen(Qt::NoPen);
        p->setBrush(withAlphaF(Vexo::bg2, 0.9));
        p->drawRoundedRect(QRectF(r).adjusted(0, 2, 0, -2), 8, 8);
    }
    const QRect icon(r.left() + 6, r.top() + (r.height() - 20) / 2, 20, 20);
    p->setFont(iconFont(18));
    p->setPen(Vexo::purpleHi);
    p->drawText(icon, Qt::AlignCenter, glyphText(templateKindIcon(index.data(TemplateListModel::KindRole).toString())));

    const QRect use = partRect(r, Part::use);
    const QFont nameFont = vFont(13);
    p->setFont(nameFont);
    p->setPen(Vexo::text);
    const int nameLeft = icon.right() + 11;
    // In a row 400 wide with "Use" at 296, the icon's last pixel is 25, the name starts at 36 and
    // gets 296 - 8 - 36 = 252 pixels. A very narrow row would come out negative, hence the floor
    // of 0.
    const int nameW = qMax(0, use.left() - 8 - nameLeft);
    p->drawText(QRect(nameLeft, r.top(), nameW, r.height()), Qt::AlignVCenter | Qt::AlignLeft,
                QFontMetrics(nameFont).elidedText(index.data().toString(), Qt::ElideRight, nameW));

    for (Part part : {Part::use, Part::edit, Part::remove}) {
        const QRect b = partRect(r, part);
        // Both tests are needed: m_hoverPart alone would light up the same button in every row.
        const bool hovered = rowHover && m_hoverPart == part;
        if (hovered) {
            p->setPen(Qt::NoPen);
            p->setBrush(withAlphaF(Vexo::purple, 0.18));
            if (part == Part::use)
                p->drawRoundedRect(QRectF(b), 8, 8);
            else
                p->drawEllipse(QRectF(b).adjusted(2, 2, -2, -2));
        }
        if (part == Part::use) {
            p->setFont(useFont());
            p->setPen(Vexo::purpleHi);
            p->drawText(b, Qt::AlignCenter, QStringLiteral("Use"));
        } else {
            p->setFont(iconFont(17));
            p->setPen(hovered ? Vexo::text : Vexo::muted);
            p->drawText(b, Qt::AlignCenter,
                        glyphText(part == Part::edit ? QStringLiteral("edit") : QStringLiteral("close")));
        }
    }
    p->restore();
}

TemplateListView::TemplateListView(QWidget *parent)
    : PaintedList(parent, Pointer::own), m_model(new TemplateListModel(this)), m_delegate(new TemplateDelegate(this))
{
    setObjectName(QStringLiteral("templateList"));
    setModel(m_model);
    setItemDelegate(m_delegate);
    setFocusPolicy(Qt::NoFocus);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setResizeMode(QListView::Adjust);
    // paint() reads the colours afresh each time, so a repaint is enough to follow a theme change.
    onTheme(this, [this] { viewport()->update(); });
    fitHeight();
}

void TemplateListView::setRows(const QList<TemplateItem> &rows)
{
    m_model->setRows(rows);
    // The old row number may now belong to another template or to none, so the highlight goes
    // until the pointer moves again.
    m_delegate->setHover(-1, TemplateDelegate::none);
    fitHeight();
}

void TemplateListView::fitHeight()
{
    // As tall as all rows: the page scrolls, never the list.
    setFixedHeight(m_model->rowCount() * TemplateDelegate::kRowHeight);
}

// Goes through the same geometry as painting and hit testing, so a click at the centre of the
// result reaches that button.
QRect TemplateListView::partRect(int row, TemplateDelegate::Part part) const
{
    return TemplateDelegate::partRect(visualRect(m_model->index(row)), part);
}

void TemplateListView::mouseMoveEvent(QMouseEvent *e)
{
    const QModelIndex i = indexAt(e->position().toPoint());
    const auto part =
        i.isValid() ? TemplateDelegate::partAt(visualRect(i), e->position().toPoint()) : TemplateDelegate::none;
    m_delegate->setHover(i.isValid() ? i.row() : -1, part);
    viewport()->setCursor(part != TemplateDelegate::none ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // Repaints the whole viewport, because the row just left must lose its highlight as well as
    // the new one gaining it.
    viewport()->update();
}

void TemplateListView::leaveEvent(QEvent *e)
{
    QListView::leaveEvent(e);
    m_delegate->setHover(-1, TemplateDelegate::none);
    viewport()->update();
}

void TemplateListView::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton)
        return;
    const QModelIndex i = indexAt(e->position().toPoint());
    if (!i.isValid())
        return;
    // The signals carry a row number, which holds only until the next setRows(); a receiver has to
    // look the template up at once.
    switch (TemplateDelegate::partAt(visualRect(i), e->position().toPoint())) {
    case TemplateDelegate::use:
        Q_EMIT useRequested(i.row());
        break;
    case TemplateDelegate::edit:
        Q_EMIT editRequested(i.row());
        break;
    case TemplateDelegate::remove:
        Q_EMIT deleteRequested(i.row());
        break;
    default:
        break;
    }
}

bool TemplateListView::viewportEvent(QEvent *e)
{
    if (e->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(e);
        const QModelIndex i = indexAt(help->pos());
        const auto part = i.isValid() ? TemplateDelegate::partAt(visualRect(i), help->pos()) : TemplateDelegate::none;
        if (part == TemplateDelegate::edit)
            QToolTip::showText(help->globalPos(), QStringLiteral("Edit"), viewport());
        else if (part == TemplateDelegate::remove)
            QToolTip::showText(help->globalPos(), QStringLiteral("Delete"), viewport());
        else if (i.isValid() && part == TemplateDelegate::none)
            QToolTip::showText(help->globalPos(), i.data().toString(), viewport());
        else
            QToolTip::hideText();
        // Handled here for every part, so the base class does not add a tooltip of its own.
        return true;
    }
    return QListView::viewportEvent(e);
}

void TemplateListView::wheelEvent(QWheelEvent *e)
{
    // The list never scrolls itself; the page takes the wheel.
    e->ignore();
}

} // namespace vexo
