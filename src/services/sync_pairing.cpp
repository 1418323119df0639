#include "services/sync_pairing.h"

#include <QNetworkInterface>
#include <QRandomGenerator>
#include <QRegularExpression>

namespace vexo {

namespace {

class SystemInterfaceLister : public InterfaceLister {
public:
    QList<NetInterface> list() const override
    {
        QList<NetInterface> out;
        for (const QNetworkInterface &i : QNetworkInterface::allInterfaces()) {
            NetInterface n;
            n.name = i.name();
            n.loopback = i.flags().testFlag(QNetworkInterface::IsLoopBack);
            for (const QNetworkAddressEntry &e : i.addressEntries())
                n.addresses.append(e.ip());
            out.append(n);
        }
        return out;
    }
};

std::shared_ptr<InterfaceLister> &currentLister()
{
    static std::shared_ptr<InterfaceLister> lister = std::make_shared<SystemInterfaceLister>();
    return lister;
}

} // namespace

const InterfaceLister &InterfaceLister::instance() { return *currentLister(); }

void InterfaceLister::set(std::shared_ptr<InterfaceLister> lister)
{
    currentLister() = lister ? std::move(lister) : std::make_shared<SystemInterfaceLister>();
}

namespace sync_pairing {

bool isPrivateIpv4(const QHostAddress &address)
{
    bool ok = false;
    const quint32 a = address.toIPv4Address(&ok);
    if (!ok)
        return false;
    return (a >> 24) == 10 || (a >> 20) == ((172u << 4) | 1u) || (a >> 16) == ((192u << 8) | 168u);
}

QString localIpFrom(const QList<NetInterface> &interfaces)
{
    for (const NetInterface &i : interfaces) {
        if (i.loopback)
            continue;
        for (const QHostAddress &a : i.addresses) {
            if (a.protocol() != QAbstractSocket::IPv4Protocol || a.isLoopback() || a.isLinkLocal())
                continue;
            if (isPrivateIpv4(a))
                return QHostAddress(a.toIPv4Address()).toString();
        }
    }
    return QStringLiteral("?");
}

QString localIp()
{
    try {
        return localIpFrom(InterfaceLister::instance().list());
    } catch (const std::exception &) {
        return QStringLiteral("?");
    }
}

QString newCode() { return QString::number(QRandomGenerator::system()->bounded(100000, 1000000)); }

bool sameCode(const QByteArray &a, const QByteArray &b)
{
    // Walks the longer of the two whole, so the time tells neither the length nor the place of a
    // difference.
    const qsizetype n = std::max(a.size(), b.size());
    unsigned diff = unsigned(a.size() ^ b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const auto x = i < a.size() ? uchar(a[i]) : uchar(0);
        const auto y = i < b.size() ? uchar(b[i]) : uchar(0);
        diff |= unsigned(x ^ y);
    }
    return diff == 0;
}

QString qrPayload(const QString &ip, quint16 port, const QString &code)
{
    return QStringLiteral("vexosync://%1:%2/%3").arg(ip).arg(port).arg(code);
}

std::optional<PairingTarget> parseQrPayload(const QString &text)
{
    static const QRegularExpression shape(
        QStringLiteral(R"(^vexosync://([A-Za-z0-9.\-]+)(?::([0-9]{1,5}))?/([0-9]{6})$)"));
    const auto m = shape.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    PairingTarget t;
    t.host = m.captured(1);
    if (m.hasCaptured(2) && !m.captured(2).isEmpty()) {
        const int port = m.captured(2).toInt();
        if (port < 1 || port > 65535)
            return std::nullopt;
        t.port = quint16(port);
    }
    t.code = m.captured(3);
    return t;
}

} // namespace sync_pairing

QString FailureLimiter::keyOf(const QHostAddress &address)
{
    bool ok = false;
    const quint32 v4 = address.toIPv4Address(&ok); // an IPv4-mapped IPv6 form is the same peer
    return ok ? QHostAddress(v4).toString() : address.toString();
}

bool FailureLimiter::blocked(const QHostAddress &address, const QDateTime &now)
{
    auto it = m_entries.find(keyOf(address));
    if (it == m_entries.end())
        return false;
    if (it->last.secsTo(now) >= kForgetSeconds) {
        m_entries.erase(it);
        return false;
    }
    return it->until.isValid() && now < it->until;
}

void FailureLimiter::failed(const QHostAddress &address, const QDateTime &now)
{
    // Only the addresses that stopped failing a day ago are forgotten. Wrong codes are counted
    // only where they were checked, which the server-wide back-off keeps to a few dozen a day.
    if (m_entries.size() > m_pruneAt) {
        m_entries.removeIf([&now](const auto &e) { return e.value().last.secsTo(now) >= kForgetSeconds; });
        m_pruneAt = std::max<qsizetype>(kPruneFrom, 2 * m_entries.size()); // seldom, however many stay
    }
    Entry &e = m_entries[keyOf(address)];
    e.last = now;
    if (++e.failures >= kMaxFailures)
        e.until = now.addSecs(kBlockSeconds);
}

void FailureLimiter::succeeded(const QHostAddress &address) { m_entries.remove(keyOf(address)); }

void PairedAddresses::add(const QHostAddress &address, const QDateTime &now)
{
    m_seen.insert(FailureLimiter::keyOf(address), now);
    if (m_seen.size() <= kMax)
        return;
    auto oldest = m_seen.begin();
    for (auto it = m_seen.begin(); it != m_seen.end(); ++it)
        if (it.value() < oldest.value())
            oldest = it;
    m_seen.erase(oldest);
}

bool GuessBackoff::failed(const QDateTime &now)
{
    if (m_last.isValid() && m_last.secsTo(now) >= kQuietSecs)
        m_failures = 0;
    m_last = now;
    if (++m_failures <= kFreeFailures)
        return false;
    const int doublings = std::min(m_failures - kFreeFailures - 1, 31);
    const qint64 wait = std::min(kMaxWaitSecs, kFirstWaitSecs << doublings);
    m_until = now.addSecs(wait);
    return true;
}

} // namespace vexo
