// The meetings section's small rules: labels, titles from transcripts, the hand-off text, and
// where a stored audio name may lead.
#include "support/test_env.h"
#include "ui/meetings/meetings_data.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace vexo;

namespace {

// Lengths of zero or less give an empty label, and below a minute only seconds appear. Hours are
// never split off: 3725 s is 62 * 60 + 5, so "62m 5s".
TEST(MeetingLabels, LengthAndDisplayTitle)
{
    const struct {
        qint64 seconds;
        const char *label;
    } cases[] = {{0, ""}, {-3, ""}, {45, "45s"}, {59, "59s"}, {60, "1m 0s"}, {125, "2m 5s"}, {3725, "62m 5s"}};
    for (const auto &c : cases) {
        Meeting m;
        m.durationSec = c.seconds;
        EXPECT_EQ(m.lengthLabel(), QString::fromUtf8(c.label)) << c.seconds;
    }
    // A title of nothing but spaces counts as missing and falls back to the start date, day before
    // month and without leading zeros: 3 November gives "3/11". A real title is trimmed.
    Meeting m;
    m.startedAt = QDateTime(QDate(2026, 11, 3), QTime(9, 30));
    m.title = QStringLiteral("   ");
    EXPECT_EQ(m.displayTitle(), QStringLiteral("Meeting on 3/11"));
    m.title = QStringLiteral("  Budget ");
    EXPECT_EQ(m.displayTitle(), QStringLiteral("Budget"));
}

// Both fields are padded to two digits, but minutes may grow past that: 75 * 60 + 3 = 4503 s is
// "75:03", and 6000 s is "100:00".
TEST(MeetingLabels, ClockShowsMinutesWithoutHours)
{
    EXPECT_EQ(meetings::clockLabel(0), QStringLiteral("00:00"));
    EXPECT_EQ(meetings::clockLabel(7), QStringLiteral("00:07"));
    EXPECT_EQ(meetings::clockLabel(75 * 60 + 3), QStringLiteral("75:03"));
    EXPECT_EQ(meetings::clockLabel(100 * 60), QStringLiteral("100:00"));
}

TEST(MeetingLabels, TitleFromTranscript)
{
    // 55 + 10 + 15 = 80 characters. A cut at 60 keeps the 55 letters and five of the spaces, so
    // the title ends up as 55 letters and the ellipsis.
    const QString eighty =
        QString(55, QLatin1Char('a')) + QString(10, QLatin1Char(' ')) + QString(15, QLatin1Char('b'));
    // The title ends at the first full stop or line feed, whichever comes first. That end is found
    // before trimming: a transcript opening with a line feed gives an empty title, not its second
    // line. The ellipsis appears only when more than 60 characters had to be cut.
    const struct {
        QString transcript;
        QString title;
    } cases[] = {
        {QStringLiteral("Budget review. More follows here."), QStringLiteral("Budget review")},
        {QStringLiteral("  Standup\nthen more. Words."), QStringLiteral("Standup")},
        {QStringLiteral(". Starts with a stop."), QString()},
        {QStringLiteral("\nStarts with a line feed."), QString()},
        {QStringLiteral("No stop at all"), QStringLiteral("No stop at all")},
        {QString(80, QLatin1Char('x')) + QStringLiteral(". Rest"), QString(60, QLatin1Char('x')) + QChar(0x2026)},
        // The cut falls in white space, which is dropped before the ellipsis.
        {eighty, QString(55, QLatin1Char('a')) + QChar(0x2026)},
    };
    for (const auto &c : cases)
        EXPECT_EQ(meetings::titleFromTranscript(c.transcript), c.title) << c.transcript.toStdString();
}

// The title stays unset, so the quoted name must come from the same date fallback as
// displayTitle(). The whole string is compared, so any change to the prompt's wording has to be
// made here too.
TEST(MeetingLabels, AssistantTextOfAnUntitledMeeting)
{
    Meeting m;
    m.startedAt = QDateTime(QDate(2026, 11, 3), QTime(14, 5));
    m.transcript = QStringLiteral("We agreed on Friday.");
    EXPECT_EQ(meetings::assistantText(m),
              QStringLiteral("Here are the notes from \"Meeting on 3/11\". Pull out the actions, the decisions worth "
                             "keeping, and anything with a date on it.\n\nWe agreed on Friday."));
}

// Each test gets its own temporary tree, with a notes folder beside the meetings folder. The file
// x.wav exists only in notes, so a path that climbs out of the meetings folder would reach a real
// file.
class AudioPaths : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDir(tmp.path()).mkpath(QStringLiteral("data/meetings")));
        ASSERT_TRUE(QDir(tmp.path()).mkpath(QStringLiteral("data/notes")));
        folder = tmp.filePath(QStringLiteral("data/meetings"));
        touch(folder + QStringLiteral("/in.wav"));
        touch(tmp.filePath(QStringLiteral("data/notes/x.wav")));
    }
    // A failed assertion here returns from this helper only; the test is marked as failed but its
    // caller carries on.
    static void touch(const QString &path)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    // The expected path starts from the folder with its links resolved, since the temporary
    // directory may itself lie behind one. The folder must already exist, as canonicalFilePath()
    // is empty otherwise.
    QString inFolder(const QString &name) const { return QDir(QFileInfo(folder).canonicalFilePath()).filePath(name); }
    QTemporaryDir tmp;
    QString folder;
};

TEST_F(AudioPaths, OnlyTheLastComponentInsideTheFolderCounts)
{
    // Backslashes separate components just as slashes do. The file need not exist: "passwd" is not
    // in the folder, yet its path there is returned. A last component that is empty or ".." gives
    // no path.
    const struct {
        QString stored;
        std::optional<QString> name; // inside the folder, or none
    } cases[] = {
        {QStringLiteral("in.wav"), QStringLiteral("in.wav")},
        {QStringLiteral("  in.wav "), QStringLiteral("in.wav")},
        {QStringLiteral("../../notes/x.wav"), QStringLiteral("x.wav")},
        {QStringLiteral("..\\..\\notes\\x.wav"), QStringLiteral("x.wav")},
        {QStringLiteral("/etc/passwd"), QStringLiteral("passwd")},
        {QStringLiteral("C:\\Users\\me\\meeting_1.wav"), QStringLiteral("meeting_1.wav")},
        {QStringLiteral(".."), std::nullopt},
        {QStringLiteral("notes/.."), std::nullopt},
        {QStringLiteral("meetings/"), std::nullopt},
        {QStringLiteral("  "), std::nullopt},
    };
    for (const auto &c : cases) {
        const std::optional<QString> got = meetings::confinedAudioPath(folder, c.stored);
        if (!c.name)
            EXPECT_FALSE(got) << c.stored.toStdString();
        else
            EXPECT_EQ(got.value_or(QStringLiteral("(none)")), inFolder(*c.name)) << c.stored.toStdString();
    }
}

TEST_F(AudioPaths, ALinkLeadingOutOfTheFolderIsNoRecording)
{
    const QString outside = tmp.filePath(QStringLiteral("data/notes/x.wav"));
    ASSERT_TRUE(QFile::link(outside, folder + QStringLiteral("/out.wav")));
    // Being a link is not the reason for refusal, only where it leads: this one ends at in.wav
    // inside the folder and is accepted.
    ASSERT_TRUE(QFile::link(folder + QStringLiteral("/in.wav"), folder + QStringLiteral("/alias.wav")));
    ASSERT_TRUE(QFile::link(tmp.filePath(QStringLiteral("data/notes")), folder + QStringLiteral("/dir.wav")));
    EXPECT_FALSE(meetings::confinedAudioPath(folder, QStringLiteral("out.wav")));
    EXPECT_FALSE(meetings::confinedAudioPath(folder, QStringLiteral("dir.wav")));
    EXPECT_TRUE(meetings::confinedAudioPath(folder, QStringLiteral("alias.wav")));
}

TEST_F(AudioPaths, ANewRecordingNeverTakesAnExistingName)
{
    EXPECT_EQ(meetings::newRecordingName(folder, 1700000000123), QStringLiteral("meeting_1700000000123.wav"));
    // The name has to be taken on disk before the next call moves on. The counter starts at 2 and
    // goes before the extension.
    touch(folder + QStringLiteral("/meeting_1700000000123.wav"));
    EXPECT_EQ(meetings::newRecordingName(folder, 1700000000123), QStringLiteral("meeting_1700000000123_2.wav"));
    touch(folder + QStringLiteral("/meeting_1700000000123_2.wav"));
    EXPECT_EQ(meetings::newRecordingName(folder, 1700000000123), QStringLiteral("meeting_1700000000123_3.wav"));
}

} // namespace
