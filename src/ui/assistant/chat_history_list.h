// The stored chats in place of the chat: one row per chat (newest first, at most a hundred, as
// the store lists them) with its title and "n messages · age", the current one tinted; a tap
// opens a chat, the bin asks to delete it. An empty store says "No saved chats yet.".
#pragma once

#include "ai/chat_store.h"

#include <QWidget>
#include <optional>

class QScrollArea;
class QVBoxLayout;

namespace vexo {

class ChatHistoryList : public QWidget {
    Q_OBJECT
public:
    explicit ChatHistoryList(QWidget *parent = nullptr);
    void setChats(const QList<ChatSummary> &chats, std::optional<qint64> current, const QDateTime &now);
    // Titles and lines of the rows as shown, for tests and the accessible names.
    QStringList rowTexts() const;

Q_SIGNALS:
    void openRequested(ChatSummary chat);
    void deleteRequested(ChatSummary chat);

private:
    QWidget *m_empty;
    QScrollArea *m_scroll;
    QVBoxLayout *m_rows;
};

} // namespace vexo
