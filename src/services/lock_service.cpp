/*
 * Keeps the app lock as an observable `locked` flag, beside settings that hold whether the lock is
 * on, its timeout, the salt and the hash. Start-up sets the flag from those settings through
 * initialLock; later noteBackgrounded stamps the time and maybeRelock compares it with the timeout
 * on return. Checking a passcode and opening the lock are separate steps: verifyPasscode changes
 * no flag, so its caller has to follow a true with unlock, while disable drops the flag itself.
 */
#include "services/lock_service.h"

#include "core/clock.h"
#include "core/ops/settings_ops.h"
#include "core/settings/lock_settings.h"
#include "core/settings/setting_store.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <atomic>

namespace vexo {

using namespace lock_settings;

namespace {
std::atomic<int> g_compares{0};
} // namespace

int constantTimeEqualsCalls() { return g_compares.load(); }

bool constantTimeEquals(const QByteArray &a, const QByteArray &b)
{
    g_compares.fetch_add(1);
    // Walk the longer input whole, so that neither a length nor a first difference shows in time.
    const qsizetype n = qMax(a.size(), b.size());
    // Bytes past the shorter end read as 0, so "ab" and "ab" plus a zero byte would match in the
    // loop; the sizes, 2 ^ 3 = 1, seeded here keep them unequal.
    unsigned diff = unsigned(a.size() ^ b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const unsigned char x = i < a.size() ? uchar(a[i]) : 0;
        const unsigned char y = i < b.size() ? uchar(b[i]) : 0;
        diff |= unsigned(x ^ y);
    }
    return diff == 0;
}

LockService &LockService::instance()
{
    static LockService service;
    return service;
}

void LockService::resetForTests()
{
    locked.set(false);
    m_backgroundedAt.reset();
    m_biometrics = true;
}

QCoro::Task<bool> LockService::isEnabled() { co_return co_await settings::get(kEnabled); }

QCoro::Task<int> LockService::timeoutMinutes() { co_return co_await settings::get(kTimeout); }

QCoro::Task<> LockService::setTimeoutMinutes(int minutes) { co_await settings::set(kTimeout, minutes); }

QCoro::Task<> LockService::initialLock()
{
    const settings::Stored read = co_await settings::getAll(initialLockKeys());
    initialLock(read);
}

QStringList LockService::initialLockKeys() { return {kBiometric.name(), kEnabled.name()}; }

void LockService::initialLock(const settings::Stored &read)
{
    m_biometrics = read.get(kBiometric);
    locked.set(read.get(kEnabled));
}

void LockService::noteBackgrounded() { m_backgroundedAt = Clock::current(); }

QCoro::Task<> LockService::maybeRelock()
{
    const bool on = co_await isEnabled();
    if (!on || isLocked() || !m_backgroundedAt)
        co_return;
    // Copied before the wait, since unlock may clear the optional while the timeout is being read.
    const QDateTime since = *m_backgroundedAt;
    const int timeout = co_await timeoutMinutes();
    // Whole minutes, rounded down: with a timeout of 5, 299 s give 4 and stay open, 300 s give 5
    // and lock.
    const qint64 minutes = since.secsTo(Clock::current()) / 60;
    if (minutes >= timeout)
        locked.set(true);
    m_backgroundedAt.reset();
}

void LockService::unlock()
{
    locked.set(false);
    m_backgroundedAt.reset();
}

QCoro::Task<bool> LockService::tryBiometric()
{
    // No biometric service on this platform.
    co_return false;
}

QCoro::Task<bool> LockService::verifyPasscode(QString code)
{
    const QString salt = co_await settings::get(kSalt);
    const QString hash = co_await settings::get(kHash);
    // An empty salt or hash, as disable leaves them, refuses every code.
    if (salt.isEmpty() || hash.isEmpty())
        co_return false;
    co_return constantTimeEquals(_hash(code, salt).toUtf8(), hash.toUtf8());
}

QCoro::Task<bool> LockService::enable(QString code)
{
    const QString trimmed = code.trimmed();
    // Counted after trimming, so " 123 " has 3 characters and is refused. _hash trims as well,
    // which lets verifyPasscode take the code as typed.
    if (trimmed.size() < kMinCodeLength)
        co_return false;
    const QString salt = _newSalt();
    // Together or not at all: a new salt beside the old hash would refuse every passcode.
    auto saving =
        ops::saveSettings(AppDb::instance(), {settings::row(kSalt, salt), settings::row(kHash, _hash(trimmed, salt)),
                                              settings::row(kEnabled, true)});
    co_await std::move(saving);
    co_return true;
}

QCoro::Task<bool> LockService::disable(QString code)
{
    const bool ok = co_await verifyPasscode(code);
    if (!ok)
        co_return false;
    auto saving = ops::saveSettings(AppDb::instance(), {settings::row(kEnabled, false), settings::row(kHash, QString()),
                                                        settings::row(kSalt, QString())});
    co_await std::move(saving);
    // Reached only once the save has finished; if it throws, the flag keeps its value.
    locked.set(false);
    co_return true;
}

QString LockService::_hash(const QString &code, const QString &salt)
{
    const QByteArray text = (salt + QStringLiteral("::") + code.trimmed()).toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Sha256).toHex());
}

QString LockService::_newSalt()
{
    QByteArray bytes(16, Qt::Uninitialized);
    // Four 32-bit words fill all 16 bytes, so none stays uninitialised.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(bytes.data()), 4);
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding));
}

} // namespace vexo
