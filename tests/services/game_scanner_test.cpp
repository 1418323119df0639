/*
 * Builds small game stores in a temporary folder and checks which games the scanner finds, in what
 * order, and what it leaves out. Some tests hand a GameStorePaths straight to steamGames,
 * xboxGames or allGames. Others install it with GameStorePaths::set and wait for the scan with
 * blockOn, so the paths must be set before the scan starts; TearDown resets that shared setting.
 * The Xbox tests supply the start menu list as text or through a callback and so need no
 * PowerShell.
 */
#include "core/async.h"
#include "services/game_scanner.h"
#include "support/case_name.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vexo;

namespace {

// Makes the parent folders first, because QFile::open does not create them. A failed ASSERT_TRUE
// returns from this helper only; the calling test is marked as failed but runs on.
void write(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

QByteArray manifest(const QString &id, const QString &name)
{
    // arg(id, name) fills both places in one pass, so a percent sign and digit inside the id are
    // not replaced again. Quotes in the name are not escaped, which is why the quoted title below
    // is written by hand.
    return QStringLiteral("\"AppState\"\n{\n\t\"appid\"\t\t\"%1\"\n\t\"name\"\t\t\"%2\"\n}\n").arg(id, name).toUtf8();
}

QStringList names(const QList<ScannedGame> &games)
{
    QStringList out;
    for (const auto &g : games)
        out << g.name;
    return out;
}

} // namespace

class GameScannerTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test works without its
    // folder.
    void SetUp() override { ASSERT_TRUE(m_tmp.isValid()); }
    // Paths installed by one test would otherwise still be in force for the next one.
    void TearDown() override { GameStorePaths::reset(); }
    QString at(const QString &rel) const { return m_tmp.filePath(rel); }
    QTemporaryDir m_tmp;
};

TEST_F(GameScannerTest, SteamReadsFirstRootOnceAndSkipsTools)
{
    const QString first = at(QStringLiteral("x86/Steam"));
    const QString second = at(QStringLiteral("pf/Steam"));
    const QString lib = at(QStringLiteral("games/SteamLibrary"));
    // The first root lists itself and a second library.
    write(first + QStringLiteral("/steamapps/libraryfolders.vdf"),
          QStringLiteral("\"libraryfolders\"\n{\n\"0\"\n{\n\"path\"\t\t\"%1\"\n}\n\"1\"\n{\n\"path\"\t\t\"%2\"\n}\n}\n")
              .arg(first, lib)
              .toUtf8());
    // This root has a list and a game of its own, so "Other" would turn up in the result if the
    // second candidate were read as well.
    write(second + QStringLiteral("/steamapps/libraryfolders.vdf"), "\"path\" \"/nowhere\"");
    write(second + QStringLiteral("/steamapps/appmanifest_1.acf"),
          manifest(QStringLiteral("1"), QStringLiteral("Other")));

    // Of the games in the first root, 620 and 5 are kept. 228980, 99 and 98 are left out as tools
    // by what their manifests say, 7 has no name and 8 has the wrong file ending.
    write(first + QStringLiteral("/steamapps/appmanifest_620.acf"),
          manifest(QStringLiteral("620"), QStringLiteral("Portal 2")));
    write(first + QStringLiteral("/steamapps/appmanifest_228980.acf"),
          manifest(QStringLiteral("228980"), QStringLiteral("Steamworks Common")));
    write(first + QStringLiteral("/steamapps/appmanifest_99.acf"),
          manifest(QStringLiteral("99"), QStringLiteral("Proton 8.0")));
    write(first + QStringLiteral("/steamapps/appmanifest_98.acf"),
          manifest(QStringLiteral("98"), QStringLiteral("SteamVR")));
    // Escaped quotes inside a value belong to the name. This manifest also has no AppState block,
    // so the key and value pairs alone must be enough.
    write(first + QStringLiteral("/steamapps/appmanifest_5.acf"), R"("appid" "5" "name" "The \"Quoted\" Game")");
    write(first + QStringLiteral("/steamapps/appmanifest_7.acf"), "\"appid\" \"7\""); // no name
    write(first + QStringLiteral("/steamapps/appmanifest_8.txt"), manifest(QStringLiteral("8"), QStringLiteral("Txt")));
    // The same app id lies in both libraries and must give one entry, not two.
    write(lib + QStringLiteral("/steamapps/appmanifest_620.acf"),
          manifest(QStringLiteral("620"), QStringLiteral("Portal 2")));
    write(lib + QStringLiteral("/steamapps/appmanifest_70.acf"),
          manifest(QStringLiteral("70"), QStringLiteral("Half-Life")));

    GameStorePaths p;
    p.steamCandidates = {first, second};
    GameStorePaths::set(p);
    const auto games = blockOn(GameScanner::scanSteam());
    // The games of both libraries come back as one list sorted by name, so Half-Life from the
    // second library stands first and Portal 2 has index 1 in the checks below.
    EXPECT_EQ(names(games), (QStringList{QStringLiteral("Half-Life"), QStringLiteral("Portal 2"),
                                         QStringLiteral("The \"Quoted\" Game")}));
    EXPECT_EQ(games[1].appId, QStringLiteral("620"));
    EXPECT_EQ(games[1].target, QStringLiteral("steam://rungameid/620"));
    EXPECT_EQ(games[1].source, QStringLiteral("steam"));
    EXPECT_TRUE(games[1].selected);
}

TEST_F(GameScannerTest, LibraryFileListingRootIsNotAppendedTwice)
{
    // On this system the root is a plain path; a file that lists it verbatim adds it once.
    const QString root = at(QStringLiteral("Steam"));
    write(root + QStringLiteral("/steamapps/libraryfolders.vdf"), QStringLiteral("\"path\" \"%1\"").arg(root).toUtf8());
    write(root + QStringLiteral("/steamapps/appmanifest_10.acf"), manifest(QStringLiteral("10"), QStringLiteral("A")));
    GameStorePaths p;
    p.steamCandidates = {root};
    // steamGames takes the paths as an argument and answers directly, so this test needs neither
    // GameStorePaths::set nor blockOn.
    EXPECT_EQ(GameScanner::steamGames(p).size(), 1);
    // Doubled backslashes read as one each.
    EXPECT_EQ(GameScanner::parseLibraryFolders(QStringLiteral(R"("path"		"C:\\Program Files (x86)\\Steam")")),
              QStringList{QStringLiteral(R"(C:\Program Files (x86)\Steam)")});
}

// One place of the scan cannot be read; the games of every other place are still found, and the
// place is named among the skipped ones.
struct BadPlace {
    // Also selects the branch in the test body, so it must match one of the strings compared
    // there. A name without a branch would damage nothing, and the check for exactly one skipped
    // place would fail.
    const char *name;
    // Text that the one skipped entry has to contain, here the last part of the damaged path.
    const char *skippedMentions;
};
// GoogleTest finds this by argument lookup and prints the name when a case fails; without it the
// struct would be shown as raw bytes.
void PrintTo(const BadPlace &c, std::ostream *os) { *os << c.name; }
class GameScanBadPlace : public GameScannerTest, public ::testing::WithParamInterface<BadPlace> {};
TEST_P(GameScanBadPlace, TheOtherPlacesStillGiveTheirGames)
{
    // A good store of each kind and a good user folder.
    const QString steam = at(QStringLiteral("Steam"));
    // Lib is listed but created only in the SteamLibrary case. In the other cases it is just
    // absent, as Drive and Folder are, and an absent place must not count as skipped.
    write(steam + QStringLiteral("/steamapps/libraryfolders.vdf"),
          QStringLiteral("\"path\" \"%1\"\n\"path\" \"%2\"").arg(at(QStringLiteral("Lib")), steam).toUtf8());
    write(steam + QStringLiteral("/steamapps/appmanifest_10.acf"),
          manifest(QStringLiteral("10"), QStringLiteral("Zed")));
    write(at(QStringLiteral("Epic/a.item")), R"({"DisplayName":"Alpha","AppName":"A"})");
    write(at(QStringLiteral("XboxGames/Forza/Content/x")), "x");
    write(at(QStringLiteral("Games/Beta/Beta.exe")), "x");
    GameStorePaths p;
    p.steamCandidates = {steam};
    p.epicManifests = at(QStringLiteral("Epic"));
    p.xboxCandidates = {at(QStringLiteral("Drive")), at(QStringLiteral("XboxGames"))};
    p.startApps = [] { return std::optional<QString>(QStringLiteral(R"({"Name":"Forza","AppID":"F!A"})")); };
    QStringList dirs{at(QStringLiteral("Folder")), at(QStringLiteral("Games"))};
    // Games come in the order of their sources: Steam, Epic, Xbox, then the user's folders.
    // Alphabetical order would put Zed last.
    QStringList want{QStringLiteral("Zed"), QStringLiteral("Alpha"), QStringLiteral("Forza"), QStringLiteral("Beta")};

    // Then one bad place. A link to itself cannot be looked at, whoever runs the test.
    auto loop = [&](const QString &rel) { ASSERT_TRUE(QFile::link(at(rel), at(rel))); };
    const QString bad = QString::fromUtf8(GetParam().name);
    if (bad == QLatin1String("SteamLibrary")) {
        // Lib itself must be a real folder, or the link could not be created inside it. Only its
        // steamapps part is then unreadable.
        QDir().mkpath(at(QStringLiteral("Lib")));
        loop(QStringLiteral("Lib/steamapps"));
    } else if (bad == QLatin1String("SteamManifest")) {
        // The bytes FF and FE never occur in UTF-8, so the file opens but its text cannot be
        // decoded. App 10 in the same folder must still be found.
        write(steam + QStringLiteral("/steamapps/appmanifest_11.acf"), "\"appid\" \"11\" \"name\" \"\xff\xfe\"");
    } else if (bad == QLatin1String("SteamLibraryList")) {
        QFile::remove(steam + QStringLiteral("/steamapps/libraryfolders.vdf"));
        // Without a readable list the other libraries are unknown, but the root itself is still
        // scanned, so Zed stays in the expected names.
        write(steam + QStringLiteral("/steamapps/libraryfolders.vdf"), "\"path\" \"\xff\"");
    } else if (bad == QLatin1String("EpicFolder")) {
        // The real folder has to go first, because QFile::link does not replace something that
        // already has the name.
        QDir(at(QStringLiteral("Epic"))).removeRecursively();
        loop(QStringLiteral("Epic"));
        // The Epic folder is a single place, so its game is lost with it. This is the one case
        // that shortens the expected list.
        want.removeAll(QStringLiteral("Alpha"));
    } else if (bad == QLatin1String("XboxDrive")) {
        // Drive is the first Xbox candidate; Forza lies under the second, so the scan has to go on
        // after the failure.
        loop(QStringLiteral("Drive"));
    } else if (bad == QLatin1String("UserFolder")) {
        loop(QStringLiteral("Folder"));
    }
    QStringList skipped;
    EXPECT_EQ(names(GameScanner::allGames(p, dirs, &skipped)), want);
    // Fatal, because the next line reads the first entry. Exactly one entry also shows that the
    // good places were not reported.
    ASSERT_EQ(skipped.size(), 1) << skipped.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(skipped[0].contains(QString::fromUtf8(GetParam().skippedMentions))) << skipped[0].toStdString();
}
INSTANTIATE_TEST_SUITE_P(Places, GameScanBadPlace,
                         ::testing::Values(BadPlace{"SteamLibrary", "steamapps"},
                                           BadPlace{"SteamManifest", "appmanifest_11.acf"},
                                           BadPlace{"SteamLibraryList", "libraryfolders.vdf"},
                                           BadPlace{"EpicFolder", "Epic"}, BadPlace{"XboxDrive", "Drive"},
                                           BadPlace{"UserFolder", "Folder"}),
                         vexo::test::caseName);

TEST_F(GameScannerTest, StartMenuNamesComeAsUtf8)
{
    // PowerShell is asked for UTF-8 before it lists the apps; its answer is read as UTF-8.
    const QStringList args = GameScanner::startAppsArguments();
    // Fatal, because the checks below index up to args[3].
    ASSERT_EQ(args.size(), 4);
    EXPECT_EQ(args.mid(0, 3), (QStringList{QStringLiteral("-NoProfile"), QStringLiteral("-NonInteractive"),
                                           QStringLiteral("-Command")}));
    EXPECT_TRUE(args[3].startsWith(QStringLiteral("[Console]::OutputEncoding = New-Object System.Text.UTF8Encoding")));
    EXPECT_TRUE(args[3].endsWith(QStringLiteral("; Get-StartApps | ConvertTo-Json -Compress")));
    // An accented letter and Japanese characters lie outside ASCII, so reading the bytes in
    // another encoding would change the name.
    const QString name = QString::fromUtf8("Pok\u00E9mon \u30DD\u30B1\u30E2\u30F3");
    const QByteArray json = QStringLiteral(R"([{"Name":"%1","AppID":"P!A"}])").arg(name).toUtf8();
    // One answer ends in a line break and the other starts with a UTF-8 byte order mark. Neither
    // may disturb the parsing or end up in the name.
    for (const QByteArray &out : {json + "\r\n", QByteArray("\xEF\xBB\xBF") + json}) {
        const QString read = GameScanner::decodeStartApps(out);
        const auto games = GameScanner::matchXboxStartApps({name}, read);
        ASSERT_EQ(games.size(), 1);
        EXPECT_EQ(games[0].name, name);
    }
}

TEST_F(GameScannerTest, EpicManifests)
{
    struct Case {
        const char *json;
        bool found;
    };
    // The namespace is optional, but "ue" rules an entry out. Both names must be there, the
    // display name must be a text that is not empty, and the top level must be an object. Input
    // that is not JSON gives an empty optional.
    const Case cases[] = {
        {R"({"DisplayName":"Alan Wake","AppName":"Wake","CatalogNamespace":"x"})", true},
        {R"({"DisplayName":"Alan Wake","AppName":"Wake"})", true},
        {R"({"DisplayName":"Unreal","AppName":"UE_5","CatalogNamespace":"ue"})", false},
        {R"({"DisplayName":"","AppName":"Wake"})", false},
        {R"({"DisplayName":"Alan Wake"})", false},
        {R"({"DisplayName":5,"AppName":"Wake"})", false},
        {R"(["DisplayName"])", false},
        {"not json", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(GameScanner::parseEpicManifest(QString::fromUtf8(c.json)).has_value(), c.found) << c.json;
    const auto g = *GameScanner::parseEpicManifest(QString::fromUtf8(cases[0].json));
    // The address is built from AppName, "Wake", and not from the title shown to the user.
    EXPECT_EQ(g.target, QStringLiteral("com.epicgames.launcher://apps/Wake?action=launch&silent=true"));
    EXPECT_EQ(g.source, QStringLiteral("epic"));

    const QString dir = at(QStringLiteral("Manifests"));
    // Of these four files only a.item gives a game: b.item is broken and must not stop the scan,
    // c.item is in the "ue" namespace and d.txt has the wrong ending.
    write(dir + QStringLiteral("/a.item"), cases[0].json);
    write(dir + QStringLiteral("/b.item"), "{ broken");
    write(dir + QStringLiteral("/c.item"), cases[2].json);
    write(dir + QStringLiteral("/d.txt"), cases[1].json);
    GameStorePaths p;
    p.epicManifests = dir;
    GameStorePaths::set(p);
    EXPECT_EQ(names(blockOn(GameScanner::scanEpic())), QStringList{QStringLiteral("Alan Wake")});
}

TEST_F(GameScannerTest, XboxStartAppsMatching)
{
    const QStringList folders = {QStringLiteral("Forza Horizon 5"), QStringLiteral("Halo Infinite")};
    // Only the first row survives. The second repeats it, the third has a web address as its id,
    // Calculator has no game folder, the fifth has no exclamation mark in its id and the last has
    // no name.
    const QString list = QStringLiteral(R"([
        {"Name":"Forza Horizon 5","AppID":"Microsoft.Forza_8w!App"},
        {"Name":"Forza Horizon 5","AppID":"Microsoft.Forza_8w!App"},
        {"Name":"Halo Infinite","AppID":"https://halo.example/!x"},
        {"Name":"Calculator","AppID":"Microsoft.Calc!App"},
        {"Name":"Halo  Infinite ","AppID":"NoBang"},
        {"Name":"","AppID":"x!y"}])");
    // Case, spacing and punctuation do not matter when a name is compared with a folder: "HALO:
    // Infinite" further down matches the folder "Halo Infinite".
    const auto games = GameScanner::matchXboxStartApps(folders, list);
    ASSERT_EQ(games.size(), 1);
    EXPECT_EQ(games[0].name, QStringLiteral("Forza Horizon 5"));
    EXPECT_EQ(games[0].target, QStringLiteral("shell:AppsFolder\\Microsoft.Forza_8w!App"));
    EXPECT_EQ(games[0].source, QStringLiteral("xbox"));
    // One object instead of a list still matches; text that is not JSON gives nothing.
    EXPECT_EQ(
        GameScanner::matchXboxStartApps(folders, QStringLiteral(R"({"Name":"HALO: Infinite","AppID":"H!a"})")).size(),
        1);
    EXPECT_TRUE(GameScanner::matchXboxStartApps(folders, QStringLiteral("oops")).isEmpty());
}

TEST_F(GameScannerTest, XboxRootsFeedTheStartAppsQuery)
{
    // A game folder is recognised by its Content subfolder, which write() creates on the way to
    // the file.
    write(at(QStringLiteral("XboxGames/Forza Horizon 5/Content/game.bin")), "x");
    write(at(QStringLiteral("XboxGames/NoContent/readme")), "x");
    int calls = 0;
    GameStorePaths p;
    p.xboxCandidates = {at(QStringLiteral("XboxGames")), at(QStringLiteral("Missing"))};
    p.startApps = [&calls] {
        ++calls;
        return std::optional<QString>(QStringLiteral(R"({"Name":"Forza Horizon 5","AppID":"F!A"})"));
    };
    EXPECT_EQ(names(GameScanner::xboxGames(p)), QStringList{QStringLiteral("Forza Horizon 5")});
    // No game folder: no process is asked.
    p.xboxCandidates = {at(QStringLiteral("Missing"))};
    EXPECT_TRUE(GameScanner::xboxGames(p).isEmpty());
    // The first scan asked once and the second not at all, so the count stays at 1.
    EXPECT_EQ(calls, 1);
}

TEST_F(GameScannerTest, PickExecutable)
{
    // At 5000 bytes against 1 this would win by size, so it has to be ruled out by its name.
    write(at(QStringLiteral("Games/Hollow Knight/UnityCrashHandler64.exe")), QByteArray(5000, 'x'));
    write(at(QStringLiteral("Games/Hollow Knight/hollow_knight.exe")), "x");
    // One folder down is still searched, while Deep.exe below lies three folders down and is not
    // found.
    write(at(QStringLiteral("Games/Game (GOTY)/bin/Game.exe")), "x");
    // Installer holds only names that are no game, so it gives an empty optional instead of the
    // least bad choice.
    write(at(QStringLiteral("Games/Installer/setup.exe")), "x");
    write(at(QStringLiteral("Games/Installer/Credits.exe")), "x");
    write(at(QStringLiteral("Games/Deep/a/b/c/Deep.exe")), "x");
    write(at(QStringLiteral("Games/Sizes/small.exe")), "x");
    // Neither name resembles the folder Sizes, so the larger file decides: 3000 bytes against 1.
    write(at(QStringLiteral("Games/Sizes/big.exe")), QByteArray(3000, 'x'));
    // A program lying directly in the scanned folder is a game of its own, named after the file
    // without its ending; the ending may be in capitals. uninstall.exe beside it is refused.
    write(at(QStringLiteral("Games/Loose.EXE")), "x");
    write(at(QStringLiteral("Games/uninstall.exe")), "x");

    EXPECT_EQ(GameScanner::pickExecutable(at(QStringLiteral("Games/Hollow Knight"))),
              at(QStringLiteral("Games/Hollow Knight/hollow_knight.exe")));
    EXPECT_EQ(GameScanner::pickExecutable(at(QStringLiteral("Games/Game (GOTY)"))),
              at(QStringLiteral("Games/Game (GOTY)/bin/Game.exe")));
    EXPECT_EQ(GameScanner::pickExecutable(at(QStringLiteral("Games/Installer"))), std::nullopt);
    EXPECT_EQ(GameScanner::pickExecutable(at(QStringLiteral("Games/Deep"))), std::nullopt);
    EXPECT_EQ(GameScanner::pickExecutable(at(QStringLiteral("Games/Sizes"))),
              at(QStringLiteral("Games/Sizes/big.exe")));

    // Nope does not exist and adds nothing. Deep and Installer drop out because no executable was
    // picked for them, and the rest is sorted by name.
    const auto games = blockOn(GameScanner::scanCustomDirs({at(QStringLiteral("Games")), at(QStringLiteral("Nope"))}));
    EXPECT_EQ(names(games), (QStringList{QStringLiteral("Game (GOTY)"), QStringLiteral("Hollow Knight"),
                                         QStringLiteral("Loose"), QStringLiteral("Sizes")}));
    EXPECT_EQ(games[1].source, QStringLiteral("folder"));
    // A game found in a folder has no store id, so its target serves as the id too.
    EXPECT_EQ(games[1].appId, games[1].target);
}

TEST_F(GameScannerTest, ScanAllKeepsSourceOrderAndNothingGivesNothing)
{
    GameStorePaths p;
    GameStorePaths::set(p);
    EXPECT_TRUE(blockOn(GameScanner::scanAll({})).isEmpty());

    const QString root = at(QStringLiteral("Steam"));
    // An empty library list names no library, yet the root's own manifests are still read.
    write(root + QStringLiteral("/steamapps/libraryfolders.vdf"), "");
    write(root + QStringLiteral("/steamapps/appmanifest_10.acf"),
          manifest(QStringLiteral("10"), QStringLiteral("Zed")));
    write(at(QStringLiteral("Epic/a.item")), R"({"DisplayName":"Alpha","AppName":"A"})");
    write(at(QStringLiteral("Games/Beta/Beta.exe")), "x");
    p.steamCandidates = {root};
    p.epicManifests = at(QStringLiteral("Epic"));
    GameStorePaths::set(p);
    // Zed comes first although it is last in the alphabet: sorting stays within one source and the
    // sources keep their order.
    EXPECT_EQ(names(blockOn(GameScanner::scanAll({at(QStringLiteral("Games"))}))),
              (QStringList{QStringLiteral("Zed"), QStringLiteral("Alpha"), QStringLiteral("Beta")}));
    // Capitals become small letters, and spaces and punctuation are dropped.
    EXPECT_EQ(GameScanner::_norm(QStringLiteral("Forza Horizon 5!")), QStringLiteral("forzahorizon5"));
}
