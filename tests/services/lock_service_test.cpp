/*
 * Checks a passcode lock through the settings it stores and the locked state it keeps in memory.
 * The service is one shared instance, so the fixture resets it before and after each test while
 * the test store is in place. Tests read settings directly to see what the service wrote, or plant
 * values to see how it treats settings it did not write itself. The relock cases run on a fixed
 * clock that is moved by hand, so they need no waiting and hit the limits to the second.
 */
#include "core/settings/lock_settings.h"
#include "core/testing/fail_next_write.h"
#include "services/lock_service.h"
#include "support/case_name.h"
#include "support/test_env.h"

#include <QCryptographicHash>
#include <QRegularExpression>

using namespace vexo;

class LockServiceTest : public test::StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        lock().resetForTests();
    }
    void TearDown() override
    {
        lock().resetForTests();
        StoreTest::TearDown();
    }
    LockService &lock() { return LockService::instance(); }
    // An empty optional means the setting is not stored, which differs from a stored empty string.
    // A refused enable leaves the first, a successful disable the second.
    template <settings::Handle H>
    std::optional<QString> setting(const H &h)
    {
        return test::storedText(h);
    }
    template <settings::Handle H>
    void put(const H &h, const QString &value)
    {
        test::storeText(h, value);
    }
};

TEST_F(LockServiceTest, EnableStoresSaltAndHashInTheSharedForm)
{
    EXPECT_TRUE(blockOn(lock().enable(QStringLiteral("  4711 "))));
    const QString salt = setting(lock_settings::kSalt).value_or(QString());
    const QString hash = setting(lock_settings::kHash).value_or(QString());
    EXPECT_EQ(setting(lock_settings::kEnabled), QStringLiteral("1"));
    // 16 bytes in URL-safe Base64 with its padding.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[A-Za-z0-9_-]{22}==$")).match(salt).hasMatch())
        << salt.toStdString();
    // 16 bytes are 128 bits, which need 22 Base64 characters of 6 bits each, plus two for padding.
    EXPECT_EQ(QByteArray::fromBase64(salt.toLatin1(), QByteArray::Base64UrlEncoding).size(), 16);
    // The salt enters the hash as its Base64 text, not as the 16 decoded bytes, followed by "::"
    // and the trimmed code. Changing this form would make every passcode already stored fail.
    const QByteArray expected =
        QCryptographicHash::hash((salt + QStringLiteral("::4711")).toUtf8(), QCryptographicHash::Sha256).toHex();
    EXPECT_EQ(hash, QString::fromLatin1(expected));
    // Enabling does not lock at once.
    EXPECT_FALSE(lock().isLocked());
    // A second enable makes a new salt.
    EXPECT_TRUE(blockOn(lock().enable(QStringLiteral("4711"))));
    EXPECT_NE(setting(lock_settings::kSalt), salt);
}

// A new passcode is stored whole or not at all: a new salt beside the old hash would refuse every
// code, the old one included.
TEST_F(LockServiceTest, ANewPasscodeIsStoredWholeOrNotAtAll)
{
    ASSERT_TRUE(blockOn(lock().enable(QStringLiteral("4711"))));
    // Enabling leaves three settings behind, so the failure is placed after 0, 1 and 2 writes that
    // pass.
    for (int passing : {0, 1, 2}) {
        SCOPED_TRACE(passing);
        test::failNextWriteWhenIdle(QStringLiteral("disk full"), 0, passing);
        EXPECT_EQ(test::errorOf(lock().enable(QStringLiteral("2468"))), QStringLiteral("disk full"));
        faults::clearWriteFailure();
        // The old code passes only if the salt and hash still belong together, and the new one
        // must not pass in part.
        EXPECT_TRUE(blockOn(lock().verifyPasscode(QStringLiteral("4711"))));
        EXPECT_FALSE(blockOn(lock().verifyPasscode(QStringLiteral("2468"))));
    }
}

TEST_F(LockServiceTest, ShortCodesAreRefusedAfterTrimming)
{
    EXPECT_FALSE(blockOn(lock().enable(QStringLiteral("    "))));
    // Five characters as typed, but three once trimmed, so the length has to be measured after
    // trimming.
    EXPECT_FALSE(blockOn(lock().enable(QStringLiteral(" 123 "))));
    EXPECT_FALSE(setting(lock_settings::kSalt).has_value());
    EXPECT_FALSE(setting(lock_settings::kEnabled).has_value());
}

TEST_F(LockServiceTest, AcceptsSettingsWrittenByAnotherInstallation)
{
    const QString salt = QStringLiteral("q83vEjRWeJASNFZ4kBI0Vg==");
    put(lock_settings::kSalt, salt);
    put(lock_settings::kHash,
        QString::fromLatin1(
            QCryptographicHash::hash((salt + QStringLiteral("::2468")).toUtf8(), QCryptographicHash::Sha256).toHex()));
    put(lock_settings::kEnabled, QStringLiteral("1"));
    // The counter runs on across tests, so only its difference counts. Three checks must add
    // exactly three comparisons: a wrong or empty code takes no shortcut around the constant-time
    // comparison.
    const int comparesBefore = constantTimeEqualsCalls();
    EXPECT_TRUE(blockOn(lock().verifyPasscode(QStringLiteral("2468 "))));
    EXPECT_FALSE(blockOn(lock().verifyPasscode(QStringLiteral("2469"))));
    EXPECT_FALSE(blockOn(lock().verifyPasscode(QString())));
    EXPECT_EQ(constantTimeEqualsCalls(), comparesBefore + 3);
}

TEST_F(LockServiceTest, NoCodeIsAcceptedWithoutSaltOrHash)
{
    put(lock_settings::kEnabled, QStringLiteral("1"));
    EXPECT_FALSE(blockOn(lock().verifyPasscode(QString())));
    // With no salt and an empty code the hashed text is just "::", so this hash would match. The
    // missing salt itself must therefore cause the refusal.
    put(lock_settings::kHash, QString::fromLatin1(QCryptographicHash::hash("::", QCryptographicHash::Sha256).toHex()));
    EXPECT_FALSE(blockOn(lock().verifyPasscode(QString())));
}

TEST_F(LockServiceTest, DisableNeedsTheRightCodeAndEmptiesTheStoredHash)
{
    ASSERT_TRUE(blockOn(lock().enable(QStringLiteral("9999"))));
    // Enabling does not lock, so the state is set by hand. This shows that a wrong code leaves it
    // locked and the right one opens it.
    lock().locked.set(true);
    EXPECT_FALSE(blockOn(lock().disable(QStringLiteral("0000"))));
    EXPECT_EQ(setting(lock_settings::kEnabled), QStringLiteral("1"));
    EXPECT_TRUE(lock().isLocked());
    EXPECT_TRUE(blockOn(lock().disable(QStringLiteral("9999"))));
    EXPECT_EQ(setting(lock_settings::kEnabled), QStringLiteral("0"));
    EXPECT_EQ(setting(lock_settings::kHash), QString());
    EXPECT_EQ(setting(lock_settings::kSalt), QString());
    EXPECT_FALSE(lock().isLocked());
}

TEST_F(LockServiceTest, InitialLockFollowsTheSwitch)
{
    // Nothing is stored yet, and a missing switch counts as off.
    blockOn(lock().initialLock());
    EXPECT_FALSE(lock().isLocked());
    put(lock_settings::kEnabled, QStringLiteral("1"));
    put(lock_settings::kBiometric, QStringLiteral("0"));
    blockOn(lock().initialLock());
    EXPECT_TRUE(lock().isLocked());
    EXPECT_FALSE(lock().biometricsWanted());
    EXPECT_FALSE(blockOn(lock().tryBiometric()));
}

// One row of the relock table: timeout is the stored text in minutes, awaySeconds the time spent
// in the background.
struct RelockCase {
    const char *name;
    const char *timeout; // nullptr: not stored
    int awaySeconds;
    bool locks;
};

class Relock : public LockServiceTest, public ::testing::WithParamInterface<RelockCase> {};

TEST_P(Relock, AfterTheTimeOutInTheBackground)
{
    const RelockCase c = GetParam();
    put(lock_settings::kEnabled, QStringLiteral("1"));
    if (c.timeout)
        put(lock_settings::kTimeout, QString::fromLatin1(c.timeout));
    // The clock is fixed before the background time is noted, so the time away is exactly
    // awaySeconds.
    auto clock = fixClock(QDateTime(QDate(2026, 3, 1), QTime(10, 0)));
    lock().noteBackgrounded();
    clock->advanceMs(qint64(c.awaySeconds) * 1000);
    blockOn(lock().maybeRelock());
    EXPECT_EQ(lock().isLocked(), c.locks);
    // The noted time is used up whether or not the lock closed, so one absence cannot count again
    // at the next check.
    EXPECT_FALSE(lock().backgroundedAt().has_value());
}

// The limit is inclusive: "5" means 300 seconds, so 299 stays open and 300 locks. A missing or
// unreadable value acts as five minutes, which is why "soon" stays open at 240 and locks at 300.
INSTANTIATE_TEST_SUITE_P(Cases, Relock,
                         ::testing::Values(RelockCase{"second_before_five_minutes", "5", 299, false},
                                           RelockCase{"at_five_minutes", "5", 300, true},
                                           RelockCase{"zero_locks_at_once", "0", 1, true},
                                           RelockCase{"unset_second_before_default", nullptr, 299, false},
                                           RelockCase{"unset_at_default", nullptr, 300, true},
                                           RelockCase{"unreadable_at_default", "soon", 300, true},
                                           RelockCase{"unreadable_before_default", "soon", 240, false},
                                           RelockCase{"second_before_fifteen_minutes", "15", 899, false}),
                         vexo::test::caseName);

TEST_F(LockServiceTest, RelockDoesNothingWhenOffOrNeverAway)
{
    auto clock = fixClock(QDateTime(QDate(2026, 3, 1), QTime(10, 0)));
    lock().noteBackgrounded();
    clock->advanceMs(3600 * 1000);
    blockOn(lock().maybeRelock()); // lock off: the recorded time stays
    EXPECT_FALSE(lock().isLocked());
    EXPECT_TRUE(lock().backgroundedAt().has_value());
    put(lock_settings::kEnabled, QStringLiteral("1"));
    // The hour noted above is far past the default limit. If unlock kept that time, the next check
    // would lock.
    lock().unlock();
    blockOn(lock().maybeRelock()); // never away since the unlock
    EXPECT_FALSE(lock().isLocked());
}

TEST(ConstantTimeEquals, ComparesWholeInputs)
{
    EXPECT_TRUE(constantTimeEquals("abc", "abc"));
    EXPECT_TRUE(constantTimeEquals("", ""));
    EXPECT_FALSE(constantTimeEquals("abc", "abd"));
    EXPECT_FALSE(constantTimeEquals("abc", "abcd"));
    EXPECT_FALSE(constantTimeEquals("abc", ""));
    // The explicit lengths keep the zero byte inside the first array. A comparison that stopped at
    // the zero would see "a" on both sides and call them equal.
    EXPECT_FALSE(constantTimeEquals(QByteArray("a\0b", 3), QByteArray("a", 1)));
    EXPECT_FALSE(constantTimeEquals("ABC", "abc"));
}
