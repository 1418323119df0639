/*
 * Lists the stored chats as painted rows, or shows a notice in their place when there are none.
 * setChats() turns each summary into a finished item, ChatsModel holds the items, and the delegate
 * draws them without a widget per row. The age texts are worked out at that moment and stand until
 * the next setChats(). A tap goes from ChatList to a lambda, which emits openRequested() or
 * deleteRequested() from the event loop. Painting, hit test and binRect() share binIn(), so the
 * bin reacts exactly where it is drawn.
 */
#include "ui/assistant/chat_history_list.h"

#include "ui/assistant/assistant_text.h"
#include "ui/kit/icons.h"
#include "ui/kit/painted_list.h"
#include "ui/kit/theme.h"
#include "ui/widgets/role_label.h"

#include <QAbstractListModel>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace vexo {

// The chats as the list shows them: title, line and whether it is the open one.
class ChatsModel : public QAbstractListModel {
public:
    struct Item {
        ChatSummary chat;
        QString title, line;
        bool current = false;
    };
    using QAbstractListModel::QAbstractListModel;
    // Replaces the whole content as a model reset, so indexes that a view or caller held before
    // are no longer valid.
    void setItems(QList<Item> items)
    {
        beginResetModel();
        m_items = std::move(items);
        endResetModel();
    }
    // The list is flat: a valid parent is a row, and rows have no children.
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_items.size()); }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= m_items.size())
            return {};
        // Serves just the joined text for display and accessibility. The delegate does not go
        // through data(); it takes title and line separately from item().
        const Item &it = m_items[index.row()];
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
            return it.title + QStringLiteral(" | ") + it.line;
        return {};
    }
    // `row` must lie within the list, as at() does not accept an index outside it.
    const Item &item(int row) const { return m_items.at(row); }

private:
    QList<Item> m_items;
};

namespace {

constexpr int kRowHeight = 64, kRowGap = 6, kBinSize = 32;

QRect binIn(const QRect &row)
{
    // A row's rectangle includes the gap below its card, so the bin is centred in the card alone.
    // For a row of 300 by 64 at (0, 0) the card is 58 high, with right() 299 and center().y() 28,
    // which puts the bin at x 299 - 6 - 32 = 261 and y 28 - 16 = 12.
    const QRect card = row.adjusted(0, 0, 0, -kRowGap);
    return {card.right() - 6 - kBinSize, card.center().y() - kBinSize / 2, kBinSize, kBinSize};
}

class ChatDelegate : public QStyledItemDelegate {
public:
    ChatDelegate(ChatsModel *model, QObject *parent) : QStyledItemDelegate(parent), m_model(model) {}

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override { return {200, kRowHeight}; }

    void paint(QPainter *p, const QStyleOptionViewItem &opt, const QModelIndex &index) const override
    {
        // Looks the item up by row number, so the view must show this very model; a sorting or
        // filtering proxy in between would mix up the rows.
        const ChatsModel::Item &it = m_model->item(index.row());
        const QRect card = opt.rect.adjusted(0, 0, 0, -kRowGap);
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(card), 12, 12);
        const bool hover = opt.state & QStyle::State_MouseOver;
        // The open chat keeps its tint under the mouse; hovering strengthens the fill of the other
        // cards.
        p->fillPath(path, it.current ? withAlphaF(Vexo::purpleHi, 0.12) : withAlphaF(Vexo::panel, hover ? 0.8 : 0.5));
        const QRect bin = binIn(opt.rect);
        // The text stops 8 pixels before the bin. In a card 300 wide starting at 0 the bin is at
        // 261, leaving 261 - 8 - 14 = 239 pixels; a very narrow card gives 0, not a negative
        // width.
        const QRect text(card.left() + 14, card.top() + 10, std::max(0, bin.left() - 8 - card.left() - 14),
                         card.height() - 20);
        const QFont titleFont = vFont(14, QFont::Bold);
        const QFont lineFont = vFont(12);
        const int titleH = QFontMetrics(titleFont).height();
        p->setFont(titleFont);
        p->setPen(it.current ? Vexo::purpleHi : Vexo::text);
        p->drawText(QRect(text.left(), text.top(), text.width(), titleH), Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetrics(titleFont).elidedText(it.title, Qt::ElideRight, text.width()));
        p->setFont(lineFont);
        p->setPen(Vexo::muted);
        p->drawText(QRect(text.left(), text.top() + titleH + 2, text.width(), QFontMetrics(lineFont).height()),
                    Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetrics(lineFont).elidedText(it.line, Qt::ElideRight, text.width()));
        p->setFont(iconFont(18));
        p->setPen(Vexo::muted);
        p->drawText(bin, Qt::AlignCenter, glyphText(QStringLiteral("delete_outline")));
        p->restore();
    }

private:
    ChatsModel *m_model;
};

// Taps report their row and whether they hit the bin.
class ChatList : public PaintedList {
public:
    std::function<void(int row, bool onBin)> onTap;
    using PaintedList::PaintedList;

protected:
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        // The row is looked up before the base class handles the release, so the tap counts for
        // what was under the pointer at that time.
        const QModelIndex i = indexAt(e->position().toPoint());
        PaintedList::mouseReleaseEvent(e);
        if (e->button() == Qt::LeftButton && i.isValid() && onTap)
            onTap(i.row(), binIn(visualRect(i)).contains(e->position().toPoint()));
    }
};

} // namespace

ChatHistoryList::ChatHistoryList(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("chatHistory"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);

    // The notice and the list share the column with equal stretch; setChats() shows one and hides
    // the other.
    m_empty = new QWidget;
    auto *ev = new QVBoxLayout(m_empty);
    ev->setAlignment(Qt::AlignCenter);
    ev->setSpacing(8);
    auto *icon = new VIcon(QStringLiteral("history"), 40, VColor::faint);
    ev->addWidget(icon, 0, Qt::AlignHCenter);
    auto *title = vLabel(kNoChatsTitle, TextRole::titleMedium);
    title->setObjectName(QStringLiteral("noChatsTitle"));
    title->setAlignment(Qt::AlignCenter);
    ev->addWidget(title);
    auto *body = vLabel(kNoChatsBody, TextRole::muted);
    body->setAlignment(Qt::AlignCenter);
    body->setWordWrap(true);
    ev->addWidget(body);
    col->addWidget(m_empty, 1);

    m_model = new ChatsModel(this);
    auto *list = new ChatList(this);
    list->setObjectName(QStringLiteral("chatRows"));
    list->setModel(m_model);
    list->setItemDelegate(new ChatDelegate(m_model, list));
    list->onTap = [this](int row, bool onBin) {
        // The chat is copied now, because by the time the queued call runs the row may hold
        // another chat or be gone. With this widget as the call's context, the call is dropped if
        // the widget is destroyed first.
        const ChatSummary chat = m_model->item(row).chat;
        // After the click is done: opening or deleting may reset this list.
        QMetaObject::invokeMethod(
            this,
            [this, chat, onBin] {
                if (onBin)
                    emit deleteRequested(chat);
                else
                    emit openRequested(chat);
            },
            Qt::QueuedConnection);
    };
    m_list = list;
    col->addWidget(list, 1);
    onTheme(this, [this] { m_list->setStyleSheet(QStringLiteral("QListView { background: transparent; }")); });
}

void ChatHistoryList::setChats(const QList<ChatSummary> &chats, std::optional<qint64> current, const QDateTime &now)
{
    QList<ChatsModel::Item> items;
    items.reserve(chats.size());
    // The fallback title is for display: the summary kept in the item, and later emitted, still
    // has its empty title. With no open chat `current` is empty, and it is tested before it is
    // read, so no row is marked.
    for (const ChatSummary &chat : chats)
        items.append({chat, chat.title.isEmpty() ? kUntitledChat : chat.title,
                      chatLine(chat.n, chatAgo(chat.updatedAt, now)), current && *current == chat.id});
    m_model->setItems(std::move(items));
    m_empty->setVisible(chats.isEmpty());
    m_list->setVisible(!chats.isEmpty());
}

// The rectangle follows the scroll position, so it holds until the list is next scrolled or laid
// out.
QRect ChatHistoryList::binRect(int row) const { return binIn(m_list->visualRect(m_model->index(row, 0))); }

QStringList ChatHistoryList::rowTexts() const
{
    QStringList out;
    for (int i = 0; i < m_model->rowCount(); ++i)
        out << m_model->data(m_model->index(i, 0), Qt::DisplayRole).toString();
    return out;
}

} // namespace vexo
