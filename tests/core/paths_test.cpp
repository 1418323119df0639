// The data folder, its redirect file and the look-up of stored asset paths.
#include "support/case_name.h"
#include "support/test_env.h"

#include <QDir>
#include <QFile>

using namespace vexo;
using vexo::test::StoreTest;

namespace {

// Creates the missing parent folders too, and replaces the content of a file that is already
// there. The file is closed on return, so the caller sees it written. A failed ASSERT leaves only
// this helper, and the calling test goes on.
void touch(const QString &path, const QByteArray &content = "x")
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(content);
}

// Sets or clears environment variables for one test and puts them back afterwards.
class EnvGuard {
public:
    void set(const char *name, const QByteArray &value)
    {
        // Must come before the change, or the test's own value would be saved as the old one.
        remember(name);
        qputenv(name, value);
    }
    void unset(const char *name)
    {
        remember(name);
        qunsetenv(name);
    }
    ~EnvGuard()
    {
        // A variable that was absent is removed again and not set to an empty text, since the two
        // states can be told apart.
        for (const auto &[name, value] : m_saved) {
            if (value)
                qputenv(name.constData(), *value);
            else
                qunsetenv(name.constData());
        }
    }

private:
    void remember(const char *name)
    {
        // Only the first call for a name saves anything. A test that sets XDG_DATA_HOME and later
        // unsets it must get back the value from before the set, not the one it chose itself.
        for (const auto &s : m_saved)
            if (s.first == name)
                return;
        m_saved.append(
            {QByteArray(name), qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt});
    }
    QList<QPair<QByteArray, std::optional<QByteArray>>> m_saved;
};

} // namespace

class Paths : public StoreTest {
protected:
    // Paths from here lie in the test's temporary folder, which holds the data folder as well;
    // those from data() lie inside the data folder.
    QString tmp(const QString &rel) const { return QDir(m_tmp->path()).filePath(rel); }
    QString data(const QString &rel) const { return QDir(dataDir()).filePath(rel); }
    void writeRedirect(const QByteArray &content) { touch(data(QStringLiteral("data_location.txt")), content); }
};

TEST_F(Paths, BaseFolderFollowsLocalAppData)
{
    EXPECT_EQ(AppDb::baseDir(), tmp(QStringLiteral("VexoPortal")));
    EXPECT_EQ(AppDb::dataDir(), AppDb::baseDir());
}

TEST_F(Paths, WithoutLocalAppDataTheUsersDataFolderIsUsed)
{
    // As a local it is destroyed when the test body ends, so the environment is whole again before
    // TearDown runs.
    EnvGuard env;
    env.unset("LOCALAPPDATA");
    env.set("XDG_DATA_HOME", tmp(QStringLiteral("xdg")).toLocal8Bit());
    EXPECT_EQ(AppDb::baseDir(), tmp(QStringLiteral("xdg/VexoPortal")));
    // Each step takes away the source used before it, which shows the order: LOCALAPPDATA,
    // XDG_DATA_HOME, then .local/share under HOME. The differing answers also show that baseDir
    // reads the environment on each call, where dataDir keeps its first answer.
    env.unset("XDG_DATA_HOME");
    env.set("HOME", tmp(QStringLiteral("home")).toLocal8Bit());
    EXPECT_EQ(AppDb::baseDir(), tmp(QStringLiteral("home/.local/share/VexoPortal")));
}

TEST_F(Paths, RedirectIsTrimmed)
{
    const QString target = tmp(QStringLiteral("moved"));
    // The target has to exist first, because a redirect to a missing folder is ignored.
    QDir().mkpath(target);
    writeRedirect("  " + target.toUtf8() + "\r\n");
    EXPECT_EQ(AppDb::dataDir(), target);
}

struct RedirectCase {
    const char *name;
    const char *contents;
};

class BadRedirect : public Paths, public ::testing::WithParamInterface<RedirectCase> {};

TEST_P(BadRedirect, FallsBackToTheBaseFolder)
{
    // The table is built before any test has its temporary folder, so the marker is replaced with
    // the real path here.
    writeRedirect(QByteArray(GetParam().contents).replace("$TMP", m_tmp->path().toUtf8()));
    EXPECT_EQ(AppDb::dataDir(), AppDb::baseDir());
}

// The last case names the redirect file itself: the path exists, but it is not a folder, so
// existence alone must not be accepted.
INSTANTIATE_TEST_SUITE_P(Contents, BadRedirect,
                         ::testing::Values(RedirectCase{"empty", ""}, RedirectCase{"blanks", " \n\t "},
                                           RedirectCase{"missing_folder", "$TMP/missing-folder\n"},
                                           RedirectCase{"a_file", "$TMP/VexoPortal/data_location.txt"}),
                         vexo::test::caseName);

TEST_F(Paths, DataFolderIsFixedForTheProcess)
{
    // This first call fixes the answer. Without it the redirect written below would be honoured at
    // once, as in RedirectIsTrimmed.
    EXPECT_EQ(AppDb::dataDir(), AppDb::baseDir());
    const QString target = tmp(QStringLiteral("moved"));
    QDir().mkpath(target);
    writeRedirect(target.toUtf8());
    EXPECT_EQ(AppDb::dataDir(), AppDb::baseDir()); // until the next start
    // Stands for a restart: the remembered folder is dropped and the redirect file is read.
    reopen();
    EXPECT_EQ(AppDb::dataDir(), target);
}

TEST_F(Paths, SubDirIsCreated)
{
    const QString art = AppDb::subDir(QStringLiteral("art"));
    EXPECT_EQ(art, data(QStringLiteral("art")));
    EXPECT_TRUE(QFileInfo(art).isDir());
}

TEST_F(Paths, ResolveAssetInsideTheDataFolder)
{
    EXPECT_EQ(AppDb::resolveAsset(QString()), QString());
    const QString own = data(QStringLiteral("notes/own.png"));
    touch(own);
    EXPECT_EQ(AppDb::resolveAsset(own), own);
}

TEST_F(Paths, ResolveAssetOfAnotherDevicesPathFindsTheLocalCopyAndCachesIt)
{
    // The backslashes have to be split on every platform, because a path stored by Windows may be
    // read on a system where they are ordinary characters in a name.
    const QString foreign = QStringLiteral("C:\\Users\\other\\AppData\\Local\\VexoPortal\\art\\cover.png");
    const QString local = data(QStringLiteral("art/cover.png"));
    touch(local);
    EXPECT_EQ(AppDb::resolveAsset(foreign), local);
    // With the file gone, only a remembered answer can still give this path. A caller can
    // therefore receive a path that no longer exists.
    QFile::remove(local);
    EXPECT_EQ(AppDb::resolveAsset(foreign), local); // from the cache, unchecked
}

TEST_F(Paths, ResolveAssetKeepsTheSubFolderAFileCameIn)
{
    // Two files of one name in different sub-folders of "art", as sync stores them.
    touch(data(QStringLiteral("art/cover.png")));
    touch(data(QStringLiteral("art/sub/cover.png")));
    // The part after "art" is kept, so sub/cover.png is chosen although a search by bare name
    // could also offer art/cover.png.
    EXPECT_EQ(AppDb::resolveAsset(QStringLiteral("C:\\Users\\other\\VexoPortal\\art\\sub\\cover.png")),
              data(QStringLiteral("art/sub/cover.png")));
    // The first "art" is merely a folder in someone's home; the tail after it,
    // VexoPortal/art/cover.png, does not exist in the data folder.
    EXPECT_EQ(AppDb::resolveAsset(QStringLiteral("/home/art/VexoPortal/art/cover.png")),
              data(QStringLiteral("art/cover.png")));
    // A tail that would climb out is never taken; the name look-up still is.
    EXPECT_EQ(AppDb::resolveAsset(QStringLiteral("/x/art/sub/../../../cover.png")),
              data(QStringLiteral("art/cover.png")));
}

TEST_F(Paths, ResolveAssetSearchesTheFoldersInOrder)
{
    touch(data(QStringLiteral("files/doc.pdf")));
    touch(data(QStringLiteral("notes/doc.pdf")));
    // Both folders hold the name and "notes" wins, so its place before "files" in the search order
    // matters.
    EXPECT_EQ(AppDb::resolveAsset(QStringLiteral("/elsewhere/doc.pdf")), data(QStringLiteral("notes/doc.pdf")));
}

TEST_F(Paths, ResolveAssetLeavesMissingFilesAlone)
{
    // Recordings are not searched: a copy under "meetings" is not found by name.
    touch(data(QStringLiteral("meetings/rec.wav")));
    const QString recording = QStringLiteral("D:/old/VexoPortal/meetings/rec.wav");
    // When nothing is found, the path comes back as it was given and not empty.
    EXPECT_EQ(AppDb::resolveAsset(recording), recording);

    // A miss is not cached: a copy that arrives later is found.
    const QString pic = QStringLiteral("/nowhere/art/late.png");
    EXPECT_EQ(AppDb::resolveAsset(pic), pic);
    touch(data(QStringLiteral("icons/late.png")));
    // The path spoke of "art" but the copy lies in "icons": the search by name also covers asset
    // folders that the path does not mention.
    EXPECT_EQ(AppDb::resolveAsset(pic), data(QStringLiteral("icons/late.png")));
}

TEST_F(Paths, ResolveAssetNeverHandsBackAFileOutsideTheDataFolder)
{
    const QString outside = tmp(QStringLiteral("outside/secret.png"));
    touch(outside);
    EXPECT_NE(AppDb::resolveAsset(outside), outside);
    // Empty, where a missing file gets its own path back: this one exists, and returning its path
    // would let a stored value open a file beyond the data folder.
    EXPECT_TRUE(AppDb::resolveAsset(outside).isEmpty());

    // With a copy of that name in an asset folder, the copy is used.
    const QString other = tmp(QStringLiteral("outside/shared.png"));
    touch(other);
    touch(data(QStringLiteral("inventory/shared.png")));
    EXPECT_EQ(AppDb::resolveAsset(other), data(QStringLiteral("inventory/shared.png")));
}
