// The one ZIP layer of the office formats. Reading refuses oversized archives before anything is
// inflated: a document is small, and a crafted archive must not exhaust memory.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <memory>

class QuaZip;
class QBuffer;

namespace vexo {

struct ZipEntry {
    ZipEntry() = default;
    ZipEntry(QString entryName, QByteArray content) : name(std::move(entryName)), data(std::move(content)) {}

    QString name;
    QByteArray data;
    // When not empty, the content in place of `data`: these one after another (large parts are
    // written without being joined first).
    QList<QByteArray> pieces;
    bool isDir() const { return name.endsWith(QLatin1Char('/')); }
};

namespace zip_limits {
inline constexpr int maxEntries = 10'000;
inline constexpr qint64 maxInflatedBytes = 512LL * 1024 * 1024;
} // namespace zip_limits

// An archive opened from bytes. Throws OfficeError: not a ZIP archive, too many entries or too
// many bytes once inflated (by the central directory's sizes), a damaged entry.
class ZipReader {
public:
    explicit ZipReader(const QByteArray &bytes);
    ~ZipReader();
    ZipReader(const ZipReader &) = delete;
    ZipReader &operator=(const ZipReader &) = delete;

    // Entry names in stored order, directories included.
    const QStringList &names() const { return m_names; }
    bool contains(const QString &name) const;
    // The inflated content of one entry; throws when there is none of that name.
    QByteArray read(const QString &name);
    // Every entry, in stored order.
    QList<ZipEntry> readAll();

private:
    QByteArray readCurrent(qint64 size);

    QByteArray m_bytes;
    std::unique_ptr<QBuffer> m_buffer;
    std::unique_ptr<QuaZip> m_zip;
    QStringList m_names;
    QList<qint64> m_sizes;
};

// A new archive holding `entries` in order, each compressed with deflate at the default level.
// Directory entries are left out. Throws OfficeError when the archive cannot be built.
QByteArray writeZip(const QList<ZipEntry> &entries);
// Tests damage what writeZip writes through this, to see that a save whose package came out broken
// never replaces a file; empty otherwise.
std::function<void(QList<ZipEntry> &entries)> &zipWriteTamper();

// The whole content of a file; throws OfficeError with the reason, and "the document is too large
// to open" beyond the archive cap.
QByteArray readFileBytes(const QString &path);
// Replaces `path` with `bytes` through a temporary file, so a failed save leaves the old file
// whole. Throws OfficeError with the reason.
void saveFileBytes(const QString &path, const QByteArray &bytes);

} // namespace vexo
