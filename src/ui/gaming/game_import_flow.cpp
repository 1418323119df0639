/*
 * Runs a game import from the folder setting to the stored launchers. scan() reads the folders,
 * lets GameScanner search, ticks the games not yet on the shelf, shows the pick dialog and then
 * fetches a cover and saves a launcher per picked game. manageDirs() opens the folder dialog and
 * goes on into scan(). Progress passes through setRunning(), whose signal tells the screen to read
 * the state again. The flow is a child of its host and can be destroyed during a wait, so `self`
 * is tested before members are used again.
 */
#include "ui/gaming/game_import_flow.h"

#include "core/app_db.h"
#include "core/ops/launcher_ops.h"
#include "core/settings/gaming_settings.h"
#include "core/settings/setting_store.h"
#include "services/artwork.h"
#include "services/error_log.h"
#include "ui/gaming/game_import_dialog.h"
#include "ui/gaming/gaming_data.h"
#include "ui/gaming/scan_dirs_dialog.h"
#include "ui/widgets/show_snack.h"

#include <QPointer>

namespace vexo {

GameImportFlow::GameImportFlow(QWidget *host, std::function<QList<Launcher>()> shelf)
    : QObject(host), m_host(host), m_shelf(std::move(shelf))
{
}

void GameImportFlow::setRunning(bool on, const QString &status)
{
    // Both fields change before the signal, because its receiver reads running() and status()
    // straight away.
    m_running = on;
    m_status = on ? status : QString();
    Q_EMIT statusChanged();
}

QCoro::Task<QStringList> GameImportFlow::customDirs()
{
    auto pending34 = settings::get(gaming_settings::kScanDirs);
    const auto stored = co_await std::move(pending34);
    co_return parseScanDirs(stored);
}

QCoro::Task<> GameImportFlow::manageDirs()
{
    QPointer<GameImportFlow> self(this);
    auto pending35 = customDirs();
    const QStringList dirs = co_await std::move(pending35);
    if (!self)
        co_return;
    auto *dlg = new ScanDirsDialog(m_host, dirs);
    auto pending36 = runModal(dlg);
    const int result = co_await std::move(pending36);
    if (self && result == QDialog::Accepted) {
        // scan() reads the folders again through customDirs(); `dirs` still holds the list from
        // before the dialog.
        auto pending37 = scan();
        co_await std::move(pending37);
    }
}

QCoro::Task<> GameImportFlow::scan()
{
    if (m_running)
        co_return;
    QPointer<GameImportFlow> self(this);
    auto pending38 = customDirs();
    const QStringList dirs = co_await std::move(pending38);
    if (!self)
        co_return;
    setRunning(true, scanStatusText(int(dirs.size())));
    QList<ScannedGame> games;
    try {
        auto pending39 = GameScanner::scanAll(dirs);
        games = co_await std::move(pending39);
    } catch (const std::exception &e) {
        // Said in the section's words as well as logged.
        ErrorLog::instance().write(QStringLiteral("game scan"), QString::fromUtf8(e.what()));
        if (self) {
            setRunning(false);
            showSnack(m_host, QStringLiteral("The scan failed: ") + QString::fromUtf8(e.what()), 4000);
        }
        co_return;
    }
    if (!self)
        co_return;
    setRunning(false);
    if (games.isEmpty()) {
        showSnack(m_host, kNoGamesFound, 4000);
        co_return;
    }
    // The shelf is asked only now, so launchers added while the scan ran are left unticked too.
    preselect(games, m_shelf());
    auto pending40 = pickGames(m_host, games);
    const auto picked = co_await std::move(pending40);
    // No value means the dialog was cancelled, an empty list that nothing was ticked; both end
    // without a message.
    if (!self || !picked || picked->isEmpty())
        co_return;

    const int total = int(picked->size());
    setRunning(true, fetchStatusText(0, total));
    int done = 0;
    int withArt = 0;
    AppDb &db = AppDb::instance();
    try {
        for (const ScannedGame &g : *picked) {
            QString path;
            try {
                auto pending41 = Artwork::resolve(g);
                path = co_await std::move(pending41);
            } catch (const std::exception &e) {
                // A cover that cannot be stored leaves the game without one.
                ErrorLog::instance().write(QStringLiteral("game art"), QString::fromUtf8(e.what()));
            }
            // `path` is still empty when the art look-up threw, and the game is saved all the
            // same.
            Launcher l = launcherFor(g, path);
            auto pending42 = ops::saveLauncher(db, l);
            co_await std::move(pending42);
            // Counted after the save: if the third save throws, the message says 2 game(s), and
            // those two stay stored.
            ++done;
            if (!path.isEmpty())
                ++withArt;
            // The loop works on locals and the database alone, so an import goes on when the
            // screen is closed and just stops reporting.
            if (self)
                setRunning(true, fetchStatusText(done, total));
        }
    } catch (const std::exception &e) {
        if (self) {
            setRunning(false);
            showSnack(m_host,
                      QStringLiteral("Import stopped after %1 game(s): %2").arg(done).arg(QString::fromUtf8(e.what())),
                      4000);
        }
        co_return;
    }
    if (!self)
        co_return;
    setRunning(false);
    showSnack(m_host, importSummaryText(done, withArt), 4000);
}

} // namespace vexo
