// Pairing: the code, this device's address, the pairing text and the asset path guard.
#include "sync_test_support.h"

#include "core/settings/sync_settings.h"
#include "services/lock_service.h"
#include "services/sync_assets.h"
#include "services/sync_pairing.h"
#include "support/case_name.h"

#include <QJsonDocument>

using namespace vexo;
using namespace vexo::test;

namespace {

// Replaces the system's interface list in a test. The lister is set process-wide through
// InterfaceLister::set, so a test that installs one clears it again with nullptr at its end;
// otherwise later tests would get these addresses.
class FakeInterfaces : public InterfaceLister {
public:
    QList<NetInterface> list() const override
    {
        if (fail)
            throw std::runtime_error("no interfaces");
        return interfaces;
    }
    QList<NetInterface> interfaces;
    bool fail = false;
};

// Parses each text with QHostAddress, so the code under test gets parsed addresses and not text it
// could match by prefix.
NetInterface iface(const QString &name, const QStringList &addresses, bool loopback = false)
{
    NetInterface n{name, loopback, {}};
    for (const QString &a : addresses)
        n.addresses.append(QHostAddress(a));
    return n;
}

struct IpCase {
    const char *name;
    QStringList addresses;
    const char *expected;
};

class LocalIpTest : public ::testing::TestWithParam<IpCase> {};

TEST_P(LocalIpTest, EveryPrivateRangeIsRecognisedFromTheParsedAddress)
{
    const IpCase c = GetParam();
    EXPECT_EQ(sync_pairing::localIpFrom({iface(QStringLiteral("eth0"), c.addresses)}), QString::fromLatin1(c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Ranges, LocalIpTest,
    ::testing::Values(
        IpCase{"ten", {QStringLiteral("10.1.2.3")}, "10.1.2.3"},
        IpCase{"range_172_first", {QStringLiteral("172.16.0.9")}, "172.16.0.9"},
        IpCase{"range_172_middle", {QStringLiteral("172.20.4.5")}, "172.20.4.5"},
        IpCase{"range_172_last", {QStringLiteral("172.31.255.1")}, "172.31.255.1"},
        IpCase{"range_192_168", {QStringLiteral("192.168.1.23")}, "192.168.1.23"},
        IpCase{"above_172_range", {QStringLiteral("172.32.0.1")}, "?"},
        IpCase{"below_172_range", {QStringLiteral("172.15.0.1")}, "?"},
        IpCase{"public_192", {QStringLiteral("192.0.2.1")}, "?"},  // begins "192." but is not private
        IpCase{"shared_100", {QStringLiteral("100.64.0.1")}, "?"}, // begins "10" as text only
        IpCase{"link_local", {QStringLiteral("169.254.3.4")}, "?"},
        IpCase{"ipv6_only", {QStringLiteral("fe80::1"), QStringLiteral("fd00::1")}, "?"},
        IpCase{"ipv4_mapped_ipv6", {QStringLiteral("::ffff:192.168.5.5")}, "?"}, // not an IPv4 address entry
        IpCase{"public_then_private", {QStringLiteral("8.8.8.8"), QStringLiteral("192.168.0.2")}, "192.168.0.2"}),
    vexo::test::caseName);

TEST(LocalIp, LoopbackIsSkippedAndTheSystemOrderDecides)
{
    auto fake = std::make_shared<FakeInterfaces>();
    fake->interfaces = {iface(QStringLiteral("lo"), {QStringLiteral("127.0.0.1")}, true),
                        iface(QStringLiteral("lo2"), {QStringLiteral("10.0.0.1")}, true),
                        iface(QStringLiteral("wlan0"), {QStringLiteral("172.20.1.5")}),
                        iface(QStringLiteral("eth0"), {QStringLiteral("192.168.1.2")})};
    InterfaceLister::set(fake);
    EXPECT_EQ(SyncService::localIp(), QStringLiteral("172.20.1.5"));
    // Makes list() throw; localIp() has to turn that into "?" and not pass the exception on.
    fake->fail = true;
    EXPECT_EQ(SyncService::localIp(), QStringLiteral("?"));
    InterfaceLister::set(nullptr);
}

TEST(PairingText, ReadsBackWhatItWrites)
{
    const QString text = sync_pairing::qrPayload(QStringLiteral("192.168.1.23"), 8765, QStringLiteral("123456"));
    EXPECT_EQ(text, QStringLiteral("vexosync://192.168.1.23:8765/123456"));
    EXPECT_EQ(sync_pairing::parseQrPayload(text),
              (sync_pairing::PairingTarget{QStringLiteral("192.168.1.23"), 8765, QStringLiteral("123456")}));
    // White space around the text is dropped, a host name is as good as an address, and a missing
    // port is read as 8765.
    EXPECT_EQ(sync_pairing::parseQrPayload(QStringLiteral(" vexosync://host.local/654321\n")),
              (sync_pairing::PairingTarget{QStringLiteral("host.local"), 8765, QStringLiteral("654321")}));
    // Among the rules broken here: the code has exactly six digits and no letters, the scheme is
    // vexosync, the port lies within 1 to 65535, and the host is present and holds no slash. A
    // refusal is nullopt, not an exception.
    for (const char *bad :
         {"vexosync://1.2.3.4:8765/12345", "vexosync://1.2.3.4:8765/1234567", "http://1.2.3.4:8765/123456",
          "vexosync://1.2.3.4:0/123456", "vexosync://1.2.3.4:70000/123456", "vexosync://:8765/123456",
          "vexosync://a/b:8765/123456", "vexosync://1.2.3.4:8765/12345a", ""})
        EXPECT_EQ(sync_pairing::parseQrPayload(QString::fromLatin1(bad)), std::nullopt) << bad;
}

// One address's count stays while it goes on failing: a minute's block does not reset it, and
// thousands of other failing addresses do not push it out.
TEST(FailureLimiter, AnAddressIsForgottenOnlyAfterARightCodeOrAQuietDay)
{
    FailureLimiter limiter;
    const QHostAddress guesser(QStringLiteral("192.168.1.66"));
    QDateTime now(QDate(2026, 3, 5), QTime(9, 0));
    // Starting at 1 stops one failure short of kMaxFailures, so the address is not blocked yet.
    for (int i = 1; i < FailureLimiter::kMaxFailures; ++i)
        limiter.failed(guesser, now);
    EXPECT_FALSE(limiter.blocked(guesser, now));
    // Makes 5000 different addresses: i / 250 runs from 0 to 19 and i % 250 + 1 from 1 to 250, so
    // i = 4999 gives 10.1.19.250.
    for (int i = 0; i < 5000; ++i)
        limiter.failed(QHostAddress(QStringLiteral("10.1.%1.%2").arg(i / 250).arg(i % 250 + 1)), now);
    // Completes kMaxFailures. It blocks only if the earlier failures are still counted after the
    // flood of other addresses.
    limiter.failed(guesser, now);
    EXPECT_TRUE(limiter.blocked(guesser, now));
    now = now.addSecs(FailureLimiter::kBlockSeconds);
    EXPECT_FALSE(limiter.blocked(guesser, now));
    limiter.failed(guesser, now); // the 11th: refused again at once
    EXPECT_TRUE(limiter.blocked(guesser, now.addSecs(FailureLimiter::kBlockSeconds - 1)));
    // The same IPv4 address written as an IPv4-mapped IPv6 one shares the count, so a change of
    // notation gives no fresh tries.
    EXPECT_TRUE(limiter.blocked(QHostAddress(QStringLiteral("::ffff:192.168.1.66")), now));

    // A right code clears the count, so the next failure is the first again and does not block.
    limiter.succeeded(guesser);
    limiter.failed(guesser, now);
    EXPECT_FALSE(limiter.blocked(guesser, now));
    for (int i = 0; i < FailureLimiter::kMaxFailures; ++i)
        limiter.failed(guesser, now);
    now = now.addSecs(FailureLimiter::kForgetSeconds);
    EXPECT_FALSE(limiter.blocked(guesser, now));
    limiter.failed(guesser, now);
    EXPECT_FALSE(limiter.blocked(guesser, now)); // a day later counting starts again
}

TEST(PairingCode, SameCodeComparesWholeTexts)
{
    EXPECT_TRUE(sync_pairing::sameCode("123456", "123456"));
    EXPECT_FALSE(sync_pairing::sameCode("123456", "123457"));
    EXPECT_FALSE(sync_pairing::sameCode("123456", "12345"));
    EXPECT_FALSE(sync_pairing::sameCode("123456", "1234560"));
    EXPECT_FALSE(sync_pairing::sameCode("", "123456"));
    // The length 7 is given so that the trailing NUL belongs to the array; a comparison that
    // stopped at a NUL, as strcmp does, would call these equal.
    EXPECT_FALSE(sync_pairing::sameCode("123456", QByteArray("123456\0", 7)));
}

class PairingCodeTest : public SyncTest {};

TEST_F(PairingCodeTest, TheCodeHasSixDigitsAndIsKeptInTheCredentialStore)
{
    const QString code = blockOn(sync().pairingCode());
    EXPECT_EQ(code.size(), 6);
    // toInt() returns 0 for text that is not a number, so this checks the digits as well as the
    // range; with six characters it also rules out a leading zero.
    EXPECT_GE(code.toInt(), 100000);
    EXPECT_EQ(secrets->secrets.value(QStringLiteral("sync_code")), code);
    EXPECT_FALSE(setting(QStringLiteral("sync_code")).has_value());
    // A new process of this device reads the same code.
    SyncServiceProbe::reset();
    reopen();
    EXPECT_EQ(blockOn(sync().pairingCode()), code);

    auto fake = std::make_shared<FakeInterfaces>();
    fake->interfaces = {iface(QStringLiteral("eth0"), {QStringLiteral("172.20.0.7")})};
    InterfaceLister::set(fake);
    EXPECT_EQ(blockOn(sync().qrPayload()), QStringLiteral("vexosync://172.20.0.7:8765/") + code); // the real port
    InterfaceLister::set(nullptr);
}

TEST_F(PairingCodeTest, ALeftoverSettingsRowMovesIntoTheCredentialStoreWhenFirstRead)
{
    setSettingRow(QStringLiteral("sync_code"), QStringLiteral("654321"), QStringLiteral("2026-01-01"));
    // The blanks around 777777 show that a code is trimmed on its way into the store.
    setSettingRow(QStringLiteral("sync_code_client"), QStringLiteral(" 777777 "), QStringLiteral("2026-01-01"));
    // Starting the live sync asks no keyring: a desktop without one would prompt at every start.
    sync().startLive();
    // Without waiting for the live jobs to end, the zero below could just mean that they had not
    // run yet.
    EXPECT_TRUE(spinUntil([this] { return SyncServiceProbe::liveJobs() == 0; }));
    EXPECT_EQ(secrets->calls, 0);
    EXPECT_EQ(blockOn(sync().pairingCode()), QStringLiteral("654321"));
    EXPECT_EQ(blockOn(SyncService::clientCode()), QStringLiteral("777777"));
    EXPECT_FALSE(setting(QStringLiteral("sync_code")).has_value());
    EXPECT_FALSE(setting(QStringLiteral("sync_code_client")).has_value());
    EXPECT_EQ(secrets->secrets.size(), 2);
    EXPECT_EQ(secrets->secrets.value(QStringLiteral("sync_code")), QStringLiteral("654321"));
}

// The LAN server needs this device's code; started behind the lock screen, it asks the keyring
// only once the lock is passed, and only once for the run.
TEST_F(PairingCodeTest, TheServerStartedBehindTheLockAsksTheKeyringOnceItIsPassed)
{
    secrets->secrets.insert(QStringLiteral("sync_code"), QStringLiteral("246810"));
    LockService::instance().locked.set(true);
    // The lock is one object for the whole process, so it is reset on every way out of the test,
    // including an exception from a later line. Declared before the task, it is destroyed after
    // it.
    struct Unlock {
        ~Unlock() { LockService::instance().resetForTests(); }
    } unlock;
    // A QCoro task runs as soon as it is called, up to its first suspension, so the start is under
    // way while the test goes on.
    QCoro::Task<> starting = sync().start();
    // The condition never comes true; this only runs the event loop for the full limit, so that a
    // keyring call made too early would show.
    spinUntil([] { return false; }, 200);
    EXPECT_EQ(secrets->calls, 0);
    EXPECT_FALSE(sync().isRunning());
    LockService::instance().unlock();
    blockOn(std::move(starting));
    EXPECT_TRUE(sync().isRunning());
    EXPECT_EQ(secrets->calls, 1);
    // The kept answer serves the rest of the run, over the lock screen too.
    LockService::instance().locked.set(true);
    // Asked while locked again, this must come from the kept value: waiting for the lock would
    // hang here, and a second keyring call would show in the count.
    EXPECT_EQ(blockOn(loadSecret(sync_settings::kCode)), QStringLiteral("246810"));
    EXPECT_EQ(secrets->calls, 1);
}

TEST_F(PairingCodeTest, WithoutACredentialStoreTheCodeIsKeptInItsDeviceLocalRow)
{
    secrets->available = false;
    const QString code = blockOn(sync().pairingCode());
    EXPECT_EQ(code.size(), 6);
    EXPECT_EQ(blockOn(sync().pairingCode()), code);
    EXPECT_EQ(setting(QStringLiteral("sync_code")), code);
    // The keyring said no once; the rest of the run does not ask it again.
    const int asked = secrets->calls;
    EXPECT_EQ(asked, 1);
    SyncServiceProbe::reset();
    reopen();
    EXPECT_EQ(blockOn(sync().pairingCode()), code);
    // Resetting the service and reopening the store leave the refusal remembered, so no second
    // call is made.
    EXPECT_EQ(secrets->calls, asked);
    // A later run whose keyring answers moves the row into it.
    secrets->available = true;
    // Installing the store anew is what makes this count as a later run; a reset alone, as above,
    // keeps the refusal.
    CredentialStore::setInstance(secrets);
    SyncServiceProbe::reset();
    EXPECT_EQ(blockOn(sync().pairingCode()), code);
    EXPECT_EQ(secrets->secrets.value(QStringLiteral("sync_code")), code);
    EXPECT_FALSE(setting(QStringLiteral("sync_code")).has_value());
}

TEST(AssetPaths, ReducedToFolderAndName)
{
    // Keeps the first folder and the file name and drops what lies between. Backslashes count as
    // separators, so Windows paths give the same form.
    EXPECT_EQ(sync_assets::reducedPath(QStringLiteral("art/x/y/cover.png")), QStringLiteral("art/cover.png"));
    EXPECT_EQ(sync_assets::reducedPath(QStringLiteral("files\\a\\doc.pdf")), QStringLiteral("files/doc.pdf"));
    EXPECT_THROW(sync_assets::reducedPath(QStringLiteral("art")), BadAssetPath);
    EXPECT_THROW(sync_assets::assetFile(QStringLiteral("/data"), QStringLiteral("art")), BadAssetPath);
    EXPECT_THROW(sync_assets::assetFile(QStringLiteral("/data"), QStringLiteral("art/")), BadAssetPath);
    // The ".." is refused before anything is dropped; otherwise this would be reduced to art/x and
    // accepted.
    EXPECT_THROW(sync_assets::reducedPath(QStringLiteral("art/../x")), BadAssetPath);
}

// A file moves only when the receiver lacks it, or when both times are known and the sender's
// is newer; a newer file, or one whose age cannot be compared, stays.
struct SendCase {
    const char *name;
    std::optional<qint64> sender;
    bool receiverHasIt;
    // nullopt here has two meanings, no file or a file of unknown age; receiverHasIt tells them
    // apart.
    std::optional<qint64> receiver;
    bool sent;
};

class AssetRuleTest : public ::testing::TestWithParam<SendCase> {};

TEST_P(AssetRuleTest, AFileMovesOnlyWhenMissingThereOrNewerHere)
{
    const SendCase c = GetParam();
    const AssetEntry mine{QStringLiteral("art/cover.png"), 10, c.sender};
    const std::optional<AssetEntry> theirs =
        c.receiverHasIt ? std::optional<AssetEntry>(AssetEntry{QStringLiteral("art/cover.png"), 10, c.receiver})
                        : std::nullopt;
    EXPECT_EQ(sync_assets::shouldSend(mine, theirs), c.sent);
}

// The comparison is strict: 6 against 5 is sent, 5 against 5 is not. A missing file is sent even
// when its own time is unknown.
INSTANTIATE_TEST_SUITE_P(
    Cases, AssetRuleTest,
    ::testing::Values(SendCase{"missing_there", 5, false, std::nullopt, true},
                      SendCase{"missing_there_time_unknown", std::nullopt, false, std::nullopt, true},
                      SendCase{"newer_here", 6, true, 5, true}, SendCase{"older_here", 4, true, 5, false},
                      SendCase{"same_time", 5, true, 5, false},
                      SendCase{"time_unknown_here", std::nullopt, true, 5, false},
                      SendCase{"time_unknown_there", 6, true, std::nullopt, false}),
    vexo::test::caseName);

TEST(AssetLists, TimesTravelWhenKnownAndAPeerWithoutThemKeepsWhatItHas)
{
    const QList<AssetEntry> mine = {{QStringLiteral("art/sub/cover.png"), 3, 2000},
                                    {QStringLiteral("art/new.png"), 3, 2000}};
    EXPECT_EQ(sync_assets::fromJson(sync_assets::toJson(mine)), mine);
    // The fourth entry has a number as its path and is dropped, which leaves three. A missing time
    // and a time that is text both read as unknown without losing the entry.
    const QJsonArray sent = QJsonDocument::fromJson(R"([{"p":"art/a.png","s":1},{"p":"art/b.png","s":2,"m":"x"},
        {"p":"art/c.png","s":3,"m":1700000000000},{"p":7,"s":1}])")
                                .array();
    const QList<AssetEntry> read = sync_assets::fromJson(sent);
    ASSERT_EQ(read.size(), 3);
    EXPECT_EQ(read[0].modifiedMs, std::nullopt);
    EXPECT_EQ(read[1].modifiedMs, std::nullopt);
    EXPECT_EQ(read[2].modifiedMs, 1700000000000);

    // An older peer lists no times and keeps a received file as "<folder>/<name>": its
    // art/cover.png stands for our art/sub/cover.png, which would overwrite it.
    const QList<AssetEntry> older = {{QStringLiteral("art/cover.png"), 9, std::nullopt}};
    // No entry of the list has a time, which marks the peer as older. art/sub/cover.png is reduced
    // to art/cover.png, which the peer has with no time to compare, so it stays; art/new.png is
    // missing there and goes.
    EXPECT_EQ(sync_assets::toSend(mine, older), QList<AssetEntry>{mine[1]});
    // A peer of this version keeps folders apart: both go.
    const QList<AssetEntry> current = {{QStringLiteral("art/cover.png"), 9, 1000}};
    // With a time in the list, full paths are compared, and neither art/sub/cover.png nor
    // art/new.png is listed.
    EXPECT_EQ(sync_assets::toSend(mine, current), mine);
}

} // namespace
