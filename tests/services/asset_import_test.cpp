/*
 * Checks that files copied into the app's folders never overwrite what is there, and that a source
 * which cannot be copied yields an empty path or an exception. Target names start with a
 * millisecond stamp, so the tests freeze the clock to force two copies onto one name. Sources are
 * written below dataDir(), and the returned path is read back to compare its bytes.
 */
#include "core/app_db.h"
#include "services/asset_import.h"
#include "support/test_env.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace vexo;

namespace {
// The parent folder must exist, since opening a QFile creates no folders. The destructor closes
// the file on return, so the bytes are on disk before the caller uses the path.
QString writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
}
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

class AssetImportTest : public test::StoreTest {};

TEST_F(AssetImportTest, SameNameInTheSameMillisecondGetsACounterAndNothingIsReplaced)
{
    fixClock(QDateTime(QDate(2026, 3, 5), QTime(10, 0)));
    const qint64 ms = QDateTime(QDate(2026, 3, 5), QTime(10, 0)).toMSecsSinceEpoch();
    QDir src(dataDir());
    // Both sources are called photo.png, so each needs a folder of its own.
    src.mkpath(QStringLiteral("a"));
    src.mkpath(QStringLiteral("b"));
    const QString first = writeFile(src.filePath(QStringLiteral("a/photo.png")), "first");
    const QString second = writeFile(src.filePath(QStringLiteral("b/photo.png")), "second");

    const QString one = blockOn(importNoteImage(first));
    const QString two = blockOn(importNoteImage(second));
    // The same source again still gets a new copy: equal content is not reused, the counter just
    // moves on to 2.
    const QString three = blockOn(importNoteImage(second));
    const QString notes = AppDb::subDir(QStringLiteral("notes"));
    EXPECT_EQ(one, QDir(notes).filePath(QString::number(ms) + QStringLiteral("_photo.png")));
    EXPECT_EQ(two, QDir(notes).filePath(QString::number(ms) + QStringLiteral("_1_photo.png")));
    EXPECT_EQ(three, QDir(notes).filePath(QString::number(ms) + QStringLiteral("_2_photo.png")));
    EXPECT_EQ(readFile(one), "first");
    EXPECT_EQ(readFile(two), "second");
    EXPECT_EQ(readFile(three), "second");
}

TEST_F(AssetImportTest, PastedPicturesNeverReplaceAnEarlierOne)
{
    fixClock(QDateTime(QDate(2026, 3, 5), QTime(10, 0)));
    const QString a = storePastedNoteImage("png-a");
    const QString b = storePastedNoteImage("png-b");
    EXPECT_TRUE(QFileInfo(a).fileName().startsWith(QStringLiteral("paste_")));
    EXPECT_TRUE(a.endsWith(QStringLiteral(".png")));
    EXPECT_NE(a, b);
    // Here the counter stands right before the extension, while imported pictures carry it between
    // stamp and name.
    EXPECT_TRUE(b.endsWith(QStringLiteral("_1.png")));
    EXPECT_EQ(readFile(a), "png-a");
    EXPECT_EQ(readFile(b), "png-b");
    EXPECT_EQ(storePastedNoteImage(QByteArray()), QString());
}

TEST_F(AssetImportTest, MissingSourceGivesNothing)
{
    EXPECT_EQ(blockOn(importNoteImage(QDir(dataDir()).filePath(QStringLiteral("gone.png")))), QString());
    EXPECT_EQ(blockOn(importNoteImage(dataDir())), QString()); // a folder is no file
    // The lower-level copy reports the same failure by throwing, where importNoteImage returns an
    // empty path.
    EXPECT_THROW(copyIntoFolder(dataDir(), QDir(dataDir()).filePath(QStringLiteral("gone"))), AssetCopyError);
    // A file already sitting under the stamped name is left as it was.
    const QString files = AppDb::subDir(QStringLiteral("files"));
    // With the clock fixed, the stamped name is known in advance and can be occupied before the
    // copy runs.
    fixClock(QDateTime(QDate(2026, 1, 1), QTime(8, 0)));
    const qint64 ms = QDateTime(QDate(2026, 1, 1), QTime(8, 0)).toMSecsSinceEpoch();
    writeFile(QDir(files).filePath(QString::number(ms) + QStringLiteral("_r.pdf")), "old");
    const QString src = writeFile(QDir(dataDir()).filePath(QStringLiteral("r.pdf")), "new");
    const QString copy = copyIntoFolder(files, src);
    EXPECT_EQ(readFile(QDir(files).filePath(QString::number(ms) + QStringLiteral("_r.pdf"))), "old");
    EXPECT_EQ(readFile(copy), "new");
}
