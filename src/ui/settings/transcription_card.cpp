/*
 * Edits the speech service's settings: server, model, language and key. Stored values come in with
 * the page's snapshot through apply(), which keeps them in m_stt; refresh() derives the help line,
 * the key row and the button states from the URL text, m_stt and m_saving, so it must run after
 * any of these change. save() builds a complete new set from the fields and puts it in m_stt after
 * the write, while removeKey() drops only the key. The key field never displays a stored key,
 * which is why m_stt has to supply it.
 */
#include "ui/settings/transcription_card.h"

#include "services/credential_store.h"
#include "services/error_log.h"
#include "ui/settings/card_look.h"
#include "ui/settings/settings_fields.h"
#include "ui/settings/settings_screen.h"
#include "ui/widgets/show_snack.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace vexo {

// A plain text match on the URL as typed: "localhost:8000" counts as local, while an empty field
// does not. refresh() uses the answer for both the help line and the key row.
bool sttLooksLocal(const QString &base)
{
    return base.contains(QLatin1String("localhost")) || base.contains(QLatin1String("127.0.0.1"));
}

QString sttLine(bool local)
{
    return local ? QStringLiteral("A local speech server \u2014 the audio never leaves this machine.")
                 : QStringLiteral("Recordings are uploaded to this service to be transcribed. Point it at a local "
                                  "Whisper server to keep them here.");
}

TranscriptionCard::TranscriptionCard(SettingsScreen *page) : m_page(page)
{
    setObjectName(QStringLiteral("transcriptionCard"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // The fields sit in an inner widget so that they can be hidden as one while the card itself
    // stays in the page.
    m_content = new QWidget;
    outer->addWidget(m_content);
    auto *col = new QVBoxLayout(m_content);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    col->addWidget(cardHeading(QStringLiteral("mic_rounded"), QStringLiteral("TRANSCRIPTION")));
    col->addSpacing(6);
    m_line = cardHelp(QString());
    col->addWidget(m_line);
    col->addSpacing(10);

    m_base = settingsField(kSttBaseHint);
    col->addWidget(new LabelledField(QStringLiteral("Server URL"), m_base));
    col->addSpacing(10);
    auto *pair = new QHBoxLayout;
    pair->setSpacing(8);
    m_model = settingsField(kSttDefaultModel);
    m_language = settingsField(QStringLiteral("nl / en"));
    m_language->setObjectName(QStringLiteral("languageField"));
    auto *language = new LabelledField(QStringLiteral("Language"), m_language);
    language->setFixedWidth(110);
    pair->addWidget(new LabelledField(QStringLiteral("Model"), m_model), 1);
    pair->addWidget(language);
    col->addLayout(pair);

    m_key = vexo::keyField();
    m_removeKey = cardButton(QStringLiteral("Remove key"), QStringLiteral("delete_rounded"), ButtonKind::text);
    m_keyRow = new FieldRow(new LabelledField(QStringLiteral("API key"), m_key), {m_removeKey});
    m_keyRow->setContentsMargins(0, 10, 0, 0);
    col->addWidget(m_keyRow);
    col->addSpacing(12);

    m_save = cardButton(QStringLiteral("Save transcription"), QStringLiteral("save_rounded"), ButtonKind::filled);
    col->addWidget(m_save, 0, Qt::AlignLeft);

    // Nothing to show until the stored settings have been read.
    m_content->hide();
    // The help line and the key row follow the URL while it is being typed, before anything is
    // saved.
    connect(m_base, &QLineEdit::textChanged, this, [this] { refresh(); });
    connect(m_save, &QPushButton::clicked, this, [this] { runLogged(save()); });
    connect(m_removeKey, &QPushButton::clicked, this, [this] { runLogged(removeKey()); });
    connect(page, &SettingsScreen::snapshotApplied, this, [this] { apply(m_page->snapshot()); });
    // m_line was created without text; this gives it its first line and sets the buttons for the
    // state before any settings are known.
    refresh();
}

void TranscriptionCard::apply(const SettingsSnapshot &s)
{
    m_content->show();
    // After a write elsewhere only changed settings are shown, and never over typed text.
    if (m_stt == s.stt)
        return;
    // Set before the fields, since a change in the URL field runs refresh(), which reads m_stt.
    m_stt = s.stt;
    showStored(m_base, s.stt.base);
    showStored(m_model, s.stt.model);
    showStored(m_language, s.stt.language);
    // A key that is typed but not yet saved survives a snapshot that arrives meanwhile.
    if (!m_key->isModified())
        m_key->clear();
    refresh();
}

void TranscriptionCard::refresh()
{
    const bool local = sttLooksLocal(m_base->text());
    m_line->setText(sttLine(local));
    m_keyRow->setVisible(!local);
    // m_stt can still be unset here, because the constructor calls this before any snapshot; that
    // counts as no stored key.
    const bool stored = m_stt && m_stt->hasKey();
    setKeyStored(m_key, stored);
    m_removeKey->setEnabled(stored);
    m_save->setEnabled(!m_saving);
}

void TranscriptionCard::say(const QString &text, int ms)
{
    // Stored before the signal goes out, so a slot that reads the last message gets this one.
    m_lastMessage = text;
    showSnack(this, text, ms);
    Q_EMIT messageShown(text);
}

QCoro::Task<> TranscriptionCard::save()
{
    // Without m_stt there is no stored key to fall back on, and saving then could write an empty
    // key over a real one. m_saving keeps a second save from starting during the first.
    if (!m_stt || m_saving)
        co_return;
    QPointer<TranscriptionCard> self(this);
    const QString base = m_base->text().trimmed();
    // An empty key field stands for the stored key, which it never shows; a hidden one too.
    const QString typedKey = m_key->text().trimmed();
    // With the URL and key fields left empty, the result holds kSttDefaultBase and the key from
    // m_stt. Model and language are passed on even when empty.
    const TranscribeSettings next(base.isEmpty() ? kSttDefaultBase : base, typedKey.isEmpty() ? m_stt->key : typedKey,
                                  m_model->text().trimmed(), m_language->text().trimmed());
    m_saving = true;
    // Greys the save button out for as long as the write takes.
    refresh();
    bool ok = true;
    try {
        // An unavailable credential store only clears `ok`, so that the steps after a write run
        // for both outcomes.
        co_await next.save();
    } catch (const CredentialStoreUnavailable &) {
        ok = false;
    }
    if (!self)
        co_return;
    m_saving = false;
    // These three are stored in either case, so their text no longer counts as typed and a later
    // snapshot may replace it.
    for (QLineEdit *field : {m_base, m_model, m_language})
        field->setModified(false);
    if (ok) {
        m_stt = next;
        m_key->clear();
    } else {
        // Everything but the key is stored; the typed key stays for another try.
        TranscribeSettings kept = next;
        // m_stt must mirror what is stored: with a new URL and a new key typed, it now has the new
        // URL but the old key. Keeping the new key here would make the card treat it as stored.
        kept.key = m_stt->key;
        m_stt = kept;
    }
    refresh();
    if (ok)
        say(kTranscriptionSaved, kTranscriptionSavedMs);
    else
        say(kKeyringUnavailable, 4000);
}

QCoro::Task<> TranscriptionCard::removeKey()
{
    if (!m_stt)
        co_return;
    QPointer<TranscriptionCard> self(this);
    try {
        CredentialStore::askAgain(); // the user's own action
        co_await CredentialStore::instance().remove(kSttKey.name());
    } catch (const CredentialStoreUnavailable &) {
        if (self)
            say(kKeyringUnavailable, 4000);
        // The key is still in the store, so m_stt keeps it and the button stays enabled for
        // another try.
        co_return;
    }
    if (!self)
        co_return;
    // Cleared only once the store has removed the key; refresh() then finds no key and disables
    // the button.
    m_stt->key.clear();
    refresh();
    say(QStringLiteral("Key removed"), 4000);
}

} // namespace vexo
