/*
 * Sends a recording as a multipart form and turns the service's JSON answer into text or a
 * sentence for the user. run checks the file and the settings before anything is sent, then awaits
 * attempt, which posts once and, on a 404, a second time to the other endpoint. An HTTP error
 * status becomes a result inside attempt, while a failure to open the file or an unreadable answer
 * is thrown and caught in run. The settings half loads and stores the service's address, key,
 * model and language.
 */
#include "ai/transcriber.h"

#include "ai/ai_http.h"
#include "ai/ai_types.h"
#include "core/app_db.h"
#include "core/ops/settings_ops.h"
#include "core/settings/setting_store.h"
#include "services/credential_store.h"

#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QHttpMultiPart>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

namespace vexo {

namespace {

QHttpPart textPart(const QByteArray &name, const QString &value)
{
    QHttpPart part;
    part.setHeader(QNetworkRequest::ContentDispositionHeader, QByteArray("form-data; name=\"" + name + "\""));
    part.setBody(value.toUtf8());
    return part;
}

// A file name inside a quoted header parameter: quotes and line breaks could end the header.
QByteArray quotedFileName(const QString &name)
{
    QByteArray out = name.toUtf8();
    out.replace('"', "%22").replace('\r', "%0D").replace('\n', "%0A");
    return out;
}

// The scheme is compared without regard to case; plain http passes only when the host is this
// machine.
bool isLocalOrHttps(const TranscribeSettings &s)
{
    return QUrl(s.base.trimmed()).scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 || s.isLocal();
}

// Takes the settings by value, so the coroutine keeps its own copy across the awaits even if the
// object that save() was called on is gone by then.
QCoro::Task<> saveCopy(TranscribeSettings s)
{
    auto saving =
        ops::saveSettings(AppDb::instance(), {settings::row(kSttBase, s.base), settings::row(kSttModel, s.model),
                                              settings::row(kSttLanguage, s.language)});
    co_await std::move(saving);
    // The key last: a missing credential store then costs nothing but the key. Saving is the
    // user's own action: the keyring is asked even after a refusal.
    // A key never read (the keyring was not asked) is not removed.
    const auto known = CredentialStore::kept(kSttKey.name());
    // The outer optional tells whether the key was read at all, the inner one whether there was a
    // key. Known "abc" and still "abc" writes nothing; known "abc" and now empty goes on to
    // saveSecret; unknown writes only when a key was typed.
    if (known ? known->value_or(QString()) == s.key : s.key.isEmpty())
        co_return;
    auto key = saveSecret(kSttKey, s.key, Ask::user);
    co_await key;
}

} // namespace

TranscribeSettings::TranscribeSettings(QString base, QString key, QString model, QString language)
    : base(std::move(base)), key(std::move(key)), model(std::move(model)), language(std::move(language))
{
}

QCoro::Task<TranscribeSettings> TranscribeSettings::load(Ask ask)
{
    auto baseRead = settings::get(kSttBase);
    const QString base = trimBase(co_await baseRead, kSttBase.fallback);
    auto keyRead = loadSecret(kSttKey, ask);
    const QString key = co_await keyRead;
    auto modelRead = settings::get(kSttModel);
    const QString model = (co_await modelRead).trimmed();
    auto languageRead = settings::get(kSttLanguage);
    const QString language = co_await languageRead;
    co_return TranscribeSettings(base, key, model, language);
}

QCoro::Task<> TranscribeSettings::save() const { return saveCopy(*this); }

bool TranscribeSettings::isLocal() const
{
    const QString host = QUrl(base.trimmed()).host().toLower();
    if (host == QLatin1String("localhost"))
        return true;
    // Any other host name does not parse as an address and leaves it null, so a name that merely
    // begins with "localhost" is not local. The host comes without port or brackets: "[::1]:8080"
    // is tested as "::1".
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

Transcriber::Transcriber(TranscribeSettings settings)
    : m_settings(std::move(settings)), m_client(std::make_unique<QNetworkAccessManager>())
{
}

Transcriber::~Transcriber() = default;

QCoro::Task<AiHttpAnswer> Transcriber::_post(QString url, QString audioPath)
{
    // Has no parent until the reply exists, so an early exit before the post must delete it by
    // hand.
    auto *multi = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    multi->append(textPart("model", m_settings.model));
    multi->append(textPart("response_format", QStringLiteral("json")));
    if (const QString language = m_settings.language.trimmed(); !language.isEmpty())
        multi->append(textPart("language", language));

    // Streamed from disk: the part reads the open file as the request goes out.
    auto *file = new QFile(audioPath, multi);
    if (!file->open(QIODevice::ReadOnly)) {
        // Read before the delete below, which also destroys the file as a child of the multipart.
        const QString why = file->errorString();
        delete multi;
        throw HttpFailure(why);
    }
    QHttpPart filePart;
    filePart.setHeader(
        QNetworkRequest::ContentDispositionHeader,
        QByteArray("form-data; name=\"file\"; filename=\"" + quotedFileName(QFileInfo(audioPath).fileName()) + "\""));
    filePart.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/octet-stream"));
    filePart.setBodyDevice(file);
    multi->append(filePart);

    QNetworkRequest request{QUrl(url)};
    if (m_settings.hasKey())
        request.setRawHeader("authorization", "Bearer " + m_settings.key.trimmed().toUtf8());
    QNetworkReply *reply = m_client->post(request, multi);
    // The body must outlive the upload. The reply now owns the multipart and the multipart owns
    // the open file, so all three go together.
    multi->setParent(reply);
    auto job = awaitReply(reply, m_timeout);
    co_return co_await job;
}

QString Transcriber::_error(const AiHttpAnswer &answer)
{
    // With exceptions off, a body that is not JSON gives a discarded value, which is no object,
    // and the sentence is then chosen by the HTTP status. For an object, the message inside
    // "error" wins over "error" as plain text, and that over "detail".
    const Json body = Json::parse(answer.body.constBegin(), answer.body.constEnd(), nullptr, false);
    if (body.is_object()) {
        const Json &error = jsonField(body, "error");
        const Json &message = jsonField(error, "message");
        if (error.is_object() && !message.is_null())
            return jsonText(message);
        if (error.is_string())
            return jsonText(error);
        if (const Json &detail = jsonField(body, "detail"); !detail.is_null())
            return jsonText(detail);
    }
    switch (answer.status) {
    case 401:
        return QStringLiteral("the transcription key was rejected");
    case 404:
        return QStringLiteral("no /audio/transcriptions endpoint there — check the server URL");
    case 413:
        return QStringLiteral("the recording was too large for the service");
    default:
        return QStringLiteral("transcription failed (HTTP %1)").arg(answer.status);
    }
}

QCoro::Task<TranscribeResult> Transcriber::attempt(QString audioPath)
{
    const QString base = m_settings.base;
    auto first = _post(base + QStringLiteral("/audio/transcriptions"), audioPath);
    AiHttpAnswer answer = co_await first;
    if (answer.status == 404) {
        // A local speech server answers at /inference, beside its /v1.
        QString root = base;
        // "/v1" is cut off with its slash: a base ending in ":8080/v1" is asked at
        // ":8080/inference". A base without it gets "/inference" appended as it stands.
        if (root.endsWith(QLatin1String("/v1")))
            root.chop(3);
        auto second = _post(root + QStringLiteral("/inference"), audioPath);
        // Replaces the first answer, so when both addresses fail the user reads the error of the
        // second. _post opens the recording anew, so the second upload starts at its beginning.
        answer = co_await second;
    }
    if (answer.status != 200)
        co_return TranscribeResult{QString(), _error(answer)};
    const Json body = Json::parse(answer.body.constBegin(), answer.body.constEnd(), nullptr, false);
    // Thrown, not returned, so that run words it as a failure to reach the service. Valid JSON
    // without usable text ends in the "no words" result below instead.
    if (body.is_discarded())
        throw HttpFailure(QStringLiteral("the answer is not JSON"));
    const QString text = jsonText(jsonField(body, "text")).trimmed();
    if (text.isEmpty())
        co_return TranscribeResult{QString(), QStringLiteral("the service returned no words — was anything recorded?")};
    co_return TranscribeResult{text, std::nullopt};
}

QCoro::Task<TranscribeResult> Transcriber::run(QString audioPath)
{
    if (!QFileInfo(audioPath).isFile())
        co_return TranscribeResult{QString(), QStringLiteral("the recording is missing")};
    // A server on this machine is ready without a key; any other needs one.
    if (!m_settings.ready())
        co_return TranscribeResult{QString(),
                                   QStringLiteral("no transcription service set up — Settings → Transcription")};
    // The key goes only over an encrypted connection, or to this machine.
    if (m_settings.hasKey() && !isLocalOrHttps(m_settings))
        co_return TranscribeResult{QString(),
                                   QStringLiteral("the key is only sent over https — use an https:// server URL, "
                                                  "or a server on this computer")};
    QString failure;
    try {
        auto job = attempt(audioPath);
        // Awaited inside the try: handing the task on without awaiting it would let its exceptions
        // pass these handlers and break the promise that run never throws.
        co_return co_await job;
    } catch (const HttpFailure &f) {
        failure = f.text;
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    } catch (...) {
        failure = QStringLiteral("unknown error");
    }
    co_return TranscribeResult{QString(), QStringLiteral("could not reach %1: %2").arg(m_settings.base, failure)};
}

} // namespace vexo
