// Pairing two installations: this device's address on the local network, the pairing code, the
// "vexosync://" text of the pairing QR code, and the server's guard against guessed codes.
#pragma once

#include <QDateTime>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

namespace vexo {

inline constexpr quint16 kSyncPort = 8765;

// One network interface as the system lists it.
struct NetInterface {
    QString name;
    bool loopback = false;
    QList<QHostAddress> addresses;
};

// The machine's network interfaces, behind an interface so that tests can name any addresses.
class InterfaceLister {
public:
    virtual ~InterfaceLister() = default;
    // In the order the system lists them; throws std::exception when listing fails.
    virtual QList<NetInterface> list() const = 0;

    static const InterfaceLister &instance();
    static void set(std::shared_ptr<InterfaceLister> lister); // null: the system's
};

namespace sync_pairing {

// 10.0.0.0/8, 172.16.0.0/12 or 192.168.0.0/16, decided on the parsed address.
bool isPrivateIpv4(const QHostAddress &address);
// The first private IPv4 address over the interfaces (loopback and link-local left out), or "?".
QString localIpFrom(const QList<NetInterface> &interfaces);
// localIpFrom the process lister; "?" when listing fails.
QString localIp();

// A new pairing code: six decimal digits from a cryptographically secure generator, no leading 0.
QString newCode();
// True when both are equal, in a time that does not depend on where they differ.
bool sameCode(const QByteArray &a, const QByteArray &b);

struct PairingTarget {
    QString host;
    quint16 port = kSyncPort;
    QString code;
    bool operator==(const PairingTarget &) const = default;
};
// "vexosync://<ip>:<port>/<code>".
QString qrPayload(const QString &ip, quint16 port, const QString &code);
// The parts of a pairing text; none unless it is "vexosync://", a host, an optional ":" and a
// port from 1 to 65535, "/" and six digits.
std::optional<PairingTarget> parseQrPayload(const QString &text);

} // namespace sync_pairing

// Refuses an address for a while after repeated wrong pairing codes from it. Its count is kept
// while it goes on failing: only a right code, or a day without a wrong one, forgets it.
class FailureLimiter {
public:
    static constexpr int kMaxFailures = 10;
    static constexpr qint64 kBlockSeconds = 60;
    static constexpr qint64 kForgetSeconds = 24 * 3600;

    // True while `address` is refused unchecked.
    bool blocked(const QHostAddress &address, const QDateTime &now);
    // Counts a wrong code; the kMaxFailures-th and every later one refuse the address for
    // kBlockSeconds from now.
    void failed(const QHostAddress &address, const QDateTime &now);
    // A right code forgets the address's earlier failures.
    void succeeded(const QHostAddress &address);
    void clear()
    {
        m_entries.clear();
        m_pruneAt = kPruneFrom;
    }
    // The address as one text, an IPv4-mapped IPv6 form as the IPv4 one.
    static QString keyOf(const QHostAddress &address);

private:
    static constexpr qsizetype kPruneFrom = 4096;
    struct Entry {
        int failures = 0;
        QDateTime last;  // the latest wrong code
        QDateTime until; // invalid: not refused
    };
    QHash<QString, Entry> m_entries;
    qsizetype m_pruneAt = kPruneFrom;
};

// Bounds guessing for the whole server, whatever addresses the guesses come from: after
// kFreeFailures wrong codes, each further one makes every code from an address not yet paired
// (below) wait (refused unchecked) for a
// time that doubles from kFirstWaitSecs up to kMaxWaitSecs. The count falls back to zero only
// after kQuietSecs without a wrong code; a right code does not lower it, since a paired device
// asking every few seconds would otherwise give a guesser a fresh allowance each time. At the
// most a guesser gets about 24 codes checked a day: the 900,000 codes take about a century.
// The addresses that presented the right code: their codes are checked while the others wait,
// so a guesser slows only itself. A wrong code from one forgets it, and it waits like any other
// from then on: a guesser behind a paired address gets one check per right code it follows.
class PairedAddresses {
public:
    static constexpr qsizetype kMax = 64; // the oldest goes first; a few devices are paired

    bool contains(const QHostAddress &address) const { return m_seen.contains(FailureLimiter::keyOf(address)); }
    void add(const QHostAddress &address, const QDateTime &now);
    void remove(const QHostAddress &address) { m_seen.remove(FailureLimiter::keyOf(address)); }
    void clear() { m_seen.clear(); }

private:
    QHash<QString, QDateTime> m_seen;
};

class GuessBackoff {
public:
    static constexpr int kFreeFailures = 5;
    static constexpr qint64 kFirstWaitSecs = 1;
    static constexpr qint64 kMaxWaitSecs = 3600;
    static constexpr qint64 kQuietSecs = 24 * 3600;

    // True while every code is refused unchecked.
    bool refusing(const QDateTime &now) const { return m_until.isValid() && now < m_until; }
    // Counts a wrong code that was checked; answers whether a wait began.
    bool failed(const QDateTime &now);
    // Until when codes are refused (invalid: not since the last wrong code).
    QDateTime until() const { return m_until; }
    int failures() const { return m_failures; }
    void clear() { *this = {}; }

private:
    int m_failures = 0;
    QDateTime m_last;
    QDateTime m_until;
};

} // namespace vexo
