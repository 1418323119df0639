// The model client for a local Ollama server's chat endpoint: no key, a long time-out.
#pragma once

#include "ai/ai_http.h"

#include <chrono>

namespace vexo {

class JsonWriter;

// Address and model are set in the constructor and have no setters, so a changed setting needs a
// new client. The static functions work without an object.
class OllamaProvider : public HttpModelClient {
public:
    static inline const QString kDefaultBase = QStringLiteral("http://localhost:11434");
    static inline const QString kDefaultModel = QStringLiteral("llama3.1");
    // Ten minutes: body() turns streaming off, so nothing of the answer arrives until the model
    // has finished it.
    static constexpr std::chrono::milliseconds kTimeout = std::chrono::seconds(600);

    OllamaProvider(const QString &base, const QString &model);

    const QString &base() const { return m_base; }
    const QString &model() const { return m_model; }

    QByteArray body(const QList<AiMessage> &history, const QString &systemPrompt, const QList<AiTool> &tools,
                    AiToolChoice choice) const override;
    QString _error(int status, const QString &body) const override;
    static AiTurn read(const QByteArray &body);
    static AiTurn readObject(const Json &response);

    static QString _trim(const QString &base);
    static void _encode(const AiMessage &message, JsonWriter &out);
    // Accepts arguments as an object or as the text of one; anything else gives an empty object.
    static Json _decodeLoose(const Json &value);

protected:
    QNetworkRequest request() const override;

private:
    QString m_base;
    QString m_model;
};

} // namespace vexo
