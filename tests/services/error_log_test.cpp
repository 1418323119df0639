// The error log's entry format, size rule and reading back, and the start-up trace's report.
#include "core/iso_time.h"
#include "services/boot_trace.h"
#include "services/error_log.h"
#include "support/test_env.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <memory>

using namespace vexo;
using vexo::test::StoreTest;

namespace {
// A file that cannot be opened reads as an empty string, so a missing log shows up as a failed
// comparison.
QString readAll(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QString::fromUtf8(f.readAll());
}
// The folder is made first, because a test may write here before anything has created the data
// folder. WriteOnly truncates, and the QFile's destructor closes the file, so the bytes are there
// when the log opens it.
void writeAll(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
}
} // namespace

class ErrorLogTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        // ErrorLog is one instance for the whole process; without the reset, state left by an
        // earlier test would reach this one.
        ErrorLog::instance().resetForTests();
        fixClock(at);
    }
    ErrorLog &log() { return ErrorLog::instance(); }
    QString path() { return log().file(); }
    QString head(const QString &tag, const QString &message) const
    {
        return QLatin1Char('[') + localIso(at) + QStringLiteral("] ") + tag + QStringLiteral(": ") + message +
               QLatin1Char('\n');
    }

    const QDateTime at{QDate(2026, 1, 2), QTime(3, 4, 5, 6)};
};

TEST_F(ErrorLogTest, EntryIsAHeadLineAndUpToTwelveStackLines)
{
    EXPECT_EQ(path(), QDir(dataDir()).filePath(QStringLiteral("vexo-portal.log")));
    log().write(QStringLiteral("startup"), QStringLiteral("no stack"));
    EXPECT_EQ(readAll(path()), head(QStringLiteral("startup"), QStringLiteral("no stack")));

    QStringList twenty;
    for (int i = 1; i <= 20; ++i)
        twenty << QStringLiteral("frame %1").arg(i);
    log().clear();
    log().write(QStringLiteral("uncaught"), QStringLiteral("deep"), twenty.join(u'\n'));
    QString want = head(QStringLiteral("uncaught"), QStringLiteral("deep"));
    for (int i = 1; i <= 12; ++i)
        want += QStringLiteral("    frame %1\n").arg(i);
    EXPECT_EQ(readAll(path()), want);

    // Blank lines count towards the twelve but are not written; kept lines are not trimmed.
    log().clear();
    // Thirteen lines: the first twelve are a, one with a single space, an empty one, b and 5 to
    // 12. Without the two blank ones ten are written, and 13 is past the count.
    log().write(QStringLiteral("qt"), QStringLiteral("m"),
                QStringLiteral("a\n \n\nb  \n5\n6\n7\n8\n9\n10\n11\n12\n13"));
    EXPECT_EQ(readAll(path()),
              head(QStringLiteral("qt"), QStringLiteral("m")) +
                  QStringLiteral("    a\n    b  \n    5\n    6\n    7\n    8\n    9\n    10\n    11\n    12\n"));
}

TEST_F(ErrorLogTest, CutToItsSecondHalfOnlyWhenLargerThanTheLimit)
{
    const QString entry = head(QStringLiteral("t"), QStringLiteral("m"));
    // At the limit: kept whole.
    QByteArray atLimit(ErrorLog::kMaxBytes, 'a');
    // Exactly kMaxBytes is not yet too large, so the size test has to be greater-than; the new
    // entry then takes the file past the limit.
    writeAll(path(), atLimit);
    log().write(QStringLiteral("t"), QStringLiteral("m"));
    EXPECT_EQ(readAll(path()), QString::fromLatin1(atLimit) + entry);

    // One byte more: the second half of its characters, then the entry.
    QByteArray over = QByteArray(131073, 'a') + QByteArray(131072, 'b');
    // 131073 + 131072 bytes, one more than the limit. 262145 / 2 is 131072 in whole numbers, the
    // index of the last a, so 131073 characters stay: that a and the b's.
    ASSERT_EQ(over.size(), 262145);
    writeAll(path(), over);
    log().write(QStringLiteral("t"), QStringLiteral("m"));
    const QString text = readAll(path());
    EXPECT_EQ(text, QString::fromLatin1(over.mid(262145 / 2)) + entry);
    EXPECT_TRUE(text.startsWith(QStringLiteral("ab"))); // the cut falls at character 131072
}

TEST_F(ErrorLogTest, RecentShowsTheLastEightyLines)
{
    EXPECT_EQ(log().recent(), QStringLiteral("(nothing logged \u2014 no errors recorded)"));
    QStringList lines;
    for (int i = 1; i <= 100; ++i)
        lines << QStringLiteral("line %1").arg(i);
    writeAll(path(), (lines.join(u'\n') + u'\n').toUtf8());
    EXPECT_EQ(log().recent(), lines.mid(20).join(u'\n'));
    log().clear();
    EXPECT_FALSE(QFile::exists(path()));
}

TEST_F(ErrorLogTest, DiagnosticsEndWithTheRecentLog)
{
    log().write(QStringLiteral("startup"), QStringLiteral("boom"));
    const QString text = blockOn(log().diagnostics());
    const QStringList lines = text.split(u'\n');
    ASSERT_GE(lines.size(), 9);
    EXPECT_EQ(lines[0], QStringLiteral("VeXo Portal diagnostics"));
    EXPECT_EQ(lines[1], QStringLiteral("generated: ") + localIso(at));
    EXPECT_EQ(lines[4], QStringLiteral("data dir: ") + dataDir());
    EXPECT_EQ(lines[5], QStringLiteral("database version: 44"));
    EXPECT_EQ(lines[6], QString());
    EXPECT_EQ(lines[7], QStringLiteral("--- recent log ---"));
    EXPECT_TRUE(text.endsWith(log().recent()));
}

namespace {
// A Qt message handler is a plain function pointer and cannot capture, so the count is kept in a
// global.
int g_toolkitReports = 0;
void countingHandler(QtMsgType, const QMessageLogContext &, const QString &) { ++g_toolkitReports; }
} // namespace

TEST_F(ErrorLogTest, InstallingTwiceChainsOnce)
{
    // The counting handler goes in first so that install() finds it as the earlier one. If the
    // second install() took the log's own handler for the earlier one, a message would be written
    // twice or go round in circles. The handler is process-wide, hence the restoring at the end.
    QtMessageHandler before = qInstallMessageHandler(countingHandler);
    log().install();
    log().install();
    qCritical("render failed");
    EXPECT_EQ(g_toolkitReports, 1); // the earlier handler still hears it, once
    const QString text = readAll(path());
    EXPECT_EQ(text.count(QStringLiteral("] qt: render failed\n")), 1);
    qInstallMessageHandler(before);
}

TEST(BootTraceTest, SpanLineFormat)
{
    // Both numbers are right-aligned to six places and the label is padded to 28; longer values
    // widen their column instead of being cut. The bars fit one # per full 100 ms with a limit of
    // 60: 123 gives one, 99 none, 6200 sixty rather than 62.
    EXPECT_EQ(BootTrace::spanLine({QStringLiteral("db open"), 123, 123}),
              QStringLiteral("   123ms  @   123ms  db open                      #"));
    const QString long30 = QString(30, u'x');
    const QString line = BootTrace::spanLine({long30, 6200, 1234567});
    EXPECT_EQ(line, QStringLiteral("  6200ms  @1234567ms  ") + long30 + u' ' + QString(60, u'#'));
    EXPECT_TRUE(BootTrace::spanLine({QStringLiteral("x"), 99, 99}).endsWith(QStringLiteral("x") + QString(28, u' ')));
}

TEST(BootTraceTest, StepRecordsAlsoWhenTheBodyThrows)
{
    BootTrace::resetForTests();
    BootTrace::mark(QStringLiteral("theme"));
    auto failing = []() -> QCoro::Task<int> {
        // The co_return that is not reached makes this lambda a coroutine. Without it the
        // exception would come from the call itself, before step() had a task to await.
        throw std::runtime_error("no");
        co_return 1;
    };
    EXPECT_THROW(blockOn(BootTrace::step(QStringLiteral("db open"), failing())), std::runtime_error);
    auto ok = []() -> QCoro::Task<int> { co_return 7; };
    EXPECT_EQ(blockOn(BootTrace::step(QStringLiteral("money"), ok())), 7);
    const auto &spans = BootTrace::spans();
    ASSERT_EQ(spans.size(), 3);
    EXPECT_EQ(spans[1].label, QStringLiteral("db open"));
    const QString report = BootTrace::report();
    EXPECT_TRUE(report.startsWith(QStringLiteral("=== boot trace ===\n")));
    // The heading, three spans and the total; the span of the step that threw is among the three.
    EXPECT_EQ(report.count(u'\n'), 1 + 3 + 1);
    EXPECT_TRUE(report.contains(QRegularExpression(QStringLiteral("\ntotal: \\d+ms\n$"))));
}

TEST_F(ErrorLogTest, TraceFileHoldsTheTimeAndTheReport)
{
    BootTrace::resetForTests();
    BootTrace::mark(QStringLiteral("first frame"));
    QDir().mkpath(dataDir()); // made by the database open in a real start
    BootTrace::flush();
    const QString text = readAll(QDir(dataDir()).filePath(QStringLiteral("boot_trace.txt")));
    EXPECT_TRUE(text.startsWith(localIso(at) + QStringLiteral("\n=== boot trace ===\n"))) << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral("ms\n\n")));
}

TEST_F(ErrorLogTest, WorkHeldForTheStartRunsAfterTheTraceIsWritten)
{
    BootTrace::resetForTests();
    QObject context;
    int ran = 0;
    BootTrace::afterStart(&context, [&ran] { ++ran; }); // no start under way: at once
    EXPECT_EQ(ran, 1);

    BootTrace::holdUntilStarted();
    const QString trace = QDir(dataDir()).filePath(QStringLiteral("boot_trace.txt"));
    bool traceThere = false;
    BootTrace::afterStart(&context, [&] {
        ++ran;
        traceThere = QFile::exists(trace);
    });
    auto gone = std::make_unique<QObject>();
    // Adds 100 rather than 1, so that a run of it could not be mistaken for the other callback.
    BootTrace::afterStart(gone.get(), [&ran] { ran += 100; });
    gone.reset();
    // The event loop gets a turn here to show that the work is truly held, not just posted: ran
    // stays at 1 until flush() releases it.
    QCoreApplication::processEvents();
    EXPECT_EQ(ran, 1);

    QDir().mkpath(dataDir());
    BootTrace::flush();
    EXPECT_EQ(ran, 1); // queued, not run inside the flush
    QCoreApplication::processEvents();
    EXPECT_EQ(ran, 2); // the deleted context's work is dropped
    EXPECT_TRUE(traceThere);
    BootTrace::afterStart(&context, [&ran] { ++ran; }); // the start is over: at once again
    EXPECT_EQ(ran, 3);
}
