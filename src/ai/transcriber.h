// Speech-to-text: a recorded audio file sent to a service that offers the OpenAI transcription
// endpoint, or to a local speech server that answers at "/inference" instead.
#pragma once

#include "core/settings/assistant_settings.h"
#include "services/credential_store.h"

#include <QNetworkAccessManager>
#include <QString>
#include <chrono>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace vexo {

struct AiHttpAnswer;

class TranscribeSettings {
public:
    TranscribeSettings(QString base = kSttDefaultBase, QString key = {}, QString model = kSttDefaultModel,
                       QString language = {});

    QString base;
    QString key; // may be empty
    QString model;
    QString language; // may be empty: none is sent

    // Reads the settings store and the credential store; a key still in the settings table is
    // moved into the credential store. Store failures pass on.
    static QCoro::Task<TranscribeSettings> load(Ask ask = Ask::background);
    // Writes base, model and language, then the key. Throws CredentialStoreUnavailable (its
    // sentence: kKeyringUnavailable) when a key cannot be stored; the rest is written by then.
    QCoro::Task<> save() const;

    bool hasKey() const { return !key.trimmed().isEmpty(); }
    // The base's host is this machine: "localhost", 127.0.0.0/8 or ::1, from the parsed address.
    bool isLocal() const;
    bool ready() const { return !base.trimmed().isEmpty() && (isLocal() || hasKey()); }
    bool operator==(const TranscribeSettings &) const = default;
};

struct TranscribeResult {
    QString text;                 // empty on failure
    std::optional<QString> error; // a sentence for the user; none on success

    bool ok() const { return !error && !text.trimmed().isEmpty(); }
};

class Transcriber {
public:
    static constexpr std::chrono::milliseconds kTimeout = std::chrono::seconds(1800);

    explicit Transcriber(TranscribeSettings settings);
    ~Transcriber();

    const TranscribeSettings &settings() const { return m_settings; }
    void setTimeout(std::chrono::milliseconds timeout) { m_timeout = timeout; }

    // Never throws: every failure comes back as a result with an empty text and a sentence.
    QCoro::Task<TranscribeResult> run(QString audioPath);

    static QString _error(const AiHttpAnswer &answer);

private:
    QCoro::Task<AiHttpAnswer> _post(QString url, QString audioPath);
    QCoro::Task<TranscribeResult> attempt(QString audioPath);

    TranscribeSettings m_settings;
    std::chrono::milliseconds m_timeout = kTimeout;
    std::unique_ptr<QNetworkAccessManager> m_client;
};

} // namespace vexo
