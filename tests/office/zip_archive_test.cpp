// The ZIP layer: archives that would inflate beyond what a document can hold are refused before
// inflating, and saves replace the file only when complete.
#include "office/docx_document.h"
#include "office/office_error.h"
#include "office/zip_archive.h"
#include "office_fixtures.h"

#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>
#include <quazip.h>
#include <quazipfile.h>
#include <quazipnewinfo.h>
#include <zlib.h>

using namespace vexo;
using namespace vexo::test;

namespace {

// An archive of `count` entries of `size` zero bytes each, deflated once and stored again raw.
QByteArray zeroBomb(int count, qint64 size)
{
    const QByteArray zeros(size, '\0');
    // compressBound gives zlib's upper bound for data deflated in one go, so the single Z_FINISH
    // call below has room to reach the end of the stream.
    QByteArray packed(compressBound(uLong(size)), '\0');
    z_stream z{};
    // Negative window bits produce raw deflate data without zlib's header and trailer, which is
    // the form a ZIP entry holds.
    deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(zeros.constData()));
    z.avail_in = uInt(size);
    z.next_out = reinterpret_cast<Bytef *>(packed.data());
    z.avail_out = uInt(packed.size());
    deflate(&z, Z_FINISH);
    packed.resize(qsizetype(z.total_out));
    deflateEnd(&z);
    // ZIP records the checksum of the inflated bytes, so it is taken over the zeros and not over
    // packed.
    const quint32 crc =
        quint32(crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef *>(zeros.constData()), uInt(size)));

    QByteArray out;
    QBuffer buffer(&out);
    QuaZip zip(&buffer);
    zip.open(QuaZip::mdCreate);
    for (int i = 0; i < count; ++i) {
        QuaZipNewInfo info(QStringLiteral("word/z%1").arg(i));
        info.uncompressedSize = ulong(size);
        QuaZipFile file(&zip);
        // The final true opens the entry raw: the packed bytes go in as they are, so the inflated
        // size and the checksum have to be supplied here.
        file.open(QIODevice::WriteOnly, info, nullptr, crc, Z_DEFLATED, Z_BEST_COMPRESSION, true);
        file.write(packed);
        file.close();
    }
    // Closing writes the central directory; until then the buffer holds no archive a reader could
    // open.
    zip.close();
    return out;
}

TEST(ZipArchive, RoundTripInStoredOrder)
{
    const QList<ZipEntry> entries = {entry("b.txt", "two"), entry("dir/", ""), entry("a/ü.txt", "drei")};
    ZipReader zip(writeZip(entries));
    // The directory entry is left out of the names, and the others keep the order they were
    // written in, not an alphabetical one.
    EXPECT_EQ(zip.names(), QStringList({"b.txt", "a/ü.txt"}));
    EXPECT_EQ(zip.read("a/ü.txt"), "drei");
    EXPECT_THROW(zip.read("missing"), OfficeError);
}

TEST(ZipArchive, OversizedArchivesAreRefusedBeforeInflating)
{
    // Opens the bytes both directly and through the document parser, so the refusal must reach the
    // caller of either with the same message.
    const auto expectTooLarge = [](const QByteArray &bytes) {
        try {
            ZipReader zip(bytes);
            ADD_FAILURE() << "opened";
        } catch (const OfficeError &e) {
            EXPECT_EQ(e.message(), "the document is too large to open");
        }
        try {
            parseDocx(bytes);
            ADD_FAILURE() << "opened";
        } catch (const OfficeError &e) {
            EXPECT_EQ(e.message(), "the document is too large to open");
        }
    };
    QList<ZipEntry> many;
    for (int i = 0; i <= zip_limits::maxEntries; ++i)
        many.append(entry(QStringLiteral("e%1").arg(i), ""));
    // The loop runs up to and including maxEntries, so this archive is one entry over the limit;
    // with the last one removed it sits exactly on it and must open.
    expectTooLarge(writeZip(many));
    many.removeLast();
    EXPECT_NO_THROW(ZipReader{writeZip(many)});

    // 300 MiB declared twice: more than 512 MiB in total.
    expectTooLarge(withDeclaredSize(writeZip({entry("word/document.xml", "<a/>"), entry("b", "x")}), 300u << 20));

    // A real bomb: nine entries of 64 MiB of zeros each, in under a megabyte.
    const QByteArray bomb = zeroBomb(9, 64 << 20);
    // Nine times 64 MiB is 576 MiB, above the 512 MiB total, so the refusal has to come from the
    // declared sizes and not from the size of the archive.
    EXPECT_LT(bomb.size(), 1 << 20);
    expectTooLarge(bomb);
    // The same builder with two entries of 1 MiB must read back intact, which shows that the bomb
    // is refused for its size and not for being malformed.
    EXPECT_EQ(ZipReader(zeroBomb(2, 1 << 20)).read("word/z1"), QByteArray(1 << 20, '\0'));
}

TEST(ZipArchive, AnEntryThatInflatesBeyondItsDeclaredSizeIsDamage)
{
    // The text is 13 bytes long but declared as 3. The reader is built outside the try block, so
    // opening must succeed and the error must come from read.
    const QByteArray bytes = withDeclaredSize(writeZip({entry("word/document.xml", "<w:document/>")}), 3);
    ZipReader zip(bytes);
    try {
        zip.read("word/document.xml");
        ADD_FAILURE() << "read";
    } catch (const OfficeError &e) {
        EXPECT_EQ(e.message(), "the ZIP archive is damaged");
    }
}

TEST(ZipArchive, BadInputLeavesTheFileUntouched)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("bad.docx");
    writeFile(path, "not a zip");
    EXPECT_THROW(parseDocx(readFileBytes(path)), OfficeError);
    // Uses the fixture's own reader, so the check does not lean on the function under test.
    EXPECT_EQ(fileBytes(path), "not a zip");
    EXPECT_THROW(readFileBytes(dir.filePath("missing.docx")), OfficeError);
}

TEST(ZipArchive, SaveReplacesTheWholeFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("doc.bin");
    // The old content is longer than the new, so a save that overwrote in place without truncating
    // would leave a tail of a's.
    writeFile(path, QByteArray(1000, 'a'));
    saveFileBytes(path, "short");
    EXPECT_EQ(fileBytes(path), "short");
    // The parent folders do not exist, so the save must throw instead of creating them or failing
    // silently.
    EXPECT_THROW(saveFileBytes(dir.filePath("no/such/folder/doc.bin"), "x"), OfficeError);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"doc.bin"}) << "no temporary file is left behind";
}

} // namespace
