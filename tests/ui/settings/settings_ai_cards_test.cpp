// The Assistant and Transcription cards of Settings: the stored entries per service, the
// write-only keys, and the local speech server.
#include "ai/ai_settings.h"
#include "ai/transcriber.h"
#include "core/settings/assistant_settings.h"
#include "services/backup.h"
#include "services/sync_merge.h"
#include "settings_test_kit.h"
#include "ui/settings/assistant_card.h"
#include "ui/settings/settings_card.h"
#include "ui/settings/settings_fields.h"
#include "ui/settings/transcription_card.h"
#include "ui/widgets/filter_chip.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace vexo;
using namespace vexo::test;

namespace {

class AiCards : public SettingsTest {
protected:
    template <typename T>
    T *body(SettingsScreen &page, const char *key)
    {
        return qobject_cast<T *>(page.card(QString::fromLatin1(key))->body());
    }
    template <settings::Handle H>
    std::optional<QString> setting(const H &h)
    {
        return test::storedText(h);
    }
    VFilterChip *chip(AssistantCard *card, const QString &provider)
    {
        for (VFilterChip *c : card->chips())
            if (c->objectName() == provider)
                return c;
        return nullptr;
    }
    void storeAi()
    {
        AiSettings s;
        s.provider = QStringLiteral("openai");
        s.models = {{QStringLiteral("ollama"), QStringLiteral("qwen2")},
                    {QStringLiteral("anthropic"), QStringLiteral("claude-x")},
                    {QStringLiteral("openai"), QStringLiteral("gpt-x")}};
        s.keys = {{QStringLiteral("anthropic"), QStringLiteral("sk-ant-stored")},
                  {QStringLiteral("openai"), QStringLiteral("sk-openai-stored")}};
        s.bases = {{QStringLiteral("ollama"), QStringLiteral("http://localhost:11500")},
                   {QStringLiteral("openai"), QStringLiteral("https://llm.example.org/v1")}};
        blockOn(s.save());
    }
};

TEST_F(AiCards, NothingShowsBeforeTheConnectionIsRead)
{
    SettingsScreen page; // never shown: nothing loads
    EXPECT_TRUE(body<AssistantCard>(page, "assistant")->content()->isHidden());
    EXPECT_TRUE(body<TranscriptionCard>(page, "transcription")->content()->isHidden());
}

TEST_F(AiCards, EachServiceShowsItsStoredEntriesAndItsOwnFields)
{
    storeAi();
    auto page = openPage();
    auto *card = body<AssistantCard>(*page, "assistant");
    ASSERT_FALSE(card->content()->isHidden());
    EXPECT_TRUE(chip(card, QStringLiteral("openai"))->isSelected());
    EXPECT_EQ(card->modelField()->text(), QStringLiteral("gpt-x"));
    EXPECT_EQ(card->baseField()->text(), QStringLiteral("https://llm.example.org/v1"));
    EXPECT_EQ(card->keyField()->text(), QString()); // never shown
    EXPECT_EQ(card->keyField()->placeholderText(), kKeySavedHint);
    EXPECT_TRUE(card->findChild<QLabel *>(QStringLiteral("explanation"))
                    ->text()
                    .endsWith(QStringLiteral("The key is kept in this computer's credential "
                                             "store.")));

    QTest::mouseClick(chip(card, QStringLiteral("ollama")), Qt::LeftButton);
    EXPECT_TRUE(card->keyRow()->isHidden());
    EXPECT_FALSE(card->baseRow()->isHidden());
    EXPECT_TRUE(card->findChild<QLabel *>(QStringLiteral("explanation"))
                    ->text()
                    .startsWith(QStringLiteral("Runs on this machine through Ollama.")));
    EXPECT_EQ(card->modelField()->placeholderText(), QStringLiteral("llama3.1"));
    EXPECT_EQ(card->modelField()->text(), QStringLiteral("qwen2"));

    QTest::mouseClick(chip(card, QStringLiteral("anthropic")), Qt::LeftButton);
    EXPECT_FALSE(card->keyRow()->isHidden());
    EXPECT_TRUE(card->baseRow()->isHidden());
    EXPECT_EQ(card->modelField()->placeholderText(), QStringLiteral("claude-opus-5"));
    // Typed and not saved: gone after switching away and back.
    card->modelField()->setText(QStringLiteral("typed"));
    QTest::mouseClick(chip(card, QStringLiteral("openai")), Qt::LeftButton);
    QTest::mouseClick(chip(card, QStringLiteral("anthropic")), Qt::LeftButton);
    EXPECT_EQ(card->modelField()->text(), QStringLiteral("claude-x"));
    // The choice is stored only by "Save connection".
    EXPECT_EQ(setting(kAiProvider), QStringLiteral("openai"));
}

TEST_F(AiCards, SavingStoresTheKeyOnlyInTheCredentialStore)
{
    storeAi();
    auto page = openPage();
    auto *card = body<AssistantCard>(*page, "assistant");
    QTest::mouseClick(chip(card, QStringLiteral("anthropic")), Qt::LeftButton);
    card->modelField()->clear();
    QTest::mouseClick(card->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return page->lastMessage() == kAssistantSaved; }));
    EXPECT_EQ(setting(kAiProvider), QStringLiteral("anthropic"));
    EXPECT_EQ(setting(kAiModel(QStringLiteral("anthropic"))), QString());
    // The empty key field kept the stored key; the other services' entries stayed.
    AiSettings read = blockOn(AiSettings::load());
    EXPECT_EQ(read.keys.value(QStringLiteral("anthropic")), QStringLiteral("sk-ant-stored"));
    EXPECT_EQ(read.bases.value(QStringLiteral("openai")), QStringLiteral("https://llm.example.org/v1"));

    QTest::keyClicks(card->keyField(), QStringLiteral(" sk-ant-new "));
    QTest::mouseClick(card->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return card->keyField()->text().isEmpty(); }));
    EXPECT_EQ(blockOn(loadSecret(kAiKey(QStringLiteral("anthropic")))), QStringLiteral("sk-ant-new"));
    EXPECT_FALSE(setting(kAiKey(QStringLiteral("anthropic"))));
    const QString exported = QDir(m_tmp->path()).filePath(QStringLiteral("export.json"));
    blockOn(BackupService::exportJson(exported));
    QFile f(exported);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray json = f.readAll();
    EXPECT_FALSE(json.contains("sk-ant-new"));
    EXPECT_FALSE(json.contains("sk-openai-stored"));

    QTest::mouseClick(card->removeKeyButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return card->keyField()->placeholderText() == kNoKeyHint; }));
    EXPECT_EQ(blockOn(loadSecret(kAiKey(QStringLiteral("anthropic")))), QString());
    EXPECT_FALSE(card->removeKeyButton()->isEnabled());
}

TEST_F(AiCards, ASaveWithoutAKeyringKeepsTheTypedKeyAndSaysWhy)
{
    auto page = openPage();
    auto *card = body<AssistantCard>(*page, "assistant");
    auto store = std::make_shared<MemoryCredentialStore>();
    store->available = false;
    CredentialStore::setInstance(store);
    QTest::mouseClick(chip(card, QStringLiteral("openai")), Qt::LeftButton);
    QTest::keyClicks(card->keyField(), QStringLiteral("sk-typed"));
    QTest::mouseClick(card->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return page->lastMessage() == kKeyringUnavailable; }));
    EXPECT_EQ(card->keyField()->text(), QStringLiteral("sk-typed"));
    EXPECT_EQ(setting(kAiProvider), QStringLiteral("openai"));
}

// A refusal holds back the questions of the background; saving a key is the user's own action
// and asks the keyring again.
TEST_F(AiCards, AKeySavedAfterARefusalAsksAgain)
{
    auto store = std::make_shared<MemoryCredentialStore>();
    store->available = false;
    CredentialStore::setInstance(store);
    EXPECT_EQ(blockOn(loadSecret(kAiKey(QStringLiteral("openai")))), QString());
    EXPECT_EQ(blockOn(loadSecret(kAiKey(QStringLiteral("anthropic")))), QString());
    EXPECT_EQ(store->calls, 1); // the refusal is kept for reads in the background
    store->available = true;    // the user would answer the next prompt

    auto page = openPage();
    auto *card = body<AssistantCard>(*page, "assistant");
    QTest::mouseClick(chip(card, QStringLiteral("openai")), Qt::LeftButton);
    QTest::keyClicks(card->keyField(), QStringLiteral("sk-typed"));
    QTest::mouseClick(card->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return page->lastMessage() == kAssistantSaved; })) << page->lastMessage().toStdString();
    EXPECT_EQ(store->secrets.value(kAiKey(QStringLiteral("openai")).name()), QStringLiteral("sk-typed"));
    // The keys never read were left alone, not removed.
    EXPECT_EQ(store->calls, 2);

    // The transcription key too.
    store->available = false;
    CredentialStore::setInstance(store);
    EXPECT_EQ(blockOn(loadSecret(kSttKey)), QString());
    store->available = true;
    auto *stt = body<TranscriptionCard>(*page, "transcription");
    stt->keyField()->setText(QStringLiteral("stt-typed"));
    QTest::mouseClick(stt->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return store->secrets.value(kSttKey.name()) == QLatin1String("stt-typed"); }));
}

TEST_F(AiCards, ALocalServerHidesTheKeyWhileTyping)
{
    auto page = openPage();
    auto *card = body<TranscriptionCard>(*page, "transcription");
    ASSERT_FALSE(card->content()->isHidden());
    EXPECT_EQ(card->baseField()->text(), kSttDefaultBase);
    EXPECT_EQ(card->modelField()->text(), QStringLiteral("whisper-1"));
    EXPECT_FALSE(card->keyRow()->isHidden());
    EXPECT_EQ(card->line()->text(), sttLine(false));
    card->baseField()->clear();
    QTest::keyClicks(card->baseField(), QStringLiteral("http://localhost"));
    EXPECT_TRUE(card->keyRow()->isHidden());
    EXPECT_EQ(card->line()->text(), sttLine(true));
    QTest::keyClick(card->baseField(), Qt::Key_Backspace);
    EXPECT_FALSE(card->keyRow()->isHidden());
    // Plain substrings, as typed: upper case is not local.
    EXPECT_TRUE(sttLooksLocal(QStringLiteral("http://127.0.0.1:8080/v1")));
    EXPECT_FALSE(sttLooksLocal(QStringLiteral("http://LOCALHOST:8080")));
}

TEST_F(AiCards, AnEmptyAddressSavesTheDefaultAndATrailingSlashIsDropped)
{
    blockOn(saveSecret(kSttKey, QStringLiteral("stt-stored")));
    auto page = openPage();
    auto *card = body<TranscriptionCard>(*page, "transcription");
    EXPECT_EQ(card->keyField()->placeholderText(), kKeySavedHint);
    card->baseField()->clear();
    card->modelField()->setText(QStringLiteral("  "));
    card->findChild<QLineEdit *>(QStringLiteral("languageField"))->setText(QStringLiteral(" nl "));
    QTest::mouseClick(card->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return card->lastMessage() == kTranscriptionSaved; }));
    EXPECT_EQ(setting(kSttBase), kSttDefaultBase);
    EXPECT_EQ(setting(kSttModel), QString());
    EXPECT_EQ(setting(kSttLanguage), QStringLiteral("nl"));
    EXPECT_EQ(blockOn(loadSecret(kSttKey)), QStringLiteral("stt-stored"));
    EXPECT_FALSE(setting(kSttKey));

    // A local setup keeps the stored key though its field is hidden.
    card->baseField()->setText(QStringLiteral("http://localhost:8080/v1/"));
    QTest::mouseClick(card->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return setting(kSttBase) == QStringLiteral("http://localhost:8080/v1/"); }));
    EXPECT_EQ(blockOn(loadSecret(kSttKey)), QStringLiteral("stt-stored"));
    blockOn(page->reload());
    EXPECT_EQ(card->baseField()->text(), QStringLiteral("http://localhost:8080/v1"));
    EXPECT_EQ(card->modelField()->text(), QStringLiteral("whisper-1"));
}

// What is being typed survives writes the page did not make: a merge that changes a setting
// beside it, and a whole-store write that changes the stored connection itself. "Save
// connection" then stores what the fields show.
TEST_F(AiCards, AMergeKeepsWhatIsBeingTypedAndSaveStoresIt)
{
    storeAi();
    auto page = openPage();
    auto *card = body<AssistantCard>(*page, "assistant");
    auto *stt = body<TranscriptionCard>(*page, "transcription");
    QTest::mouseClick(chip(card, QStringLiteral("anthropic")), Qt::LeftButton);
    QTest::keyClicks(card->keyField(), QStringLiteral("sk-ant-typed"));
    card->modelField()->selectAll();
    QTest::keyClicks(card->modelField(), QStringLiteral("claude-typed"));
    QTest::keyClicks(stt->modelField(), QStringLiteral("-typed"));

    const auto reloaded = [&](const std::function<void()> &write) {
        const int loads = page->loads();
        write();
        ASSERT_TRUE(waitFor([&] { return page->loads() > loads; }));
    };
    reloaded([] {
        // An hour ahead wins over the row written just now, and is not too far ahead to be taken.
        const QByteArray ahead =
            QDateTime::currentDateTimeUtc().addSecs(3600).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")).toUtf8();
        blockOn(SyncMerge::mergeText(R"({"tables":{"settings":[{"key":"stt_language","value":"de",)"
                                     R"("updatedAt":")" +
                                     ahead + R"("}]}})"));
    });
    EXPECT_EQ(setting(kSttLanguage), QStringLiteral("de"));
    EXPECT_EQ(stt->findChild<QLineEdit *>(QStringLiteral("languageField"))->text(), QStringLiteral("de"));
    reloaded([this] {
        sql([](Sql &db) {
            db.exec(QStringLiteral("UPDATE settings SET value = 'gpt-restored' "
                                   "WHERE key = 'ai_model_openai'"));
        });
        store()._bump(false); // as a restore announces itself
    });

    EXPECT_TRUE(chip(card, QStringLiteral("anthropic"))->isSelected());
    EXPECT_EQ(card->modelField()->text(), QStringLiteral("claude-typed"));
    EXPECT_EQ(card->keyField()->text(), QStringLiteral("sk-ant-typed"));
    EXPECT_EQ(stt->modelField()->text(), QStringLiteral("whisper-1-typed"));

    QTest::mouseClick(card->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return page->lastMessage() == kAssistantSaved; }));
    const AiSettings stored = blockOn(AiSettings::load());
    EXPECT_EQ(stored.provider, QStringLiteral("anthropic"));
    EXPECT_EQ(stored.model(), QStringLiteral("claude-typed"));
    EXPECT_EQ(stored.key(), QStringLiteral("sk-ant-typed"));
    EXPECT_EQ(stored.models.value(QStringLiteral("openai")), QStringLiteral("gpt-restored")); // the newest read
    QTest::mouseClick(stt->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return setting(kSttModel) == QStringLiteral("whisper-1-typed"); }));

    // Saved: a change from elsewhere shows again.
    reloaded([this] {
        sql([](Sql &db) {
            db.exec(QStringLiteral("UPDATE settings SET value = 'claude-elsewhere' "
                                   "WHERE key = 'ai_model_anthropic'"));
        });
        store()._bump(false);
    });
    EXPECT_EQ(card->modelField()->text(), QStringLiteral("claude-elsewhere"));
}

} // namespace
