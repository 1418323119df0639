// Hard links and copies that keep a file's modification time: what lets a backup share the
// unchanged files of the previous one instead of copying them.
#pragma once

#include <QString>
#include <filesystem>
#include <optional>

namespace vexo {

class FileLink {
public:
    // Makes `newPath` a second directory entry of the file at `existingPath` (never a symbolic
    // link). False when the file system has no hard links, the two lie on different file systems,
    // or anything else fails; the caller then copies.
    static bool hardLink(const QString &existingPath, const QString &newPath);
    static bool hardLink(const std::filesystem::path &existingPath, const std::filesystem::path &newPath);
    // The same, with each file named inside an open folder (a descriptor): a backup links
    // thousands of files deep down, and this spares the kernel a walk of the whole path per file.
    static bool hardLinkAt(int existingFolder, const char *existingName, int newFolder, const char *newName);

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
    static std::optional<Stamp> stampOf(const std::filesystem::path &path);
    static std::optional<Stamp> stampAt(int folder, const char *name); // follows links
};

} // namespace vexo
