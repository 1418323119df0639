// Runs the built program as a user would start it, on the offscreen platform.
#include "support/test_env.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Each test gets a fresh temporary folder as LOCALAPPDATA, so it begins with no files from an
// earlier run, while the copies started within one test share that folder.
class AppProcessTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_home.isValid()); }

    // The caller owns the process. QProcess kills a child that still runs when it is destroyed, so
    // keep the pointer for as long as the app must live. The wait covers the launch only; start-up
    // itself is followed through the files it writes.
    std::unique_ptr<QProcess> start()
    {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LOCALAPPDATA"), m_home.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::MergedChannels);
        p->start(QStringLiteral(VEXO_APP_PATH), {});
        EXPECT_TRUE(p->waitForStarted(5000));
        return p;
    }
    QString data(const char *name) const
    {
        return QDir(m_home.path()).filePath(QStringLiteral("VexoPortal/") + QString::fromLatin1(name));
    }
    QStringList traceLabels() const
    {
        QFile f(data("boot_trace.txt"));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QStringList labels;
        // A line such as "12ms @ 340ms theme ###" gives "theme": the lazy group stops before the
        // blanks and the bar of # signs. Lines of another shape are skipped.
        static const QRegularExpression line(QStringLiteral(R"(^\s*\d+ms\s+@\s*\d+ms\s+(.+?)\s*#*$)"));
        for (const QString &l : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
            const auto m = line.match(l);
            if (m.hasMatch())
                labels << m.captured(1).trimmed();
        }
        return labels;
    }

    QTemporaryDir m_home;
};

TEST_F(AppProcessTest, StartsOnceTracesItsStepsAndASecondCopyStaysOut)
{
    auto first = start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(data("boot_trace.txt")); }, 15000));
    EXPECT_TRUE(QFile::exists(QDir(m_home.path()).filePath(QStringLiteral("VexoPortal/portal.lock"))));
    EXPECT_TRUE(QFile::exists(data("vexo_portal.db")));
    EXPECT_EQ(traceLabels(), (QStringList{"db open", "theme", "money", "units", "lock", "window manager", "first frame",
                                          "reminders", "background services"}));

    // The second copy shows its window and waits for "OK"; it starts nothing.
    QFile::remove(data("boot_trace.txt"));
    auto second = start();
    // A fixed wait, because the absence of a trace cannot be polled for. The first copy's trace
    // was removed above, so a new one would show that the second copy went on starting.
    QTest::qWait(1500);
    EXPECT_EQ(second->state(), QProcess::Running);
    EXPECT_EQ(first->state(), QProcess::Running);
    EXPECT_FALSE(QFile::exists(data("boot_trace.txt")));
    second->kill();
    second->waitForFinished(5000);
    EXPECT_EQ(first->state(), QProcess::Running);

    // A lock file left by a process that died does not block the next start.
    first->kill();
    // The first process must be gone before the third looks at the lock, and kill() alone does not
    // wait for that.
    first->waitForFinished(5000);
    auto third = start();
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(data("boot_trace.txt")); }, 15000));
}

TEST_F(AppProcessTest, ADatabaseThatCannotOpenEndsInTheErrorViewAndTheLog)
{
    ASSERT_TRUE(QDir().mkpath(data("")));
    QFile db(data("vexo_portal.db"));
    ASSERT_TRUE(db.open(QIODevice::WriteOnly));
    // These bytes form no valid database. The file has to exist, since the app creates a missing
    // one, as the test above shows.
    db.write(QByteArray(4096, 'x'));
    db.close();
    auto app = start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(data("vexo-portal.log")); }, 15000));
    // The log file can exist before its line is written, and an app about to quit needs a moment
    // to do so.
    QTest::qWait(300);
    QFile log(data("vexo-portal.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("] startup: "))) << text.toStdString();
    EXPECT_EQ(app->state(), QProcess::Running); // the error view stays up
    EXPECT_FALSE(QFile::exists(data("boot_trace.txt")));
}

} // namespace
