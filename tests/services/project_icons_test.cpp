/*
 * Checks how an imported project picture gets its file name and its place in the icons folder.
 * projectIconName is tried on its own with fixed numbers, then importProjectIcon runs on a real
 * file with a fixed clock, so the expected name can be worked out from the same moment.
 */
#include "services/project_icons.h"
#include "support/test_env.h"

#include <QDir>
#include <QFile>

using namespace vexo;

TEST(ProjectIconName, UnsafeCharactersBecomeUnderscores)
{
    // Both the space and the mark turn into an underscore, the name is joined on with one more,
    // and the number keeps its last five digits: 1234567 % 100000 is 34567.
    EXPECT_EQ(projectIconName(QStringLiteral("My icon!.png"), 1234567), QStringLiteral("My_icon__34567.png"));
    EXPECT_EQ(projectIconName(QStringLiteral("a.b.JPEG"), 5), QStringLiteral("a_b_5.JPEG"));
    EXPECT_EQ(projectIconName(QStringLiteral("noext"), 100000), QStringLiteral("noext_0"));
    EXPECT_EQ(projectIconName(QStringLiteral("é-x_1.webp"), 42, 3), QStringLiteral("_-x_1_42_3.webp"));
}

class IconImport : public test::StoreTest {};

TEST_F(IconImport, CopiesIntoIconsAndNeverReplacesAnIcon)
{
    auto clock = fixClock(QDateTime(QDate(2026, 3, 1), QTime(10, 0)));
    QTemporaryDir src;
    const QString picture = QDir(src.path()).filePath(QStringLiteral("Logo final!.png"));
    QFile f(picture);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("png-bytes");
    f.close();

    const QString first = blockOn(importProjectIcon(picture));
    ASSERT_FALSE(first.isEmpty());
    EXPECT_EQ(QFileInfo(first).absolutePath(), QFileInfo(AppDb::subDir(QStringLiteral("icons"))).absoluteFilePath());
    const qint64 ms = clock->now().toMSecsSinceEpoch() % 100000;
    EXPECT_EQ(QFileInfo(first).fileName(), QStringLiteral("Logo_final__%1.png").arg(ms));

    // Same moment again (the time part repeats): a second file, the first one untouched.
    QFile mark(first);
    ASSERT_TRUE(mark.open(QIODevice::WriteOnly));
    mark.write("first");
    mark.close();
    // The clock has not moved, so the name is taken and the copy gets the suffix _2.
    const QString second = blockOn(importProjectIcon(picture));
    EXPECT_EQ(QFileInfo(second).fileName(), QStringLiteral("Logo_final__%1_2.png").arg(ms));
    QFile check(first);
    ASSERT_TRUE(check.open(QIODevice::ReadOnly));
    EXPECT_EQ(check.readAll(), QByteArray("first"));

    // A moment later the time digits differ.
    clock->advanceMs(1);
    EXPECT_NE(QFileInfo(blockOn(importProjectIcon(picture))).fileName(), QFileInfo(first).fileName());
    EXPECT_TRUE(blockOn(importProjectIcon(QDir(src.path()).filePath(QStringLiteral("missing.png")))).isEmpty());
}
