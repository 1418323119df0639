/*
 * Shows the cooking screen's shopping list in a modal that fills the window, and sends each change
 * back to the screen. The dialog keeps no items of its own: m_model holds just texts and ticks,
 * and redraw() builds it anew on shoppingChanged. A click or typed line becomes a small function
 * handed to changeShop(), and the rows are not touched directly. A row number doubles as the
 * item's index, so the model must keep the list's order. Painting and hit testing share tickIn()
 * and removeIn(), which keeps the drawn cross and its click area together.
 */
#include "ui/cooking/shopping_dialog.h"

#include "core/count_text.h"
#include "core/shopping_list.h"
#include "services/error_log.h"
#include "ui/cooking/cooking_data.h"
#include "ui/cooking/cooking_screen.h"
#include "ui/cooking/recipe_card.h"
#include "ui/kit/icons.h"
#include "ui/kit/painted_list.h"
#include "ui/kit/theme.h"
#include "ui/widgets/divider.h"
#include "ui/widgets/icon_button.h"
#include "ui/widgets/role_label.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace vexo {

namespace {

constexpr int kRowHeight = 42, kBox = 18, kCross = 30;

// For a row at 0,0 of 400 x 42 px the centre is y 20, so the box starts at 6,11 and its last pixel
// column is 23.
QRect tickIn(const QRect &row) { return {row.left() + 6, row.center().y() - kBox / 2, kBox, kBox}; }
// In the same row right() is 399, so the cross area starts at 365,5 and is 30 px wide, larger than
// the 18 px glyph centred in it.
QRect removeIn(const QRect &row) { return {row.right() - 4 - kCross, row.center().y() - kCross / 2, kCross, kCross}; }

class ShopDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override { return {200, kRowHeight}; }
    void paint(QPainter *p, const QStyleOptionViewItem &opt, const QModelIndex &index) const override
    {
        const bool on = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
        const QRect row = opt.rect;
        // The painter goes on to the next row, so the pen, brush, font and render hint set here
        // are undone by restore() at the end.
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        if (opt.state & QStyle::State_MouseOver) {
            p->setPen(Qt::NoPen);
            p->setBrush(withAlphaF(Vexo::panel2, 0.6));
            p->drawRoundedRect(QRectF(row).adjusted(0, 1, 0, -1), 8, 8);
        }
        const QRectF box = QRectF(tickIn(row)).adjusted(0.5, 0.5, -0.5, -0.5);
        p->setPen(QPen(on ? Vexo::purple : Vexo::muted, 1.5));
        p->setBrush(on ? Vexo::purple : Qt::transparent);
        p->drawRoundedRect(box, 4, 4);
        if (on) {
            p->setPen(QPen(Vexo::text, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            // The tick's three points are offsets made for the 17 px that remain of the 18 px box
            // after its half-pixel inset; they do not follow kBox.
            p->drawPolyline(QPolygonF(
                {box.topLeft() + QPointF(4, 9), box.topLeft() + QPointF(7.5, 12.5), box.topLeft() + QPointF(13.5, 5)}));
        }
        const QRect cross = removeIn(row);
        QFont f = vFont(14);
        f.setStrikeOut(on);
        // With the 400 px row the text starts at 35 and is 365 - 8 - 23 - 12 = 322 px wide, ending
        // 8 px before the cross. In a very narrow row the width would go negative, hence the floor
        // of 0.
        const QRect text(tickIn(row).right() + 12, row.top(), std::max(0, cross.left() - 8 - tickIn(row).right() - 12),
                         row.height());
        p->setFont(f);
        p->setPen(on ? Vexo::faint : Vexo::text);
        p->drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetrics(f).elidedText(index.data().toString(), Qt::ElideRight, text.width()));
        p->setFont(iconFont(18));
        p->setPen(Vexo::muted);
        p->drawText(cross, Qt::AlignCenter, glyphText(QStringLiteral("close")));
        p->restore();
    }
};

// A tap on a row's box ticks it, on its cross removes it.
class ShopList : public PaintedList {
public:
    std::function<void(int row, bool on)> onTick;
    std::function<void(int row)> onRemove;
    using PaintedList::PaintedList;

protected:
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        PaintedList::mouseReleaseEvent(e);
        const QPoint at = e->position().toPoint();
        const QModelIndex i = indexAt(at);
        if (e->button() != Qt::LeftButton || !i.isValid())
            return;
        const QRect row = visualRect(i);
        // Besides the box, the text ticks the row too. In a 400 px row a click at x below 357
        // ticks, 357 to 364 does nothing, so that a near miss of the cross has no effect, and the
        // cross begins at 365.
        if (removeIn(row).contains(at)) {
            if (onRemove)
                onRemove(i.row());
        } else if (at.x() < removeIn(row).left() - 8 && onTick) {
            // Passes the state that is wanted, the opposite of the one shown, and leaves the model
            // alone; the new tick appears with the next redraw().
            onTick(i.row(), i.data(Qt::CheckStateRole).toInt() != Qt::Checked);
        }
    }
};

} // namespace

ShoppingListDialog::ShoppingListDialog(CookingScreen *screen) : VexoModal(screen), m_screen(screen)
{
    setObjectName(QStringLiteral("shoppingList"));
    setFillWindow(true);
    auto *col = new QVBoxLayout(card());
    col->setContentsMargins(20, 16, 20, 16);
    col->setSpacing(10);
    onTheme(card(), [c = card()] {
        c->setStyleSheet(
            QStringLiteral("QFrame#vexoModalCard { background: %1; border: none; }").arg(cssColor(Vexo::bg)));
    });

    auto *head = new QHBoxLayout;
    head->setSpacing(10);
    head->addWidget(new VIcon(QStringLiteral("shopping_basket"), 24, kCookAccent));
    m_heading = vLabel(QString(), TextRole::titleLarge);
    m_heading->setObjectName(QStringLiteral("shopHeading"));
    // The heading's text no longer sets a minimum width; it takes what the buttons leave.
    m_heading->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    head->addWidget(m_heading, 1);
    m_clearDone = new QPushButton(QStringLiteral("Clear done"));
    m_clearDone->setObjectName(QStringLiteral("clearDoneButton"));
    m_clearAll = new QPushButton(QStringLiteral("Clear all"));
    m_clearAll->setObjectName(QStringLiteral("clearAllButton"));
    for (QPushButton *b : {m_clearDone, m_clearAll}) {
        setButtonKind(b, ButtonKind::text);
        // Needed for the input below: Enter in a line edit also reaches the dialog, which would
        // press an auto-default button and so could clear items while one is being added.
        b->setAutoDefault(false);
        b->setCursor(Qt::PointingHandCursor);
        head->addWidget(b);
    }
    connect(m_clearDone, &QPushButton::clicked, this, &ShoppingListDialog::clearDone);
    connect(m_clearAll, &QPushButton::clicked, this, &ShoppingListDialog::clearAll);
    auto *close = vIconButton(QStringLiteral("close"), 22, QStringLiteral("Close"));
    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    head->addWidget(close);
    col->addLayout(head);
    col->addWidget(vDivider());

    m_input = new QLineEdit;
    m_input->setObjectName(QStringLiteral("shopInput"));
    m_input->setPlaceholderText(QStringLiteral("Add an item (e.g. olive oil)\u2026"));
    m_input->setFont(vFont(13.5));
    m_input->setMinimumHeight(38);
    m_input->addAction(glyphIcon(QStringLiteral("add"), VColor::purpleHi), QLineEdit::LeadingPosition);
    connect(m_input, &QLineEdit::returnPressed, this, &ShoppingListDialog::submit);
    col->addWidget(m_input);

    auto *body = new QWidget;
    auto *stack = new QVBoxLayout(body);
    stack->setContentsMargins(0, 0, 0, 0);
    m_model = new QStandardItemModel(this);
    auto *list = new ShopList(this);
    list->setObjectName(QStringLiteral("shopRows"));
    list->setModel(m_model);
    list->setItemDelegate(new ShopDelegate(list));
    // After the click: the change redraws the rows under it.
    list->onTick = [this](int row, bool on) {
        // Row and state are captured by value since the handler has returned by the time this
        // runs. With the dialog as context, Qt drops the queued call if the dialog is destroyed
        // first.
        QMetaObject::invokeMethod(
            this, [this, row, on] { setTicked(row, on); }, Qt::QueuedConnection);
    };
    list->onRemove = [this](int row) {
        QMetaObject::invokeMethod(
            this, [this, row] { removeItem(row); }, Qt::QueuedConnection);
    };
    m_list = list;
    // The list and the "Empty" label share this space, and redraw() shows one of them at a time.
    stack->addWidget(list, 1);
    m_empty =
        vLabel(QStringLiteral("Empty \u2014 add items above, or use the basket button on a recipe."), TextRole::faint);
    m_empty->setObjectName(QStringLiteral("shopEmpty"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setWordWrap(true);
    stack->addWidget(m_empty, 1);
    col->addWidget(body, 1);

    connect(screen, &CookingScreen::shoppingChanged, this, &ShoppingListDialog::redraw);
    // The signal reports later changes only, so the first fill is done by hand.
    redraw();
}

QStringList ShoppingListDialog::rowTexts() const
{
    QStringList out;
    for (int i = 0; i < m_model->rowCount(); ++i)
        out << m_model->item(i)->text();
    return out;
}

// In the coordinates of the list's viewport, so the result moves as the list scrolls.
QRect ShoppingListDialog::tickRect(int index) const { return tickIn(m_list->visualRect(m_model->index(index, 0))); }

QRect ShoppingListDialog::removeRect(int index) const { return removeIn(m_list->visualRect(m_model->index(index, 0))); }

void ShoppingListDialog::redraw()
{
    // Without a screen there is nothing to read, and the rows stay as they were. The methods that
    // change the list make the same check.
    if (!m_screen)
        return;
    const shopping::Items &items = m_screen->shoppingItems();
    const QString units = m_screen->units();
    m_heading->setText(QStringLiteral("Shopping list \u00B7 ") + groupedCount(shopping::openCount(items)) +
                       QStringLiteral(" to get"));
    // "Clear done" is enabled only when at least one item is ticked, "Clear all" as soon as there
    // is any item.
    bool anyTicked = false;
    for (const QJsonObject &o : items)
        anyTicked = anyTicked || shopping::ticked(o);
    m_clearDone->setEnabled(anyTicked);
    m_clearAll->setEnabled(!items.isEmpty());

    // Only the texts and ticks: the rows are painted.
    m_model->clear();
    // Appended in the order of the items, which makes the row number valid as an index for
    // setTicked() and removeItem().
    for (const QJsonObject &o : items) {
        auto *item = new QStandardItem(shoppingItemText(o, units));
        item->setCheckState(shopping::ticked(o) ? Qt::Checked : Qt::Unchecked);
        m_model->appendRow(item);
    }
    m_list->setVisible(!items.isEmpty());
    m_empty->setVisible(items.isEmpty());
}

void ShoppingListDialog::submit()
{
    // Copied before the field is cleared, and captured by value below. Blank input is ignored and
    // left in the field; other text is passed on untrimmed.
    const QString text = m_input->text();
    if (!m_screen || text.trimmed().isEmpty())
        return;
    m_input->clear();
    runLogged(m_screen->changeShop([text](shopping::Items &items) { shopping::addTyped(items, text); }));
}

void ShoppingListDialog::setTicked(int index, bool on)
{
    // Sends the wanted state and not a toggle, so a repeated call asks for the same result.
    if (m_screen)
        runLogged(m_screen->changeShop([index, on](shopping::Items &items) { shopping::setTicked(items, index, on); }));
}

void ShoppingListDialog::removeItem(int index)
{
    if (m_screen)
        runLogged(m_screen->changeShop([index](shopping::Items &items) { shopping::remove(items, index); }));
}

void ShoppingListDialog::clearDone()
{
    if (m_screen)
        runLogged(m_screen->changeShop([](shopping::Items &items) { shopping::clearDone(items); }));
}

void ShoppingListDialog::clearAll()
{
    // Empties the list at once, open items included, without asking first.
    if (m_screen)
        runLogged(m_screen->changeShop([](shopping::Items &items) { items.clear(); }));
}

} // namespace vexo
