/*
 * Builds the card and runs its actions: starting or stopping this device's server, a merge, pull
 * or push, and the live and automatic sync switches. Stored values come in through apply(), while
 * service changes come in through ServiceStatus signals; both end in the refresh methods, which
 * write the member values and the service state into the widgets. User actions are coroutines that
 * may outlive the card, so they keep QPointers and test them after a wait before touching a
 * member. A merge, and turning either switch on, must first pass confirmResume(), which lifts a
 * pause only with the user's consent.
 */
#include "ui/settings/device_sync_card.h"

#include "core/app_db.h"
#include "core/settings/setting_store.h"
#include "core/settings/sync_settings.h"
#include "services/credential_store.h"
#include "services/error_log.h"
#include "services/sync_pause.h"
#include "services/sync_service.h"
#include "ui/kit/icons.h"
#include "ui/kit/spinner.h"
#include "ui/settings/card_look.h"
#include "ui/settings/settings_fields.h"
#include "ui/settings/settings_platform.h"
#include "ui/settings/settings_screen.h"
#include "ui/settings/settings_switch.h"
#include "ui/settings/sync_qr_dialog.h"
#include "ui/settings/wrap_label.h"
#include "ui/widgets/divider.h"
#include "ui/widgets/flow_layout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace vexo {

// Running is tested first, so a running server shows its status whatever that says. With status
// "on" and code "1234" the line reads "Server on · pairing code 1234"; with no code it is just
// "Server on".
QString syncServerLine(bool running, const QString &status, const QString &ip, const QString &code)
{
    // A code not read yet is left out: the keyring is asked only when the user wants it.
    if (running)
        return QStringLiteral("Server ") + status +
               (code.isEmpty() ? QString() : QStringLiteral(" \u00B7 pairing code ") + code);
    // refreshServer() tests the same prefix to choose the error colour, so the wording of a failed
    // status matters in both places.
    if (status.startsWith(QLatin1String("failed")))
        return status;
    return QStringLiteral("Server off \u2014 enable to let your phone sync (IP ") + ip +
           (code.isEmpty() ? QString() : QStringLiteral(", code ") + code) + QStringLiteral(")");
}

QString syncPausedLine(const QString &reason, bool folder)
{
    // Any reason other than "import" reads as a restore, here and in syncResumeQuestion(); a new
    // reason needs its own branch in both.
    const QString what =
        reason == QLatin1String("import") ? QStringLiteral("the import") : QStringLiteral("the restore");
    if (folder)
        return QStringLiteral("Folder sync is paused since %1, so the other devices' files cannot undo it. Turn Auto "
                              "on or press Sync now to merge with them again.")
            .arg(what);
    return QStringLiteral("Sync is paused since %1, so the other device cannot undo it. Push (full copy) puts this "
                          "data on the other device and resumes sync; turning live or auto-sync on again merges as "
                          "before.")
        .arg(what);
}

QString syncPeerPausedLine(const QString &reason)
{
    // Unlike this device's own pause, the peer's reason may be unclear, so a value that is neither
    // "import" nor "restore" gets wording that covers both.
    const QString what = reason == QLatin1String("import")    ? QStringLiteral("an import")
                         : reason == QLatin1String("restore") ? QStringLiteral("a restore")
                                                              : QStringLiteral("a restore or an import");
    return QStringLiteral("The other device has paused sync after %1. Live and automatic sync send it nothing until "
                          "it pushes a full copy or turns its sync on again; Sync (merge both) tries now.")
        .arg(what);
}

QString syncResumeQuestion(const QString &reason, bool folder)
{
    const QString what =
        reason == QLatin1String("import") ? QStringLiteral("the import") : QStringLiteral("the restore");
    // Both wordings mention the other kind of sync because confirmResume() lifts one pause shared
    // by device sync and folder sync, whichever card asked.
    if (folder)
        return QStringLiteral("The other devices' newer changes and deletions in the shared folder will come back and "
                              "may undo %1 (device sync resumes too).")
            .arg(what);
    return QStringLiteral("The other device's newer changes and deletions will come back and may undo %1 (folder sync "
                          "resumes too). To keep this device's data as it is on both, use Push (full copy) instead.")
        .arg(what);
}

// No stored reason means sync is not paused, and the answer is true without a dialog. Otherwise
// the user decides: a yes lifts the pause before true is returned, so the caller can start syncing
// at once, and a no leaves the pause as it was.
QCoro::Task<bool> confirmResume(QWidget *parent, bool folder)
{
    const std::optional<QString> reason = co_await sync_pause::reason();
    if (!reason)
        co_return true;
    const bool yes = co_await settingsPlatform().confirm(parent, kSyncResumeTitle, syncResumeQuestion(*reason, folder),
                                                         QStringLiteral("Turn on"));
    if (yes)
        co_await sync_pause::resume();
    co_return yes;
}

namespace {
// The switch and the trailing widget are aligned to the top so that they stay beside the first
// line when the help text wraps. The returned widget has no parent until the caller adds it to a
// layout.
QWidget *switchLine(SettingsSwitch *sw, const QString &text, QWidget *trailing = nullptr)
{
    auto *w = new QWidget;
    auto *row = new QHBoxLayout(w);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    row->addWidget(sw, 0, Qt::AlignTop);
    auto *l = cardHelp(text);
    row->addWidget(l, 1);
    if (trailing)
        row->addWidget(trailing, 0, Qt::AlignTop);
    return w;
}

QLineEdit *field(const QString &placeholder)
{
    auto *e = new QLineEdit;
    e->setPlaceholderText(placeholder);
    e->setFont(vFont(12.5));
    e->setFixedHeight(42);
    return e;
}
} // namespace

// Lays out the rows from top to bottom, connects them, then fills in what the services already
// know. The pause line and the stored switch values wait for apply(), because refreshPaused()
// needs the stored choices to show the switches correctly.
DeviceSyncCard::DeviceSyncCard(SettingsScreen *page) : m_page(page)
{
    setObjectName(QStringLiteral("deviceSyncCard"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    col->addWidget(
        cardHeading(QStringLiteral("sync_rounded"), QStringLiteral("DEVICE SYNC (PRIVATE, YOUR WIFI ONLY)")));
    col->addSpacing(8);
    col->addWidget(cardHelp(QStringLiteral("Self-hosted: the desktop runs a tiny server on your own network \u2014 no "
                                           "cloud, no account. Pair with the code, then Pull/Push in one tap.")));
    col->addSpacing(10);

    auto *serverRow = new QHBoxLayout;
    serverRow->setSpacing(4);
    m_server = new SettingsSwitch;
    m_serverLine = new WrapLabel;
    m_serverLine->setObjectName(QStringLiteral("serverLabel"));
    m_serverLine->setFont(vFont(12.5));
    m_serverLine->setWordWrap(true);
    m_serverLine->setTextInteractionFlags(Qt::TextSelectableByMouse);
    serverRow->addWidget(m_server, 0, Qt::AlignVCenter);
    serverRow->addWidget(m_serverLine, 1);
    m_showCode = cardButton(QStringLiteral("Show code"), QStringLiteral("visibility_rounded"), ButtonKind::text);
    m_showCode->setObjectName(QStringLiteral("showCodeButton"));
    serverRow->addWidget(m_showCode, 0, Qt::AlignVCenter);
    col->addLayout(serverRow);
    m_refusedLine = new WrapLabel;
    m_refusedLine->setObjectName(QStringLiteral("codeRefusedLine"));
    m_refusedLine->setFont(vFont(12));
    m_refusedLine->setWordWrap(true);
    m_refusedLine->setContentsMargins(0, 4, 0, 4);
    m_refusedLine->hide();
    col->addWidget(m_refusedLine);

    m_qr = new QPushButton(glyphIcon(QStringLiteral("qr_code_2_rounded"), VColor::purpleHi),
                           QStringLiteral("Show pairing QR"));
    m_qr->setIconSize(QSize(17, 17));
    m_qr->setFont(vFont(12.5));
    // Without this, Return pressed in a surrounding dialog could trigger the button.
    m_qr->setAutoDefault(false);
    setButtonKind(m_qr, ButtonKind::text);
    col->addWidget(m_qr, 0, Qt::AlignLeft);

    auto *div = new QWidget;
    auto *divCol = new QVBoxLayout(div);
    divCol->setContentsMargins(0, 9, 0, 10);
    divCol->addWidget(vDivider());
    col->addWidget(div);

    auto *fields = new QHBoxLayout;
    fields->setSpacing(8);
    m_host = field(QStringLiteral("Other device IP (e.g. 192.168.1.23)"));
    m_host->setObjectName(QStringLiteral("hostField"));
    m_code = field(QStringLiteral("Code"));
    m_code->setFixedWidth(110);
    fields->addWidget(m_host, 1);
    fields->addWidget(m_code);
    col->addLayout(fields);
    col->addSpacing(10);

    auto *buttons = new QWidget;
    auto *flow = new FlowLayout(10, 8, false, buttons);
    flow->setContentsMargins(0, 0, 0, 0);
    m_merge = cardButton(QStringLiteral("Sync (merge both)"), QStringLiteral("sync_rounded"), ButtonKind::filled);
    m_merge->setObjectName(QStringLiteral("mergeButton"));
    m_pull = cardButton(QStringLiteral("Pull (full copy)"), QStringLiteral("download_rounded"), ButtonKind::outlined);
    m_pull->setObjectName(QStringLiteral("pullButton"));
    m_push = cardButton(QStringLiteral("Push (full copy)"), QStringLiteral("upload_rounded"), ButtonKind::outlined);
    for (QPushButton *b : {m_merge, m_pull, m_push})
        flow->addWidget(b);
    col->addWidget(buttons);
    col->addSpacing(4);

    // A hidden line that says why sync waits.
    const auto noticeLine = [col](const QString &name, const QColor &colour) {
        auto *line = new WrapLabel;
        line->setObjectName(name);
        line->setFont(vFont(12));
        line->setWordWrap(true);
        line->setContentsMargins(0, 6, 0, 6);
        line->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(colour)));
        // An explicit hide() outlasts the parent being shown, so the line stays out of sight until
        // a refresh method has text for it.
        line->hide();
        col->addWidget(line);
        return line;
    };
    m_pausedLine = noticeLine(QStringLiteral("syncPausedLine"), Vexo::warn);
    m_peerPausedLine = noticeLine(QStringLiteral("syncPeerPausedLine"), Vexo::warn);
    m_peerRefusedLine = noticeLine(QStringLiteral("syncPeerRefusedLine"), Vexo::err);

    m_live = new SettingsSwitch;
    // Matches the initial m_liveOn, so the switch does not show off before the first snapshot
    // arrives.
    m_live->setChecked(true);
    col->addWidget(
        switchLine(m_live, QStringLiteral("Live sync: edits appear on the paired device within seconds while both are "
                                          "on the same WiFi \u2014 add a task on your phone, see it on the desktop. No "
                                          "restarts.")));
    col->addSpacing(4);
    m_auto = new SettingsSwitch;
    m_spinner = new Spinner(16);
    m_spinner->setContentsMargins(0, 8, 0, 0);
    m_spinner->hide();
    col->addWidget(switchLine(m_auto,
                              QStringLiteral("Auto-sync: merges with the saved device on app open and close. Edits "
                                             "from both devices are kept \u2014 if the same item changed on both, the "
                                             "newest edit wins."),
                              m_spinner));
    col->addSpacing(2);
    m_last = new QLabel;
    m_last->setFont(vFont(11.5));
    setTextRole(m_last, TextRole::faint);
    m_last->setContentsMargins(12, 0, 0, 0);
    m_last->hide();
    col->addWidget(m_last);

    SyncService &sync = SyncService::instance();
    // The service is a shared instance that does not belong to the card. Passing this as the
    // context object ends the connections with the card, so no refresh runs on destroyed widgets.
    connect(&sync.status, &ServiceStatus::changed, this, [this] { refreshServer(); });
    connect(&sync.codeRefusal, &ServiceStatus::changed, this, [this] { refreshServer(); });
    connect(&sync_pause::state(), &ServiceStatus::changed, this, [this] { refreshPaused(); });
    connect(&sync.peerPaused(), &ServiceStatus::changed, this, [this] { refreshPeerPaused(); });
    connect(&sync.peerRefusal(), &ServiceStatus::changed, this, [this] { refreshPeerPaused(); });
    // clicked is used rather than toggled because the refresh methods call setChecked(), which
    // emits toggled but not clicked. With toggled, merely showing a state would start the server
    // or write a setting.
    connect(m_server, &QAbstractButton::clicked, this, [this](bool on) { runLogged(setServer(on)); });
    connect(m_qr, &QPushButton::clicked, this, [this] { runLogged(showSyncQr(this)); });
    connect(m_showCode, &QPushButton::clicked, this, [this] { runLogged(m_page->readSecrets()); });
    // textEdited fires for the user's typing but not for setText(), so text filled in by the
    // program is not stored again as if it had been typed.
    connect(m_host, &QLineEdit::textEdited, this, [this](const QString &t) { runLogged(storeHost(t)); });
    connect(m_code, &QLineEdit::textEdited, this, [this](const QString &t) { runLogged(storeCode(t)); });
    connect(m_merge, &QPushButton::clicked, this, [this] { runLogged(run(SyncAction::merge)); });
    connect(m_pull, &QPushButton::clicked, this, [this] { runLogged(run(SyncAction::pull)); });
    connect(m_push, &QPushButton::clicked, this, [this] { runLogged(run(SyncAction::push)); });
    connect(m_live, &QAbstractButton::clicked, this, [this](bool on) { runLogged(setLive(on)); });
    connect(m_auto, &QAbstractButton::clicked, this, [this](bool on) { runLogged(setAuto(on)); });
    // The changed signals report only later changes, so the states present when the card is built
    // have to be read once here.
    refreshServer();
    refreshPeerPaused();
}

// The members are copied before the refresh calls at the end, since those read m_ip,
// m_pairingCode, m_liveOn and m_autoOn. An empty pairing code in the snapshot clears the cached
// one, and refreshServer() then takes it from the server again if that is running.
void DeviceSyncCard::apply(const SettingsSnapshot &s)
{
    m_ip = s.localIp;
    m_pairingCode = s.pairingCode;
    showStored(m_host, s.syncHost);
    // A saved code is announced only through the placeholder; the field stays empty, and run()
    // takes an empty field to mean the saved code.
    m_code->setPlaceholderText(s.clientCodeSaved ? QStringLiteral("Code saved") : QStringLiteral("Code"));
    m_liveOn = s.syncLive;
    m_autoOn = s.syncAuto;
    m_last->setText(QStringLiteral("Last sync: ") + fmtSyncLast(s.syncLast));
    m_last->setVisible(!s.syncLast.isEmpty());
    refreshServer();
    refreshPaused();
    // The notice is given once per card, and storeCode() shares the flag. While the page is hidden
    // the flag stays unset, so the notice waits for a snapshot applied when the user can see it.
    if (s.codesInDataFolder && !m_toldKeyringless && m_page->isVisible()) {
        m_toldKeyringless = true;
        m_page->say(kKeyringlessPairing);
    }
}

// An empty state text means not paused. The switches show the stored choice and the pause
// combined: with m_liveOn true and a pause on, live shows off, yet m_liveOn stays true, so the
// switch shows on again once the pause is lifted.
void DeviceSyncCard::refreshPaused()
{
    const QString reason = sync_pause::state().text();
    const bool paused = !reason.isEmpty();
    m_pausedLine->setText(paused ? syncPausedLine(reason, false) : QString());
    m_pausedLine->setVisible(paused);
    m_live->setChecked(m_liveOn && !paused);
    m_auto->setChecked(m_autoOn && !paused);
}

// The pause and the refusal are separate states of the peer, so both lines can be visible
// together.
void DeviceSyncCard::refreshPeerPaused()
{
    const QString reason = SyncService::instance().peerPaused().text();
    m_peerPausedLine->setText(reason.isEmpty() ? QString() : syncPeerPausedLine(reason));
    m_peerPausedLine->setVisible(!reason.isEmpty());
    const QString refused = SyncService::instance().peerRefusal().text();
    m_peerRefusedLine->setText(refused);
    m_peerRefusedLine->setVisible(!refused.isEmpty());
}

// The switch follows whether the server really runs, not the stored setting, so it falls back to
// off after a failed start.
void DeviceSyncCard::refreshServer()
{
    SyncService &sync = SyncService::instance();
    const QString status = sync.status.text();
    m_server->setChecked(sync.isRunning());
    // The running server has read its code already: shown without a question.
    if (m_pairingCode.isEmpty() && sync.isRunning())
        m_pairingCode = sync.knownPairingCode();
    // A cached code stays after the server stops, so the off line can still show it; only apply()
    // replaces it.
    m_serverLine->setText(syncServerLine(sync.isRunning(), status, m_ip, m_pairingCode));
    m_showCode->setVisible(m_pairingCode.isEmpty());
    const bool failed = status.startsWith(QLatin1String("failed"));
    m_serverLine->setProperty("failed", failed);
    setSheet(m_serverLine, QStringLiteral("color: %1;").arg(cssColor(failed ? Vexo::err : Vexo::muted)));
    // A refusal concerns the running server only, so any text left over is hidden once the server
    // is off.
    const QString refused = sync.isRunning() ? sync.codeRefusal.text() : QString();
    m_refusedLine->setText(refused);
    setSheet(m_refusedLine, QStringLiteral("color: %1;").arg(cssColor(Vexo::err)));
    m_refusedLine->setVisible(!refused.isEmpty());
}

// Only the three transfer buttons are locked during a run; the server switch, the fields and the
// sync switches stay usable.
void DeviceSyncCard::refreshBusy()
{
    for (QPushButton *b : {m_merge, m_pull, m_push})
        b->setEnabled(!m_busy);
    m_spinner->setVisible(m_busy);
}

QCoro::Task<> DeviceSyncCard::setServer(bool on)
{
    // Both pointers are taken before the first wait, because the card or the page may be destroyed
    // during it and m_page could then no longer be read through this.
    QPointer<DeviceSyncCard> self(this);
    QPointer<SettingsScreen> page(m_page);
    SyncService &sync = SyncService::instance();
    if (on)
        co_await sync.start();
    else
        sync.stop();
    // Stored even when the server failed to start, so the next launch tries again.
    co_await settings::set(sync_settings::kServerOn, on);
    if (!self)
        co_return;
    refreshServer();
    // Failure is judged by the server not running after start(), and the status text then serves
    // as the message.
    if (on && !sync.isRunning() && page)
        page->say(sync.status.text());
}

QCoro::Task<> DeviceSyncCard::storeHost(QString text)
{
    const QString host = text.trimmed();
    QPointer<QLineEdit> field(m_host);
    co_await settings::set(sync_settings::kHost, host);
    if (field && field->text() == text)
        field->setModified(false); // stored as it stands
}

QCoro::Task<> DeviceSyncCard::storeCode(QString text)
{
    QPointer<DeviceSyncCard> self(this);
    QPointer<SettingsScreen> page(m_page);
    const bool inDataFolder = co_await SyncService::setClientCode(text.trimmed());
    // The order of the tests matters: self must be known to be alive before m_toldKeyringless, a
    // member, is read.
    if (!inDataFolder || !self || m_toldKeyringless)
        co_return;
    m_toldKeyringless = true;
    if (page)
        page->say(kKeyringlessPairing);
}

// A merge asks only when sync is paused, a pull asks each time because it overwrites this device,
// and a push asks nothing here. Saying no returns before m_busy is set, so there is no state to
// undo.
QCoro::Task<> DeviceSyncCard::run(SyncAction action)
{
    QPointer<DeviceSyncCard> self(this);
    QPointer<SettingsScreen> page(m_page);
    if (m_busy)
        co_return;
    if (action == SyncAction::merge) {
        const bool go = co_await confirmResume(this, false);
        if (!go || !self)
            co_return;
    }
    if (action == SyncAction::pull) {
        const bool yes = co_await settingsPlatform().confirm(
            this, QStringLiteral("Pull from other device?"),
            QStringLiteral("This REPLACES all data on THIS device with the other device's data."),
            QStringLiteral("Pull"));
        if (!yes || !self)
            co_return;
    }
    m_busy = true;
    refreshBusy();
    // Host and code are copied into locals before the transfer starts, so typing during the run,
    // or the card going away, does not affect it.
    const QString host = m_host->text().trimmed();
    QString code = m_code->text().trimmed();
    QString message;
    // A failure becomes the message instead of leaving the coroutine, so the lines below still
    // run; otherwise the buttons would stay disabled and the spinner visible.
    try {
        // The field stays empty over a stored code; the stored one is meant then.
        if (code.isEmpty())
            code = co_await SyncService::clientCode(Ask::user);
        SyncService &sync = SyncService::instance();
        switch (action) {
        case SyncAction::merge:
            message = co_await sync.merge(host, code);
            break;
        case SyncAction::pull:
            message = co_await sync.pull(host, code);
            break;
        case SyncAction::push:
            message = co_await sync.push(host, code);
            break;
        }
    } catch (const std::exception &e) {
        message = QStringLiteral("Sync failed: ") + QString::fromUtf8(e.what());
    }
    // The page hears the result before the card is checked, so the outcome is still reported if
    // only the card has gone.
    if (page)
        page->say(message);
    if (!self)
        co_return;
    m_busy = false;
    refreshBusy();
}

// Turning live sync off needs no question and leaves a pause alone. When paused with m_liveOn
// true, a click shows the switch on while the question is open; a no calls refreshPaused(), which
// gives true and not paused, so off again, with nothing stored.
QCoro::Task<> DeviceSyncCard::setLive(bool on)
{
    QPointer<DeviceSyncCard> self(this);
    m_live->setChecked(on);
    if (on && !co_await confirmResume(this, false)) {
        if (self)
            refreshPaused();
        co_return;
    }
    // m_liveOn must change before refreshPaused(), which sets the switch from it. The setting is
    // stored outside this block, so a confirmed choice is kept even if the card has closed.
    if (self) {
        m_liveOn = on;
        refreshPaused();
    }
    co_await settings::set(sync_settings::kLive, on);
}

// Follows the same steps as setLive(). Agreeing lifts the shared pause, so the refresh can also
// bring the live switch back on if its stored choice is on.
QCoro::Task<> DeviceSyncCard::setAuto(bool on)
{
    QPointer<DeviceSyncCard> self(this);
    m_auto->setChecked(on);
    if (on && !co_await confirmResume(this, false)) {
        if (self)
            refreshPaused();
        co_return;
    }
    if (self) {
        m_autoOn = on;
        refreshPaused();
    }
    co_await settings::set(sync_settings::kAuto, on);
}

} // namespace vexo
