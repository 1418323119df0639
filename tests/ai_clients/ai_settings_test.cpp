// Assistant connection settings: defaults, readiness, the provider factory, and keys that live in
// the credential store only.
#include "ai/ai_settings.h"
#include "ai/anthropic_provider.h"
#include "ai/ollama_provider.h"
#include "ai/openai_provider.h"
#include "ai/transcriber.h"
#include "core/settings/assistant_settings.h"
#include "core/settings/cooking_settings.h"
#include "core/settings/finance_settings.h"
#include "services/backup.h"
#include "services/credential_store.h"
#include "services/sync_fixture.h"
#include "services/sync_merge.h"
#include "support/test_env.h"

#include <QDir>
#include <QFile>

using namespace vexo;
using vexo::test::StoreTest;

namespace {

// Puts an in-memory keyring in place of the system one, so tests can seed secrets, inspect what
// was saved and make the keyring unavailable.
class AiSettingsTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        keyring = std::make_shared<MemoryCredentialStore>();
        // The store is installed process-wide, so it must be in place before a test loads or saves
        // settings.
        CredentialStore::setInstance(keyring);
    }
    void TearDown() override
    {
        // The global reference is dropped before the base class tears down, so this test's secrets
        // do not carry over into the next one.
        CredentialStore::setInstance(nullptr);
        StoreTest::TearDown();
    }
    AiSettings load() { return blockOn(AiSettings::load()); }
    // set and get go straight to the stored text and bypass AiSettings. That is how tests plant a
    // key in the table, or prove that none is there.
    template <settings::Handle H>
    void set(const H &h, const QString &value)
    {
        test::storeText(h, value);
    }
    template <settings::Handle H>
    std::optional<QString> get(const H &h)
    {
        return test::storedText(h);
    }

    // Shared with the installed instance, so changes made through this pointer are seen by the
    // code under test at once.
    std::shared_ptr<MemoryCredentialStore> keyring;
};

// An empty store must still give a usable connection: the maps hold empty strings, and the
// defaults for address and model appear when the client is built.
TEST_F(AiSettingsTest, EmptyStoreIsOllamaAndReady)
{
    const AiSettings s = load();
    EXPECT_EQ(s.provider, QStringLiteral("ollama"));
    for (const QString &service : AiSettings::services()) {
        // The "x" fallback tells a missing entry from an empty one: the test passes when each
        // service is present in the map with an empty value.
        EXPECT_EQ(s.models.value(service, QStringLiteral("x")), QString());
        EXPECT_EQ(s.keys.value(service, QStringLiteral("x")), QString());
        EXPECT_EQ(s.bases.value(service, QStringLiteral("x")), QString());
    }
    EXPECT_TRUE(s.ready());
    const auto client = s.build();
    // build returns a general provider pointer, so the cast is what proves which class the factory
    // chose.
    const auto *ollama = dynamic_cast<const OllamaProvider *>(client.get());
    ASSERT_NE(ollama, nullptr);
    EXPECT_EQ(ollama->base(), QStringLiteral("http://localhost:11434"));
    EXPECT_EQ(ollama->model(), QStringLiteral("llama3.1"));
}

// Names are compared with their case, so "OpenAI" is not "openai". An unknown or misspelt name
// falls back to ollama instead of leaving no provider.
TEST_F(AiSettingsTest, OnlyExactServiceNamesAreChosen)
{
    const std::pair<const char *, const char *> cases[] = {
        {"OpenAI", "ollama"},       {"Anthropic", "ollama"}, {"gemini", "ollama"},
        {"anthropic", "anthropic"}, {"openai", "openai"},    {"ollama", "ollama"},
    };
    for (const auto &[stored, chosen] : cases) {
        set(kAiProvider, QString::fromLatin1(stored));
        EXPECT_EQ(load().provider, QString::fromLatin1(chosen)) << stored;
    }
}

TEST_F(AiSettingsTest, ReadinessAndTheClientBuilt)
{
    AiSettings s;
    // Ollama needs no key, so a blank one does not stop it from being ready.
    s.keys = {{QStringLiteral("ollama"), QStringLiteral("  ")}};
    EXPECT_TRUE(s.ready());
    s.provider = QStringLiteral("anthropic");
    // A key of blanks counts as no key, so a service that needs one is not ready.
    s.keys.insert(QStringLiteral("anthropic"), QStringLiteral("   "));
    EXPECT_FALSE(s.ready());
    EXPECT_FALSE(s.hasKey());
    s.provider = QStringLiteral("openai");
    // Here the map has no openai entry at all, which must give the same answer as a blank one.
    EXPECT_FALSE(s.ready());
    EXPECT_TRUE(AiSettings::needsKey(QStringLiteral("openai")));
    EXPECT_FALSE(AiSettings::needsKey(QStringLiteral("ollama")));

    s.keys.insert(QStringLiteral("openai"), QStringLiteral("sk"));
    // The blank model should be replaced by the default when the client is built, and the address
    // below should lose its trailing slash, so that joining a path to it does not double the
    // slash.
    s.models.insert(QStringLiteral("openai"), QStringLiteral("  "));
    s.bases.insert(QStringLiteral("openai"), QStringLiteral("http://127.0.0.1:9/v1/"));
    EXPECT_TRUE(s.ready());
    auto client = s.build();
    const auto *openai = dynamic_cast<const OpenAiProvider *>(client.get());
    ASSERT_NE(openai, nullptr);
    EXPECT_EQ(openai->model(), QStringLiteral("gpt-4o"));
    EXPECT_EQ(openai->key(), QStringLiteral("sk"));
    EXPECT_EQ(openai->base(), QStringLiteral("http://127.0.0.1:9/v1"));

    // The same settings object is reused: build follows the current provider and takes that
    // service's own key, leaving the openai values aside. No model was entered for this service,
    // so its default is used.
    s.provider = QStringLiteral("anthropic");
    s.keys.insert(QStringLiteral("anthropic"), QStringLiteral("ak"));
    client = s.build();
    const auto *anthropic = dynamic_cast<const AnthropicProvider *>(client.get());
    ASSERT_NE(anthropic, nullptr);
    EXPECT_EQ(anthropic->model(), QStringLiteral("claude-opus-5"));
    EXPECT_EQ(anthropic->key(), QStringLiteral("ak"));
}

// The settings page reads the connection without asking the keyring; saving it then stores the
// typed key and leaves the keys it never read alone.
TEST_F(AiSettingsTest, SavingLeavesAKeyItNeverReadAlone)
{
    // The secret is planted in the keyring directly, so the call counter is still 0 when the
    // settings are loaded.
    keyring->secrets.insert(kAiKey(QStringLiteral("anthropic")).name(), QStringLiteral("sk-ant"));
    AiSettings s = blockOn(AiSettings::load(Ask::known));
    EXPECT_EQ(keyring->calls, 0);
    // The empty string here means "not read", not "cleared by the user". Saving has to tell the
    // two apart, or opening and saving the page would delete the stored key.
    EXPECT_EQ(s.keys.value(QStringLiteral("anthropic")), QString());
    s.provider = QStringLiteral("openai");
    s.keys.insert(QStringLiteral("openai"), QStringLiteral("sk-new"));
    blockOn(s.save());
    EXPECT_EQ(keyring->secrets.value(kAiKey(QStringLiteral("anthropic")).name()), QStringLiteral("sk-ant"));
    EXPECT_EQ(keyring->secrets.value(kAiKey(QStringLiteral("openai")).name()), QStringLiteral("sk-new"));
}

TEST_F(AiSettingsTest, SaveKeepsKeysInTheKeyringAndBasesOnThisDevice)
{
    // Each service gets its own model, key and address, so a value saved under the wrong service
    // would show up in the comparison. The address starts with a blank to check that saving keeps
    // it as typed.
    AiSettings s;
    s.provider = QStringLiteral("anthropic");
    for (const QString &service : AiSettings::services()) {
        s.models.insert(service, QStringLiteral("model-") + service);
        s.keys.insert(service, QStringLiteral("key-") + service);
        s.bases.insert(service, QStringLiteral(" http://127.0.0.1/") + service);
    }
    blockOn(s.save());
    const AiSettings back = load();
    EXPECT_EQ(back.provider, s.provider);
    EXPECT_EQ(back.models, s.models);
    EXPECT_EQ(back.keys, s.keys);
    EXPECT_EQ(back.bases, s.bases); // not trimmed
    for (const QString &service : AiSettings::services()) {
        // Loading the keys back is not enough proof, because load also accepts a key from the
        // table. These two checks show where each key really is: absent from the table and present
        // in the keyring.
        EXPECT_FALSE(get(kAiKey(service)).has_value()) << service.toStdString();
        EXPECT_EQ(keyring->secrets.value(kAiKey(service).name()), QStringLiteral("key-") + service);
    }

    // A blank key is forgotten.
    s.keys.insert(QStringLiteral("openai"), QString());
    // In contrast to a key that was not read, an entry deliberately set to empty removes the
    // secret from the keyring.
    blockOn(s.save());
    EXPECT_FALSE(keyring->secrets.contains(QStringLiteral("ai_key_openai")));

    // The connection is this device's, as one: writing it stamps no data change.
    for (const char *key : {"ai_provider", "ai_model_openai", "ai_base_ollama", "ai_base_anthropic", "ai_base_openai",
                            "stt_base", "stt_model", "ai_key_openai", "stt_key"})
        EXPECT_TRUE(AppDb::_isDeviceLocalKey(QString::fromLatin1(key))) << key;
    // The speech language is a counterexample: it is not tied to the device, although the speech
    // address, model and key are.
    EXPECT_FALSE(AppDb::_isDeviceLocalKey(QStringLiteral("stt_language")));
    // The counter is read just before an address is written; an equal value afterwards shows that
    // the write did not count as a data change.
    const int data = store().dataChanged.value();
    set(kAiBase(QStringLiteral("openai")), QStringLiteral("http://127.0.0.1:1"));
    EXPECT_EQ(store().dataChanged.value(), data);
}

TEST_F(AiSettingsTest, AnOldKeyInTheTableMovesToTheKeyring)
{
    set(kAiKey(QStringLiteral("openai")), QStringLiteral("old-openai"));
    set(kAiKey(QStringLiteral("anthropic")), QStringLiteral("old-anthropic"));
    // This service has a key in both places, while openai has one in the table alone, so one load
    // covers both a move and a conflict.
    keyring->secrets.insert(QStringLiteral("ai_key_anthropic"), QStringLiteral("newer"));
    const AiSettings s = load();
    EXPECT_EQ(s.keys.value(QStringLiteral("openai")), QStringLiteral("old-openai"));
    // On a conflict the keyring wins and the table's copy does not overwrite it.
    EXPECT_EQ(s.keys.value(QStringLiteral("anthropic")), QStringLiteral("newer"));
    EXPECT_EQ(keyring->secrets.value(QStringLiteral("ai_key_openai")), QStringLiteral("old-openai"));
    EXPECT_FALSE(get(kAiKey(QStringLiteral("openai"))).has_value());
    // The losing copy is removed as well, so no key stays behind in the table.
    EXPECT_FALSE(get(kAiKey(QStringLiteral("anthropic"))).has_value());
}

TEST_F(AiSettingsTest, WithoutAKeyringNothingIsLost)
{
    // The keyring is switched off before the load, so the old key has nowhere to move to. It must
    // still be returned and must stay in the table.
    keyring->available = false;
    set(kAiKey(QStringLiteral("openai")), QStringLiteral("old-openai"));
    AiSettings s = load();
    EXPECT_EQ(s.keys.value(QStringLiteral("openai")), QStringLiteral("old-openai"));
    EXPECT_EQ(get(kAiKey(QStringLiteral("openai"))), QStringLiteral("old-openai")); // kept until it can move

    s.provider = QStringLiteral("openai");
    s.models.insert(QStringLiteral("openai"), QStringLiteral("gpt-5"));
    // A try block is used rather than a plain throw check because the message, which explains what
    // was not saved, is compared too.
    try {
        blockOn(s.save());
        ADD_FAILURE() << "saved without a keyring";
    } catch (const CredentialStoreUnavailable &e) {
        EXPECT_EQ(e.message(), QStringLiteral("The system keyring is not available, so the key was not saved."));
    }
    // The save is therefore not all or nothing: by the time the exception arrives, the model has
    // already been written.
    EXPECT_EQ(get(kAiModel(QStringLiteral("openai"))), QStringLiteral("gpt-5")); // the rest was written

    // With no key to keep, a missing keyring is no failure.
    AiSettings blank;
    // The default settings carry no key, so this save must finish without throwing although the
    // keyring is still off.
    blockOn(blank.save());
}

TEST_F(AiSettingsTest, NoKeyAnywhereInTheDatabaseFile)
{
    // Every byte of the data folder's files, with the store closed.
    const auto filesHold = [this](const QString &secret) {
        // The path is fetched before the store closes and serves the failure message below.
        const QString path = store().dbPath();
        blockOn(store().close());
        QByteArray bytes;
        // The whole folder is scanned rather than the database file alone, so a secret left in a
        // file beside it would be found too.
        for (const QString &file : QDir(dataDir()).entryList(QDir::Files)) {
            QFile f(QDir(dataDir()).filePath(file));
            EXPECT_TRUE(f.open(QIODevice::ReadOnly));
            bytes += f.readAll();
        }
        // A control for the scan: a known setting name must turn up in the bytes, otherwise a
        // missing secret would prove nothing.
        EXPECT_TRUE(bytes.contains("ai_provider") || bytes.contains("cooking_units")) << path.toStdString();
        // The store is opened again before returning, because the test goes on loading and saving
        // between scans.
        reopen();
        return bytes.contains(secret.toUtf8());
    };

    // An older copy in the table is moved out and its bytes overwritten, not just unlinked.
    const QString old = QStringLiteral("sk-live-7f3a9c21e5b84d06");
    set(kAiKey(QStringLiteral("anthropic")), old);
    set(cooking_settings::kUnits, QStringLiteral("us")); // a row written after the key
    EXPECT_TRUE(filesHold(old));                         // the scan sees what is there
    // This load performs the move to the keyring, so the scan before it finds the key and the scan
    // after it must not.
    AiSettings s = load();
    EXPECT_EQ(s.keys.value(QStringLiteral("anthropic")), old);
    EXPECT_FALSE(filesHold(old));

    // New secrets are used for the save path, so a find here cannot be a remnant of the key that
    // was moved.
    const QString aiSecret = QStringLiteral("sk-live-0c4d2e9a77b1");
    const QString sttSecret = QStringLiteral("stt-live-0b5e8a1d9c");
    s.keys.insert(QStringLiteral("openai"), aiSecret);
    blockOn(s.save());
    // The transcriber keeps its key through a settings type of its own, so it is checked
    // separately against the same rule.
    TranscribeSettings t = blockOn(TranscribeSettings::load());
    t.key = sttSecret;
    blockOn(t.save());
    EXPECT_FALSE(filesHold(aiSecret));
    EXPECT_FALSE(filesHold(sttSecret));
    // The key can still be loaded, so its absence from the files means that it is kept elsewhere,
    // not that it was lost.
    EXPECT_EQ(load().keys.value(QStringLiteral("openai")), aiSecret);
}

// Two paired stores, each with its own keyring: A chooses OpenAI with its key, B runs a local
// Ollama. Whatever brings A's data to B (a merge, a pull, an import), B keeps its own working
// connection; A's export still names its service and model, as older peers expect.
class AiConnectionSyncTest : public test::TwoDeviceTest {
protected:
    void SetUp() override
    {
        // The keyrings are created here but not installed; that happens in device(), which a test
        // must call before it touches settings.
        TwoDeviceTest::SetUp();
        keyringA = std::make_shared<MemoryCredentialStore>();
        keyringB = std::make_shared<MemoryCredentialStore>();
    }
    void TearDown() override
    {
        CredentialStore::setInstance(nullptr);
        TwoDeviceTest::TearDown();
    }
    // Switches the current store and the keyring together. Changing one without the other would
    // let a device read its neighbour's keys. Any name but "A" selects B's keyring.
    void device(const QString &name)
    {
        useDevice(name);
        CredentialStore::setInstance(name == QLatin1String("A") ? keyringA : keyringB);
    }
    std::shared_ptr<MemoryCredentialStore> keyringA, keyringB;
};

TEST_F(AiConnectionSyncTest, TheOtherDeviceKeepsItsOwnWorkingConnection)
{
    // The port differs from the default 11434, so a connection that was reset to defaults would be
    // noticed.
    const QString ollamaBase = QStringLiteral("http://127.0.0.1:11500");
    device(QStringLiteral("B"));
    // The provider is left at its default, ollama, and is written by the save, so B has a stored
    // choice that incoming data could overwrite.
    AiSettings b;
    b.models.insert(QStringLiteral("ollama"), QStringLiteral("llama3.2"));
    b.bases.insert(QStringLiteral("ollama"), ollamaBase);
    blockOn(b.save());

    device(QStringLiteral("A"));
    AiSettings a;
    a.provider = QStringLiteral("openai");
    a.models.insert(QStringLiteral("openai"), QStringLiteral("gpt-4o-mini"));
    a.keys.insert(QStringLiteral("openai"), QStringLiteral("sk-a"));
    blockOn(a.save());
    // The currency acts as a marker: finding EUR on B later shows that A's document was applied,
    // so an unchanged connection is not just the result of an import that did nothing.
    test::storeText(fin::kCurrency, QStringLiteral("EUR")); // data that travels
    // The export reads the current store, so it has to be taken before switching back to B.
    const QByteArray doc = blockOn(BackupService::exportString());
    EXPECT_TRUE(doc.contains("\"ai_provider\"") && doc.contains("gpt-4o-mini"));
    // The service and model may travel in the document, but the key must not appear anywhere in
    // it.
    EXPECT_FALSE(doc.contains("sk-a"));

    // Both routes use the same document and the same store, so the pull runs on what the merge
    // left behind.
    for (const char *how : {"merge", "pull"}) {
        device(QStringLiteral("B"));
        if (QLatin1String(how) == QLatin1String("merge"))
            blockOn(SyncMerge::mergeText(doc));
        else
            blockOn(BackupService::importSynced(doc));
        EXPECT_EQ(test::storedText(fin::kCurrency), QStringLiteral("EUR")) << how;
        const AiSettings after = blockOn(AiSettings::load());
        EXPECT_EQ(after.provider, QStringLiteral("ollama")) << how;
        // Had A's choice of openai been taken over, B would have no key for it and would not be
        // ready.
        EXPECT_TRUE(after.ready()) << how;
        const auto client = after.build();
        const auto *ollama = dynamic_cast<const OllamaProvider *>(client.get());
        ASSERT_NE(ollama, nullptr) << how;
        // The address and model are read from the built client, which shows that B's own values
        // reach the provider and not merely that they are still stored.
        EXPECT_EQ(ollama->base(), ollamaBase) << how;
        EXPECT_EQ(ollama->model(), QStringLiteral("llama3.2")) << how;
    }
}

} // namespace
