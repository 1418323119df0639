/*
 * Turns typed, picked and stored names into colours, icons and places on disk, and carries out the
 * writes behind them. Attaching and creating keep one order: check the name, choose a free place
 * on a worker, write the file, then add its row. A failure before the last step therefore leaves
 * the store untouched, and a refused row takes the written file with it. Opening goes the other
 * way, from a stored path back to a file, and removing touches the store through its row id.
 */
#include "ui/projects/project_files.h"

#include "core/app_db.h"
#include "core/clock.h"
#include "core/ops/project_ops.h"
#include "office/docx_writer.h"
#include "office/office_error.h"
#include "office/worker_task.h"
#include "office/xlsx_editor.h"
#include "ui/kit/theme.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <memory>

namespace vexo {

// Text is the fallback after the switch, so a value outside the enum still gets an answer. The
// panel also builds its dialog title from this word ("New document").
QString newFileValue(NewFileKind k)
{
    switch (k) {
    case NewFileKind::document:
        return QStringLiteral("document");
    case NewFileKind::spreadsheet:
        return QStringLiteral("spreadsheet");
    case NewFileKind::text:
        break;
    }
    return QStringLiteral("text");
}

QString newFileMenuText(NewFileKind k)
{
    switch (k) {
    case NewFileKind::document:
        return QStringLiteral("New Word document");
    case NewFileKind::spreadsheet:
        return QStringLiteral("New spreadsheet");
    case NewFileKind::text:
        break;
    }
    return QStringLiteral("New text file");
}

QString newFileExtension(NewFileKind k)
{
    switch (k) {
    case NewFileKind::document:
        return QStringLiteral("docx");
    case NewFileKind::spreadsheet:
        return QStringLiteral("xlsx");
    case NewFileKind::text:
        break;
    }
    return QStringLiteral("txt");
}

std::optional<QString> fileNameComponent(const QString &typed)
{
    QString t = typed.trimmed();
    // With no separator both searches give -1, so the cut keeps the whole name. "C:\docs\a.txt"
    // becomes "a.txt", and "docs/" leaves nothing and is refused.
    const qsizetype cut = std::max(t.lastIndexOf(QLatin1Char('/')), t.lastIndexOf(QLatin1Char('\\')));
    t = t.mid(cut + 1).trimmed();
    if (t.isEmpty() || t == QLatin1String(".") || t == QLatin1String(".."))
        return std::nullopt;
    return t;
}

std::optional<QString> newFileName(const QString &typed, NewFileKind kind)
{
    std::optional<QString> name = fileNameComponent(typed);
    if (!name)
        return std::nullopt;
    // The kind decides the ending, whatever else was typed: for a document "Plan" becomes
    // "Plan.docx", "Plan.DOCX" stays as typed and "Plan.txt" becomes "Plan.txt.docx".
    const QString ext = QLatin1Char('.') + newFileExtension(kind);
    if (!name->toLower().endsWith(ext))
        *name += ext;
    return name;
}

// Without a dot lastIndexOf gives -1 and mid(0) returns the whole name, so a file called just
// "pdf" counts as a PDF for both colour and icon.
QString fileExtensionOf(const QString &name) { return name.mid(name.lastIndexOf(QLatin1Char('.')) + 1).toLower(); }

QColor fileColorFor(const QString &name)
{
    const QString e = fileExtensionOf(name);
    if (e == QLatin1String("docx") || e == QLatin1String("doc"))
        return QColor::fromRgba(0xFF4EA7E7);
    if (e == QLatin1String("xlsx") || e == QLatin1String("xls") || e == QLatin1String("csv"))
        return QColor::fromRgba(0xFF4EE774);
    if (e == QLatin1String("pptx") || e == QLatin1String("ppt"))
        return QColor::fromRgba(0xFFE77C4E);
    if (e == QLatin1String("pdf"))
        return Vexo::err;
    // Names not matched above end here, txt and md among them, although fileIconFor gives those
    // two the document icon.
    return Vexo::lilac;
}

FileIconKind fileIconFor(const QString &name)
{
    const QString e = fileExtensionOf(name);
    static const QStringList docs{QStringLiteral("docx"), QStringLiteral("doc"), QStringLiteral("txt"),
                                  QStringLiteral("md")};
    static const QStringList grids{QStringLiteral("xlsx"), QStringLiteral("xls"), QStringLiteral("csv")};
    static const QStringList pictures{QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                      QStringLiteral("gif"), QStringLiteral("webp")};
    if (docs.contains(e))
        return FileIconKind::document;
    if (grids.contains(e))
        return FileIconKind::grid;
    if (e == QLatin1String("pptx") || e == QLatin1String("ppt"))
        return FileIconKind::presentation;
    if (e == QLatin1String("pdf"))
        return FileIconKind::pdf;
    if (pictures.contains(e))
        return FileIconKind::image;
    return FileIconKind::generic;
}

char32_t fileGlyph(FileIconKind k)
{
    switch (k) {
    case FileIconKind::document:
        return 0xE873; // description
    case FileIconKind::grid:
        return 0xE3EC; // grid_on
    case FileIconKind::presentation:
        return 0xE41B; // slideshow
    case FileIconKind::pdf:
        return 0xE415; // picture_as_pdf
    case FileIconKind::image:
        return 0xE3F4; // image
    case FileIconKind::generic:
        break;
    }
    return 0xE24D; // insert_drive_file
}

bool liesInside(const QString &path, const QString &folder)
{
    const QString p = QFileInfo(path).canonicalFilePath();
    const QString f = QFileInfo(folder).canonicalFilePath();
    // canonicalFilePath is empty for a path that does not exist, so both sides must exist. The
    // added "/" keeps "/data/files2/a" from passing as inside "/data/files"; the folder itself
    // does not count as inside.
    return !p.isEmpty() && !f.isEmpty() && p.startsWith(f + QLatin1Char('/'));
}

// Chooses a free name without creating anything, so the writer must still cope with a file that
// appears in between. The folder has to exist already: its canonical path is empty otherwise, and
// that throws.
QString storedFilePath(const QString &filesDir, qint64 ms, const QString &name)
{
    const std::optional<QString> component = fileNameComponent(name);
    const QString dir = QFileInfo(filesDir).canonicalFilePath();
    if (!component || dir.isEmpty())
        throw OfficeError(QStringLiteral("that file name cannot be used"));
    const QString stem = QString::number(ms) + QLatin1Char('_') + *component;
    const qsizetype dot = stem.lastIndexOf(QLatin1Char('.'));
    // The first "_" is the one after the stamp, since the number holds none. "1700_a.txt" splits
    // into "1700_a" and ".txt", so the second copy is "1700_a (2).txt". In "1700_.env" the dot
    // directly follows the "_" and starts the name, so the second copy is "1700_.env (2)".
    const bool hasExt = dot > stem.indexOf(QLatin1Char('_')) + 1;
    const QString base = hasExt ? stem.left(dot) : stem;
    const QString ext = hasExt ? stem.mid(dot) : QString();
    for (int n = 1;; ++n) {
        const QString file = n == 1 ? stem : QStringLiteral("%1 (%2)%3").arg(base).arg(n).arg(ext);
        const QString path = dir + QLatin1Char('/') + file;
        const QFileInfo info(path);
        // exists() follows links and is false for one whose target is gone, hence the separate
        // link test; such a name counts as taken.
        if (!info.exists() && !info.isSymLink())
            return path;
    }
}

QString openableFilePath(const QString &storedPath)
{
    const QString resolved = AppDb::resolveAsset(storedPath);
    if (!resolved.isEmpty())
        return resolved;
    // An existing file outside this data folder is never opened (an editor could write over it):
    // the copy is looked for under its own name in the files folder instead.
    QString name = storedPath;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return QDir(AppDb::subDir(QStringLiteral("files"))).filePath(name.section(QLatin1Char('/'), -1));
}

namespace {

qint64 stampMs() { return Clock::current().toMSecsSinceEpoch(); }

// Adds the row of a file just written; when the store refuses it, the file goes again, so no copy
// is left that no row names.
QCoro::Task<> addRowOrRemove(qint64 projectId, QString name, QString path)
{
    try {
        co_await ops::addProjectFile(AppDb::instance(), projectId, name, path);
    } catch (...) {
        QFile::remove(path);
        throw;
    }
}

} // namespace

QString fileFailureText(const QString &verb, const QString &name, const std::exception &error)
{
    // The three-argument arg() fills all places in one pass, so a "%3" inside a file name is left
    // as it is.
    return QStringLiteral("Could not %1 %2: %3").arg(verb, name, QString::fromUtf8(error.what()));
}

QCoro::Task<> attachProjectFile(qint64 projectId, QString picked)
{
    const std::optional<QString> name = fileNameComponent(QFileInfo(picked).fileName());
    if (!name)
        co_return;
    const QString dir = AppDb::subDir(QStringLiteral("files"));
    const qint64 ms = stampMs();
    // Shared by the job, which fills it in, and this coroutine, which reads it only once the job
    // has finished.
    auto target = std::make_shared<QString>();
    auto job = onWorker([dir, ms, name, picked, target] {
        *target = storedFilePath(dir, ms, *name);
        QFile source(picked);
        // copy() refuses to overwrite, so a file that took the chosen name meanwhile makes the
        // attach fail and stays as it was.
        if (!source.copy(*target))
            throw OfficeError(source.errorString());
    });
    co_await std::move(job);
    // The row gets the plain name for display and the stamped path for finding the copy.
    co_await addRowOrRemove(projectId, *name, *target);
}

QCoro::Task<std::optional<QString>> createProjectFile(qint64 projectId, QString typed, NewFileKind kind)
{
    const std::optional<QString> name = newFileName(typed, kind);
    if (!name)
        co_return std::nullopt;
    const QString dir = AppDb::subDir(QStringLiteral("files"));
    const qint64 ms = stampMs();
    auto target = std::make_shared<QString>();
    auto job = onWorker([dir, ms, name, target] { *target = storedFilePath(dir, ms, *name); });
    co_await std::move(job);
    const QString path = *target;
    switch (kind) {
    // The braces are needed: without them the later case labels would jump over the initialisation
    // of the list.
    case NewFileKind::document: {
        // A list of one empty string, not an empty list: the document is given one blank line.
        const QStringList oneEmptyLine(QString{});
        co_await writeSimpleDocx(path, oneEmptyLine);
        break;
    }
    case NewFileKind::spreadsheet:
        co_await writeEmptyXlsx(path);
        break;
    case NewFileKind::text:
        auto job = onWorker([path] {
            QFile f(path);
            // NewOnly: a file that appeared meanwhile is never emptied.
            if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly))
                throw OfficeError(
                    QStringLiteral("could not create %1: %2").arg(QFileInfo(path).fileName(), f.errorString()));
        });
        co_await std::move(job);
        break;
    }
    co_await addRowOrRemove(projectId, *name, path);
    co_return path;
}

QCoro::Task<RemovedRows> removeProjectFile(QVariantMap row)
{
    // A row without an "id" gives 0 here.
    co_return co_await ops::deleteProjectFile(AppDb::instance(), row.value(QStringLiteral("id")).toLongLong());
}

} // namespace vexo
