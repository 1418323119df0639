#include "ai/ai_settings.h"

#include "ai/anthropic_provider.h"
#include "ai/credential_store.h"
#include "ai/ollama_provider.h"
#include "ai/openai_provider.h"
#include "core/app_db.h"
#include "core/ops/settings_ops.h"

namespace vexo {

namespace {

// Announces the change however the save ends.
struct Announce {
    ~Announce() { AiSettingsNotice::instance().announce(); }
};

QCoro::Task<> saveCopy(AiSettings s)
{
    Announce announce;
    QList<std::pair<QString, QString>> values{{kAiProviderKey, s.provider}};
    for (const QString &service : AiSettings::services()) {
        values.append({kAiModelKeyPrefix + service, s.models.value(service)});
        values.append({kAiBaseKeyPrefix + service, s.bases.value(service)});
    }
    auto saving = ops::saveSettings(AppDb::instance(), std::move(values));
    co_await std::move(saving);
    // Keys last: a missing credential store then costs nothing but the keys.
    for (const QString &service : AiSettings::services()) {
        auto key = saveSecret(kAiKeyKeyPrefix + service, s.keys.value(service));
        co_await key;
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
    // A write that names no table replaced or merged the whole store (a restore, an import, a
    // merge, a folder sync): it may have changed anything, the connection too.
    if (tables.isEmpty())
        return true;
    for (const QString &t : tables) {
        if (t == QLatin1String("settings") || t == QLatin1String("settings/") + kAiProviderKey ||
            t.startsWith(QLatin1String("settings/") + kAiModelKeyPrefix) ||
            t.startsWith(QLatin1String("settings/") + kAiKeyKeyPrefix) ||
            t.startsWith(QLatin1String("settings/") + kAiBaseKeyPrefix))
            return true;
    }
    return false;
}

const QStringList &AiSettings::services()
{
    static const QStringList names = {QStringLiteral("ollama"), QStringLiteral("anthropic"), QStringLiteral("openai")};
    return names;
}

QCoro::Task<AiSettings> AiSettings::load()
{
    AppDb &db = AppDb::instance();
    AiSettings s;
    auto providerRead = db.getSetting(kAiProviderKey);
    const QString provider = (co_await providerRead).value_or(kAiDefaultProvider);
    for (const QString &service : services()) {
        auto model = db.getSetting(kAiModelKeyPrefix + service);
        s.models.insert(service, (co_await model).value_or(QString()));
        auto key = loadSecret(kAiKeyKeyPrefix + service);
        s.keys.insert(service, co_await key);
        auto base = db.getSetting(kAiBaseKeyPrefix + service);
        s.bases.insert(service, (co_await base).value_or(QString()));
    }
    s.provider = services().contains(provider) ? provider : kAiDefaultProvider;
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
