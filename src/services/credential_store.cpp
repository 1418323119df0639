/*
 * Reads and writes secrets in the system keyring through a session that stands in front of the
 * real store. Each question passes the same gate: an earlier refusal ends it at once, otherwise it
 * waits for the app lock and for the question before it, then asks and keeps the answer. Replacing
 * the store replaces the whole session, and with it the kept answers and the refusal. loadSecret
 * and saveSecret sit on top, tie a secret to a setting key and decide whether a refusal may be
 * asked again.
 */
#include "services/credential_store.h"

#include "core/app_db.h"
#include "core/next_signal.h"
#include "core/observable.h"
#include "core/settings/setting_store.h"
#include "services/lock_service.h"

#include <qt6keychain/keychain.h>

#include <qcoro/qcorosignal.h>

namespace vexo {

namespace {

// In front of the real store: holds back every question until the lock is passed, asks one at a
// time, and keeps the answers for the run.
class KeyringSession final : public CredentialStore, public std::enable_shared_from_this<KeyringSession> {
public:
    explicit KeyringSession(std::shared_ptr<CredentialStore> backend) : m_backend(std::move(backend)) {}

    QCoro::Task<std::optional<QString>> read(QString name) override
    {
        // A kept answer needs no question, so it is given even over the lock screen.
        if (const auto it = m_known.constFind(name); it != m_known.constEnd())
            co_return *it;
        // Kept answers are given even after a refusal; a name not yet known fails here without
        // waiting for a turn.
        refuseIfUnavailable();
        const auto self = shared_from_this(); // a test may put another store in place meanwhile
        auto turn = takeTurn();
        co_await std::move(turn);
        // Taken right after the wait, with no suspension between, so the turn is given back on
        // every way out, a throw included.
        Turn held(*this);
        // Looked up again because the question ahead may have been for the same name; its answer
        // then serves both callers.
        if (const auto it = m_known.constFind(name); it != m_known.constEnd())
            co_return *it;
        // The question ahead may have been refused while this one waited; without this check every
        // waiting caller would put the same question to the keyring again.
        refuseIfUnavailable();
        try {
            auto asking = m_backend->read(name);
            const std::optional<QString> value = co_await std::move(asking);
            // "None stored" is kept too, so a missing secret is asked for once, not at each read.
            m_known.insert(name, value);
            co_return value;
        } catch (const CredentialStoreUnavailable &e) {
            m_unavailable = e.message();
            throw;
        }
    }

    QCoro::Task<> write(QString name, QString secret) override { return change(std::move(name), std::move(secret)); }
    QCoro::Task<> remove(QString name) override { return change(std::move(name), std::nullopt); }

    // Two levels: an empty outer value means the name is not known yet, an empty inner one that
    // the store is known to hold nothing under it.
    std::optional<std::optional<QString>> kept(const QString &name) const
    {
        if (const auto it = m_known.constFind(name); it != m_known.constEnd())
            return *it;
        return std::nullopt;
    }
    // A refusal holds back questions in the background only; the user's next action asks again.
    void askAgain() { m_unavailable.reset(); }

private:
    // Frees the turn when the question is answered, however it ends.
    struct Turn {
        explicit Turn(KeyringSession &s) : session(s) {}
        ~Turn()
        {
            // Cleared before the signal goes out: a waiter resumed by it tests m_asking and would
            // go back to waiting if it were still set.
            session.m_asking = false;
            session.m_turns.advance();
        }
        KeyringSession &session;
    };

    // Waits until the lock is passed and no other question is out, then holds the turn.
    QCoro::Task<> takeTurn()
    {
        // Both conditions are tested again after each wake: one signal can wake several waiters,
        // of which the first to run takes the turn, and the app may have been locked again
        // meanwhile.
        for (;;) {
            LockService &lock = LockService::instance();
            if (lock.isLocked()) {
                co_await NextSignal(&lock.locked, &ObservableValue::valueChanged);
                continue;
            }
            if (m_asking) {
                co_await NextSignal(&m_turns, &ObservableInt::valueChanged);
                continue;
            }
            // Nothing suspends between the tests and this line, so no other coroutine of the same
            // thread can slip in and take the turn as well.
            m_asking = true;
            co_return;
        }
    }

    void refuseIfUnavailable() const
    {
        if (m_unavailable)
            throw CredentialStoreUnavailable(*m_unavailable);
    }

    // Stores `secret` under `name`, or forgets the name when there is none.
    QCoro::Task<> change(QString name, std::optional<QString> secret)
    {
        refuseIfUnavailable();
        // Keeps this session alive across the awaits when setInstance swaps in another one; the
        // destructor of the turn still uses it.
        const auto self = shared_from_this();
        auto turn = takeTurn();
        co_await std::move(turn);
        Turn held(*this);
        refuseIfUnavailable();
        try {
            auto asking = secret ? m_backend->write(name, *secret) : m_backend->remove(name);
            co_await std::move(asking);
            // Updated only once the store has accepted the change, so a failed write leaves the
            // earlier answer in place. A removal is kept as "none stored".
            m_known.insert(name, secret);
        } catch (const CredentialStoreUnavailable &e) {
            m_unavailable = e.message();
            throw;
        }
    }

    std::shared_ptr<CredentialStore> m_backend;
    QHash<QString, std::optional<QString>> m_known;
    std::optional<QString> m_unavailable;
    bool m_asking = false;
    ObservableInt m_turns;
};

std::shared_ptr<KeyringSession> &current()
{
    static std::shared_ptr<KeyringSession> session =
        std::make_shared<KeyringSession>(std::make_shared<SystemCredentialStore>());
    return session;
}

// Runs one keychain job to its end; an owner that deletes it afterwards.
QCoro::Task<std::unique_ptr<QKeychain::Job, void (*)(QKeychain::Job *)>> finish(QKeychain::Job *raw)
{
    // deleteLater, because the coroutine may resume inside the job's own finished signal, where
    // deleting the sender at once would be unsafe.
    std::unique_ptr<QKeychain::Job, void (*)(QKeychain::Job *)> job(raw, [](QKeychain::Job *j) { j->deleteLater(); });
    // The job must outlive its signal: callers read the error and the text from it afterwards.
    job->setAutoDelete(false);
    // Set up before start(), so the signal cannot come before anyone listens.
    auto done = qCoro(job.get(), &QKeychain::Job::finished);
    job->start();
    co_await std::move(done);
    co_return job;
}

} // namespace

CredentialStore &CredentialStore::instance() { return *current(); }

void CredentialStore::setInstance(std::shared_ptr<CredentialStore> backend)
{
    current() =
        std::make_shared<KeyringSession>(backend ? std::move(backend) : std::make_shared<SystemCredentialStore>());
}

std::optional<std::optional<QString>> CredentialStore::kept(const QString &name) { return current()->kept(name); }

void CredentialStore::askAgain() { current()->askAgain(); }

SystemCredentialStore::SystemCredentialStore(QString service) : m_service(std::move(service)) {}

QCoro::Task<std::optional<QString>> SystemCredentialStore::read(QString name)
{
    auto *raw = new QKeychain::ReadPasswordJob(m_service);
    raw->setKey(name);
    auto run = finish(raw);
    const auto job = co_await run;
    const auto *reader = static_cast<QKeychain::ReadPasswordJob *>(job.get());
    // A missing entry is an answer, not a failure: thrown as unavailable, it would make the
    // session refuse all further questions.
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
    // Removing what is not there counts as done.
    if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound)
        throw CredentialStoreUnavailable(job->errorString());
}

QCoro::Task<std::optional<QString>> MemoryCredentialStore::read(QString name)
{
    // Counted before the availability check, so refused calls count too.
    ++calls;
    if (!available)
        throw CredentialStoreUnavailable(QStringLiteral("no credential store"));
    const auto it = secrets.constFind(name);
    co_return it == secrets.constEnd() ? std::nullopt : std::optional<QString>(*it);
}

QCoro::Task<> MemoryCredentialStore::write(QString name, QString secret)
{
    ++calls;
    if (!available)
        throw CredentialStoreUnavailable(QStringLiteral("no credential store"));
    secrets.insert(name, secret);
    co_return;
}

QCoro::Task<> MemoryCredentialStore::remove(QString name)
{
    ++calls;
    if (!available)
        throw CredentialStoreUnavailable(QStringLiteral("no credential store"));
    secrets.remove(name);
    co_return;
}

QCoro::Task<QString> loadSecret(settings::Member<QString> key, Ask ask)
{
    const QString name = key.name();
    auto oldRead = settings::storedText(key);
    const std::optional<QString> old = co_await oldRead;
    if (ask == Ask::known) {
        const auto kept = CredentialStore::kept(name);
        // A kept "none stored" falls back to the settings copy just as an unknown name does.
        co_return kept &&*kept ? **kept : old.value_or(QString());
    }
    if (ask == Ask::user)
        CredentialStore::askAgain();
    // Taken after the await, not before: the keyring in use may have been replaced meanwhile.
    CredentialStore &store = CredentialStore::instance();
    std::optional<QString> stored;
    try {
        auto read = store.read(name);
        stored = co_await read;
        // A secret already in the store wins over the settings copy, which is moved only when the
        // store has none. An empty copy is not moved.
        if (old && !stored && !old->isEmpty()) {
            auto write = store.write(name, *old);
            co_await write;
            stored = old;
        }
    } catch (const CredentialStoreUnavailable &) {
        // Leaves before the erase below, so the settings row survives as the only copy.
        co_return old.value_or(QString());
    }
    // Reached only when the store has answered and any needed write has succeeded; erasing earlier
    // could lose the secret. An empty row is dropped here as well.
    if (old) {
        auto drop = settings::erase(key);
        co_await drop;
    }
    co_return stored.value_or(QString());
}

QCoro::Task<> saveSecret(settings::Member<QString> key, QString secret, Ask ask)
{
    const QString name = key.name();
    if (ask == Ask::user)
        CredentialStore::askAgain();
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
        // The store's own reason is replaced by the sentence meant for the settings. A failed
        // removal ends quietly, as no secret was lost.
        if (!secret.isEmpty())
            throw CredentialStoreUnavailable(kKeyringUnavailable);
    }
}

} // namespace vexo
