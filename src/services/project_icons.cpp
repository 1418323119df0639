#include "services/project_icons.h"

#include "core/app_db.h"
#include "core/clock.h"
#include "services/asset_import.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace vexo {

QString projectIconName(const QString &sourceFileName, qint64 epochMs, int counter)
{
    const auto [base, ext] = safeBaseAndExtension(sourceFileName);
    QString name = base + QLatin1Char('_') + QString::number(epochMs % 100000);
    if (counter > 1)
        name += QLatin1Char('_') + QString::number(counter);
    return name + ext;
}

QCoro::Task<QString> importProjectIcon(QString sourcePath)
{
    try {
        const QFileInfo source(sourcePath);
        if (!source.isFile())
            co_return QString();
        const QDir icons(AppDb::subDir(QStringLiteral("icons")));
        const qint64 ms = Clock::current().toMSecsSinceEpoch();
        // The time part repeats every 100 seconds: a taken name gets a counter, never a replace.
        for (int counter = 1; counter < 1000; ++counter) {
            const QString target = icons.filePath(projectIconName(source.fileName(), ms, counter));
            if (QFileInfo::exists(target))
                continue;
            // QFile::copy refuses to write over a file that appeared meanwhile.
            co_return QFile::copy(sourcePath, target) ? target : QString();
        }
    } catch (...) {
    }
    co_return QString();
}

} // namespace vexo
