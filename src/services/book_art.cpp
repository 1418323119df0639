/*
 * Looks up books on a web catalogue and fetches their cover images. A search reads the server's
 * base address from settings, sends one GET, decodes the body by its declared character set and
 * hands the text to parseHits, which needs no network. A download starts from a hit's coverId,
 * builds the image address from a second base setting and passes the whole answer to cover_files
 * for saving. An answer that cannot be used ends as an empty list or an empty path.
 */
#include "services/book_art.h"

#include "core/app_db.h"
#include "core/settings/backlog_settings.h"
#include "core/settings/setting_store.h"
#include "services/cover_files.h"
#include "services/http_fetch.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QStringDecoder>
#include <memory>
#include <qcoro/qcorosignal.h>

namespace vexo {

namespace {

using Answer = HttpAnswer; // status 0: no answer

QCoro::Task<Answer> httpGet(QUrl url, int timeoutMs)
{
    Answer out;
    if (!url.isValid() || url.host().isEmpty())
        co_return out;
    QNetworkRequest req(url);
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    // With 0, as search passes, no transfer timeout is set on the request; downloadCover passes
    // kDownloadTimeoutMs.
    if (timeoutMs > 0)
        req.setTransferTimeout(timeoutMs);
    co_return co_await httpFetch(req);
}

// The body in the character set the content type names; Latin-1 when it names none or one
// that is not known.
QString decodeBody(const Answer &a)
{
    const QByteArray type = a.contentType.toLower();
    const int at = type.indexOf("charset=");
    if (at >= 0) {
        // 8 is the length of "charset=". A type of text/html; charset="utf-8"; x=y is cut to
        // "utf-8" at the semicolon, then loses its quotes, since the decoder is looked up by the
        // bare name.
        QByteArray charset = type.mid(at + 8);
        const int end = charset.indexOf(';');
        if (end >= 0)
            charset = charset.left(end);
        charset = charset.trimmed();
        if (charset.size() >= 2 && charset.startsWith('"') && charset.endsWith('"'))
            charset = charset.mid(1, charset.size() - 2);
        QStringDecoder decoder(charset.constData());
        if (decoder.isValid())
            return decoder(a.body);
    }
    return QString::fromLatin1(a.body);
}

// Trailing slashes go because callers append paths that begin with one: "host//" becomes "host".
QCoro::Task<QString> baseOf(settings::Setting<QString> address)
{
    auto read = settings::get(address);
    QString out = (co_await std::move(read)).trimmed();
    while (out.endsWith(QLatin1Char('/')))
        out.chop(1);
    co_return out;
}

// Thrown by the JSON helpers for a value of the wrong type. It does not derive from
// std::exception, so parseHits has to catch it by its own name.
struct BadShape {};

bool absent(const QJsonValue &v) { return v.isUndefined() || v.isNull(); }

qint64 wholeNumber(const QJsonValue &v)
{
    if (!v.isDouble())
        throw BadShape{};
    const double d = v.toDouble();
    // JSON numbers arrive as doubles: 12.0 passes as 12, 12.5 is refused.
    if (d != double(qint64(d)))
        throw BadShape{};
    return qint64(d);
}

QString text(const QJsonValue &v)
{
    if (absent(v))
        return {};
    if (!v.isString())
        throw BadShape{};
    return v.toString();
}

// Used twice: as the limit asked of the server and as the cap in parseHits, which holds even if
// more entries arrive.
constexpr int kLimit = 20;
// These are the fields parseHits reads; one dropped here would parse as absent, giving 0 or empty
// text without an error.
const QString kFields = QStringLiteral("key,title,author_name,cover_i,first_publish_year,number_of_pages_median");

} // namespace

// All or nothing on shape: a missing field is tolerated, but one of the wrong type discards the
// hits already collected too.
QList<BookHit> BookArt::parseHits(const QString &json)
{
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(json.toUtf8(), &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject())
        return {};
    const QJsonValue docs = doc.object().value(QLatin1String("docs"));
    if (absent(docs))
        return {};
    if (!docs.isArray())
        return {};
    QList<BookHit> out;
    try {
        for (const QJsonValue &v : docs.toArray()) {
            if (!v.isObject())
                throw BadShape{};
            const QJsonObject o = v.toObject();
            BookHit h;
            h.title = text(o.value(QLatin1String("title")));
            QStringList names;
            const QJsonValue authors = o.value(QLatin1String("author_name"));
            if (!absent(authors)) {
                if (!authors.isArray())
                    throw BadShape{};
                for (const QJsonValue &a : authors.toArray()) {
                    // Checked before the cap of two names, so a third author that is not a string
                    // still voids the list. Authors A, B, C give "A, B".
                    if (!a.isString())
                        throw BadShape{};
                    if (names.size() < 2)
                        names << a.toString();
                }
            }
            h.authors = names.join(QStringLiteral(", "));
            const QJsonValue cover = o.value(QLatin1String("cover_i"));
            h.coverId = absent(cover) ? 0 : wholeNumber(cover);
            const QJsonValue year = o.value(QLatin1String("first_publish_year"));
            if (!absent(year))
                h.firstPublishYear = int(wholeNumber(year));
            const QJsonValue pages = o.value(QLatin1String("number_of_pages_median"));
            h.pagesMedian = absent(pages) ? 0 : int(wholeNumber(pages));
            h.key = text(o.value(QLatin1String("key")));
            // An untitled entry is skipped without counting towards kLimit, but only after its
            // other fields have passed their type checks.
            if (h.title.isEmpty())
                continue;
            out << h;
            if (out.size() == kLimit)
                break;
        }
    } catch (const BadShape &) {
        return {};
    }
    return out;
}

QCoro::Task<QList<BookHit>> BookArt::search(QString query)
{
    auto pendingBase = baseOf(backlog_settings::kBookSearchBase);
    const QString root = co_await std::move(pendingBase);
    // encodeURIComponent: letters, digits and - _ . ! ~ * ' ( ) stay; a blank is %20.
    const QByteArray q = QUrl::toPercentEncoding(query, "!~*'()");
    const QByteArray target = root.toUtf8() + "/search.json?q=" + q + "&limit=" + QByteArray::number(kLimit) +
                              "&fields=" + kFields.toLatin1();
    // The query is already percent-encoded ("a & b" is a%20%26%20b), so the address is parsed as
    // encoded bytes.
    auto pendingGet = httpGet(QUrl::fromEncoded(target), 0);
    const Answer a = co_await std::move(pendingGet);
    // A failed request and a search without matches look the same to the caller.
    if (a.status != 200)
        co_return {};
    co_return parseHits(decodeBody(a));
}

QCoro::Task<QUrl> BookArt::coverUrl(qint64 coverId, QChar size)
{
    auto pendingBase = baseOf(backlog_settings::kBookCoverBase);
    const QString root = co_await std::move(pendingBase);
    co_return QUrl(root + QStringLiteral("/b/id/%1-%2.jpg").arg(coverId).arg(size));
}

QString BookArt::destFor(const QString &title) { return cover_files::destFor(QStringLiteral("book"), title); }

QCoro::Task<QString> BookArt::downloadCover(BookHit hit)
{
    // parseHits stores 0 for a book without a cover, so no request is made for it.
    if (hit.coverId < 1)
        co_return QString();
    try {
        const QString dest = destFor(hit.title);
        auto pendingUrl = coverUrl(hit.coverId, QLatin1Char('L'));
        const QUrl url = co_await std::move(pendingUrl);
        auto pendingGet = httpGet(url, kDownloadTimeoutMs);
        const Answer a = co_await std::move(pendingGet);
        if (!cover_files::saveAnswer(a, dest))
            co_return QString();
        co_return dest;
    } catch (const std::exception &) {
        co_return QString();
    }
}

} // namespace vexo
