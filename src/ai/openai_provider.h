// The model client for any service that speaks the OpenAI chat-completions protocol at a base
// address the user sets (the OpenAI service itself when it is blank).
#pragma once

#include "ai/ai_http.h"

#include <chrono>

namespace vexo {

class JsonWriter;

class OpenAiProvider : public HttpModelClient {
public:
    static inline const QString kDefaultBase = QStringLiteral("https://api.openai.com/v1");
    static constexpr std::chrono::milliseconds kTimeout = std::chrono::seconds(180);

    OpenAiProvider(QString key, const QString &base, QString model);

    const QString &key() const { return m_key; }
    const QString &base() const { return m_base; }
    const QString &model() const { return m_model; }

    QByteArray body(const QList<AiMessage> &history, const QString &systemPrompt, const QList<AiTool> &tools,
                    AiToolChoice choice) const override;
    // The turn read from a status-200 body; throws AiException when it holds no choice.
    static AiTurn read(const QByteArray &body);
    static AiTurn readObject(const Json &response);
    // Whether requests for this model send their reply budget as max_completion_tokens: once a
    // model refused max_tokens, every client for it at this address does.
    bool usesCompletionTokens() const;
    // A 400 whose error says that the model takes max_completion_tokens instead of max_tokens.
    static bool refusesMaxTokens(int status, const QString &body);

    static QString _trim(const QString &base);
    static void _encode(const AiMessage &message, JsonWriter &out);
    QString _error(int status, const QString &body) const override;

protected:
    QNetworkRequest request() const override;
    // Newer models take the reply budget only as max_completion_tokens: asked once, remembered.
    QCoro::Task<AiHttpAnswer> exchange(QList<AiMessage> history, QString systemPrompt, QList<AiTool> tools,
                                       AiToolChoice choice) override;

private:
    QString m_key;
    QString m_base;
    QString m_model;
};

} // namespace vexo
