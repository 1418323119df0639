// The model client for the Anthropic Messages API. It has no base-address setting: it always
// sends to the service's Messages endpoint (tests point it elsewhere).
#pragma once

#include "ai/ai_http.h"

#include <chrono>

namespace vexo {

class JsonWriter;

// Key, model and endpoint are fixed at construction and have no setters, so changed settings need
// a new client.
class AnthropicProvider : public HttpModelClient {
public:
    static inline const QString kEndpoint = QStringLiteral("https://api.anthropic.com/v1/messages");
    static inline const QString kDefaultModel = QStringLiteral("claude-opus-5");
    static inline const QString kRefusal = QStringLiteral(
        "Claude declined this request. Rephrasing it, or switching to a local model in Settings, may work.");
    // Replies are not streamed, so this has to leave room for a long answer to be finished before
    // it arrives.
    static constexpr std::chrono::milliseconds kTimeout = std::chrono::seconds(180);

    AnthropicProvider(QString key, const QString &model, QString endpoint = kEndpoint);

    const QString &key() const { return m_key; }
    const QString &model() const { return m_model; }
    const QString &endpoint() const { return m_endpoint; }

    QByteArray body(const QList<AiMessage> &history, const QString &systemPrompt, const QList<AiTool> &tools,
                    AiToolChoice choice) const override;
    // Parses the bytes and hands the object to readObject, the same function the constructor gives
    // to the base class.
    static AiTurn read(const QByteArray &body);
    static AiTurn readObject(const Json &response);

    // Appends exactly one JSON object to `out`, whatever the role. Static, because the result is
    // cached in the message and shared between clients.
    static void _encode(const AiMessage &message, JsonWriter &out);
    QString _error(int status, const QString &body) const override;

protected:
    QNetworkRequest request() const override;

private:
    QString m_key;
    QString m_model;
    QString m_endpoint;
};

} // namespace vexo
