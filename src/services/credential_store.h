// Secrets (API keys) live in the system's credential store, never in the settings table, so that
// they reach no export, backup, snapshot or sync payload. Tests put an in-memory store in place.
//
// The system store is asked only when a secret is first needed, never while the app lock is
// engaged (a keyring that is locked or missing puts up a password prompt of its own, which must
// not stand over the lock screen), and one question at a time. Its answers are kept for the run:
// each secret it gave, and that it is unavailable once it said so.
#pragma once

#include "core/settings/setting.h"

#include <QHash>
#include <QString>
#include <memory>
#include <optional>
#include <stdexcept>

#include <qcoro/qcorotask.h>

namespace vexo {

class AppDb;

// No credential store answered (none running, access denied, no backend on this system).
class CredentialStoreUnavailable : public std::runtime_error {
public:
    explicit CredentialStoreUnavailable(const QString &why) : std::runtime_error(why.toStdString()), m_message(why) {}
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

// Who wants a secret. `known` asks nobody: the answer kept this run, or a copy still in the
// settings table. `background` asks the keyring unless it refused this run. `user` is the
// user's own action (saving a key, "Show code"): the keyring is asked even after a refusal.
enum class Ask { known, background, user };

// What the settings say when a key could not be saved.
inline const QString kKeyringUnavailable =
    QStringLiteral("The system keyring is not available, so the key was not saved.");

class CredentialStore {
public:
    virtual ~CredentialStore() = default;

    // The secret stored under `name`, or none. Throws CredentialStoreUnavailable.
    virtual QCoro::Task<std::optional<QString>> read(QString name) = 0;
    // Stores `secret` under `name`, replacing any. Throws CredentialStoreUnavailable.
    virtual QCoro::Task<> write(QString name, QString secret) = 0;
    // Forgets `name`; nothing stored is no error. Throws CredentialStoreUnavailable.
    virtual QCoro::Task<> remove(QString name) = 0;

    // The process-wide store, in front of the system's or the one put in place (see above).
    static CredentialStore &instance();
    // Puts `backend` behind the process-wide store (null: the system's) and forgets the answers
    // kept so far, as a new run would.
    static void setInstance(std::shared_ptr<CredentialStore> backend);
    // The answer kept for `name` this run (a secret or none stored), without a question; none
    // when nothing is kept.
    static std::optional<std::optional<QString>> kept(const QString &name);
    // The user acted: the next question goes to the keyring even when it refused before.
    static void askAgain();
};

// The system's credential store through QtKeychain (Secret Service or KWallet here, the
// Credential Manager on Windows). Never falls back to an unencrypted file.
class SystemCredentialStore : public CredentialStore {
public:
    explicit SystemCredentialStore(QString service = QStringLiteral("VeXo Portal"));
    QCoro::Task<std::optional<QString>> read(QString name) override;
    QCoro::Task<> write(QString name, QString secret) override;
    QCoro::Task<> remove(QString name) override;

private:
    QString m_service;
};

// For tests: a map in memory; `available` false makes every call fail as a missing store would.
class MemoryCredentialStore : public CredentialStore {
public:
    QCoro::Task<std::optional<QString>> read(QString name) override;
    QCoro::Task<> write(QString name, QString secret) override;
    QCoro::Task<> remove(QString name) override;

    QHash<QString, QString> secrets;
    bool available = true;
    int calls = 0; // reads, writes and removes asked of it
};

// The secret a setting key names, read from the credential store. A copy still in the settings
// table (from before keys moved out of it) is moved into the store and its row deleted; while no
// store answers, that copy stays where it is and is used, so nothing is lost. With neither, "".
// With Ask::known nothing is asked and nothing moved.
QCoro::Task<QString> loadSecret(settings::Member<QString> key, Ask ask = Ask::background);
// Stores a secret under its setting key; an empty one is forgotten. Throws
// CredentialStoreUnavailable with the sentence kKeyringUnavailable when a secret that is not
// empty cannot be stored.
QCoro::Task<> saveSecret(settings::Member<QString> key, QString secret, Ask ask = Ask::background);

} // namespace vexo
