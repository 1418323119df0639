#include "ai/ai_settings.h"

#include "ai/anthropic_provider.h"
#include "ai/ollama_provider.h"
#include "ai/openai_provider.h"
#include "core/app_db.h"
#include "core/ops/settings_ops.h"
#include "core/settings/setting_store.h"
#include "core/store_changes.h"
#include "services/credential_store.h"

namespace vexo {

namespace {

// Announces the change however the save ends.
struct Announce {
    ~Announce() { AiSettingsNotice::instance().announce(); }
};

QCoro::Task<> saveCopy(AiSettings s)
{
    Announce announce;
    QList<std::pair<QString, QString>> values{settings::row(kAiProvider, s.provider)};
    for (const QString &service : AiSettings::services()) {
        values.append(settings::row(kAiModel(service), s.models.value(service)));
        values.append(settings::row(kAiBase(service), s.bases.value(service)));
    }
    auto saving = ops::saveSettings(AppDb::instance(), std::move(values));
    co_await std::move(saving);
    // Keys last: a missing credential store then costs nothing but the keys. Saving is the
    // user's own action: the keyring is asked even after a refusal, once for all the keys.
    CredentialStore::askAgain();
    for (const QString &service : AiSettings::services()) {
        // Only a key that changes: one never read (the keyring was not asked) is not removed.
        const QString key = s.keys.value(service);
        const auto known = CredentialStore::kept(kAiKey(service).name());
        if (known ? known->value_or(QString()) == key : key.isEmpty())
            continue;
        auto saving = saveSecret(kAiKey(service), key);
        co_await saving;
    }
}

} // namespace

AiSettingsNotice &AiSettingsNotice::instance()
{
    static AiSettingsNotice notice;
    return notice;
}

bool AiSettingsNotice::touches(const QStringList &tables)
{
    // A write that names no table replaced the whole store (a restore, an import): it may have
    // changed anything, the connection too.
    if (tables.isEmpty())
        return true;
    return touchesTables(tables, {kAiProvider.change(), kAiModel.change(), kAiKey.change(), kAiBase.change()});
}

const QStringList &AiSettings::services()
{
    static const QStringList names = {QStringLiteral("ollama"), QStringLiteral("anthropic"), QStringLiteral("openai")};
    return names;
}

QCoro::Task<AiSettings> AiSettings::load(Ask ask)
{
    AiSettings s;
    auto providerRead = settings::get(kAiProvider);
    const QString provider = co_await providerRead;
    for (const QString &service : services()) {
        auto model = settings::get(kAiModel(service));
        s.models.insert(service, co_await model);
        auto key = loadSecret(kAiKey(service), ask);
        s.keys.insert(service, co_await key);
        auto base = settings::get(kAiBase(service));
        s.bases.insert(service, co_await base);
    }
    s.provider = services().contains(provider) ? provider : kAiProvider.fallback;
    co_return s;
}

QCoro::Task<> AiSettings::save() const { return saveCopy(*this); }

std::unique_ptr<AiProvider> AiSettings::build() const
{
    if (provider == QLatin1String("anthropic"))
        return std::make_unique<AnthropicProvider>(key(), model());
    if (provider == QLatin1String("openai"))
        return std::make_unique<OpenAiProvider>(key(), base(),
                                                model().trimmed().isEmpty() ? QStringLiteral("gpt-4o") : model());
    return std::make_unique<OllamaProvider>(base(), model());
}

} // namespace vexo
