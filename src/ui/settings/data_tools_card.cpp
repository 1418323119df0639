/*
 * Offers export, import and restore, each running as pick a path, confirm if data will be
 * replaced, do the work, report. The work itself is done by BackupService; this code handles the
 * dialogs, the order of steps and the messages. A cancelled dialog gives an empty path and ends
 * the operation with nothing changed. The card keeps no state between clicks, and after a wait the
 * coroutines reach the page only through a guarded pointer.
 */
#include "ui/settings/data_tools_card.h"

#include "core/clock.h"
#include "core/count_text.h"
#include "services/backup.h"
#include "services/error_log.h"
#include "ui/settings/card_look.h"
#include "ui/settings/settings_platform.h"
#include "ui/settings/settings_screen.h"
#include "ui/widgets/flow_layout.h"

#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace vexo {

DataToolsCard::DataToolsCard(SettingsScreen *page) : m_page(page)
{
    setObjectName(QStringLiteral("dataToolsCard"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    col->addWidget(cardCaption(QStringLiteral("DATA TOOLS")));
    col->addSpacing(6);
    col->addWidget(cardHelp(QStringLiteral("Export everything to a JSON file, import one back, or restore a full "
                                           "backup folder (restore requires an app restart).")));
    col->addSpacing(10);
    auto *row = new QWidget;
    auto *flow = new FlowLayout(10, 8, false, row);
    flow->setContentsMargins(0, 0, 0, 0);
    m_export = cardButton(QStringLiteral("Export JSON"), QStringLiteral("upload_rounded"), ButtonKind::outlined);
    m_import = cardButton(QStringLiteral("Import JSON"), QStringLiteral("download_rounded"), ButtonKind::outlined);
    m_restore = cardButton(QStringLiteral("Restore backup\u2026"), QStringLiteral("settings_backup_restore_rounded"),
                           ButtonKind::outlined);
    for (QPushButton *b : {m_export, m_import, m_restore})
        flow->addWidget(b);
    col->addWidget(row);
    connect(m_export, &QPushButton::clicked, this, [this] { runLogged(exportJson()); });
    connect(m_import, &QPushButton::clicked, this, [this] { runLogged(importJson()); });
    connect(m_restore, &QPushButton::clicked, this, [this] { runLogged(restoreBackup()); });
}

// Needs no confirmation, since it does not replace the live data. The suggested file name is made
// from the current date of the application's clock.
QCoro::Task<> DataToolsCard::exportJson()
{
    QPointer<SettingsScreen> page(m_page);
    const QString path =
        settingsPlatform().savePath(this, QStringLiteral("Export VeXo Portal data"),
                                    exportFileName(Clock::current().date()), QStringLiteral("JSON (*.json)"));
    if (path.isEmpty())
        co_return;
    QString message;
    try {
        const qint64 rows = co_await BackupService::exportJson(path);
        // countText gets both word forms so that a single row is not reported as "1 rows". The
        // note about secrets is added because the file is not a complete copy without them.
        message = QStringLiteral("Exported %1 to %2. %3")
                      .arg(countText(rows, QStringLiteral("row"), QStringLiteral("rows")), path, kSecretsLeftOut);
    } catch (const std::exception &e) {
        message = QStringLiteral("Export failed: ") + QString::fromUtf8(e.what());
    }
    // The page may have been closed during the export; the file is written all the same and only
    // the message is dropped.
    if (page)
        page->say(message);
}

// Replaces the data with the contents of a file. The question comes after the file is chosen and
// before anything is written, so both dialogs can be cancelled without effect.
QCoro::Task<> DataToolsCard::importJson()
{
    QPointer<SettingsScreen> page(m_page);
    const QString path = settingsPlatform().openFile(this, QString(), QStringLiteral("JSON (*.json)"));
    if (path.isEmpty())
        co_return;
    const bool yes = co_await settingsPlatform().confirm(this, QStringLiteral("Import & replace?"), kImportQuestion,
                                                         QStringLiteral("Import"));
    if (!yes)
        co_return;
    QString message;
    try {
        // A backup first; when it fails nothing is imported.
        co_await BackupService::runIfDue(true);
        const int rows = co_await BackupService::importJson(path);
        message = QStringLiteral("Imported %1.").arg(countText(rows, QStringLiteral("row"), QStringLiteral("rows")));
        // The cards still show the old values, so the page is read again before the message
        // appears. If the page has been closed, the import stands and there is nothing to reload.
        if (page)
            co_await page->reload();
    } catch (const std::exception &e) {
        message = QStringLiteral("Import failed: ") + QString::fromUtf8(e.what());
    }
    if (page)
        page->say(message);
}

// Replaces the live data with a backup folder and then closes the program. The folder is named in
// the question so that the user can check the choice first.
QCoro::Task<> DataToolsCard::restoreBackup()
{
    QPointer<SettingsScreen> page(m_page);
    const QString folder =
        settingsPlatform().pickFolder(this, QStringLiteral("Pick a VexoPortal-backup-\u2026 folder"));
    if (folder.isEmpty())
        co_return;
    const QString question =
        QStringLiteral("Replaces the live data with:\n") + folder +
        QStringLiteral("\n\nThe app will close afterwards \u2014 start it again to load the restored data. ") +
        kSecretsLeftOut;
    auto asking = settingsPlatform().confirm(this, QStringLiteral("Restore backup?"), question,
                                             QStringLiteral("Restore & close app"));
    // The task is held in a variable and moved into the await, which consumes it; it cannot be
    // awaited a second time.
    const bool yes = co_await std::move(asking);
    if (!yes)
        co_return;
    try {
        co_await BackupService::restoreFrom(folder);
    } catch (const std::exception &e) {
        if (page)
            page->say(QStringLiteral("Restore failed: ") + QString::fromUtf8(e.what()));
        // After a failure the program keeps running, and the exit below is not reached.
        co_return;
    }
    // Not tied to the page: once the live data has been replaced, the program must close even if
    // the page is gone, because the restored data is loaded at the next start.
    settingsPlatform().exitNow(0);
}

} // namespace vexo
