// Runs one of the data folder's long operations over and over until it is killed: importing an
// export document, merging another installation's rows, a folder sync, a folder backup, a
// restore, or (once per start) moving the data folder. Every operation is announced before it
// starts and reported after it finished (crash_protocol.h); crash_loop --mode kills this process
// at a random moment and checks that the operation happened entirely or not at all.
//
// Usage: crash_mode_child MODE ROUND SEED WORKDIR [PREVIOUS]
//   WORKDIR   the folder beside the data folder for exchange files, backups and move targets
//   PREVIOUS  merge: the last batch the file holds, whose rows the first merge deletes
#include "core/app_db.h"
#include "core/async.h"
#include "core/iso_time.h"
#include "core/ops/backup_ops.h"
#include "core/ops/todo_ops.h"
#include "core/settings/backup_settings.h"
#include "core/settings/setting_store.h"
#include "crash_modes.h"
#include "services/backup.h"
#include "services/folder_sync.h"
#include "services/sync_merge.h"
#include "support/backup_service_probe.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>

using namespace vexo;
using namespace vexo::crash;

namespace {

void say(const QStringList &fields)
{
    const QByteArray line = fields.join(QLatin1Char('\t')).toUtf8() + '\n';
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fflush(stdout);
}

void setSetting(AppDb &db, const QString &key, const QString &value) { blockOn(db.setSetting(key, value)); }

// Enough rows and asset files that each operation takes a while, made once per data folder.
void fill(AppDb &db)
{
    db.runBlocking([](Sql &s) {
        if (s.scalar(QStringLiteral("SELECT COUNT(*) FROM todos WHERE title LIKE 'bulk-%'")).toLongLong() > 0)
            return;
        Transaction tx(s);
        for (int i = 0; i < kBulkRows; ++i)
            s.exec(QStringLiteral("INSERT INTO todos (title) VALUES (?)"),
                   {QStringLiteral("bulk-%1-%2").arg(i).arg(QString(200, QLatin1Char('x')))});
        tx.commit();
    });
    const QString art = AppDb::subDir(QStringLiteral("art"));
    for (int i = 0; i < kAssetFiles; ++i) {
        QFile f(QDir(art).filePath(assetName(i)));
        if (f.exists())
            continue;
        if (f.open(QIODevice::WriteOnly))
            f.write(assetBytes(i));
    }
}

QJsonObject todoRow(const QString &title, const QString &uid, const QString &updatedAt)
{
    return {{QStringLiteral("title"), title}, {QStringLiteral("uid"), uid}, {QStringLiteral("updatedAt"), updatedAt}};
}

QJsonObject settingRow(const QString &key, const QString &value, const QString &updatedAt)
{
    return {{QStringLiteral("key"), key}, {QStringLiteral("value"), value}, {QStringLiteral("updatedAt"), updatedAt}};
}

QByteArray document(const QJsonObject &tables)
{
    return QJsonDocument(
               QJsonObject{{QStringLiteral("app"), QStringLiteral("VexoPortal")}, {QStringLiteral("tables"), tables}})
        .toJson(QJsonDocument::Compact);
}

// A whole export document of one generation: its to-dos and notes replace the local ones.
QByteArray importDocument(qint64 gen)
{
    QJsonArray todos, notes;
    const QString at = nowIso();
    for (int i = 0; i < kBatchRows * 10; ++i) {
        todos.append(todoRow(generationTitle(gen, i), batchUid(gen, i), at));
        notes.append(QJsonObject{{QStringLiteral("text"), generationTitle(gen, i)},
                                 {QStringLiteral("uid"), batchUid(gen, i + 5000)},
                                 {QStringLiteral("updatedAt"), at}});
    }
    return document({{QStringLiteral("todos"), todos},
                     {QStringLiteral("notes"), notes},
                     {QStringLiteral("settings"), QJsonArray{settingRow(kGenerationKey, QString::number(gen), at)}}});
}

// Another installation's rows: a new batch of to-dos, the deletion of the batch before the
// previous one, and the marker setting, all in one document.
QByteArray mergeDocument(qint64 batch, qint64 deleted)
{
    QJsonArray todos, tombstones;
    const QString at = nowIso();
    for (int i = 0; i < kBatchRows; ++i) {
        todos.append(todoRow(generationTitle(batch, i), batchUid(batch, i), at));
        if (deleted > 0)
            tombstones.append(QJsonObject{{QStringLiteral("uid"), batchUid(deleted, i)},
                                          {QStringLiteral("tbl"), QStringLiteral("todos")},
                                          {QStringLiteral("deletedAt"), at}});
    }
    return document({{QStringLiteral("todos"), todos},
                     {QStringLiteral("tombstones"), tombstones},
                     {QStringLiteral("settings"), QJsonArray{settingRow(kBatchKey, QString::number(batch), at)}}});
}

int run(const QString &mode, int round, const QString &work, qint64 previous)
{
    AppDb &db = AppDb::instance();
    db.runBlocking([](Sql &) {});
    fill(db);
    if (mode == QLatin1String("folder")) {
        blockOn(FolderSync::instance().setFolder(QDir(work).filePath(QStringLiteral("exchange"))));
    } else if (mode == QLatin1String("backup")) {
        blockOn(settings::set(backup_settings::kBackupDir, QDir(work).filePath(QStringLiteral("backups"))));
    } else if (mode == QLatin1String("restore")) {
        // The backup every restore copies back, made once, whole or not at all.
        const QString source = QDir(work).filePath(QStringLiteral("source"));
        const QString file = QDir(source).filePath(QStringLiteral("vexo_portal.db"));
        if (!QFileInfo::exists(file)) {
            QDir().mkpath(source);
            setSetting(db, kRestoreKey, kRestoredValue);
            QFile::remove(file + QStringLiteral(".part"));
            db.runBlocking([file](Sql &s) { ops::detail::vacuumInto(s, file + QStringLiteral(".part")); });
            QFile::rename(file + QStringLiteral(".part"), file);
        }
        // Its asset files, each written whole.
        const QDir assets(QDir(source).filePath(kRestoreFolder));
        QDir().mkpath(assets.path());
        for (int i = 0; i < kRestoreFiles; ++i) {
            const QString path = assets.filePath(restoreFileName(i));
            if (QFileInfo(path).size() == restoreBytes(i).size())
                continue;
            QFile f(path + QStringLiteral(".part"));
            if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
                f.write(restoreBytes(i));
            f.close();
            QFile::remove(path);
            QFile::rename(f.fileName(), path);
        }
    }
    say({QStringLiteral("ready")});

    for (int k = 0; k < 100000; ++k) {
        const qint64 tag = qint64(round) * 1000 + k;
        if (mode == QLatin1String("import")) {
            const QByteArray doc = importDocument(tag);
            say({QStringLiteral("begin"), mode, QString::number(tag)});
            blockOn(BackupService::importString(doc));
        } else if (mode == QLatin1String("merge")) {
            const QByteArray doc = mergeDocument(tag, previous);
            say({QStringLiteral("begin"), mode, QString::number(tag), QString::number(previous)});
            blockOn(SyncMerge::mergeText(doc));
            previous = tag;
        } else if (mode == QLatin1String("folder")) {
            Todo t;
            t.title = QStringLiteral("local-%1").arg(tag);
            t.id = blockOn(ops::saveTodo(db, t));
            say({QStringLiteral("begin"), mode, QString::number(tag)});
            const QString status = blockOn(FolderSync::instance().syncNow());
            say({QStringLiteral("done"), mode, status});
            continue;
        } else if (mode == QLatin1String("backup")) {
            Todo t;
            t.title = QStringLiteral("local-%1").arg(tag);
            blockOn(ops::saveTodo(db, t));
            say({QStringLiteral("begin"), mode, QString::number(tag)});
            const std::optional<QString> made = blockOn(BackupService::runIfDue(true));
            BackupServiceProbe::waitForPruning();
            say({QStringLiteral("done"), mode, made.value_or(QString())});
            continue;
        } else if (mode == QLatin1String("restore")) {
            // Today's data gets a marker of its own, so that the checker tells it from the backup's.
            const QString marker = QStringLiteral("live-%1").arg(tag);
            // Today's data lacks the backup's asset folder: it goes away at once, by a rename.
            QDir data(AppDb::dataDir());
            const QString gone = kRestoreFolder + QStringLiteral("-gone");
            QDir(data.filePath(gone)).removeRecursively();
            data.rename(kRestoreFolder, gone);
            QDir(data.filePath(gone)).removeRecursively();
            say({QStringLiteral("mark"), mode, marker});
            setSetting(db, kRestoreKey, marker);
            say({QStringLiteral("marked"), mode, marker});
            say({QStringLiteral("begin"), mode, marker});
            blockOn(BackupService::restoreFrom(QDir(work).filePath(QStringLiteral("source"))));
        } else if (mode == QLatin1String("move")) {
            const QString target = QDir(work).filePath(QStringLiteral("moves/m%1").arg(round));
            say({QStringLiteral("begin"), mode, target});
            const QString used = blockOn(BackupService::migrateTo(target));
            say({QStringLiteral("done"), mode, used});
            return 0; // writes stay refused until the next start
        } else {
            std::fprintf(stderr, "crash_mode_child: unknown mode %s\n", qPrintable(mode));
            return 2;
        }
        say({QStringLiteral("done"), mode});
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOFBF, 1 << 16);
    if (argc < 5) {
        std::fprintf(stderr, "usage: crash_mode_child MODE ROUND SEED WORKDIR [PREVIOUS]\n");
        return 2;
    }
    try {
        return run(QString::fromLocal8Bit(argv[1]), std::atoi(argv[2]), QString::fromLocal8Bit(argv[4]),
                   argc > 5 ? std::atoll(argv[5]) : 0);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "crash_mode_child: %s\n", e.what());
        return 3;
    }
}
