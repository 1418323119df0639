#include "services/feed_fetch.h"

#include <QHostAddress>
#include <QStringDecoder>
#include <QUrl>

namespace vexo::feed_fetch {

QString fetchAddress(const QString &typed)
{
    static const QString webcal = QStringLiteral("webcal://");
    if (typed.startsWith(webcal)) // exactly, in lower case
        return QStringLiteral("https://") + typed.mid(webcal.size());
    return typed;
}

bool isAllowedAddress(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme();
    if (scheme == QLatin1String("https"))
        return true;
    if (scheme != QLatin1String("http"))
        return false;
    // Plain http only where nothing crosses a network: the tests' local server.
    const QString host = url.host();
    return host == QLatin1String("localhost") || QHostAddress(host).isLoopback();
}

std::optional<QString> decodeBody(const QByteArray &body, const QByteArray &contentType)
{
    QByteArray charset;
    const QList<QByteArray> params = contentType.split(';');
    for (qsizetype i = 1; i < params.size(); ++i) {
        const QByteArray p = params[i].trimmed();
        const qsizetype eq = p.indexOf('=');
        if (eq > 0 && p.left(eq).trimmed().toLower() == "charset") {
            charset = p.mid(eq + 1).trimmed();
            if (charset.size() >= 2 && charset.startsWith('"') && charset.endsWith('"'))
                charset = charset.mid(1, charset.size() - 2);
        }
    }
    const auto decode = [&body](QStringConverter::Encoding encoding) -> std::optional<QString> {
        // Stateless: a sequence cut off at the end is an error too.
        QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
        QString text = decoder.decode(body);
        if (decoder.hasError())
            return std::nullopt;
        if (text.startsWith(QChar(0xFEFF)))
            text.remove(0, 1); // a byte-order mark
        return text;
    };
    auto encoding = charset.isEmpty() ? std::nullopt : QStringConverter::encodingForName(charset.constData());
    if (encoding && *encoding != QStringConverter::System)
        return decode(*encoding);
    // Undeclared (or a name not known): UTF-8, the iCalendar default; bytes that are not UTF-8
    // are an older server's Latin-1.
    if (auto text = decode(QStringConverter::Utf8))
        return text;
    return decode(QStringConverter::Latin1);
}

} // namespace vexo::feed_fetch
