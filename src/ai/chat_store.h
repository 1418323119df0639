// The assistant's stored conversations: one ai_chats row per chat and one ai_messages row per
// message. Storing only appends: a message once stored is never written again. Everything runs
// on the store's connection and advances no change counter (chats are not section data).
//
// For the assistant screen: `create` a chat at its first save, `save` the session's history
// after every question, `list` and `messages` for the history list and for reopening a chat,
// `deleteChat` and `deleteIfEmpty` for removing one. Database failures pass on.
//
// One chat may be open in more than one assistant view (the section and the floating panel);
// ChatActivity tells them which chat a question is being answered in, so that only one of them
// writes to it at a time, and which chat was deleted.
#pragma once

#include "ai/ai_types.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

namespace vexo {

// Which stored chats a question is being answered in right now, and by whom (an opaque owner,
// the conversation that answers). Process-wide; used on the interface thread.
class ChatActivity : public QObject {
    Q_OBJECT
public:
    static ChatActivity &instance();

    // The owner answering in the chat, or null when none is.
    const void *answering(qint64 chatId) const { return m_owners.value(chatId); }
    void begin(qint64 chatId, const void *owner);
    // Only the owner that began ends it.
    void end(qint64 chatId, const void *owner);

Q_SIGNALS:
    // A question in the chat began or ended.
    void changed(qint64 chatId);
    // The chat and its messages were removed.
    void deleted(qint64 chatId);

private:
    QHash<qint64, const void *> m_owners;
};

struct ChatSummary {
    qint64 id = 0;
    QString title;
    QDateTime updatedAt; // the start of the epoch when unknown
    qint64 n = 0;        // stored messages
};

class ChatStore {
public:
    static constexpr int kTitleLength = 60;

    // The 100 chats saved last, newest first (equal times: the higher id first).
    static QCoro::Task<QList<ChatSummary>> list();
    static QCoro::Task<qint64> create(QString model, QString provider);
    // Appends the messages from the stored count on and stamps the chat (and titles it while it
    // has no title), in one transaction. With `from`, the messages from that position on are
    // appended after those stored: a conversation that knows how many of its own it stored never
    // drops one that another view stored in the meantime. A chat deleted meanwhile gets nothing.
    static QCoro::Task<> save(qint64 chatId, QList<AiMessage> messages, std::optional<qsizetype> from = std::nullopt);
    static QCoro::Task<QList<AiMessage>> messages(qint64 chatId);
    // Removes the chat and its messages in one transaction; ChatActivity tells every view.
    static QCoro::Task<> deleteChat(qint64 chatId);
    static QCoro::Task<> deleteIfEmpty(qint64 chatId);

    // The first user message's text on one line, cut to kTitleLength units with "…"; "" when
    // no user message has text.
    static QString titleFor(const QList<AiMessage> &messages);

    static QString _encodeRaw(const Json &value);
    static Json _decodeRaw(const QString &value);
    static QList<Json> _decodeList(const QString &value);
};

} // namespace vexo
