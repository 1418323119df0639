// What the Settings page shows, read without widgets: one snapshot of every card's values, the
// collapsed cards, and the small text rules the cards write with.
#pragma once

#include "ai/ai_settings.h"
#include "ai/transcriber.h"
#include "core/ops/template_ops.h"
#include "core/records/sections.h"
#include "services/credential_store.h"
#include "services/gcal_settings.h"
#include "ui/kit/section_loader.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <qcoro/qcorotask.h>

namespace vexo {

struct SettingsSnapshot {
    QHash<PortalSection, SectionRule> rules;
    bool artKeySet = false;  // a game-artwork key is stored
    bool tmdbKeySet = false; // a film-database key is stored
    QString backupDir;
    QString backupFreq = QStringLiteral("daily");
    QString backupLast;
    QList<GCalCalendar> calendars;
    QString flutterPath;
    QString syncHost;
    bool clientCodeSaved = false;   // the other device's code is stored (never shown)
    QString pairingCode;            // "" until read (the page opens without asking the keyring)
    bool codesInDataFolder = false; // no keyring answered: the pairing codes are in settings rows
    QString localIp;
    bool syncAuto = false;
    bool syncLive = true;
    QString syncLast;
    QString syncPaused; // "restore" or "import" while sync is paused after one; else ""
    QString folderSyncDir;
    bool folderSyncAuto = false;
    AiSettings ai;
    TranscribeSettings stt;
    bool lockOn = false;
    int lockTimeout = 5;
    QList<TemplateItem> templateRows;
    QString userName;
    QList<PortalSection> order; // the 16 sections other than the dashboard
    QString gcalLast;
    QString dataDir;
    QString baseDir;
    QString dbPath;
};

// Reads every value in the page's fixed order; a failing step passes its error on. The page
// opens with Ask::known: the keyring is asked only once a card that shows a secret is used.
QCoro::Task<SettingsSnapshot> loadSettingsPage(Ask secrets = Ask::known);
// The page's loader. It reads again at once for what the services write while the page is open
// (the last backup, sync and calendar refresh, a paused sync). What the cards' own controls write
// (its ownState) the page reads again only when another device's merge or, while the page is
// hidden, another section wrote it (SettingsScreen); the tags card follows its table itself.
SectionLoader<SettingsSnapshot> settingsLoader();
// The collapsed cards as stored: every non-empty piece, untrimmed, in stored order.
QCoro::Task<QStringList> loadSettingsShut();
QStringList parseShut(const QString &stored);

// The stored section order for the sections card: valid, distinct names other than the
// dashboard (each piece trimmed), then the sections left out in their fixed order.
QList<PortalSection> settingsSectionOrder(const QString &stored);

// "3/12 14:05 — merged with 192.168.1.23"; the time alone without a note; unparsable text as is.
QString fmtSyncLast(const QString &text);
// "3 Dec 2026 · 14:05"; unparsable text as is.
QString fmtLastBackup(const QString &text);
// "d MMM · HH:mm", or empty without a time.
QString fmtGcalLast(const std::optional<QDateTime> &t);
// "vexo-portal-export-2026-12-15.json" for the given local day.
QString exportFileName(const QDate &localDay);

} // namespace vexo
