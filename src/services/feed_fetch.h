// What a calendar feed fetch accepts (services/gcal_service.h): the address a typed one is
// fetched from, which addresses may be fetched at all, its limits and how its body becomes
// text. Pure; the feed dialog checks a typed address with the same rule the refresh applies.
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

class QUrl;

namespace vexo::feed_fetch {

inline constexpr int kTimeoutMs = 20'000;
inline constexpr qint64 kMaxBodyBytes = 20 * 1024 * 1024;

// The address a typed one is fetched from: a leading "webcal://" becomes "https://".
QString fetchAddress(const QString &typed);
// https with a host, or http to a loopback host.
bool isAllowedAddress(const QUrl &url);
// The body as text by the charset of the Content-Type; when it names none (or one not known),
// UTF-8 as iCalendar's default, or Latin-1 when the bytes are not UTF-8. A byte-order mark is
// dropped. None when a declared charset does not decode (bad UTF-8 in a UTF-8 body).
std::optional<QString> decodeBody(const QByteArray &body, const QByteArray &contentType);

} // namespace vexo::feed_fetch
