#include "ui/assistant/chat_history_list.h"

#include "ui/assistant/assistant_text.h"
#include "ui/icons.h"
#include "ui/theme.h"
#include "ui/widgets/clamped_text.h"
#include "ui/widgets/vexo_widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace vexo {

namespace {

class ChatRow : public QWidget {
public:
    ChatRow(bool current, std::function<void()> onTap) : m_current(current), m_onTap(std::move(onTap))
    {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 12, 12);
        p.fillPath(path, m_current ? withAlphaF(Vexo::purpleHi, 0.12) : withAlphaF(Vexo::panel, 0.5));
    }
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
            m_onTap();
    }

private:
    bool m_current;
    std::function<void()> m_onTap;
};

} // namespace

ChatHistoryList::ChatHistoryList(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("chatHistory"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);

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

    m_scroll = new QScrollArea;
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *inner = new QWidget;
    inner->setObjectName(QStringLiteral("chatRows"));
    m_rows = new QVBoxLayout(inner);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(6);
    m_scroll->setWidget(inner);
    col->addWidget(m_scroll, 1);
    onTheme(this, [this, inner] {
        m_scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
        inner->setStyleSheet(QStringLiteral("QWidget#chatRows { background: transparent; }"));
    });
}

void ChatHistoryList::setChats(const QList<ChatSummary> &chats, std::optional<qint64> current, const QDateTime &now)
{
    while (QLayoutItem *item = m_rows->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            // A row may be the one whose tap led here: it goes after the event is done.
            w->setProperty("gone", true);
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    m_empty->setVisible(chats.isEmpty());
    m_scroll->setVisible(!chats.isEmpty());
    for (const ChatSummary &chat : chats) {
        const bool isCurrent = current && *current == chat.id;
        auto *row = new ChatRow(isCurrent, [this, chat] { emit openRequested(chat); });
        row->setObjectName(QStringLiteral("chatRow"));
        auto *h = new QHBoxLayout(row);
        h->setContentsMargins(14, 10, 6, 10);
        h->setSpacing(8);
        auto *lines = new QVBoxLayout;
        lines->setSpacing(2);
        auto *title = new ClampedLabel(chat.title.isEmpty() ? kUntitledChat : chat.title, 1);
        title->setObjectName(QStringLiteral("chatTitle"));
        title->setFont(vFont(14, QFont::Bold));
        title->setColor(isCurrent ? Vexo::purpleHi : Vexo::text);
        title->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto *line = new ClampedLabel(chatLine(chat.n, chatAgo(chat.updatedAt, now)), 1);
        line->setObjectName(QStringLiteral("chatLine"));
        line->setFont(vFont(12));
        line->setColor(Vexo::muted);
        line->setAttribute(Qt::WA_TransparentForMouseEvents);
        lines->addWidget(title);
        lines->addWidget(line);
        h->addLayout(lines, 1);
        auto *bin = vIconButton(QStringLiteral("delete_outline"), 18, QStringLiteral("Delete chat"), VColor::muted);
        bin->setObjectName(QStringLiteral("deleteChat"));
        connect(bin, &QToolButton::clicked, this, [this, chat] { emit deleteRequested(chat); });
        h->addWidget(bin);
        m_rows->addWidget(row);
    }
    m_rows->addStretch(1);
}

QStringList ChatHistoryList::rowTexts() const
{
    QStringList out;
    for (auto *row : m_scroll->widget()->findChildren<QWidget *>(QStringLiteral("chatRow"))) {
        if (row->property("gone").toBool())
            continue;
        auto *t = row->findChild<ClampedLabel *>(QStringLiteral("chatTitle"));
        auto *l = row->findChild<ClampedLabel *>(QStringLiteral("chatLine"));
        out << t->text() + QStringLiteral(" | ") + l->text();
    }
    return out;
}

} // namespace vexo
