#include "services/credential_store.h"

#include "core/settings/setting_store.h"

#include <qt6keychain/keychain.h>

#include <qcoro/qcorosignal.h>

namespace vexo {

namespace {

std::shared_ptr<CredentialStore> &current()
{
    static std::shared_ptr<CredentialStore> store = std::make_shared<SystemCredentialStore>();
    return store;
}

// Runs one keychain job to its end; an owner that deletes it afterwards.
QCoro::Task<std::unique_ptr<QKeychain::Job, void (*)(QKeychain::Job *)>> finish(QKeychain::Job *raw)
{
    std::unique_ptr<QKeychain::Job, void (*)(QKeychain::Job *)> job(raw, [](QKeychain::Job *j) { j->deleteLater(); });
    job->setAutoDelete(false);
    auto done = qCoro(job.get(), &QKeychain::Job::finished);
    job->start();
    co_await std::move(done);
    co_return job;
}

} // namespace

CredentialStore &CredentialStore::instance() { return *current(); }

void CredentialStore::setInstance(std::shared_ptr<CredentialStore> store)
{
    current() = store ? std::move(store) : std::make_shared<SystemCredentialStore>();
}

SystemCredentialStore::SystemCredentialStore(QString service) : m_service(std::move(service)) {}

QCoro::Task<std::optional<QString>> SystemCredentialStore::read(QString name)
{
    auto *raw = new QKeychain::ReadPasswordJob(m_service);
    raw->setKey(name);
    auto run = finish(raw);
    const auto job = co_await run;
    const auto *reader = static_cast<QKeychain::ReadPasswordJob *>(job.get());
    if (job->error() == QKeychain::EntryNotFound)
        co_return std::nullopt;
    if (job->error() != QKeychain::NoError)
        throw CredentialStoreUnavailable(job->errorString());
    co_return reader->textData();
}

QCoro::Task<> SystemCredentialStore::write(QString name, QString secret)
{
    auto *raw = new QKeychain::WritePasswordJob(m_service);
    raw->setKey(name);
    raw->setTextData(secret);
    auto run = finish(raw);
    const auto job = co_await run;
    if (job->error() != QKeychain::NoError)
        throw CredentialStoreUnavailable(job->errorString());
}

QCoro::Task<> SystemCredentialStore::remove(QString name)
{
    auto *raw = new QKeychain::DeletePasswordJob(m_service);
    raw->setKey(name);
    auto run = finish(raw);
    const auto job = co_await run;
    if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound)
        throw CredentialStoreUnavailable(job->errorString());
}

QCoro::Task<std::optional<QString>> MemoryCredentialStore::read(QString name)
{
    if (!available)
        throw CredentialStoreUnavailable(QStringLiteral("no credential store"));
    const auto it = secrets.constFind(name);
    co_return it == secrets.constEnd() ? std::nullopt : std::optional<QString>(*it);
}

QCoro::Task<> MemoryCredentialStore::write(QString name, QString secret)
{
    if (!available)
        throw CredentialStoreUnavailable(QStringLiteral("no credential store"));
    secrets.insert(name, secret);
    co_return;
}

QCoro::Task<> MemoryCredentialStore::remove(QString name)
{
    if (!available)
        throw CredentialStoreUnavailable(QStringLiteral("no credential store"));
    secrets.remove(name);
    co_return;
}

QCoro::Task<QString> loadSecret(settings::Member<QString> key)
{
    const QString name = key.name();
    CredentialStore &store = CredentialStore::instance();
    auto oldRead = settings::storedText(key);
    const std::optional<QString> old = co_await oldRead;
    std::optional<QString> stored;
    try {
        auto read = store.read(name);
        stored = co_await read;
        if (old && !stored && !old->isEmpty()) {
            auto write = store.write(name, *old);
            co_await write;
            stored = old;
        }
    } catch (const CredentialStoreUnavailable &) {
        co_return old.value_or(QString());
    }
    if (old) {
        auto drop = settings::erase(key);
        co_await drop;
    }
    co_return stored.value_or(QString());
}

QCoro::Task<> saveSecret(settings::Member<QString> key, QString secret)
{
    const QString name = key.name();
    CredentialStore &store = CredentialStore::instance();
    try {
        if (secret.isEmpty()) {
            auto drop = store.remove(name);
            co_await drop;
        } else {
            auto write = store.write(name, secret);
            co_await write;
        }
    } catch (const CredentialStoreUnavailable &) {
        if (!secret.isEmpty())
            throw CredentialStoreUnavailable(kKeyringUnavailable);
    }
}

} // namespace vexo
