/*
 * Reads what the Settings cards show into one SettingsSnapshot and turns stored texts into lists
 * and display text. loadSettingsPage awaits the section rules, secrets, calendars and assistant
 * values one after another, then fetches the plain rows in a single call and fills the remaining
 * fields from them. settingsLoader wraps that read for the page and adds two lists of change
 * names, which separate writes that reload at once from those SettingsScreen judges for itself.
 * The parse and format helpers work from their argument alone and answer malformed text with a
 * fallback instead of an error.
 */
#include "ui/settings/settings_data.h"

#include "core/app_db.h"
#include "core/iso_time.h"
#include "core/ops/shell_ops.h"
#include "core/ops/template_ops.h"
#include "core/settings/assistant_settings.h"
#include "core/settings/dashboard_settings.h"
#include "core/settings/events_settings.h"
#include "core/settings/lock_settings.h"
#include "core/settings/setting_store.h"
#include "core/settings/settings_page_settings.h"
#include "core/settings/shell_settings.h"
#include "core/settings/sync_settings.h"
#include "core/tables.h"
#include "services/backup.h"
#include "services/credential_store.h"
#include "services/gcal_service.h"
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
    // The await has to stay inside the try: the reading is a task, so its exception surfaces here
    // and not where the caller created it. Other exception types still pass through to the caller.
    try {
        co_return !(co_await std::move(reading)).isEmpty();
    } catch (const CredentialStoreUnavailable &) {
        co_return false;
    }
}
} // namespace

// `secrets` is handed to each read that may need the keyring: the page's loader uses the default,
// while SettingsScreen::readSecrets passes Ask::background and applies the result itself. Only the
// secretSet reads absorb an unavailable keyring; an exception leaving another step, pairingCode
// included, ends the load without a snapshot.
QCoro::Task<SettingsSnapshot> loadSettingsPage(Ask secrets)
{
    AppDb &db = AppDb::instance();
    SettingsSnapshot s;
    s.rules = co_await ops::sectionRules(db);
    co_await db.db();
    // Only a yes or no enters the snapshot for these keys; secretSet drops the text it read.
    s.artKeySet = co_await secretSet(loadSecret(settings_page::kSteamGridKey, secrets));
    s.tmdbKeySet = co_await secretSet(loadSecret(settings_page::kTmdbKey, secrets));
    s.calendars = co_await GCalService::calendars();
    s.clientCodeSaved = co_await secretSet(SyncService::clientCode(secrets));
    s.pairingCode = co_await SyncService::instance().pairingCode(secrets);
    // No reason at all becomes an empty text, which the snapshot takes as "not paused".
    s.syncPaused = (co_await sync_pause::reason()).value_or(QString());
    s.ai = co_await AiSettings::load(secrets);
    s.stt = co_await TranscribeSettings::load(secrets);
    // The plain values in one job. The code rows are read after the codes: reading those moved
    // any settings row into the keyring, so a row left means none answers.
    const QStringList plain{sync_keys::kBackupDir.name(),
                            sync_keys::kBackupFreq.name(),
                            sync_keys::kBackupLast.name(),
                            settings_page::kFlutterPath.name(),
                            sync_settings::kHost.name(),
                            sync_settings::kCode.name(),
                            sync_settings::kClientCode.name(),
                            sync_settings::kAuto.name(),
                            sync_settings::kLive.name(),
                            sync_settings::kLast.name(),
                            sync_keys::kFolderSyncDir.name(),
                            sync_keys::kFolderSyncAuto.name(),
                            lock_settings::kEnabled.name(),
                            lock_settings::kTimeout.name(),
                            dash_settings::kUserName.name(),
                            settings_page::kSectionOrder.name(),
                            kGCalLast.name()};
    auto reading = settings::getAll(plain);
    const settings::Stored v = co_await std::move(reading);
    s.backupDir = v.get(sync_keys::kBackupDir);
    s.backupFreq = v.get(sync_keys::kBackupFreq);
    s.backupLast = v.get(sync_keys::kBackupLast);
    s.flutterPath = v.get(settings_page::kFlutterPath);
    s.syncHost = v.get(sync_settings::kHost);
    // One remaining row is enough: a filled kCode with an empty kClientCode already sets the flag.
    s.codesInDataFolder = !v.get(sync_settings::kCode).isEmpty() || !v.get(sync_settings::kClientCode).isEmpty();
    s.localIp = SyncService::localIp();
    s.syncAuto = v.get(sync_settings::kAuto);
    s.syncLive = v.get(sync_settings::kLive);
    s.syncLast = v.get(sync_settings::kLast);
    s.folderSyncDir = v.get(sync_keys::kFolderSyncDir);
    s.folderSyncAuto = v.get(sync_keys::kFolderSyncAuto);
    s.lockOn = v.get(lock_settings::kEnabled);
    s.lockTimeout = v.get(lock_settings::kTimeout);
    s.userName = v.get(dash_settings::kUserName);
    // The raw text never reaches the card: even a stored order that names no section comes out as
    // the full list.
    s.order = settingsSectionOrder(v.get(settings_page::kSectionOrder));
    const QString gcalLast = v.get(kGCalLast);
    // Empty text skips the parse, and text that does not parse also ends up empty through
    // fmtGcalLast, so the card gets either a formatted time or nothing.
    s.gcalLast = gcalLast.isEmpty() ? QString() : fmtGcalLast(parseLocalIso(gcalLast));
    // Names and kinds only: what the list shows.
    s.templateRows = co_await ops::templateItems(db);
    s.dataDir = AppDb::dataDir();
    s.baseDir = AppDb::baseDir();
    s.dbPath = db.dbPath();
    co_return s;
}

// SettingsScreen keeps the ownState list of its first call in a static, so the names collected
// here must not depend on anything that changes while the program runs. A name belongs in one list
// only: in `shown` it reloads even while the user types, in `own` it waits for SettingsScreen's
// check.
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
                    table::kTemplates};
    // Built from the service and section lists, so a service or section added there is followed
    // without an edit here.
    for (const QString &service : AiSettings::services())
        own << kAiModel(service).change() << kAiKey(service).change() << kAiBase(service).change();
    for (PortalSection section : allSections())
        own << shell_settings::ruleEnabled(section).change() << shell_settings::ruleFrom(section).change()
            << shell_settings::ruleTo(section).change();
    // The load runs with the default Ask::known, so a reload caused by a change does not make the
    // keyring ask. The ticket is not used.
    return {std::move(shown), false, [](LiveReload::Ticket) { return loadSettingsPage(); }, std::move(own)};
}

// "a,,b,a" gives "a" and "b". Empty text splits into one empty piece, which is dropped, so nothing
// stored means no collapsed card. Pieces are compared as they stand: " a" differs from "a" and
// would not match a card whose key is "a".
QStringList parseShut(const QString &stored)
{
    QStringList out;
    for (const QString &piece : stored.split(QLatin1Char(',')))
        if (!piece.isEmpty() && !out.contains(piece))
            out.append(piece);
    return out;
}

QCoro::Task<QStringList> loadSettingsShut() { co_return parseShut(co_await settings::get(settings_page::kShut)); }

// Two passes: the first keeps the stored sequence, the second appends what it lacks, so each
// section of allSections() other than the dashboard appears exactly once. An unknown name is
// skipped, and a section missing from an older stored order lands at the end instead of vanishing
// from the card.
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

// The stored form is a time, then optionally "|" and a note: "2026-12-03T14:05:00|merged" becomes
// "3/12 14:05 — merged", day before month and neither padded.
QString fmtSyncLast(const QString &text)
{
    // Splitting yields at least one piece even for empty text, so first() is always valid here.
    // Pieces after the second are ignored, so a note is cut at its own first "|".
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

// The pattern fixes the order and punctuation, while the month name comes from the default locale.
QString fmtLastBackup(const QString &text)
{
    const std::optional<QDateTime> t = parseLocalIso(text);
    if (!t || !t->isValid())
        return text;
    return QLocale().toString(*t, QStringLiteral("d MMM yyyy \u00B7 HH:mm"));
}

// A missing time and an invalid one are treated alike, so callers can pass a parse result without
// checking it.
QString fmtGcalLast(const std::optional<QDateTime> &t)
{
    if (!t || !t->isValid())
        return {};
    return QLocale().toString(*t, QStringLiteral("d MMM \u00B7 HH:mm"));
}

// Year first with padded month and day, so the names sort by date. An invalid date formats as
// empty text and leaves "vexo-portal-export-.json".
QString exportFileName(const QDate &localDay)
{
    return QStringLiteral("vexo-portal-export-") + localDay.toString(QStringLiteral("yyyy-MM-dd")) +
           QStringLiteral(".json");
}

} // namespace vexo
