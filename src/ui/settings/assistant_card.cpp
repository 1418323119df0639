/*
 * Fills the card from the page's snapshot and writes the connection and its key back. Two copies
 * of the settings drive it: m_ai is what the screen shows, with the service picked, and m_stored
 * is what was last read or saved, so that apply can tell a real change from an unrelated reload.
 * Picking a chip only changes m_ai and refills the fields; save builds a new value from m_ai and
 * the fields and makes it both copies once the write returns. refresh derives visibility,
 * placeholders and button states from m_ai and can run at any time, even before the first
 * snapshot.
 */
#include "ui/settings/assistant_card.h"

#include "ai/ollama_provider.h"
#include "ai/openai_provider.h"
#include "services/credential_store.h"
#include "services/error_log.h"
#include "ui/kit/icons.h"
#include "ui/settings/card_look.h"
#include "ui/settings/settings_fields.h"
#include "ui/settings/settings_screen.h"
#include "ui/settings/wrap_label.h"
#include "ui/widgets/filter_chip.h"
#include "ui/widgets/flow_layout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace vexo {

// The list is built once and lives until the program ends, so references into it, such as those
// infoOf returns, stay valid. Its first entry doubles as the fallback for an unknown service.
const QList<AiProviderInfo> &aiProviders()
{
    static const QList<AiProviderInfo> list = {
        {QStringLiteral("ollama"), QStringLiteral("Local model (Ollama)"), QStringLiteral("llama3.1"),
         OllamaProvider::kDefaultBase},
        {QStringLiteral("anthropic"), QStringLiteral("Anthropic (Claude)"), QStringLiteral("claude-opus-5"), {}},
        {QStringLiteral("openai"), QStringLiteral("OpenAI"), QStringLiteral("gpt-4o"), OpenAiProvider::kDefaultBase},
    };
    return list;
}

namespace {
// Looks a service up by its id. An id that is not in the list, for instance from an older setting,
// gets the first entry, so callers need no null check; this relies on the list never being empty.
const AiProviderInfo &infoOf(const QString &provider)
{
    for (const AiProviderInfo &p : aiProviders())
        if (p.provider == provider)
            return p;
    return aiProviders().first();
}

// The name removeKey hands to the credential store, one per service.
QString keyName(const QString &provider) { return kAiKey(provider).name(); }
} // namespace

QString aiExplanation(const QString &provider)
{
    if (!AiSettings::needsKey(provider))
        return QStringLiteral("Runs on this machine through Ollama. Nothing is sent anywhere \u2014 install Ollama, "
                              "then: ollama pull llama3.1");
    return QStringLiteral("Your notes are sent to this provider to be processed. Their terms and retention apply. "
                          "The key is kept in this computer's credential store.");
}

AssistantCard::AssistantCard(SettingsScreen *page) : m_page(page)
{
    setObjectName(QStringLiteral("assistantCard"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // All the content sits in one inner widget, so a single hide or show covers the card while its
    // own place in the page's layout stays.
    m_content = new QWidget;
    outer->addWidget(m_content);
    auto *col = new QVBoxLayout(m_content);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    col->addWidget(cardHeading(QStringLiteral("auto_awesome_rounded"), QStringLiteral("ASSISTANT")));
    col->addSpacing(6);
    col->addWidget(cardHelp(QStringLiteral("Paste meeting notes and have them turned into to-dos, notes and calendar "
                                           "entries. Everything it produces is a draft you approve \u2014 it cannot "
                                           "write to the portal on its own.")));
    col->addSpacing(10);

    auto *chips = new QWidget;
    auto *flow = new FlowLayout(8, 8, false, chips);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const AiProviderInfo &p : aiProviders()) {
        // The click handler outlives this loop, so it captures its own copy of the id.
        const QString provider = p.provider;
        VFilterChip *chip = vFilterChip(
            Vexo::purple, p.chip, [this, provider] { choose(provider); }, false);
        // The object name holds the service id; refresh compares it with the current service to
        // decide which chip is selected.
        chip->setObjectName(provider);
        onTheme(chip, [chip] { chip->setAccent(Vexo::purple); });
        m_chips.append(chip);
        flow->addWidget(chip);
    }
    col->addWidget(chips);
    col->addSpacing(8);
    m_explain = new WrapLabel;
    m_explain->setObjectName(QStringLiteral("explanation"));
    m_explain->setFont(vFont(11.5));
    setTextRole(m_explain, TextRole::faint);
    m_explain->setWordWrap(true);
    col->addWidget(m_explain);
    col->addSpacing(10);

    m_model = settingsField();
    m_modelRow = new LabelledField(QStringLiteral("Model"), m_model);
    col->addWidget(m_modelRow);

    // The qualifier is needed: inside the class a plain keyField() finds the member getter, which
    // would return m_key before it has been set.
    m_key = vexo::keyField();
    m_removeKey = cardButton(QStringLiteral("Remove key"), QStringLiteral("delete_rounded"), ButtonKind::text);
    m_keyRow = new FieldRow(new LabelledField(QStringLiteral("API key"), m_key), {m_removeKey});
    m_keyRow->setContentsMargins(0, 10, 0, 0);
    col->addWidget(m_keyRow);

    m_base = settingsField();
    m_baseRow = new LabelledField(QStringLiteral("Server URL"), m_base);
    m_baseRow->setContentsMargins(0, 10, 0, 0);
    col->addWidget(m_baseRow);
    col->addSpacing(12);

    m_save = cardButton(QStringLiteral("Save connection"), QStringLiteral("save_rounded"), ButtonKind::filled);
    col->addWidget(m_save, 0, Qt::AlignLeft);

    // Nothing to show until the stored connection has been read.
    m_content->hide();
    connect(m_save, &QPushButton::clicked, this, [this] { runLogged(save()); });
    connect(m_removeKey, &QPushButton::clicked, this, [this] { runLogged(removeKey()); });
    connect(page, &SettingsScreen::snapshotApplied, this, [this] { apply(m_page->snapshot()); });
}

// Takes over a snapshot. m_stored is empty until the first one arrives and an empty optional
// equals no value, so the first call fills the card in full.
void AssistantCard::apply(const SettingsSnapshot &s)
{
    m_content->show();
    // A reload after a write elsewhere (a merge, an import) leaves the card alone unless the
    // connection itself changed, and even then keeps the service picked and the text typed.
    if (m_stored == s.ai)
        return;
    // Read before anything below changes the fields. Qt marks a line edit as modified when the
    // user types and resets the mark on setText, so text put in by the card does not count as
    // editing.
    const bool editing = m_picked || m_model->isModified() || m_key->isModified() || m_base->isModified();
    // Saved before m_ai is overwritten. With "openai" stored and "anthropic" picked, a changed
    // snapshot brings in all the new entries but the card goes on showing "anthropic".
    const QString shown = m_ai ? m_ai->provider : s.ai.provider;
    m_stored = s.ai;
    m_ai = s.ai;
    if (editing)
        m_ai->provider = shown;
    showStored(m_model, m_ai->model());
    if (!m_key->isModified())
        m_key->clear();
    showStored(m_base, m_ai->base());
    refresh();
}

// Does nothing until a snapshot has been applied. Text typed for the previous service and not
// saved is dropped, because the fields are refilled from the entries of the new one.
void AssistantCard::choose(const QString &provider)
{
    if (!m_ai)
        return;
    m_ai->provider = provider;
    // fillFields resets the modified marks of the model and server fields, so this flag is what
    // tells apply that an unsaved choice is on screen.
    m_picked = true;
    fillFields();
}

// Replaces the text of all three fields, unlike refresh, which leaves text alone and can therefore
// run while the user is typing.
void AssistantCard::fillFields()
{
    if (!m_ai)
        return;
    m_model->setText(m_ai->model());
    m_key->clear();
    m_base->setText(m_ai->base());
    refresh();
}

// Without a snapshot the default service is used and no key counts as stored, so the result is
// defined from the start.
void AssistantCard::refresh()
{
    const QString provider = m_ai ? m_ai->provider : kAiDefaultProvider;
    const AiProviderInfo &info = infoOf(provider);
    for (VFilterChip *chip : m_chips)
        chip->setSelected(chip->objectName() == provider);
    m_explain->setText(aiExplanation(provider));
    m_model->setPlaceholderText(info.modelHint);
    m_keyRow->setVisible(AiSettings::needsKey(provider));
    const bool stored = m_ai && m_ai->hasKey();
    setKeyStored(m_key, stored);
    m_removeKey->setEnabled(stored);
    m_baseRow->setVisible(!info.baseHint.isEmpty());
    m_base->setPlaceholderText(info.baseHint);
    m_save->setEnabled(!m_saving);
}

// Stores the fields for the service shown. A second call while one is running returns at once, and
// refresh keeps the button disabled for that time.
QCoro::Task<> AssistantCard::save()
{
    if (!m_ai || m_saving)
        co_return;
    // The card and the page can each be destroyed while the write is awaited, so both are checked
    // before use afterwards.
    QPointer<AssistantCard> self(this);
    QPointer<SettingsScreen> page(m_page);
    // Works on a copy: m_ai must keep the old key until the outcome is known, because the failure
    // branch reads it back.
    AiSettings next = *m_ai;
    const QString p = next.provider;
    next.models.insert(p, m_model->text().trimmed());
    // An empty key field stands for the stored key, which it never shows.
    const QString typedKey = m_key->text().trimmed();
    if (!typedKey.isEmpty())
        next.keys.insert(p, typedKey);
    next.bases.insert(p, m_base->text().trimmed());
    m_saving = true;
    refresh();
    QString message = kAssistantSaved;
    bool ok = true;
    try {
        co_await next.save();
    } catch (const CredentialStoreUnavailable &) {
        message = kKeyringUnavailable;
        ok = false;
    }
    if (!self)
        co_return;
    m_saving = false;
    if (ok) {
        m_ai = next;
        m_key->clear();
    } else {
        // Everything but the key is stored; the typed key stays for another try.
        next.keys.insert(p, m_ai->keys.value(p));
        m_ai = next;
    }
    // What is on screen is now the stored state, so a following snapshot with the same values
    // makes apply return early.
    m_stored = m_ai;
    m_picked = false;
    m_model->setModified(false);
    m_base->setModified(false);
    refresh();
    if (page)
        page->say(message, true);
}

// Acts on the credential store right away, without save; a typed model or server address stays as
// it is and remains unsaved.
QCoro::Task<> AssistantCard::removeKey()
{
    if (!m_ai)
        co_return;
    QPointer<AssistantCard> self(this);
    QPointer<SettingsScreen> page(m_page);
    // Copied, since another chip may be picked during the wait and the result belongs to the
    // service that was shown at the click.
    const QString p = m_ai->provider;
    try {
        CredentialStore::askAgain(); // the user's own action
        co_await CredentialStore::instance().remove(keyName(p));
    } catch (const CredentialStoreUnavailable &) {
        if (page)
            page->say(kKeyringUnavailable);
        co_return;
    }
    // Announced before the check on the card, because the key is gone whether or not the card
    // still exists.
    AiSettingsNotice::instance().announce();
    if (!self)
        co_return;
    // Both copies lose the key: m_ai drives the key field and the button, and m_stored is what the
    // next snapshot is compared with.
    m_ai->keys.insert(p, QString());
    if (m_stored)
        m_stored->keys.insert(p, QString());
    refresh();
    if (page)
        page->say(QStringLiteral("Key removed"));
}

} // namespace vexo
