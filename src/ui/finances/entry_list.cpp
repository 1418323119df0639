/*
 * Shows finance entries as painted cards and turns mouse clicks on them into signals. The list
 * owns a flat model and a delegate; replacing the entries resets the model, and the delegate then
 * reads whole entries straight from it rather than through data roles. Painting, clicks and
 * tooltips all take the invoice icon's place from the same two geometry helpers, so the icon
 * reacts exactly where it is drawn. Finished rows are kept as pictures under a key that describes
 * what they show.
 */
#include "ui/finances/entry_list.h"

#include "core/money.h"
#include "ui/finances/finances_keys.h"
#include "ui/kit/framed_box.h"
#include "ui/kit/icons.h"
#include "ui/kit/theme.h"
#include "ui/kit/tone_color.h"
#include "ui/widgets/money_text.h"

#include <QHelpEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

namespace vexo {

QString finEntrySubtitle(const FinEntry &e)
{
    QString s = e.kind;
    if (!e.category.isEmpty())
        s += QStringLiteral(" · ") + e.category;
    // English month names whatever the system language, to match the English words around them;
    // the year is left out.
    return s + QStringLiteral(" · ") + QLocale(QLocale::English).toString(e.date.date(), QStringLiteral("d MMM"));
}

QString finEntryAmountText(const FinEntry &e)
{
    // The sign comes from the kind, not from the number: every kind but Income gets the minus sign
    // U+2212.
    return (e.kind == fin::kIncome ? QStringLiteral("+") : QStringLiteral("\u2212")) + Money::fmt(e.amount, 2);
}

void FinEntryModel::setEntries(QList<FinEntry> entries)
{
    // The reset makes attached views drop their selection and indexes, so an index taken before
    // this call must not be used after it.
    beginResetModel();
    m_entries = std::move(entries);
    endResetModel();
}

// A flat list: a valid parent is an entry, and entries have no children.
int FinEntryModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_entries.size()); }

QVariant FinEntryModel::data(const QModelIndex &index, int role) const
{
    // A row past the end gives an empty value here; entryAt() has no such check, so its callers
    // need a valid row.
    if (!index.isValid() || index.row() >= m_entries.size())
        return {};
    const FinEntry &e = m_entries.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return e.title;
    case Qt::ToolTipRole:
        return e.invoicePath.isEmpty() ? QVariant() : QVariant(QStringLiteral("Open invoice"));
    // The cards are painted, not built from widgets, so a screen reader gets the row's words from
    // this role.
    case Qt::AccessibleTextRole:
        return e.title + QStringLiteral(", ") + finEntrySubtitle(e) + QStringLiteral(", ") + finEntryAmountText(e);
    default:
        return {};
    }
}

QSize FinEntryDelegate::sizeHint(const QStyleOptionViewItem &opt, const QModelIndex &) const
{
    // 52 + 7 = 59 high: the gap belongs to the row, below its card, which is why painting and
    // clicks both have to leave it out.
    return {opt.rect.width(), kCardHeight + kGap};
}

namespace {
// Measuring and painting must use the same font, or the column width would not fit the text drawn
// in it.
QFont amountFont() { return vFont(14, QFont::ExtraBold); }
} // namespace

int FinEntryDelegate::amountWidth(const FinEntry &e, int rowWidth)
{
    // At least 130; wider for a long amount, leaving the title some room; an amount that is
    // still too wide is drawn smaller, never cut.
    const int whole = QFontMetrics(amountFont()).horizontalAdvance(finEntryAmountText(e)) + 4;
    // The cap subtracts the left inset 26, right margin 14, gap 8 and 90 for the title. In a row
    // 400 wide it is 262: a text needing 180 gets 180, one needing 300 gets 262. In a row 250 wide
    // the cap is 112, so the minimum of 130 wins.
    return std::max(kAmountWidth, std::min(whole, rowWidth - 26 - 14 - 8 - 90));
}

// Takes the full row, gap included, and centres a 22 px square on the card alone: (52 - 22) / 2 =
// 15 below the top.
QRect FinEntryDelegate::invoiceRect(const QRect &row, const FinEntry &e)
{
    // Left of the amount column.
    return QRect(row.right() - 14 - amountWidth(e, row.width()) - 8 - 22, row.top() + (kCardHeight - 22) / 2, 22, 22);
}

void FinEntryDelegate::paint(QPainter *p, const QStyleOptionViewItem &opt, const QModelIndex &index) const
{
    // Entries are read directly, so a row of any other model type is left unpainted.
    const auto *model = qobject_cast<const FinEntryModel *>(index.model());
    if (!model)
        return;
    const FinEntry &e = model->entryAt(index.row());
    const bool hovered = opt.state & QStyle::State_MouseOver;
    // A row is painted again only when what it shows changed; the others come from their pictures.
    const QString key =
        QStringLiteral("%1 %2 %3 ").arg(int(hovered)).arg(Money::active().code).arg(int(Money::isHidden())) +
        rowPictureKey(e.toRow());
    // The key has to cover everything paintRow() shows, or an outdated picture would be reused.
    // Currency and the hidden flag are in it because they change the amount's text while the entry
    // stays the same. If no picture could be drawn, the row is painted directly below.
    if (m_kept.drawItem(*p, opt, Vexo::bg, key, [&](QPainter &q, const QRect &r) { paintRow(&q, r, e, hovered); }))
        return;
    paintRow(p, opt.rect, e, hovered);
}

void FinEntryDelegate::paintRow(QPainter *p, const QRect &rect, const FinEntry &e, bool hovered) const
{
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const QRect card(rect.left(), rect.top(), rect.width(), kCardHeight);
    QColor outline = Vexo::line;
    outline.setAlphaF(0.6);
    QColor fill = Vexo::panel;
    if (hovered)
        fill = Vexo::panel2;
    paintFramedBox(*p, card, 10, fill, outline);

    const QColor kc = toneQColor(FinEntry::kindColor(e.kind));
    p->setPen(Qt::NoPen);
    p->setBrush(kc);
    // The centre of a 52 px card rounds down to 25, so the bar runs from 13 to 39 and leaves 13 px
    // above and below.
    p->drawRoundedRect(QRectF(card.left() + 12, card.center().y() - 12, 4, 26), 2, 2);

    const int amountW = amountWidth(e, card.width());
    const QRect amountRect(card.right() - 14 - amountW, card.top(), amountW, card.height());
    int textRight = amountRect.left() - 8;
    if (!e.invoicePath.isEmpty()) {
        // Needs the same row rectangle and width that editorEvent() and helpEvent() pass, or the
        // icon and its click area would drift apart.
        const QRect ir = invoiceRect(rect, e);
        p->setFont(iconFont(15));
        p->setPen(Vexo::purpleHi);
        p->drawText(ir, Qt::AlignCenter, glyphText(QStringLiteral("attach_file")));
        textRight = ir.left() - 6;
    }
    const int textLeft = card.left() + 26;
    // Keeps the width positive in a very narrow row, where the amount column could reach past the
    // text's left edge.
    const int textW = std::max(10, textRight - textLeft);
    QFont title = vFont(13, QFont::DemiBold);
    p->setFont(title);
    p->setPen(Vexo::text);
    const QFontMetrics fm(title);
    p->drawText(QRect(textLeft, card.top() + 9, textW, fm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                fm.elidedText(e.title, Qt::ElideRight, textW));
    QFont sub = vFont(10.5);
    p->setFont(sub);
    p->setPen(Vexo::faint);
    const QFontMetrics sm(sub);
    // Starts 2 px below the title's line, so it moves down with the height of the title font.
    p->drawText(QRect(textLeft, card.top() + 11 + fm.height(), textW, sm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                sm.elidedText(finEntrySubtitle(e), Qt::ElideRight, textW));

    p->setFont(amountFont());
    p->setPen(kc);
    paintMoneyText(p, amountRect, finEntryAmountText(e), Qt::AlignRight | Qt::AlignVCenter);
    p->restore();
}

// Acts on the release of the left button: on the invoice icon it asks for the invoice, elsewhere
// on the card for the entry. Releases of other buttons are reported as not handled, and all other
// events go to the base class.
bool FinEntryDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &opt,
                                   const QModelIndex &index)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        auto *me = static_cast<QMouseEvent *>(event);
        if (me->button() != Qt::LeftButton)
            return false;
        const auto *m = qobject_cast<const FinEntryModel *>(model);
        const QPoint pos = me->position().toPoint();
        if (pos.y() > opt.rect.top() + kCardHeight)
            return true; // the gap between cards
        if (m && !m->entryAt(index.row()).invoicePath.isEmpty() &&
            invoiceRect(opt.rect, m->entryAt(index.row())).contains(pos))
            Q_EMIT openInvoice(index);
        else
            Q_EMIT openEntry(index);
        return true;
    }
    return QStyledItemDelegate::editorEvent(event, model, opt, index);
}

// Shows the tip only over the icon and hides it over the rest of the row. It returns true in both
// cases and never asks the base class, so the model's tooltip role does not appear across the
// whole card.
bool FinEntryDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &opt,
                                 const QModelIndex &index)
{
    const auto *m = qobject_cast<const FinEntryModel *>(index.model());
    if (m && !m->entryAt(index.row()).invoicePath.isEmpty() &&
        invoiceRect(opt.rect, m->entryAt(index.row())).contains(event->pos())) {
        QToolTip::showText(event->globalPos(), QStringLiteral("Open invoice"), view);
        return true;
    }
    QToolTip::hideText();
    return true;
}

FinEntryList::FinEntryList(QWidget *parent) : PaintedList(parent, Pointer::own)
{
    // Both are children of the list, because setModel() and setItemDelegate() do not take
    // ownership.
    m_model = new FinEntryModel(this);
    m_delegate = new FinEntryDelegate(this);
    setModel(m_model);
    setItemDelegate(m_delegate);
    viewport()->setCursor(Qt::PointingHandCursor);
}

} // namespace vexo
