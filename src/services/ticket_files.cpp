/*
 * Copies picked files into the tickets folder and opens stored entries, web links or files,
 * through a replaceable opener. An import does its file work on a pool thread and reports failure
 * there as an empty path; opening answers with a short message when it refuses. Both compare paths
 * with links resolved: a copy must lie in the tickets folder, an opened file in the data folder.
 */
#include "services/ticket_files.h"

#include "core/app_db.h"
#include "core/clock.h"
#include "services/asset_import.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

namespace vexo {

namespace {

class SystemOpener : public ExternalOpener {
public:
    bool openUrl(const QUrl &url) override { return QDesktopServices::openUrl(url); }
    bool openDocument(const QString &path) override { return QDesktopServices::openUrl(QUrl::fromLocalFile(path)); }
};

std::shared_ptr<ExternalOpener> &current()
{
    static std::shared_ptr<ExternalOpener> opener = std::make_shared<SystemOpener>();
    return opener;
}

bool insideFolder(const QString &canonicalFile, const QString &folder)
{
    const QString root = QFileInfo(folder).canonicalFilePath();
    // The added slash keeps siblings out: with root /d/tickets, /d/tickets2/a.pdf fails. A missing
    // file or folder has an empty canonical path and fails too.
    return !root.isEmpty() && !canonicalFile.isEmpty() && canonicalFile.startsWith(root + QLatin1Char('/'));
}

} // namespace

ExternalOpener &ExternalOpener::instance() { return *current(); }

void ExternalOpener::set(std::shared_ptr<ExternalOpener> opener)
{
    // Null brings the system opener back, so instance() can dereference without a check.
    current() = opener ? std::move(opener) : std::make_shared<SystemOpener>();
}

QString TicketFiles::displayName(const QString &entry)
{
    if (isLink(entry))
        return entry;
    // Separators are unified first, so C:\docs\a.pdf shows as a.pdf on every platform.
    QString p = entry;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return p.section(QLatin1Char('/'), -1);
}

QString TicketFiles::copyName(const QString &fileName, int remainder)
{
    const auto [base, ext] = safeBaseAndExtension(fileName);
    return base + QLatin1Char('_') + QString::number(remainder) + ext;
}

QString TicketFiles::importNow(const QString &path, qint64 epochMs)
{
    try {
        const QFileInfo src(path);
        if (path.isEmpty() || !src.exists() || !src.isFile())
            return {};
        const QString folder = AppDb::subDir(QStringLiteral("tickets"));
        // The last five digits of the time mark the copy, without leading zeros: 1700000012345
        // gives 12345, 1700000000042 gives 42.
        const QString name = copyName(src.fileName(), int(epochMs % 100000));
        // One file-name component only: the picked name came from fileName(), but an extension
        // may still carry a separator on systems that accept backslashes in names.
        if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name == QLatin1String(".") ||
            name == QLatin1String(".."))
            return {};
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        const QString stem = dot > 0 ? name.left(dot) : name;
        const QString ext = dot > 0 ? name.mid(dot) : QString();
        const QDir dir(folder);
        QString target = dir.filePath(name);
        // exists() follows links and misses a dangling one, hence the second test. If a_42.pdf is
        // taken, a_42_2.pdf is tried, then a_42_3.pdf.
        for (int n = 2; QFileInfo::exists(target) || QFileInfo(target).isSymLink(); ++n) {
            if (n > 10000)
                return {};
            target = dir.filePath(stem + QLatin1Char('_') + QString::number(n) + ext);
        }
        // QFile::copy never overwrites, so a target that appeared since the loop makes the import
        // fail.
        if (!QFile::copy(path, target))
            return {};
        // The copy must lie inside the tickets folder once links are resolved.
        if (!insideFolder(QFileInfo(target).canonicalFilePath(), folder)) {
            QFile::remove(target);
            return {};
        }
        return target;
    } catch (...) {
        return {};
    }
}

QCoro::Task<QString> TicketFiles::importTicket(QString path)
{
    // The path is captured by value and the clock read before the job starts, so the worker
    // depends on neither the caller's string nor the clock.
    auto job = QtConcurrent::run([path, ms = Clock::current().toMSecsSinceEpoch()] { return importNow(path, ms); });
    co_return co_await job;
}

std::optional<QString> TicketFiles::open(const QString &entry)
{
    if (isLink(entry)) {
        const QUrl url(entry, QUrl::StrictMode);
        const QString scheme = url.scheme();
        // QUrl lowercases the scheme, so HTTPS passes this comparison as well.
        if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
            url.host().isEmpty())
            return QStringLiteral("not a web address");
        ExternalOpener::instance().openUrl(url); // a handler that refuses is not reported
        return std::nullopt;
    }
    const QString notFound = QStringLiteral("Not found");
    if (entry.trimmed().isEmpty())
        return notFound;
    const QString resolved = AppDb::resolveAsset(entry);
    const QFileInfo fi(resolved);
    if (!fi.exists() || !fi.isFile())
        return notFound;
    const QString canonical = fi.canonicalFilePath();
    // The resolved path is both checked and opened, so a link in the data folder that leads
    // outside counts as not found.
    if (!insideFolder(canonical, AppDb::dataDir()))
        return notFound;
    if (!ExternalOpener::instance().openDocument(canonical))
        return QStringLiteral("no application opens this file");
    return std::nullopt;
}

} // namespace vexo
