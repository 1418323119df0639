// The model client for a local Ollama server's chat endpoint: no key, a long time-out.
#pragma once

#include "ai/ai_types.h"

#include <QNetworkAccessManager>
#include <chrono>
#include <memory>

namespace vexo {

class JsonWriter;

class OllamaProvider : public AiProvider {
public:
    static inline const QString kDefaultBase = QStringLiteral("http://localhost:11434");
    static inline const QString kDefaultModel = QStringLiteral("llama3.1");
    static constexpr std::chrono::milliseconds kTimeout = std::chrono::seconds(600);

    OllamaProvider(const QString &base, const QString &model);

    const QString &base() const { return m_base; }
    const QString &model() const { return m_model; }
    void setTimeout(std::chrono::milliseconds timeout) { m_timeout = timeout; }

    QByteArray body(const QList<AiMessage> &history, const QString &systemPrompt, const QList<AiTool> &tools,
                    AiToolChoice choice) const;
    static AiTurn read(const QByteArray &body);
    static AiTurn readObject(const Json &response);
    void abort() override;

    static QString _trim(const QString &base);
    static void _encode(const AiMessage &message, JsonWriter &out);
    static Json _decodeLoose(const Json &value);

protected:
    QCoro::Task<AiTurn> sendRequest(QList<AiMessage> history, QString systemPrompt, QList<AiTool> tools,
                                    AiToolChoice choice) override;

private:
    QString m_base;
    QString m_model;
    std::chrono::milliseconds m_timeout = kTimeout;
    std::unique_ptr<QNetworkAccessManager> m_client;
};

} // namespace vexo
