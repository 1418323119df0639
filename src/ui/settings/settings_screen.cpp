#include "ui/settings/settings_screen.h"

#include "core/app_db.h"
#include "core/next_signal.h"
#include "core/settings/setting_store.h"
#include "core/settings/settings_page_settings.h"
#include "core/store_changes.h"
#include "services/credential_store.h"
#include "services/error_log.h"
#include "ui/kit/loader_registration.h"
#include "ui/kit/screen_binding.h"
#include "ui/kit/scroll_column.h"
#include "ui/kit/section_loader.h"
#include "ui/settings/appearance_card.h"
#include "ui/settings/assistant_card.h"
#include "ui/settings/data_location_card.h"
#include "ui/settings/data_tools_card.h"
#include "ui/settings/device_sync_card.h"
#include "ui/settings/diagnostics_card.h"
#include "ui/settings/flutter_card.h"
#include "ui/settings/folder_sync_card.h"
#include "ui/settings/gcal_card.h"
#include "ui/settings/importing_card.h"
#include "ui/settings/lock_card.h"
#include "ui/settings/options_card.h"
#include "ui/settings/sections_card.h"
#include "ui/settings/settings_card.h"
#include "ui/settings/tags_card.h"
#include "ui/settings/templates_card.h"
#include "ui/settings/transcription_card.h"
#include "ui/settings/wrap_label.h"
#include "ui/widgets/hotkeys.h"
#include "ui/widgets/narrow_window.h"
#include "ui/widgets/role_label.h"
#include "ui/widgets/show_snack.h"

#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace vexo {

namespace {

const LoaderRegistrationOf kSettings("settings", &settingsLoader); // lint: not a table (the section's name)

} // namespace

const QList<SettingsCardInfo> &settingsCards()
{
    static const QList<SettingsCardInfo> cards = {
        {"sections", "Sections", "view_sidebar_outlined"},
        {"appearance", "Appearance", "palette_outlined"},
        {"options", "Options", "tune_rounded"},
        {"data", "Data tools", "build_outlined"},
        {"sync", "Device sync", "sync_rounded"},
        {"folder_sync", "Sync through a folder", "folder_shared_outlined"},
        {"assistant", "Assistant", "auto_awesome_rounded"},
        {"transcription", "Transcription", "mic_rounded"},
        {"tags", "Categories & tags", "sell_outlined"}, // lint: not a table (page)
        {"lock", "Lock the portal", "lock_rounded"},
        {"templates", "Templates", "dashboard_customize_outlined"}, // lint: not a table (page)
        {"importing", "Importing", "download_rounded"},
        {"gcal", "Google Calendar", "event_rounded"},
        {"flutter", "Flutter SDK", "code_rounded"},
        {"shortcuts", "Keyboard shortcuts", "keyboard_rounded"},
        {"diagnostics", "Diagnostics", "bug_report_outlined"},
        {"datadir", "Data location", "folder_outlined"},
    };
    return cards;
}

SettingsScreen::SettingsScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("settingsScreen"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scroll = kit::scrollArea(nullptr, this);
    outer->addWidget(m_scroll);

    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("settingsContent"));
    // Into the scroller while still empty: placing a filled column there afterwards would pass
    // the style down the whole tree once more and measure all of it.
    m_scroll->setWidget(content);
    m_column = new QVBoxLayout(content);
    m_column->setSpacing(0);
    m_column->setContentsMargins(26, 26, 26, 26);

    auto *title = vLabel(QStringLiteral("Settings"), TextRole::headlineMedium);
    m_column->addWidget(title);
    m_column->addSpacing(6);
    auto *sub = new WrapLabel(kSettingsSubline);
    sub->setFont(vFont(12.5));
    setTextRole(sub, TextRole::faint);
    sub->setWordWrap(true);
    m_column->addWidget(sub);
    m_column->addSpacing(18);

    for (const SettingsCardInfo &info : settingsCards()) {
        const QString key = QString::fromLatin1(info.key);
        ++m_unbuilt;
        auto *card = new SettingsCard(key, QString::fromLatin1(info.icon), QString::fromUtf8(info.title),
                                      [this, key] { return makeBody(key); });
        connect(card, &SettingsCard::toggleRequested, this, [this](const QString &k) { runLogged(toggleBlock(k)); });
        m_cards.append(card);
        m_column->addWidget(card);
        m_column->addSpacing(18);
    }
    m_column->addStretch(1);
    content->installEventFilter(this);
    m_binding = bindScreen(
        this, kSettings.make(), [this](SettingsSnapshot s) { apply(s); },
        {QString(), QStringLiteral("Couldn't read the settings"), [this](const QString &text) { say(text, true); }});
    // What the cards' controls write: while the page is shown, such a write is the page's own (a
    // name typed key by key) and loads nothing; one that another device's merge made, or that
    // another section made while the page was hidden, is read again (when the page is shown).
    connect(&AppDb::instance().changed, &ObservableInt::valueChanged, this, [this] {
        static const QStringList own = settingsLoader().ownState;
        const QStringList &touched = lastTouchedTables();
        if (!touched.isEmpty() && (lastTablesMerged() || !isVisible()) && touchesTables(touched, own))
            m_binding->live()->requestFull();
    });
}

DataToolsCard *SettingsScreen::dataTools()
{
    card(QStringLiteral("data"))->ensureBody();
    return m_dataTools;
}

DeviceSyncCard *SettingsScreen::deviceSync()
{
    card(QStringLiteral("sync"))->ensureBody();
    return m_deviceSync;
}

FolderSyncCard *SettingsScreen::folderSync()
{
    card(QStringLiteral("folder_sync"))->ensureBody();
    return m_folderSync;
}

ImportingCard *SettingsScreen::importing()
{
    card(QStringLiteral("importing"))->ensureBody();
    return m_importing;
}

DataLocationCard *SettingsScreen::dataLocation()
{
    card(QStringLiteral("datadir"))->ensureBody();
    return m_dataLocation;
}

// The part of the page inside the scroller, in the coordinates of the cards.
QRect SettingsScreen::seenRect() const
{
    const QWidget *content = m_scroll->widget();
    return QRect(-content->pos(), m_scroll->viewport()->size());
}

bool SettingsScreen::shownLoaded() const
{
    if (m_loads == 0)
        return false;
    const QRect seen = seenRect();
    for (const SettingsCard *c : m_cards)
        if (!c->hasBody() && c->isOpen() && c->geometry().intersects(seen))
            return false;
    return true;
}

// Before the first frame: the bodies of the open cards from the top until the screen is full,
// measured at the width they will have.
void SettingsScreen::buildFirstScreen()
{
    const QMargins pad = m_column->contentsMargins();
    const int width = qMax(1, m_scroll->viewport()->width()) - pad.left() - pad.right();
    const int room = qMax(height(), m_scroll->viewport()->height());
    int y = pad.top();
    for (int i = 0; i < m_column->count() && y <= room; ++i) {
        QLayoutItem *item = m_column->itemAt(i);
        auto *c = qobject_cast<SettingsCard *>(item->widget());
        if (c && c->isOpen())
            c->ensureBody();
        if (QWidget *w = item->widget())
            y += w->hasHeightForWidth() ? w->heightForWidth(width) : w->sizeHint().height();
        else
            y += item->sizeHint().height();
    }
}

void SettingsScreen::queueNextBody()
{
    if (m_bodyQueued || m_unbuilt == 0)
        return;
    m_bodyQueued = true;
    QTimer::singleShot(0, this, [this] { buildNextBody(); });
}

// One body per turn: what is on screen first, then the open cards from the top, then the
// collapsed ones. Input and painting run between turns.
void SettingsScreen::buildNextBody()
{
    m_bodyQueued = false;
    const QRect seen = seenRect();
    SettingsCard *next = nullptr;
    for (int pass = 0; pass < 3 && !next; ++pass)
        for (SettingsCard *c : std::as_const(m_cards)) {
            if (c->hasBody())
                continue;
            if ((pass == 0 && c->isOpen() && c->geometry().intersects(seen)) || (pass == 1 && c->isOpen()) ||
                pass == 2) {
                next = c;
                break;
            }
        }
    if (!next)
        return;
    next->ensureBody();
    queueNextBody();
}

bool SettingsScreen::eventFilter(QObject *watched, QEvent *e)
{
    // The rest of the bodies wait for a frame that shows the loaded values.
    if (e->type() == QEvent::Paint && m_loads > 0 && watched == m_scroll->widget())
        queueNextBody();
    return QWidget::eventFilter(watched, e);
}

// A body built after the first load starts from the values already read.
QWidget *SettingsScreen::makeBody(const QString &key)
{
    --m_unbuilt;
    const auto loaded = [this](auto *card) -> QWidget * {
        if (m_loads > 0)
            card->apply(m_snap);
        return card;
    };
    if (key == QLatin1String("data"))
        return loaded(m_dataTools = new DataToolsCard(this));
    if (key == QLatin1String("sync"))
        return loaded(m_deviceSync = new DeviceSyncCard(this));
    if (key == QLatin1String("folder_sync"))
        return loaded(m_folderSync = new FolderSyncCard(this));
    if (key == QLatin1String("importing"))
        return loaded(m_importing = new ImportingCard(this));
    if (key == QLatin1String("datadir"))
        return loaded(m_dataLocation = new DataLocationCard(this));
    if (key == QLatin1String("tags")) // lint: not a table (page)
        return loaded(new TagsCard(this));
    if (key == QLatin1String("lock"))
        return loaded(new LockCard(this));
    if (key == QLatin1String("templates")) // lint: not a table (page)
        return loaded(new TemplatesCard(this));
    if (key == QLatin1String("gcal"))
        return loaded(new GcalCard(this));
    if (key == QLatin1String("flutter"))
        return loaded(new FlutterCard(this));
    if (key == QLatin1String("sections"))
        return loaded(new SectionsCard(this));
    if (key == QLatin1String("appearance"))
        return loaded(new AppearanceCard(this));
    if (key == QLatin1String("options"))
        return loaded(new OptionsCard(this));
    if (key == QLatin1String("diagnostics"))
        return new DiagnosticsCard(this); // nothing read to show
    if (key == QLatin1String("assistant"))
        return loaded(new AssistantCard(this));
    if (key == QLatin1String("transcription"))
        return loaded(new TranscriptionCard(this));
    if (key == QLatin1String("shortcuts"))
        return new HotkeyList(false);
    return new QWidget; // every key of settingsCards() has its card above
}

SettingsCard *SettingsScreen::card(const QString &key) const
{
    for (SettingsCard *c : m_cards)
        if (c->key() == key)
            return c;
    return nullptr;
}

void SettingsScreen::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    applyNarrow();
    if (m_started)
        return;
    m_started = true;
    buildFirstScreen();
    runLogged(loadShut());
    m_binding->reloadNow();
}

void SettingsScreen::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    applyNarrow();
}

void SettingsScreen::applyNarrow()
{
    const int narrow = vMobile(this) ? 1 : 0;
    if (narrow == m_narrow)
        return;
    m_narrow = narrow;
    const int pad = narrow ? 12 : 26;
    m_column->setContentsMargins(pad, pad, pad, pad);
    for (SettingsCard *c : m_cards)
        c->setNarrow(narrow);
}

QCoro::Task<> SettingsScreen::reload()
{
    NextSignal shown(m_binding, &ScreenBinding::loadFinished, std::chrono::seconds(30));
    m_binding->reloadNow();
    co_await std::move(shown);
}

void SettingsScreen::apply(const SettingsSnapshot &s)
{
    // The last snapshot may be the only holder of thousands of template and tag rows: freed off
    // this thread.
    releaseOffUiThread(std::exchange(m_snap, s));
    ++m_loads;
    // Bodies built later take the snapshot when they are made.
    if (m_dataTools)
        m_dataTools->apply(s);
    if (m_deviceSync)
        m_deviceSync->apply(s);
    if (m_folderSync)
        m_folderSync->apply(s);
    if (m_importing)
        m_importing->apply(s);
    if (m_dataLocation)
        m_dataLocation->apply(s);
    Q_EMIT snapshotApplied();
    // Should no frame come (a page behind another), the bodies still follow.
    QTimer::singleShot(100, this, [this] { queueNextBody(); });
}

QCoro::Task<> SettingsScreen::readSecrets()
{
    QPointer<SettingsScreen> self(this);
    CredentialStore::askAgain();
    auto reading = loadSettingsPage(Ask::background);
    SettingsSnapshot s = co_await std::move(reading);
    if (self)
        apply(s);
}

QCoro::Task<> SettingsScreen::loadShut()
{
    if (m_shutRead)
        co_return;
    m_shutRead = true;
    QPointer<SettingsScreen> self(this);
    const QStringList stored = co_await loadSettingsShut();
    if (!self || stored.isEmpty())
        co_return;
    for (const QString &key : stored)
        if (!m_shut.contains(key))
            m_shut.append(key);
    for (SettingsCard *c : m_cards)
        c->setOpen(!m_shut.contains(c->key()));
}

QCoro::Task<> SettingsScreen::toggleBlock(QString key)
{
    if (m_shut.contains(key))
        m_shut.removeAll(key);
    else
        m_shut.append(key);
    if (SettingsCard *c = card(key))
        c->setOpen(!m_shut.contains(key));
    const QString stored = m_shut.join(QLatin1Char(','));
    co_await settings::set(settings_page::kShut, stored);
}

void SettingsScreen::say(const QString &text, bool whileExists)
{
    if (!whileExists && !isVisible())
        return;
    m_lastMessage = text;
    showSnack(this, text, 4000);
    Q_EMIT messageShown(text);
}

} // namespace vexo
