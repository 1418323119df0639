#include "core/settings/films_settings.h"
#include "core/settings/gaming_settings.h"
#include "services/credential_store.h"
#include "services/lock_service.h"
#include "support/test_env.h"

#include <QCoreApplication>
#include <QElapsedTimer>

using namespace vexo;

namespace {

const auto &kTmdb = films_settings::kTmdbKey;
const auto &kArt = gaming_settings::kSteamGridDbKey;

void spinFor(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

} // namespace

class CredentialStoreTest : public test::StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        LockService::instance().resetForTests();
        backend = std::make_shared<MemoryCredentialStore>();
        CredentialStore::setInstance(backend);
    }
    void TearDown() override
    {
        LockService::instance().resetForTests();
        CredentialStore::setInstance(nullptr);
        StoreTest::TearDown();
    }

    std::shared_ptr<MemoryCredentialStore> backend;
};

// Over the lock screen nothing reaches the keyring; once the lock is passed it is asked once
// per secret, however many callers wanted it meanwhile, and the answer serves the rest of the run.
TEST_F(CredentialStoreTest, NothingIsAskedBeforeTheLockIsPassedAndEachSecretOnce)
{
    backend->secrets.insert(kTmdb.name(), QStringLiteral("tmdb-1"));
    LockService::instance().locked.set(true);
    QCoro::Task<QString> first = loadSecret(kTmdb);
    QCoro::Task<QString> second = loadSecret(kTmdb);
    QCoro::Task<QString> other = loadSecret(kArt);
    spinFor(100);
    EXPECT_EQ(backend->calls, 0);
    EXPECT_FALSE(first.isReady());

    LockService::instance().unlock();
    EXPECT_EQ(blockOn(std::move(first)), QStringLiteral("tmdb-1"));
    EXPECT_EQ(blockOn(std::move(second)), QStringLiteral("tmdb-1"));
    EXPECT_EQ(blockOn(std::move(other)), QString());
    EXPECT_EQ(backend->calls, 2); // one question per secret

    // Kept for the run: read again, even behind the lock, without asking.
    LockService::instance().locked.set(true);
    EXPECT_EQ(blockOn(loadSecret(kTmdb)), QStringLiteral("tmdb-1"));
    EXPECT_EQ(blockOn(loadSecret(kArt)), QString());
    EXPECT_EQ(backend->calls, 2);
    LockService::instance().unlock();

    // What the app itself writes is known without asking again.
    blockOn(saveSecret(kArt, QStringLiteral("art-2")));
    EXPECT_EQ(blockOn(loadSecret(kArt)), QStringLiteral("art-2"));
    blockOn(saveSecret(kTmdb, QString()));
    EXPECT_EQ(blockOn(loadSecret(kTmdb)), QString());
    EXPECT_EQ(backend->calls, 4);
    EXPECT_FALSE(backend->secrets.contains(kTmdb.name()));
}

// A keyring that refused (none running, the user closed its prompt) is not asked again in this
// run: a copy in the settings row is used, and a key to save is refused at once.
TEST_F(CredentialStoreTest, AKeyringThatRefusedIsNotAskedAgainInTheRun)
{
    backend->available = false;
    test::storeText(kTmdb, QStringLiteral("row-key"));
    EXPECT_EQ(blockOn(loadSecret(kTmdb)), QStringLiteral("row-key"));
    EXPECT_EQ(backend->calls, 1);
    EXPECT_EQ(blockOn(loadSecret(kArt)), QString());
    try {
        blockOn(saveSecret(kArt, QStringLiteral("typed")));
        ADD_FAILURE() << "saved without a keyring";
    } catch (const CredentialStoreUnavailable &e) {
        EXPECT_EQ(e.message(), kKeyringUnavailable);
    }
    EXPECT_EQ(backend->calls, 1);

    // The next run asks again; a keyring that answers takes the row's key.
    backend->available = true;
    CredentialStore::setInstance(backend);
    EXPECT_EQ(blockOn(loadSecret(kTmdb)), QStringLiteral("row-key"));
    EXPECT_EQ(backend->secrets.value(kTmdb.name()), QStringLiteral("row-key"));
    EXPECT_FALSE(test::storedText(kTmdb).has_value());
}

// A refusal holds back only the questions of the background: the user's own action (a key saved,
// "Show code") asks again. A read that must ask nothing gives what the run already knows.
TEST_F(CredentialStoreTest, TheUsersOwnActionAsksAgainAfterARefusal)
{
    backend->secrets.insert(kTmdb.name(), QStringLiteral("stored"));
    EXPECT_EQ(blockOn(loadSecret(kTmdb, Ask::known)), QString());
    EXPECT_EQ(backend->calls, 0);
    backend->available = false;
    EXPECT_EQ(blockOn(loadSecret(kTmdb)), QString());
    EXPECT_EQ(backend->calls, 1);
    backend->available = true; // the next prompt would be answered
    EXPECT_EQ(blockOn(loadSecret(kTmdb)), QString());
    EXPECT_EQ(backend->calls, 1);
    EXPECT_EQ(blockOn(loadSecret(kTmdb, Ask::user)), QStringLiteral("stored"));
    EXPECT_EQ(backend->calls, 2);
    EXPECT_EQ(blockOn(loadSecret(kTmdb, Ask::known)), QStringLiteral("stored"));
    EXPECT_EQ(backend->calls, 2);

    backend->available = false;
    EXPECT_THROW(blockOn(saveSecret(kArt, QStringLiteral("a"))), CredentialStoreUnavailable);
    backend->available = true;
    EXPECT_THROW(blockOn(saveSecret(kArt, QStringLiteral("a"))), CredentialStoreUnavailable);
    EXPECT_EQ(backend->calls, 3);
    blockOn(saveSecret(kArt, QStringLiteral("typed"), Ask::user));
    EXPECT_EQ(backend->secrets.value(kArt.name()), QStringLiteral("typed"));
}
