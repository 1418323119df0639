#include "services/file_link.h"

#include "services/backup.h"

#include <QFile>
#include <filesystem>
#include <system_error>

#ifdef Q_OS_LINUX
#include <sys/stat.h>
#endif

namespace vexo {

namespace fs = std::filesystem;

namespace {

fs::path native(const QString &p) { return fs::path(QFile::encodeName(p).toStdString()); }

} // namespace

bool FileLink::hardLink(const QString &existingPath, const QString &newPath)
{
    std::error_code ec;
    fs::create_hard_link(native(existingPath), native(newPath), ec);
    return !ec;
}

void FileLink::copyKeepingTime(const QString &from, const QString &to)
{
    const fs::path src = native(from);
    const fs::path dst = native(to);
    std::error_code ec;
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

std::optional<FileLink::Stamp> FileLink::stampOf(const QString &path)
{
#ifdef Q_OS_LINUX
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    return Stamp{qint64(st.st_size), qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
#else
    std::error_code ec;
    const fs::path p = native(path);
    const auto size = fs::file_size(p, ec);
    if (ec)
        return std::nullopt;
    const auto time = fs::last_write_time(p, ec);
    if (ec)
        return std::nullopt;
    return Stamp{qint64(size),
                 qint64(std::chrono::duration_cast<std::chrono::nanoseconds>(time.time_since_epoch()).count())};
#endif
}

} // namespace vexo
