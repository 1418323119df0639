/*
 * Holds the rules of the gaming section that need no widget. loadGamingSnapshot() reads what one
 * load shows, and gamingLoader() wraps it for the screen. The remaining functions are plain
 * conversions: folder setting to list and back, counts to status texts, and launchers to scanned
 * games and back.
 */
#include "ui/gaming/gaming_data.h"

#include "core/app_db.h"
#include "core/ops/launcher_ops.h"
#include "core/settings/gaming_settings.h"
#include "core/settings/setting_store.h"
#include "core/tables.h"

#include <QSet>

namespace vexo {

QCoro::Task<GamingSnapshot> loadGamingSnapshot(bool withSize)
{
    AppDb &db = AppDb::instance();
    GamingSnapshot s;
    auto read = ops::launchers(db);
    s.launchers = co_await std::move(read);
    // coverSize stays without a value both when it was not asked for and when none is stored.
    if (withSize) {
        auto size = settings::find(gaming_settings::kCoverSize);
        s.coverSize = co_await std::move(size);
    }
    co_return s;
}

int coverMaxWidth(const QString &size)
{
    if (size == QLatin1String("m"))
        return 224;
    if (size == QLatin1String("l"))
        return 290;
    return 168;
}

QString coverInitial(const QString &name)
{
    if (name.isEmpty())
        return QStringLiteral("?");
    // A character outside the basic plane takes two UTF-16 units, and half of one cannot be drawn.
    // An emoji at the start gives 2 units, "Hades" gives "H", and a lone high surrogate gives 1
    // unit.
    return name.left(name.at(0).isHighSurrogate() && name.size() > 1 ? 2 : 1);
}

QStringList parseScanDirs(const QString &stored)
{
    QStringList out;
    for (const QString &piece : stored.split(QLatin1Char('\n'))) {
        // Trimming also removes a carriage return, so "C:/Games\r\n\n D:/Play" gives "C:/Games"
        // and "D:/Play".
        const QString t = piece.trimmed();
        if (!t.isEmpty())
            out << t;
    }
    return out;
}

QString joinScanDirs(const QStringList &dirs) { return dirs.join(QLatin1Char('\n')); }

QString scanStatusText(int folders)
{
    if (folders <= 0)
        return QStringLiteral("Scanning Steam, Epic & Xbox libraries\u2026");
    return QStringLiteral("Scanning Steam, Epic, Xbox and %1 %2\u2026")
        .arg(folders)
        .arg(folders == 1 ? QStringLiteral("folder") : QStringLiteral("folders"));
}

QString fetchStatusText(int done, int total)
{
    return QStringLiteral("Fetching artwork %1/%2\u2026").arg(done).arg(total);
}

QString importSummaryText(int done, int withArt)
{
    return QStringLiteral("Imported %1 game(s), %2 with cover art.").arg(done).arg(withArt);
}

void preselect(QList<ScannedGame> &games, const QList<Launcher> &launchers)
{
    QSet<QString> have;
    // This must be built the same way as ScannedGame::key(), or games already on the shelf would
    // come up ticked.
    for (const Launcher &l : launchers)
        have.insert(l.source + QLatin1Char(':') + l.appId);
    for (ScannedGame &g : games)
        g.selected = !have.contains(g.key());
}

ScannedGame scannedGameFor(const Launcher &l)
{
    // The values go in by position, so their order has to follow the fields of ScannedGame.
    return ScannedGame{l.name, l.appId.isEmpty() ? l.name : l.appId, l.source, l.target};
}

Launcher launcherFor(const ScannedGame &g, const QString &imagePath)
{
    Launcher l;
    l.name = g.name;
    l.target = g.target;
    l.source = g.source;
    l.appId = g.appId;
    l.imagePath = imagePath;
    return l;
}

SectionLoader<GamingSnapshot> gamingLoader(std::function<bool()> withSize)
{
    // withSize() is called inside the load, so each load asks afresh instead of keeping the answer
    // from when the loader was made.
    return {{table::kLaunchers, gaming_settings::kCoverSize.change()},
            false,
            [withSize = std::move(withSize)](LiveReload::Ticket) { return loadGamingSnapshot(withSize()); }};
}

} // namespace vexo
