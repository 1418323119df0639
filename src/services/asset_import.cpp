/*
 * Puts copies of files, or bytes held in memory, into a folder without replacing a file already
 * there. The copy and write functions each supply a naming rule and a write step to writeFresh,
 * which tries name after name until an exclusive create succeeds. Failures travel up as
 * AssetCopyError, and the two note-picture functions turn any exception into an empty string. The
 * name helpers work on strings alone and do not touch the disk.
 */
#include "services/asset_import.h"

#include "core/app_db.h"
#include "core/clock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace vexo {

namespace {

constexpr int kMaxAttempts = 10000;

// Opens a file that did not exist before; NewOnly is an exclusive create, so a file made by
// someone else between the check and the open is not truncated.
bool openFresh(QFile &out) { return out.open(QIODevice::WriteOnly | QIODevice::NewOnly); }

// nameFor must give a different name for each n, or a taken name would use up all the attempts.
// write gets the open, empty file and returns false on failure.
template <typename NameFn, typename WriteFn>
QString writeFresh(const QString &folder, NameFn nameFor, WriteFn write)
{
    QDir dir(folder);
    if (!dir.exists() && !dir.mkpath(QStringLiteral(".")))
        throw AssetCopyError("cannot create the folder " + folder.toStdString());
    // With stamp 1797461597016 and a.png already copied under it, n = 0 gives the taken
    // 1797461597016_a.png, and n = 1 gives 1797461597016_1_a.png.
    for (int n = 0; n < kMaxAttempts; ++n) {
        const QString target = dir.filePath(nameFor(n));
        if (QFileInfo::exists(target))
            continue;
        QFile out(target);
        if (!openFresh(out)) {
            if (QFileInfo::exists(target))
                continue; // taken in the meantime
            throw AssetCopyError("cannot create " + target.toStdString() + ": " + out.errorString().toStdString());
        }
        if (!write(out)) {
            // The reason is read first because closing and removing the file can reset its error.
            // Removing it keeps a part-written file from staying under a finished name.
            const std::string why = out.errorString().toStdString();
            out.close();
            out.remove();
            throw AssetCopyError("cannot write " + target.toStdString() + ": " + why);
        }
        out.close();
        return QFileInfo(target).absoluteFilePath();
    }
    throw AssetCopyError("no free name in " + folder.toStdString());
}

} // namespace

std::pair<QString, QString> safeBaseAndExtension(const QString &fileName)
{
    // Splitting at the last dot turns "my.cat.png" into "my_cat" and ".png", while ".profile"
    // gives "_profile" and no extension. The extension is returned unchanged.
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    // A leading dot names a hidden file, not an extension.
    const bool hasExt = dot > 0;
    QString base = hasExt ? fileName.left(dot) : fileName;
    // This goes by UTF-16 units, so a character outside the basic plane, such as an emoji, becomes
    // two underscores.
    for (QChar &c : base) {
        const char16_t u = c.unicode();
        const bool keep =
            (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '_' || u == '-';
        if (!keep)
            c = QLatin1Char('_');
    }
    return {base, hasExt ? fileName.mid(dot) : QString()};
}

QString assetCandidateName(qint64 ms, const QString &fileName, int counter)
{
    const QString stamp = QString::number(ms);
    if (counter <= 0)
        return stamp + QLatin1Char('_') + fileName;
    return stamp + QLatin1Char('_') + QString::number(counter) + QLatin1Char('_') + fileName;
}

QString assetShownName(const QString &fileName)
{
    // Milliseconds since 1970 have had 13 digits since 2001 and keep them until 2286.
    static const QRegularExpression stamped(QStringLiteral("^[0-9]{13}_(.+)$"));
    const QRegularExpressionMatch m = stamped.match(fileName);
    return m.hasMatch() ? m.captured(1) : fileName;
}

QString copyIntoFolder(const QString &folder, const QString &source)
{
    return copyIntoFolder(folder, source, Clock::current().toMSecsSinceEpoch());
}

QString copyIntoFolder(const QString &folder, const QString &source, qint64 stamp)
{
    QFile in(source);
    const QFileInfo info(source);
    if (!info.isFile())
        throw AssetCopyError("no such file: " + source.toStdString());
    if (!in.open(QIODevice::ReadOnly))
        throw AssetCopyError("cannot read " + source.toStdString() + ": " + in.errorString().toStdString());
    const QString name = info.fileName();
    return writeFresh(
        folder, [&](int n) { return assetCandidateName(stamp, name, n); },
        [&](QFile &out) {
            in.seek(0);
            char buf[65536];
            for (;;) {
                // A negative count is a read error and 0 is the end of the file. The fixed buffer
                // keeps memory use the same for a source of any size.
                const qint64 got = in.read(buf, sizeof buf);
                if (got < 0)
                    return false;
                if (got == 0)
                    return true;
                if (out.write(buf, got) != got)
                    return false;
            }
        });
}

QString writeIntoFolder(const QString &folder, const QString &prefix, const QString &suffix, const QByteArray &bytes)
{
    // The clock is read once, so later attempts differ only in the counter:
    // paste_1797461597016.png, then paste_1797461597016_1.png.
    const QString stamp = prefix + QString::number(Clock::current().toMSecsSinceEpoch());
    return writeFresh(
        folder, [&](int n) { return n == 0 ? stamp + suffix : stamp + QLatin1Char('_') + QString::number(n) + suffix; },
        [&](QFile &out) { return out.write(bytes) == bytes.size(); });
}

QCoro::Task<QString> importNoteImage(QString path)
{
    // Nothing is awaited here, so the copy is finished before the caller gets the task back.
    try {
        co_return copyIntoFolder(AppDb::subDir(QStringLiteral("notes")), path); // lint: not a table (folder)
    } catch (...) {
        co_return QString();
    }
}

QString storePastedNoteImage(const QByteArray &bytes)
{
    // Without this test, empty input would leave a .png file of zero bytes and return its path as
    // a success.
    if (bytes.isEmpty())
        return {};
    try {
        const QString folder = AppDb::subDir(QStringLiteral("notes")); // lint: not a table (folder)
        return writeIntoFolder(folder, QStringLiteral("paste_"), QStringLiteral(".png"), bytes);
    } catch (...) {
        return {};
    }
}

} // namespace vexo
