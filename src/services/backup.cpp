#include "services/backup.h"

#include "core/app_db.h"
#include "core/clock.h"
#include "core/iso_time.h"
#include "core/ops/sync_ops.h"
#include "services/sync_keys.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QSaveFile>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

namespace vexo {

namespace {

constexpr int kSnapshotsKept = 3;

void writeWhole(const QString &path, const QByteArray &bytes)
{
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        throw BackupError(out.errorString());
    if (out.write(bytes) != bytes.size()) {
        const QString why = out.errorString();
        out.cancelWriting();
        throw BackupError(why);
    }
    if (!out.commit())
        throw BackupError(out.errorString());
}

// Oldest first: the stamp in the name sorts by time.
void pruneSnapshots(const QString &dir)
{
    QDir d(dir);
    QStringList files;
    for (const QFileInfo &fi : d.entryInfoList(QDir::Files | QDir::Hidden))
        if (fi.fileName().startsWith(QLatin1String("pre-sync-")))
            files << fi.absoluteFilePath();
    files.sort();
    while (files.size() > kSnapshotsKept)
        QFile::remove(files.takeFirst());
}

} // namespace

QCoro::Task<std::optional<QString>> BackupService::runIfDue(bool force)
{
    Q_UNUSED(force);
    co_return std::nullopt;
}

ServiceStatus &BackupService::status()
{
    static ServiceStatus s;
    return s;
}

QString BackupService::_stamp(const QDateTime &time)
{
    const QDate d = time.date();
    const QTime t = time.time();
    return QStringLiteral("%1-%2-%3_%4%5")
        .arg(d.year())
        .arg(d.month(), 2, 10, QLatin1Char('0'))
        .arg(d.day(), 2, 10, QLatin1Char('0'))
        .arg(t.hour(), 2, 10, QLatin1Char('0'))
        .arg(t.minute(), 2, 10, QLatin1Char('0'));
}

QJsonObject BackupService::decodeTables(const QByteArray &text, const QString &missingTables)
{
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(text, &err);
    if (err.error != QJsonParseError::NoError)
        throw sync_ops::DocumentError(err.errorString());
    const QJsonValue tables = doc.object().value(QStringLiteral("tables"));
    if (!tables.isObject())
        throw sync_ops::DocumentError(missingTables);
    return tables.toObject();
}

QCoro::Task<QJsonObject> BackupService::decodeOffThread(QByteArray text, QString missingTables)
{
    auto decoding = QtConcurrent::run([text, missingTables] { return decodeTables(text, missingTables); });
    co_return co_await decoding;
}

QCoro::Task<QByteArray> BackupService::exportString()
{
    const QString at = localIso(Clock::current());
    auto job = AppDb::instance().run([at](Sql &sql) {
        return sync_ops::exportDocument(sql, at, [](const QString &key) { return sync_keys::isSecretKey(key); });
    });
    co_return co_await job;
}

QCoro::Task<int> BackupService::replaceFrom(QByteArray text, bool syncImport)
{
    const QJsonObject tables = co_await decodeOffThread(std::move(text), sync_ops::notAnExportFileMessage());
    sync_ops::KeyFilter keep = syncImport ? sync_ops::KeyFilter(&sync_keys::keptBySyncImport)
                                          : sync_ops::KeyFilter(&sync_keys::keptByEveryImport);
    AppDb &db = AppDb::instance();
    auto job = db.run([tables, keep](Sql &sql) { return sync_ops::replaceTables(sql, tables, keep); });
    const int inserted = co_await job;
    db._bump(false);
    co_return inserted;
}

QCoro::Task<int> BackupService::importString(QByteArray text)
{
    co_return co_await replaceFrom(std::move(text), false);
}

QCoro::Task<int> BackupService::importSynced(QByteArray text)
{
    co_await writePreSyncSnapshot();
    co_return co_await replaceFrom(std::move(text), true);
}

QCoro::Task<qint64> BackupService::exportJson(QString path)
{
    const QString at = localIso(Clock::current());
    auto job = AppDb::instance().run([at](Sql &sql) {
        qint64 rows = 0;
        QByteArray text = sync_ops::exportDocument(
            sql, at, [](const QString &key) { return sync_keys::isSecretKey(key); }, &rows);
        return std::make_pair(std::move(text), rows);
    });
    const auto [text, rows] = co_await job;
    auto writing = QtConcurrent::run([path, text]() -> QString {
        try {
            writeWhole(path, text);
        } catch (const BackupError &e) {
            return QString::fromStdString(e.what());
        }
        return {};
    });
    const QString failure = co_await writing;
    if (!failure.isEmpty())
        throw BackupError(QStringLiteral("Could not write %1: %2").arg(path, failure));
    co_return rows;
}

QCoro::Task<int> BackupService::importJson(QString path)
{
    auto reading = QtConcurrent::run([path]() -> std::optional<QByteArray> {
        QFile in(path);
        if (!in.open(QIODevice::ReadOnly))
            return std::nullopt;
        QByteArray text = in.readAll();
        if (in.error() != QFileDevice::NoError)
            return std::nullopt;
        return text;
    });
    std::optional<QByteArray> text = co_await reading;
    if (!text)
        throw BackupError(QStringLiteral("Could not read %1").arg(QDir::toNativeSeparators(path)));
    co_await writePreSyncSnapshot();
    co_return co_await replaceFrom(std::move(*text), false);
}

QString BackupService::snapshotDir() { return QDir(AppDb::dataDir()).filePath(QStringLiteral("presync")); }

QCoro::Task<QString> BackupService::writePreSyncSnapshot()
{
    const QString prefix = QStringLiteral("Could not save a pre-sync snapshot: ");
    const QString dir = snapshotDir();
    const QString path = QDir(dir).filePath(QStringLiteral("pre-sync-%1.json").arg(_stamp(Clock::current())));
    QByteArray text;
    try {
        text = co_await exportString();
    } catch (const std::exception &e) {
        throw BackupError(prefix + QString::fromUtf8(e.what()));
    }
    if (!QFileInfo(dir).isDir() && !QDir().mkpath(dir))
        throw BackupError(prefix + QStringLiteral("cannot create the folder %1").arg(dir));
    auto writing = QtConcurrent::run([path, dir, text]() -> QString {
        try {
            writeWhole(path, text);
        } catch (const BackupError &e) {
            return QString::fromStdString(e.what());
        }
        pruneSnapshots(dir);
        return {};
    });
    const QString failure = co_await writing;
    if (!failure.isEmpty())
        throw BackupError(prefix + failure);
    co_return path;
}

QCoro::Task<> BackupService::preSyncSnapshot()
{
    try {
        co_await writePreSyncSnapshot();
    } catch (...) {
    }
}

} // namespace vexo
