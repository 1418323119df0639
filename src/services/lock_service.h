// The app lock: whether it is on, the stored passcode hash, and when the lock engages again
// after the app was in the background. The lock screen and gate are views of their own.
//
// Stored form (shared with other installations through sync, so it must not change):
// lock_salt = 16 random bytes in URL-safe Base64 with padding (24 characters), lock_hash =
// lower-case hex SHA-256 over UTF-8 of salt + "::" + the trimmed code.
#pragma once

#include "core/observable.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>
#include <qcoro/qcorotask.h>

namespace vexo {

namespace settings {
class Stored;
} // namespace settings

// Equality of two byte strings whose running time does not depend on where they differ.
bool constantTimeEquals(const QByteArray &a, const QByteArray &b);
// How often it ran in this process; lets tests see that passcodes are checked through it.
int constantTimeEqualsCalls();

class LockService : public QObject {
    Q_OBJECT
public:
    static LockService &instance();
    // Tests: back to the state of a fresh process.
    void resetForTests();

    static constexpr int kMinCodeLength = 4;

    // True while the lock screen must be shown.
    ObservableValue locked{false};
    bool isLocked() const { return locked.value().toBool(); }

    QCoro::Task<bool> isEnabled();
    QCoro::Task<int> timeoutMinutes();
    QCoro::Task<> setTimeoutMinutes(int minutes);
    QCoro::Task<> initialLock();
    // The same from rows already read (start-up reads them with others in one job).
    static QStringList initialLockKeys();
    void initialLock(const settings::Stored &read);
    void noteBackgrounded();
    QCoro::Task<> maybeRelock();
    void unlock();
    QCoro::Task<bool> tryBiometric();
    QCoro::Task<bool> verifyPasscode(QString code);
    QCoro::Task<bool> enable(QString code);
    QCoro::Task<bool> disable(QString code);

    static QString _hash(const QString &code, const QString &salt);
    static QString _newSalt();

    std::optional<QDateTime> backgroundedAt() const { return m_backgroundedAt; }
    bool biometricsWanted() const { return m_biometrics; }

private:
    LockService() = default;

    std::optional<QDateTime> m_backgroundedAt;
    bool m_biometrics = true;
};

} // namespace vexo
