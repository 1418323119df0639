/*
 * Turns stored paths into file paths on the calling thread, then checks and deletes them on a pool
 * thread.
 */
#include "core/ops/kept_files_ops.h"

#include "core/app_db.h"

#include <QFile>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

namespace vexo {

QCoro::Task<> ops::removeKeptFiles(AppDb &db, QStringList storedPaths)
{
    QStringList resolved;
    for (const QString &p : storedPaths)
        resolved << AppDb::resolveAsset(p);
    const QString dir = QFileInfo(db.subDir(QStringLiteral("files"))).canonicalFilePath();
    auto job = QtConcurrent::run([resolved, dir] {
        for (const QString &path : resolved) {
            const QString real = QFileInfo(path).canonicalFilePath();
            // An empty canonical path means the file or folder is missing; the added slash keeps
            // "files2/a.png" from matching "files".
            if (!real.isEmpty() && !dir.isEmpty() && real.startsWith(dir + QLatin1Char('/')))
                QFile::remove(real);
        }
    });
    co_await job;
}

} // namespace vexo
