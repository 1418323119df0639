/*
 * Makes hard links, copies files with their modification time and reads the size and time by which
 * two files can be compared. Linking and stamping report failure through their return value, while
 * copying throws, because a caller can fall back from a link to a copy but has nothing after that.
 * The QString versions convert the path and pass it to the versions for native paths.
 */
#include "services/file_link.h"

#include "services/backup.h"

#include <QFile>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vexo {

namespace fs = std::filesystem;

namespace {

fs::path native(const QString &p) { return fs::path(QFile::encodeName(p).toStdString()); }

} // namespace

bool FileLink::hardLink(const QString &existingPath, const QString &newPath)
{
    return hardLink(native(existingPath), native(newPath));
}

bool FileLink::hardLink(const fs::path &existingPath, const fs::path &newPath)
{
    std::error_code ec;
    // The error_code overload reports failure without throwing; an existing newPath counts as a
    // failure too.
    fs::create_hard_link(existingPath, newPath, ec);
    return !ec;
}

bool FileLink::hardLinkAt(int existingFolder, const char *existingName, int newFolder, const char *newName)
{
    return ::linkat(existingFolder, existingName, newFolder, newName, 0) == 0;
}

void FileLink::copyKeepingTime(const QString &from, const QString &to)
{
    const fs::path src = native(from);
    const fs::path dst = native(to);
    std::error_code ec;
    // symlink_status does not follow links, so even a dangling symbolic link at `to` counts as
    // existing and is replaced itself. The temporary name lies in the same folder, which keeps the
    // rename within one file system.
    const bool replace = fs::exists(fs::symlink_status(dst, ec));
    const fs::path target = replace ? fs::path(dst.string() + ".vexo-copy") : dst;
    auto fail = [&](const std::error_code &why) {
        std::error_code ignored;
        if (replace)
            fs::remove(target, ignored);
        throw BackupError(
            QStringLiteral("Could not copy %1 to %2: %3").arg(from, to, QString::fromLocal8Bit(why.message().c_str())));
    };
    if (!fs::copy_file(src, target, fs::copy_options::overwrite_existing, ec))
        fail(ec);
    // The time is set before the rename, so a replaced file never shows up under its final name
    // with the time of the copying.
    const auto time = fs::last_write_time(src, ec);
    if (!ec)
        fs::last_write_time(target, time, ec);
    // A copy without the source's time only costs a copy instead of a link next time.
    if (replace) {
        fs::rename(target, dst, ec);
        if (ec)
            fail(ec);
    }
}

std::optional<FileLink::Stamp> FileLink::stampOf(const QString &path) { return stampOf(native(path)); }

namespace {

FileLink::Stamp stampFrom(const struct stat &st)
{
    // Seconds are widened to 64 bits before multiplying: 5 s and 7 ns give 5000000007.
    return {qint64(st.st_size), qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

} // namespace

std::optional<FileLink::Stamp> FileLink::stampOf(const fs::path &p)
{
    struct stat st;
    if (::stat(p.c_str(), &st) != 0)
        return std::nullopt;
    return stampFrom(st);
}

std::optional<FileLink::Stamp> FileLink::stampAt(int folder, const char *name)
{
    struct stat st;
    if (::fstatat(folder, name, &st, 0) != 0)
        return std::nullopt;
    return stampFrom(st);
}

} // namespace vexo
