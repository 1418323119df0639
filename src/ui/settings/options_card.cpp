/*
 * Builds a row of link buttons, a button that resets the section intros, and two rows for saving
 * or removing cover-art keys. Both key rows come from keyRow() and share saveKey(), removeKey()
 * and showStored(), which tell the rows apart by the setting's name. A stored key is never shown:
 * the snapshot supplies only whether each key is set, and that decides the state of the field and
 * its remove button. Outcomes are reported through the page, which is checked after each wait
 * because it may have closed.
 */
#include "ui/settings/options_card.h"

#include "core/settings/settings_page_settings.h"
#include "services/credential_store.h"
#include "services/error_log.h"
#include "ui/settings/card_look.h"
#include "ui/settings/settings_fields.h"
#include "ui/settings/settings_screen.h"
#include "ui/settings/wrap_label.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/section_intro.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace vexo {

const QList<OptionLink> &optionLinks()
{
    static const QList<OptionLink> links = {
        {"Send feedback", "rate_review_outlined", "https://vexoportal.app/feedback"},
        {"Website", "language_rounded", "https://vexoportal.app/"},
        {"Terms", "gavel_rounded", "https://vexoportal.app/terms"},
        {"Privacy", "privacy_tip_outlined", "https://vexoportal.app/privacy"},
    };
    return links;
}

// Hands out a reference to one shared function, so assigning to it replaces the opener for every
// card.
std::function<bool(const QUrl &)> &OptionsCard::openUrl()
{
    static std::function<bool(const QUrl &)> open = [](const QUrl &u) { return QDesktopServices::openUrl(u); };
    return open;
}

namespace {
QPushButton *optionButton(const QString &label, const QString &icon)
{
    QPushButton *b = cardButton(label, icon, ButtonKind::outlined);
    b->setIconSize(QSize(15, 15));
    return b;
}
} // namespace

OptionsCard::OptionsCard(SettingsScreen *page) : m_page(page)
{
    setObjectName(QStringLiteral("optionsCard"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    col->addWidget(cardHeading(QStringLiteral("tune_rounded"), QStringLiteral("OPTIONS")));
    col->addSpacing(10);

    auto *buttons = new QWidget;
    auto *flow = new FlowLayout(8, 8, false, buttons);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const OptionLink &link : optionLinks()) {
        QPushButton *b = optionButton(QString::fromUtf8(link.label), QString::fromLatin1(link.icon));
        // The URL is copied into the click handler. The handler calls openUrl() at the time of the
        // click, so an opener replaced after the card was built still takes effect.
        const QUrl url(QString::fromLatin1(link.url));
        connect(b, &QPushButton::clicked, this, [url] { openUrl()(url); });
        m_links.append(b);
        flow->addWidget(b);
    }
    m_replay = optionButton(QStringLiteral("Replay section intros"), QStringLiteral("replay_rounded"));
    m_replay->setObjectName(QStringLiteral("replayButton"));
    flow->addWidget(m_replay);
    col->addWidget(buttons);
    col->addSpacing(8);
    auto *note =
        new WrapLabel(QStringLiteral("Found a bug or missing a feature? Feedback goes straight to the developer."));
    note->setFont(vFont(11));
    setTextRole(note, TextRole::faint);
    note->setWordWrap(true);
    col->addWidget(note);

    col->addSpacing(18);
    col->addWidget(cardCaption(QStringLiteral("COVER ART KEYS")));
    col->addSpacing(4);
    col->addWidget(cardHelp(QStringLiteral("Personal keys of the game-artwork service and the film and series "
                                           "database. They are kept in this computer's credential store.")));
    col->addSpacing(8);
    // keyRow() fills the two members passed by reference. They must be set before apply() runs,
    // because showStored() uses them without a null check.
    col->addWidget(
        keyRow(QStringLiteral("SteamGridDB key"), settings_page::kSteamGridKey.name(), m_artKey, m_removeArt));
    col->addSpacing(8);
    col->addWidget(keyRow(QStringLiteral("TMDB API key"), settings_page::kTmdbKey.name(), m_tmdbKey, m_removeTmdb));

    connect(m_replay, &QPushButton::clicked, this, [this] { runLogged(replayIntros()); });
    connect(page, &SettingsScreen::snapshotApplied, this, [this] { apply(m_page->snapshot()); });
}

// The setting's name doubles as the field's object name and as the argument of the save and remove
// handlers. These capture the name by value and not the field and remove references, and the
// coroutines find the widgets again from it.
QWidget *OptionsCard::keyRow(const QString &label, const QString &name, QLineEdit *&field, QPushButton *&remove)
{
    field = keyField();
    field->setObjectName(name);
    auto *save = cardButton(QStringLiteral("Save"), QStringLiteral("save_rounded"), ButtonKind::outlined);
    remove = cardButton(QStringLiteral("Remove key"), QStringLiteral("delete_rounded"), ButtonKind::text);
    // Stays disabled until a snapshot or a successful save reports a stored key.
    remove->setEnabled(false);
    auto *w = new FieldRow(new LabelledField(label, field), {save, remove});
    connect(field, &QLineEdit::returnPressed, this, [this, name] { runLogged(saveKey(name)); });
    connect(save, &QPushButton::clicked, this, [this, name] { runLogged(saveKey(name)); });
    connect(remove, &QPushButton::clicked, this, [this, name] { runLogged(removeKey(name)); });
    return w;
}

void OptionsCard::apply(const SettingsSnapshot &s)
{
    showStored(settings_page::kSteamGridKey.name(), s.artKeySet);
    showStored(settings_page::kTmdbKey.name(), s.tmdbKeySet);
}

void OptionsCard::showStored(const QString &name, bool stored)
{
    // Any name other than the SteamGridDB one is taken to mean the TMDB row, so a third key would
    // need its own case here and in saveKey().
    const bool art = name == settings_page::kSteamGridKey.name();
    setKeyStored(art ? m_artKey : m_tmdbKey, stored);
    (art ? m_removeArt : m_removeTmdb)->setEnabled(stored);
}

QCoro::Task<> OptionsCard::replayIntros()
{
    QPointer<SettingsScreen> page(m_page);
    // The message waits for the reset to finish. If the reset throws, the message is skipped and
    // the exception passes to the caller.
    co_await SectionIntro::resetAll();
    if (page)
        page->say(kIntrosReset);
}

// The name is taken by value so that it lives in the coroutine's frame. A reference into the click
// handler would dangle if the card were destroyed during the wait.
QCoro::Task<> OptionsCard::saveKey(QString name)
{
    QPointer<OptionsCard> self(this);
    QPointer<SettingsScreen> page(m_page);
    const bool art = name == settings_page::kSteamGridKey.name();
    QLineEdit *field = art ? m_artKey : m_tmdbKey;
    // Spaces around a pasted key are dropped, so " abc " is stored as "abc" and a field of spaces
    // counts as empty.
    const QString typed = field->text().trimmed();
    // An empty field stands for the stored key, which it never shows.
    if (typed.isEmpty())
        co_return;
    try {
        co_await saveSecret(art ? settings_page::kSteamGridKey : settings_page::kTmdbKey, typed, Ask::user);
    } catch (const CredentialStoreUnavailable &) {
        // The typed key stays in the field for another try.
        if (page)
            page->say(kKeyringUnavailable);
        co_return;
    }
    // The key is already stored at this point; with the card gone there is just no field or button
    // left to update.
    if (!self)
        co_return;
    // Cleared only after the store has succeeded. showStored() then enables the remove button
    // without waiting for a new snapshot.
    field->clear();
    showStored(name, true);
    if (page)
        page->say(QStringLiteral("Key saved"));
}

// Removes the key by name alone, without the setting object that saveKey() passes. If the store is
// unavailable, the row keeps showing the key as stored.
QCoro::Task<> OptionsCard::removeKey(QString name)
{
    QPointer<OptionsCard> self(this);
    QPointer<SettingsScreen> page(m_page);
    try {
        CredentialStore::askAgain(); // the user's own action
        co_await CredentialStore::instance().remove(name);
    } catch (const CredentialStoreUnavailable &) {
        if (page)
            page->say(kKeyringUnavailable);
        co_return;
    }
    if (!self)
        co_return;
    showStored(name, false);
    if (page)
        page->say(QStringLiteral("Key removed"));
}

} // namespace vexo
