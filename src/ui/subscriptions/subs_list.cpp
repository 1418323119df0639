/*
 * Shows the rows of a subscriptions snapshot as painted cards in a scrolling list. SubsList passes
 * a snapshot and an order to the model and repaints; the delegate asks the model for the row
 * behind an index and paints it in the wide or the narrow layout, reusing a kept picture while its
 * key stays the same. The order holds indices into the snapshot's rows, so the two must belong
 * together and are replaced together. A left click on a card leaves as the delegate's open signal.
 */
#include "ui/subscriptions/subs_list.h"

#include "core/money.h"
#include "ui/kit/framed_box.h"
#include "ui/kit/icons.h"
#include "ui/kit/shaped_text.h"
#include "ui/kit/theme.h"
#include "ui/kit/us_locale.h"
#include "ui/subscriptions/renewal_band.h"
#include "ui/widgets/money_text.h"

#include <QMouseEvent>
#include <QPainter>

namespace vexo {

namespace {

// A small rounded tag; answers its width.
int paintTag(QPainter *p, int x, int centerY, const QString &text, const QColor &fg, const QColor &bg, double px)
{
    const QFont f = vFont(px, QFont::Bold);
    const QFontMetrics fm(f);
    // The 12 is 6 pixels of padding on either side of the text: a text 40 wide gives a tag 52
    // wide.
    const int w = qRound(lineAdvance(f, text)) + 12, h = fm.height() + 2;
    const QRect r(x, centerY - h / 2, w, h);
    p->setPen(Qt::NoPen);
    p->setBrush(bg);
    p->drawRoundedRect(QRectF(r), 6, 6);
    p->setFont(f);
    p->setPen(fg);
    drawShapedLine(*p, r, Qt::AlignHCenter, text);
    return w;
}

// Must give the same width as paintTag, since paintWide uses it to reserve room before anything is
// painted.
int tagWidth(const QString &text, double px) { return qRound(lineAdvance(vFont(px, QFont::Bold), text)) + 12; }

// Tests in the same order as subsMarker, so that the colour belongs to the word shown.
QColor markerColor(const SubRow &r)
{
    if (r.ended)
        return Vexo::faint;
    if (r.sub.willNotRenew)
        return Vexo::warn;
    return r.sub.status == QLatin1String("Cancelled") ? Vexo::err : Vexo::warn;
}
} // namespace

// The first match wins: a subscription that has ended and was also set not to renew reads "ENDED".
// An empty answer means no marker, and paintWide then reserves no room for one.
QString subsMarker(const SubRow &r)
{
    if (r.ended)
        return QStringLiteral("ENDED");
    if (r.sub.willNotRenew)
        return QStringLiteral("WON'T RENEW");
    if (r.sub.status != QLatin1String("Active"))
        return r.sub.status.toUpper();
    return {};
}

void SubsModel::setRows(std::shared_ptr<const SubsSnapshot> snap, QList<int> order)
{
    // The same rows in the same places (a reload after one edit, most of the time): the list
    // keeps its layout and its view repaints (SubsList::setRows); a reset, or a change of the
    // data the model gives, would lay out every row of a long list again. Only rows whose name
    // (the model's data) changed say so.
    if (m_snap && order == m_order) {
        // The span of list positions whose name changed, -1 while there is none. Names changed at
        // positions 3 and 9 announce 3 to 9, the unchanged rows between included.
        int first = -1, last = -1;
        const auto note = [&](int i) {
            first = first < 0 ? i : std::min(first, i);
            last = std::max(last, i);
        };
        if (snap->comparedWithIt(m_snap)) {
            // The load compared the rows already: only those it found changed are looked at.
            for (const int at : snap->changed)
                if (m_snap->rows.at(at).sub.name != snap->rows.at(at).sub.name)
                    if (const qsizetype i = m_order.indexOf(at); i >= 0)
                        note(int(i));
        } else {
            // The snapshot was compared with another one or with none, so each listed row's name
            // is checked here.
            for (int i = 0; i < m_order.size(); ++i) {
                const int at = m_order.at(i);
                if (m_snap->rows.at(at).sub.name != snap->rows.at(at).sub.name)
                    note(i);
            }
        }
        // Replaced before the signal, because views that answer dataChanged read the names back
        // through data().
        m_snap = std::move(snap);
        if (first >= 0)
            Q_EMIT dataChanged(index(first), index(last));
        return;
    }
    // Snapshot and order both change inside the reset, so no view sees the new order over the old
    // rows.
    beginResetModel();
    m_snap = std::move(snap);
    m_order = std::move(order);
    endResetModel();
}

int SubsModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_order.size()); }

QVariant SubsModel::data(const QModelIndex &index, int role) const
{
    // Before the first setRows the order is empty, so this check also keeps rowAt from reaching a
    // null snapshot.
    if (!index.isValid() || index.row() >= m_order.size())
        return {};
    const SubRow &r = rowAt(index.row());
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return r.sub.name;
    return {};
}

QSize SubsDelegate::sizeHint(const QStyleOptionViewItem &opt, const QModelIndex &) const
{
    // The gap below a card is part of the item: 52 + 7 = 59 pixels wide layout, 58 + 7 = 65
    // narrow.
    return {opt.rect.width(), (m_narrow ? kNarrowHeight : kWideHeight) + kGap};
}

void SubsDelegate::paint(QPainter *p, const QStyleOptionViewItem &opt, const QModelIndex &index) const
{
    const auto *model = qobject_cast<const SubsModel *>(index.model());
    if (!model)
        return;
    const SubRow &r = model->rowAt(index.row());
    const bool hovered = opt.state & QStyle::State_MouseOver;
    // A row is painted again only when what it shows changed; the others come from their pictures.
    // The key names all that paintRow reads (as subsLookAlike compares it), beside the window's state.
    const QChar sep(0x1f);
    // Seventeen digits keep any two different amounts apart. -1 and -99999 stand for a missing
    // date and a missing day count. The hidden-money switch and the currency are in the key
    // because they alter the text while the row stays the same. Texts are appended rather than
    // passed to arg(), so a "%1" in a name is not taken for a placeholder, and the separator keeps
    // neighbouring texts from running together.
    const QString key = QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9 ")
                            .arg(int(m_narrow))
                            .arg(int(hovered))
                            .arg(int(r.active))
                            .arg(int(r.ended))
                            .arg(r.next ? r.next->toJulianDay() : -1)
                            .arg(r.daysLeft.value_or(-99999))
                            .arg(r.monthly, 0, 'g', 17)
                            .arg(int(Money::isHidden()))
                            .arg(r.sub.price, 0, 'g', 17) +
                        QString::number(int(r.sub.willNotRenew)) + sep + Money::active().code + sep + r.sub.status +
                        sep + r.sub.cycle + sep + r.sub.category + sep + r.sub.name;
    if (m_kept.drawItem(*p, opt, Vexo::bg, key,
                        [&](QPainter &q, const QRect &rect) { paintRow(&q, rect, r, hovered); }))
        return;
    // Reached when drawItem did not draw the row: it is painted directly, without a kept picture.
    paintRow(p, opt.rect, r, hovered);
}

void SubsDelegate::paintRow(QPainter *p, const QRect &rect, const SubRow &r, bool hovered) const
{
    // Saved and restored here, so the two layouts may change font and pen, and paintWide may
    // return early, without cleaning up.
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const QRect card(rect.left(), rect.top(), rect.width(), m_narrow ? kNarrowHeight : kWideHeight);
    paintFramedBox(*p, card, 10, hovered ? Vexo::panel2 : Vexo::panel, withAlphaF(Vexo::line, 0.6));
    if (m_narrow)
        paintNarrow(p, card, r);
    else
        paintWide(p, card, r);
    p->restore();
}

void SubsDelegate::paintWide(QPainter *p, const QRect &card, const SubRow &r) const
{
    const bool inactive = !r.active;
    const int left = card.left() + 14, right = card.right() - 14;
    // With 600 pixels between left and right a share is 50, and the columns start at 0, 200, 250,
    // 350 and 450 from the left edge.
    const double unit = double(right - left) / 12.0; // shares 4, 1, 2, 2, 3
    const int cy = card.center().y();
    const QColor main = inactive ? Vexo::faint : Vexo::text;

    // Name, category tag and marker.
    const int nameCol = int(unit * 4) - 10;
    const QString marker = subsMarker(r);
    // Room for the tags is set aside first and the name is shortened to what remains. The category
    // may take at most a third of the column, 63 of 190, plus a space of 6.
    int extras = 0;
    if (!r.sub.category.isEmpty())
        extras += std::min(tagWidth(r.sub.category, 9.5), nameCol / 3) + 6;
    if (!marker.isEmpty())
        extras += tagWidth(marker, 9) + 6;
    QFont name = vFont(13.5, QFont::Bold);
    name.setStrikeOut(r.sub.status == QLatin1String("Cancelled"));
    const QFontMetrics nm(name);
    // The name gets at least 24 pixels: with 190 for the column and 170 for the tags, the 20 left
    // over are raised to 24.
    const QString nameText = elidedLine(name, r.sub.name, std::max(24, nameCol - extras));
    p->setFont(name);
    p->setPen(main);
    const int nameW = qRound(lineAdvance(name, nameText));
    drawShapedLine(*p, QRect(left, card.top(), nameW + 2, card.height()), Qt::AlignLeft, nameText);
    int x = left + nameW + 8;
    if (!r.sub.category.isEmpty()) {
        const int maxW = nameCol / 3;
        // Less the 12 of padding that paintTag adds: for a limit of 63 the text gets 51, and the
        // tag stays within 63.
        const QString cat = elidedLine(vFont(9.5, QFont::Bold), r.sub.category, maxW - 12);
        x += paintTag(p, x, cy, cat, Vexo::muted, withAlphaF(Vexo::line, 0.7), 9.5) + 6;
    }
    if (!marker.isEmpty()) {
        const QColor mc = markerColor(r);
        // Three looks: plain text once ended, a filled tag when it will not renew, a tinted tag
        // for any other status.
        if (r.ended) {
            p->setFont(vFont(9, QFont::Bold));
            p->setPen(mc);
            drawShapedLine(*p, QRect(x, card.top(), tagWidth(marker, 9), card.height()), Qt::AlignLeft, marker);
        } else if (r.sub.willNotRenew) {
            paintTag(p, x, cy, marker, Vexo::bg, mc, 9);
        } else {
            paintTag(p, x, cy, marker, mc, withAlphaF(mc, 0.15), 9);
        }
    }

    // Cycle.
    int cx = left + int(unit * 4);
    const bool yearly = r.sub.yearly();
    p->setFont(iconFont(15));
    p->setPen(yearly ? Vexo::lilac : Vexo::faint);
    drawShapedLine(*p, QRect(cx, card.top(), 18, card.height()), Qt::AlignHCenter,
                   glyphText(yearly ? QStringLiteral("event") : QStringLiteral("repeat")));
    const QFont small = vFont(11.5);
    p->setFont(small);
    const QFontMetrics sm(small);
    drawShapedLine(*p, QRect(cx + 20, card.top(), int(unit) - 22, card.height()), Qt::AlignLeft,
                   elidedLine(small, r.sub.cycle, int(unit) - 22));

    // Price per cycle and per month.
    cx = left + int(unit * 5);
    const QFont price = vFont(13, QFont::DemiBold);
    p->setFont(price);
    p->setPen(main);
    const QString priceText =
        Money::fmt(r.sub.price) + QStringLiteral(" / ") + (yearly ? QStringLiteral("yr") : QStringLiteral("mo"));
    const int priceW = int(unit * 2) - 8;
    paintMoneyText(p, QRect(cx, card.top(), priceW, card.height()), priceText, Qt::AlignLeft | Qt::AlignVCenter);
    cx = left + int(unit * 7);
    p->setFont(small);
    p->setPen(Vexo::muted);
    paintMoneyText(p, QRect(cx, card.top(), priceW, card.height()), Money::fmt(r.monthly) + QStringLiteral(" / mo"),
                   Qt::AlignLeft | Qt::AlignVCenter);

    // Next payment.
    cx = left + int(unit * 9);
    const int nextW = right - cx;
    // Drawn in the small font set for the monthly price above. An active row gets here when it has
    // no next payment date.
    if (!r.next) {
        p->setPen(Vexo::faint);
        p->drawText(QRect(cx, card.top(), nextW, card.height()), Qt::AlignLeft | Qt::AlignVCenter,
                    inactive ? QStringLiteral("\u2014") : QStringLiteral("no start date"));
        return;
    }
    const QString date = dayText(*r.next);
    p->setPen(Vexo::muted);
    // The date is cut to the column if need be, and the chip is painted only if it fits whole. In
    // a column of 150, a date of 90 and a chip of 44 take 142 with the space of 8 and fit; a chip
    // of 60 would need 158 and is dropped.
    const int dateW = std::min(qRound(lineAdvance(small, date)) + 2, nextW);
    drawShapedLine(*p, QRect(cx, card.top(), dateW, card.height()), Qt::AlignLeft, elidedLine(small, date, dateW));
    if (r.daysLeft) {
        const QColor dc = Vexo::color(subsDueColor(*r.daysLeft));
        const QString chip = subsRowDue(*r.daysLeft);
        if (cx + dateW + 8 + tagWidth(chip, 10) <= right)
            paintTag(p, cx + dateW + 8, cy, chip, dc, withAlphaF(dc, 0.16), 10);
    }
}

void SubsDelegate::paintNarrow(QPainter *p, const QRect &card, const SubRow &r) const
{
    const bool inactive = !r.active;
    const QColor main = inactive ? Vexo::faint : Vexo::text;
    // Shared by the second line and the days left under the price, so both carry the due colour.
    const QColor second = inactive ? Vexo::faint : (r.daysLeft ? Vexo::color(subsDueColor(*r.daysLeft)) : Vexo::muted);
    const int left = card.left() + 14, right = card.right() - 12;
    const QFont price = vFont(14, QFont::ExtraBold);
    const QFontMetrics pm(price);
    const QString priceText = Money::fmt(r.sub.price);
    // The price takes at most half the width and the name the rest, less 10. Of 300 pixels, a
    // price of 80 leaves 210 for the name; a price of 200 is held to 150 and leaves 140.
    const int priceW = std::min(pm.horizontalAdvance(priceText) + 2, (right - left) / 2);
    const int textW = std::max(20, right - priceW - 10 - left);

    QFont name = vFont(13.5, QFont::Bold);
    name.setStrikeOut(r.sub.status == QLatin1String("Cancelled"));
    const QFontMetrics nm(name);
    p->setFont(name);
    p->setPen(main);
    p->drawText(QRect(left, card.top() + 9, textW, nm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                nm.elidedText(r.sub.name, Qt::ElideRight, textW));
    const QFont small = vFont(11);
    const QFontMetrics sm(small);
    p->setFont(small);
    p->setPen(second);
    // The name starts at 9 and this line at 11 plus the name's height, so 2 pixels part them.
    p->drawText(QRect(left, card.top() + 11 + nm.height(), textW, sm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                sm.elidedText(subsMobileLine(r), Qt::ElideRight, textW));

    p->setFont(price);
    p->setPen(main);
    paintMoneyText(p, QRect(right - priceW, card.top() + 8, priceW, pm.height()), priceText,
                   Qt::AlignRight | Qt::AlignVCenter);
    if (r.active && r.daysLeft) {
        p->setFont(small);
        p->setPen(second);
        // Reaches 20 pixels further left than the price, since "in 12d" can be wider than a short
        // price.
        p->drawText(QRect(right - priceW - 20, card.top() + 10 + pm.height(), priceW + 20, sm.height()),
                    Qt::AlignRight | Qt::AlignVCenter, subsMobileDue(*r.daysLeft));
    }
}

bool SubsDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &opt,
                               const QModelIndex &index)
{
    // A left release is consumed even in the gap under the card, where it opens nothing. Other
    // buttons are reported as not handled, and other events go to the base class.
    if (event->type() == QEvent::MouseButtonRelease) {
        auto *me = static_cast<QMouseEvent *>(event);
        if (me->button() != Qt::LeftButton)
            return false;
        const int h = m_narrow ? kNarrowHeight : kWideHeight;
        // For a wide row whose top is at 100, a release at up to 152 opens it; 153 to 158 is gap.
        if (me->position().toPoint().y() <= opt.rect.top() + h)
            Q_EMIT open(index);
        return true;
    }
    return QStyledItemDelegate::editorEvent(event, model, opt, index);
}

SubsList::SubsList(QWidget *parent) : PaintedList(parent, Pointer::own)
{
    // Both are children of the list and go with it; setModel and setItemDelegate take no
    // ownership.
    m_model = new SubsModel(this);
    m_delegate = new SubsDelegate(this);
    setModel(m_model);
    setItemDelegate(m_delegate);
    viewport()->setCursor(Qt::PointingHandCursor);
}

void SubsList::setRows(std::shared_ptr<const SubsSnapshot> snap, QList<int> order)
{
    m_model->setRows(std::move(snap), std::move(order));
    // The model announces only changed names, so a new price or due date reaches the screen
    // through this repaint. Rows whose key is unchanged can still come from their pictures.
    viewport()->update();
}

void SubsList::setNarrow(bool narrow)
{
    // Setting the same layout again costs nothing, which matters for a long list, as a real change
    // lays out every row.
    if (narrow == m_delegate->narrow())
        return;
    m_delegate->setNarrow(narrow);
    // sizeHint now answers another height, and the view would keep the old row positions without a
    // new layout.
    scheduleDelayedItemsLayout();
}

} // namespace vexo
