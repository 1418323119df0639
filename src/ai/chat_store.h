// The assistant's stored conversations: one ai_chats row per chat and one ai_messages row per
// message. Storing only appends: a message once stored is never written again. Everything runs
// on the store's connection and advances no change counter (chats are not section data).
//
// For the assistant screen: `create` a chat at its first save, `save` the session's history
// after every question, `list` and `messages` for the history list and for reopening a chat,
// `deleteChat` and `deleteIfEmpty` for removing one. Database failures pass on.
#pragma once

#include "ai/ai_types.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <qcoro/qcorotask.h>

namespace vexo {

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
    // has no title), in one transaction.
    static QCoro::Task<> save(qint64 chatId, QList<AiMessage> messages);
    static QCoro::Task<QList<AiMessage>> messages(qint64 chatId);
    // Removes the chat and its messages in one transaction.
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
