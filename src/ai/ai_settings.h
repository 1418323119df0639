// Which model service the assistant talks to and, for each service, its model, API key and base
// address; whether the assistant can run; and the provider factory.
//
// The chosen service, the models and the base addresses are settings local to this device (never
// stamped as data changes, never taken from a peer or a file): the connection moves as one, so a
// merge never switches this device to a service whose key or address it lacks. Keys live in the
// system's credential store, never in the settings table.
#pragma once

#include "ai/ai_types.h"
#include "core/settings/assistant_settings.h"
#include "services/credential_store.h"

#include <QMap>
#include <QObject>
#include <QStringList>
#include <memory>

namespace vexo {

// Tells open assistant views that the connection settings changed, so that their next request
// uses them: after AiSettings::save and after a key was removed. (A write of an ai_* setting by
// anyone else, and any write that replaced or merged the whole store, reaches them through the
// store's change notice.)
class AiSettingsNotice : public QObject {
    Q_OBJECT
public:
    static AiSettingsNotice &instance();
    void announce() { Q_EMIT changed(); }
    // Whether a store write to `tables` (AppDb's change notice) touched a connection setting; a
    // write that names no table (the whole store) may have.
    static bool touches(const QStringList &tables);

Q_SIGNALS:
    void changed();
};

class AiSettings {
public:
    // The three services, always in this order.
    static const QStringList &services();

    QString provider = kAiDefaultProvider;
    QMap<QString, QString> models, keys, bases;

    // Reads the settings store and the credential store; a key still in the settings table is
    // moved into the credential store. Store failures pass on.
    static QCoro::Task<AiSettings> load(Ask ask = Ask::background);
    // Writes the chosen service, every model and base address, then every key, and announces
    // the change. Throws CredentialStoreUnavailable (its sentence: kKeyringUnavailable) when a
    // key cannot be stored; the other values are written (and announced) by then.
    QCoro::Task<> save() const;

    QString model() const { return models.value(provider); }
    QString key() const { return keys.value(provider); }
    QString base() const { return bases.value(provider); }
    // Whether the chosen service has a key: what the settings show in place of the key.
    bool hasKey() const { return !key().trimmed().isEmpty(); }

    static bool needsKey(const QString &provider) { return provider != QLatin1String("ollama"); }
    bool ready() const { return !needsKey(provider) || hasKey(); }

    bool operator==(const AiSettings &) const = default;

    // A new client for the chosen service, with an HTTP client of its own.
    std::unique_ptr<AiProvider> build() const;
};

} // namespace vexo
