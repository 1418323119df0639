#include "ui/settings/settings_data.h"

#include "core/app_db.h"
#include "core/iso_time.h"
#include "core/ops/project_ops.h"
#include "core/ops/section_ops.h"
#include "core/settings/assistant_settings.h"
#include "core/settings/dashboard_settings.h"
#include "core/settings/events_settings.h"
#include "core/settings/lock_settings.h"
#include "core/settings/setting_store.h"
#include "core/settings/settings_page_settings.h"
#include "core/settings/shell_settings.h"
#include "core/settings/sync_settings.h"
#include "services/backup.h"
#include "services/credential_store.h"
#include "services/folder_sync.h"
#include "services/gcal_service.h"
#include "services/lock_service.h"
#include "services/sync_keys.h"
#include "services/sync_pause.h"
#include "services/sync_service.h"

#include <QLocale>
#include <QSet>

namespace vexo {

namespace {
// Whether a secret is stored; a keyring that does not answer counts as none, so the rest of the
// page still loads.
QCoro::Task<bool> secretSet(QCoro::Task<QString> reading)
{
    try {
        co_return !(co_await std::move(reading)).isEmpty();
    } catch (const CredentialStoreUnavailable &) {
        co_return false;
    }
}
} // namespace

QCoro::Task<SettingsSnapshot> loadSettingsPage()
{
    AppDb &db = AppDb::instance();
    SettingsSnapshot s;
    for (PortalSection section : allSections())
        s.rules.insert(section, co_await ops::sectionRule(db, section));
    co_await db.db();
    s.artKeySet = co_await secretSet(loadSecret(settings_page::kSteamGridKey));
    s.tmdbKeySet = co_await secretSet(loadSecret(settings_page::kTmdbKey));
    s.backupDir = co_await settings::get(sync_keys::kBackupDir);
    s.backupFreq = co_await settings::get(sync_keys::kBackupFreq);
    s.backupLast = co_await settings::get(sync_keys::kBackupLast);
    s.calendars = co_await GCalService::calendars();
    s.flutterPath = co_await settings::get(settings_page::kFlutterPath);
    s.syncHost = co_await settings::get(sync_settings::kHost);
    s.clientCodeSaved = co_await secretSet(SyncService::clientCode());
    s.pairingCode = co_await SyncService::instance().pairingCode();
    // Reading them moved any settings row into the keyring; a row left means none answers.
    const QString codeRow = co_await settings::get(sync_settings::kCode);
    const QString clientCodeRow = co_await settings::get(sync_settings::kClientCode);
    s.codesInDataFolder = !codeRow.isEmpty() || !clientCodeRow.isEmpty();
    s.localIp = SyncService::localIp();
    s.syncAuto = co_await settings::get(sync_settings::kAuto);
    s.syncLive = co_await settings::get(sync_settings::kLive);
    s.syncLast = co_await settings::get(sync_settings::kLast);
    s.syncPaused = (co_await sync_pause::reason()).value_or(QString());
    s.folderSyncDir = (co_await FolderSync::instance().folder()).value_or(QString());
    s.folderSyncAuto = co_await FolderSync::instance().autoSync();
    s.ai = co_await AiSettings::load();
    s.stt = co_await TranscribeSettings::load();
    s.lockOn = co_await LockService::instance().isEnabled();
    s.lockTimeout = co_await LockService::instance().timeoutMinutes();
    s.templateRows = co_await ops::templates(db);
    s.userName = co_await settings::get(dash_settings::kUserName);
    s.order = settingsSectionOrder(co_await settings::get(settings_page::kSectionOrder));
    s.gcalLast = fmtGcalLast(co_await GCalService::lastSync());
    s.dataDir = AppDb::dataDir();
    s.baseDir = AppDb::baseDir();
    s.dbPath = db.dbPath();
    co_return s;
}

SectionLoader<SettingsSnapshot> settingsLoader()
{
    // What the services write while the page is open (a backup, a sync, a pause after a restore,
    // a calendar refresh): shown at once.
    QStringList shown{sync_keys::kBackupLast.change(), sync_settings::kLast.change(), sync_settings::kPaused.change(),
                      kGCalLast.change()};
    // What the cards' own controls write and show as written: read again only for a write made
    // elsewhere (SettingsScreen), so that a field being typed in is never reloaded under the user.
    QStringList own{settings_page::kSteamGridKey.change(),
                    settings_page::kTmdbKey.change(),
                    sync_keys::kBackupDir.change(),
                    sync_keys::kBackupFreq.change(),
                    kGCalCalendars.change(),
                    kGCalLegacyUrl.change(),
                    kGCalLegacyShow.change(),
                    settings_page::kFlutterPath.change(),
                    sync_settings::kHost.change(),
                    sync_settings::kCode.change(),
                    sync_settings::kClientCode.change(),
                    sync_settings::kAuto.change(),
                    sync_settings::kLive.change(),
                    sync_keys::kFolderSyncDir.change(),
                    sync_keys::kFolderSyncAuto.change(),
                    kAiProvider.change(),
                    kSttBase.change(),
                    kSttKey.change(),
                    kSttModel.change(),
                    kSttLanguage.change(),
                    lock_settings::kEnabled.change(),
                    lock_settings::kTimeout.change(),
                    dash_settings::kUserName.change(),
                    settings_page::kSectionOrder.change(),
                    QStringLiteral("templates")};
    for (const QString &service : AiSettings::services())
        own << kAiModel(service).change() << kAiKey(service).change() << kAiBase(service).change();
    for (PortalSection section : allSections())
        if (section != PortalSection::dashboard)
            own << shell_settings::ruleEnabled(section).change() << shell_settings::ruleFrom(section).change()
                << shell_settings::ruleTo(section).change();
    return {std::move(shown), false, [](LiveReload::Ticket) { return loadSettingsPage(); }, std::move(own)};
}

QStringList parseShut(const QString &stored)
{
    QStringList out;
    for (const QString &piece : stored.split(QLatin1Char(',')))
        if (!piece.isEmpty() && !out.contains(piece))
            out.append(piece);
    return out;
}

QCoro::Task<QStringList> loadSettingsShut() { co_return parseShut(co_await settings::get(settings_page::kShut)); }

QList<PortalSection> settingsSectionOrder(const QString &stored)
{
    QList<PortalSection> out;
    for (const QString &piece : stored.split(QLatin1Char(','))) {
        const std::optional<PortalSection> s = sectionFromName(piece.trimmed());
        if (s && *s != PortalSection::dashboard && !out.contains(*s))
            out.append(*s);
    }
    for (PortalSection s : allSections())
        if (s != PortalSection::dashboard && !out.contains(s))
            out.append(s);
    return out;
}

QString fmtSyncLast(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char('|'));
    const std::optional<QDateTime> t = parseLocalIso(parts.first());
    if (!t || !t->isValid())
        return text;
    const QString note = parts.size() >= 2 ? parts.at(1) : QString();
    QString out = QStringLiteral("%1/%2 %3")
                      .arg(t->date().day())
                      .arg(t->date().month())
                      .arg(t->time().toString(QStringLiteral("HH:mm")));
    if (!note.isEmpty())
        out += QStringLiteral(" \u2014 ") + note;
    return out;
}

QString fmtLastBackup(const QString &text)
{
    const std::optional<QDateTime> t = parseLocalIso(text);
    if (!t || !t->isValid())
        return text;
    return QLocale().toString(*t, QStringLiteral("d MMM yyyy \u00B7 HH:mm"));
}

QString fmtGcalLast(const std::optional<QDateTime> &t)
{
    if (!t || !t->isValid())
        return {};
    return QLocale().toString(*t, QStringLiteral("d MMM \u00B7 HH:mm"));
}

QString exportFileName(const QDate &localDay)
{
    return QStringLiteral("vexo-portal-export-") + localDay.toString(QStringLiteral("yyyy-MM-dd")) +
           QStringLiteral(".json");
}

} // namespace vexo
