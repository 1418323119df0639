#include "core/ops/backup_ops.h"

#include "core/settings/backup_settings.h"
#include "core/settings/setting_store.h"

#include <QUrl>
#include <sqlite3.h>

namespace vexo {

QString ops::notADatabaseMessage()
{
    return QStringLiteral("That backup's vexo_portal.db is not a VeXo Portal database \u2014 pick a "
                          "VexoPortal-backup-\u2026 folder.");
}

QString ops::damagedMessage()
{
    return QStringLiteral("That backup's vexo_portal.db is damaged (its integrity check failed) \u2014 pick another "
                          "backup.");
}

void ops::detail::vacuumInto(Sql &sql, const QString &path)
{
    // From a read-only connection of its own, opened inside the store's job so that no write can
    // run meanwhile: the copy then works with the engine's default page cache instead of inheriting
    // (and filling) the store's large one, the store's cached pages stay, and query_only is moot.
    Sql reader(sql.path(), Sql::Mode::ReadOnly);
    reader.exec(QStringLiteral("VACUUM INTO ?"), {path});
}

QString ops::detail::dataRev(Sql &sql) { return settings::get(sql, backup_settings::kDataRev); }

namespace {

struct Handle {
    sqlite3 *db = nullptr;
    ~Handle() { sqlite3_close_v2(db); }
};

// The rows of a one-column statement as texts; nothing when it fails (not a database).
std::optional<QStringList> column(sqlite3 *db, const char *statement)
{
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db, statement, -1, &st, nullptr) != SQLITE_OK)
        return std::nullopt;
    QStringList out;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW)
        out << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE)
        return std::nullopt;
    return out;
}

} // namespace

std::optional<QString> ops::backupFileProblem(const QString &path, int newestVersion)
{
    prepareEngine();
    const QByteArray uri = QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded).toUtf8() + "?immutable=1";
    Handle h;
    if (sqlite3_open_v2(uri.constData(), &h.db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK)
        return notADatabaseMessage();
    // Reading the schema is the first read of the file: it fails for a file that is no database.
    const auto version = column(h.db, "PRAGMA user_version");
    const auto tables = column(h.db, "SELECT name FROM sqlite_master WHERE type = 'table' AND name = 'settings'");
    if (!version || !tables || version->isEmpty())
        return notADatabaseMessage();
    const int v = version->first().toInt();
    if (v > newestVersion)
        return QStringLiteral("That backup was written by a newer version of VeXo Portal (database v%1, this build "
                              "understands v%2) \u2014 update this copy first.")
            .arg(v)
            .arg(newestVersion);
    if (v == 0 || tables->isEmpty())
        return notADatabaseMessage();
    const auto check = column(h.db, "PRAGMA integrity_check");
    if (!check)
        return damagedMessage();
    if (check->size() != 1 || check->first() != QLatin1String("ok"))
        return damagedMessage();
    return std::nullopt;
}

} // namespace vexo
