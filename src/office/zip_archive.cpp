/*
 * Reads ZIP archives held in memory, builds new ones there, and moves whole files between disk and
 * memory. The ZipReader constructor does the size checks and fills two lists that share one index,
 * names and sizes. read and readAll then make an entry current in the archive and pass its size to
 * readCurrent, so calls on one reader share a position and must not overlap. Failures are reported
 * as OfficeError.
 */
#include "office/zip_archive.h"

#include "office/office_error.h"

#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <quazip.h>
#include <quazipfile.h>
#include <quazipfileinfo.h>
#include <quazipnewinfo.h>
#include <zlib.h>

namespace vexo {

ZipReader::ZipReader(const QByteArray &bytes) : m_bytes(bytes)
{
    // The buffer works on the member m_bytes and the archive on the buffer. The members are
    // declared in that order, so they are destroyed in the reverse one.
    m_buffer = std::make_unique<QBuffer>(&m_bytes);
    m_zip = std::make_unique<QuaZip>(m_buffer.get());
    m_zip->setUtf8Enabled(true);
    if (!m_zip->open(QuaZip::mdUnzip))
        throw OfficeError(office_errors::notZip);
    // The count comes from the end record; the listing below never walks past it.
    if (m_zip->getEntriesCount() > zip_limits::maxEntries)
        throw OfficeError(office_errors::tooLarge);
    qint64 total = 0;
    const QList<QuaZipFileInfo64> infos = m_zip->getFileInfoList64();
    if (m_zip->getZipError() != UNZ_OK)
        throw OfficeError(office_errors::damagedZip);
    for (const QuaZipFileInfo64 &info : infos) {
        const auto size = static_cast<qint64>(info.uncompressedSize);
        // Compared by subtraction, so the sum cannot overflow: with 500 MiB counted, 12 MiB are
        // left and an entry of 20 MiB is refused. A size beyond the signed range shows up as
        // negative.
        if (size < 0 || size > zip_limits::maxInflatedBytes - total)
            throw OfficeError(office_errors::tooLarge);
        total += size;
        m_names.append(info.name);
        m_sizes.append(size);
    }
}

// Defined here because the header only declares QuaZip and QBuffer, and unique_ptr needs the full
// types to delete them.
ZipReader::~ZipReader() = default;

bool ZipReader::contains(const QString &name) const { return m_names.contains(name); }

// Reads the entry the caller has made current; size must be the one listed for that same entry.
QByteArray ZipReader::readCurrent(qint64 size)
{
    QuaZipFile file(m_zip.get());
    if (!file.open(QIODevice::ReadOnly))
        throw OfficeError(office_errors::damagedZip);
    QByteArray data;
    data.resize(size);
    qint64 got = 0;
    // The inflater stops at the size the directory declares, so reading never grows past it.
    while (got < size) {
        // A read may return less than asked for, hence the loop; zero or an error ends it and the
        // count below tells.
        const qint64 n = file.read(data.data() + got, size - got);
        if (n <= 0)
            break;
        got += n;
    }
    char extra;
    const bool longer = file.read(&extra, 1) > 0;
    file.close();
    // The checksum is compared when the entry is closed, so the error is looked at after close.
    if (got != size || longer || file.getZipError() != UNZ_OK)
        throw OfficeError(office_errors::damagedZip);
    return data;
}

QByteArray ZipReader::read(const QString &name)
{
    const qsizetype i = m_names.indexOf(name);
    if (i < 0 || !m_zip->setCurrentFile(name, QuaZip::csSensitive))
        throw OfficeError(QStringLiteral("the archive has no entry %1").arg(name));
    return readCurrent(m_sizes[i]);
}

QList<ZipEntry> ZipReader::readAll()
{
    QList<ZipEntry> out;
    out.reserve(m_names.size());
    bool more = m_zip->goToFirstFile();
    // Walks by position and not by name, so entries that share a name keep their own content and
    // size.
    for (qsizetype i = 0; i < m_names.size(); ++i) {
        if (!more)
            throw OfficeError(office_errors::damagedZip);
        out.append({m_names[i], readCurrent(m_sizes[i])});
        more = m_zip->goToNextFile();
    }
    return out;
}

std::function<void(QList<ZipEntry> &)> &zipWriteTamper()
{
    static std::function<void(QList<ZipEntry> &)> tamper;
    return tamper;
}

namespace {

QByteArray writeEntries(const QList<ZipEntry> &entries)
{
    QByteArray out;
    {
        // The inner scope ends the archive and its buffer before out is returned.
        QBuffer buffer(&out);
        QuaZip zip(&buffer);
        zip.setUtf8Enabled(true);
        if (!zip.open(QuaZip::mdCreate))
            throw OfficeError(QStringLiteral("could not create the archive"));
        // One moment for the whole archive, so its entries carry the same time.
        const QDateTime stamp = QDateTime::currentDateTime();
        for (const ZipEntry &e : entries) {
            if (e.isDir())
                continue;
            QuaZipNewInfo info(e.name);
            info.dateTime = stamp;
            QuaZipFile file(&zip);
            bool written = file.open(QIODevice::WriteOnly, info, nullptr, 0, Z_DEFLATED, Z_DEFAULT_COMPRESSION);
            // Once something fails, the && keeps later writes from running, and a short write
            // counts as failure.
            if (e.pieces.isEmpty())
                written = written && file.write(e.data) == e.data.size();
            for (const QByteArray &piece : e.pieces)
                written = written && file.write(piece) == piece.size();
            if (!written)
                throw OfficeError(QStringLiteral("could not write %1 into the archive").arg(e.name));
            file.close();
            // Closing writes out what the compressor still holds, so an error can first appear
            // here.
            if (file.getZipError() != ZIP_OK)
                throw OfficeError(QStringLiteral("could not write %1 into the archive").arg(e.name));
        }
        // This writes the central directory, without which the entries could not be listed.
        zip.close();
        if (zip.getZipError() != ZIP_OK)
            throw OfficeError(QStringLiteral("could not finish the archive"));
    }
    return out;
}

} // namespace

QByteArray writeZip(const QList<ZipEntry> &entries)
{
    if (const auto &tamper = zipWriteTamper()) {
        // The hook changes a copy; the caller's entries stay as they were.
        QList<ZipEntry> damaged = entries;
        tamper(damaged);
        return writeEntries(damaged);
    }
    return writeEntries(entries);
}

QByteArray readFileBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw OfficeError(QStringLiteral("cannot read %1: %2").arg(QFileInfo(path).fileName(), file.errorString()));
    // No document holds more than its archive may inflate to; larger files are not read into memory.
    if (file.size() > zip_limits::maxInflatedBytes)
        throw OfficeError(office_errors::tooLarge);
    QByteArray bytes = file.readAll();
    // readAll returns what it got even after an error, so the bytes alone do not show a broken
    // read.
    if (file.error() != QFileDevice::NoError)
        throw OfficeError(QStringLiteral("cannot read %1: %2").arg(QFileInfo(path).fileName(), file.errorString()));
    return bytes;
}

void saveFileBytes(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    // Evaluated left to right: commit, which puts the new file in place, runs only after a
    // complete write.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        throw OfficeError(QStringLiteral("cannot write %1: %2").arg(QFileInfo(path).fileName(), reason));
    }
}

} // namespace vexo
