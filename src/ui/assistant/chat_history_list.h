// The stored chats in place of the chat: one painted row per chat (newest first, at most a
// hundred, as the store lists them) with its title and "n messages · age", the current one
// tinted; a tap opens a chat, the bin asks to delete it. An empty store says "No saved chats yet.".
#pragma once

#include "ai/chat_store.h"

#include <QWidget>
#include <optional>

class QListView;

namespace vexo {

class ChatsModel;

class ChatHistoryList : public QWidget {
    Q_OBJECT
public:
    explicit ChatHistoryList(QWidget *parent = nullptr);
    void setChats(const QList<ChatSummary> &chats, std::optional<qint64> current, const QDateTime &now);
    // Titles and lines of the rows as shown, for tests and the accessible names.
    QStringList rowTexts() const;
    QListView *list() const { return m_list; }
    // Where row `row`'s bin sits, in the list's viewport.
    QRect binRect(int row) const;

Q_SIGNALS:
    void openRequested(ChatSummary chat);
    void deleteRequested(ChatSummary chat);

private:
    QWidget *m_empty;
    QListView *m_list;
    ChatsModel *m_model;
};

} // namespace vexo
