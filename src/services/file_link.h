// Hard links and copies that keep a file's modification time: what lets a backup share the
// unchanged files of the previous one instead of copying them.
#pragma once

#include <QString>
#include <optional>

namespace vexo {

class FileLink {
public:
    // Makes `newPath` a second directory entry of the file at `existingPath` (never a symbolic
    // link). False when the file system has no hard links, the two lie on different file systems,
    // or anything else fails; the caller then copies.
    static bool hardLink(const QString &existingPath, const QString &newPath);

    // Copies `from` to `to` and gives the copy the source's modification time, so that a later
    // backup sees the two as the same file. An existing `to` is replaced through a rename, never
    // written through (it may be a link shared with a backup). Throws BackupError.
    static void copyKeepingTime(const QString &from, const QString &to);

    // Size in bytes and modification time (nanoseconds since the epoch) of a file; none when it
    // cannot be read.
    struct Stamp {
        qint64 size = 0;
        qint64 mtimeNs = 0;
    };
    static std::optional<Stamp> stampOf(const QString &path);
};

} // namespace vexo
