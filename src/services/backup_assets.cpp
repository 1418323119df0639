#include "services/backup_assets.h"

#include "services/backup.h"
#include "services/file_link.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace vexo {

namespace {

constexpr int kPauseEvery = 64; // files of one asset folder between two pauses of the mirror
constexpr auto kPause = std::chrono::milliseconds(4);
constexpr qint64 kSameTimeNs = 1000000000; // modification times this close count as equal

// Same size, modification times at most 1 s apart.
bool sameStamp(const FileLink::Stamp &a, const FileLink::Stamp &b)
{
    return a.size == b.size && std::abs(a.mtimeNs - b.mtimeNs) <= kSameTimeNs;
}

// An open file descriptor, closed with its owner.
class Fd {
public:
    explicit Fd(int fd) : m_fd(fd) {}
    ~Fd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    int get() const { return m_fd; }
    explicit operator bool() const { return m_fd >= 0; }

private:
    int m_fd;
};

BackupError folderError(const QByteArray &path)
{
    return BackupError(
        QStringLiteral("Could not copy the folder %1: %2")
            .arg(QDir::toNativeSeparators(QFile::decodeName(path)), QString::fromLocal8Bit(strerror(errno))));
}

// The asset mirror of one backup. It walks the folders through open descriptors and names each
// file inside its folder, so that a file costs two stat calls and a link without a walk of its
// whole path: an unchanged backup of 20k files is then mostly the pauses.
struct Mirror {
    using Id = std::pair<dev_t, ino_t>;
    std::optional<Id> skip;                // the backup folder, when it lies inside the data folder
    std::vector<Id> ancestors;             // folders being walked: a link back to one of them is not followed
    qint64 counter = 0;                    // files of the current asset folder
    std::chrono::nanoseconds overslept{0}; // see pause()
    backup_assets::MirrorStats stats;

    void walk(int src, int prev, int dst, const QByteArray &srcPath, const QByteArray &dstPath)
    {
        const int listing = ::dup(src);
        DIR *dir = listing >= 0 ? ::fdopendir(listing) : nullptr;
        if (!dir) {
            if (listing >= 0)
                ::close(listing);
            throw folderError(srcPath);
        }
        std::unique_ptr<DIR, int (*)(DIR *)> closing(dir, &::closedir);
        for (;;) {
            errno = 0;
            const dirent *e = ::readdir(dir);
            if (!e) {
                if (errno != 0)
                    throw folderError(srcPath);
                return;
            }
            const char *name = e->d_name;
            if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
                continue;
            unsigned char type = e->d_type;
            if (type == DT_LNK || type == DT_UNKNOWN) {
                struct stat st;
                if (::fstatat(src, name, &st, 0) != 0)
                    continue; // a link to nothing
                type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISREG(st.st_mode) ? DT_REG : DT_UNKNOWN;
            }
            if (type == DT_DIR)
                walkInto(src, prev, dst, name, srcPath, dstPath);
            else if (type == DT_REG)
                mirrorFile(src, prev, dst, name, srcPath, dstPath);
        }
    }

    void walkInto(int src, int prev, int dst, const char *name, const QByteArray &srcPath, const QByteArray &dstPath)
    {
        const QByteArray childSrc = srcPath + '/' + name;
        const QByteArray childDst = dstPath + '/' + name;
        Fd child(::openat(src, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        struct stat st;
        if (!child || ::fstat(child.get(), &st) != 0)
            throw folderError(childSrc);
        const Id id{st.st_dev, st.st_ino};
        if (id == skip || std::find(ancestors.begin(), ancestors.end(), id) != ancestors.end())
            return;
        if (::mkdirat(dst, name, 0777) != 0 && errno != EEXIST)
            throw folderError(childDst);
        Fd childDstFd(::openat(dst, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!childDstFd)
            throw folderError(childDst);
        Fd childPrev(prev >= 0 ? ::openat(prev, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1);
        ancestors.push_back(id);
        walk(child.get(), childPrev.get(), childDstFd.get(), childSrc, childDst);
        ancestors.pop_back();
    }

    // 4 ms, so that the file system is not held busy by one long burst. A busy machine wakes the
    // thread late; that time is taken off the next pause, so the pauses stay 4 ms on average.
    void pause()
    {
        const auto want = std::chrono::nanoseconds(kPause) - overslept;
        if (want <= std::chrono::nanoseconds::zero()) {
            overslept = -want;
            return;
        }
        const auto from = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(want);
        overslept = std::chrono::steady_clock::now() - from - want;
    }

    void mirrorFile(int src, int prev, int dst, const char *name, const QByteArray &srcPath, const QByteArray &dstPath)
    {
        if (++counter % kPauseEvery == 0)
            pause();
        ++stats.files;
        if (prev >= 0) {
            const auto a = FileLink::stampAt(src, name);
            const auto b = a ? FileLink::stampAt(prev, name) : std::nullopt;
            if (b && sameStamp(*a, *b) && FileLink::hardLinkAt(prev, name, dst, name)) {
                ++stats.linked;
                return;
            }
        }
        FileLink::copyKeepingTime(QFile::decodeName(srcPath + '/' + name), QFile::decodeName(dstPath + '/' + name));
    }
};

} // namespace

backup_assets::MirrorStats backup_assets::mirrorAssets(const QString &dataDir, const QString &target,
                                                       const std::optional<QString> &previous, const QString &skip)
{
    Mirror m;
    struct stat st;
    if (!skip.isEmpty() && ::stat(QFile::encodeName(skip).constData(), &st) == 0)
        m.skip = std::make_pair(st.st_dev, st.st_ino);
    for (const QString &name : BackupService::assetFolders()) {
        const QByteArray srcPath = QFile::encodeName(QDir(dataDir).filePath(name));
        Fd src(::open(srcPath.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!src)
            continue; // the data folder has no such sub-folder
        const QByteArray dstPath = QFile::encodeName(QDir(target).filePath(name));
        if (::mkdir(dstPath.constData(), 0777) != 0 && errno != EEXIST)
            throw folderError(dstPath);
        Fd dst(::open(dstPath.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!dst)
            throw folderError(dstPath);
        Fd prev(previous ? ::open(QFile::encodeName(QDir(*previous).filePath(name)).constData(),
                                  O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                         : -1);
        m.counter = 0;
        if (::fstat(src.get(), &st) != 0)
            throw folderError(srcPath);
        m.ancestors = {{st.st_dev, st.st_ino}};
        m.walk(src.get(), prev.get(), dst.get(), srcPath, dstPath);
    }
    return m.stats;
}

} // namespace vexo
