#include "support/test_env.h"

#include "core/settings/registry.h"
#include "core/testing/fail_next_write.h"

#include <QDir>

namespace vexo::test {

void StoreTest::SetUp()
{
    m_tmp = std::make_unique<QTemporaryDir>();
    ASSERT_TRUE(m_tmp->isValid());
    qputenv("LOCALAPPDATA", m_tmp->path().toLocal8Bit());
    AppDb::resetForTests();
    settings::forgetUnregisteredKeys();
}

void StoreTest::TearDown()
{
    // Every key the code read or wrote during the test is in the settings registry.
    const QStringList strays = settings::unregisteredKeysSeen();
    EXPECT_TRUE(strays.isEmpty()) << "setting keys outside the registry: " << strays.join(u' ').toStdString();
    settings::forgetUnregisteredKeys();
    // A failure a test armed and never used must not fall on the next test's write.
    faults::clearWriteFailure();
    AppDb::resetForTests();
    Clock::set(nullptr);
    m_tmp.reset();
}

QString StoreTest::dataDir() const { return QDir(m_tmp->path()).filePath(QStringLiteral("VexoPortal")); }

void StoreTest::reopen() { AppDb::resetForTests(); }

std::shared_ptr<FixedClock> StoreTest::fixClock(const QDateTime &at)
{
    auto c = std::make_shared<FixedClock>(at);
    Clock::set(c);
    return c;
}

QString fixturePath(const QString &relative) { return QDir(QStringLiteral(VEXO_FIXTURES_DIR)).filePath(relative); }

void failNextWriteWhenIdle(const QString &message, int code, int after)
{
    AppDb::instance().runBlocking([](Sql &) {}); // the worker runs its queue in order
    faults::failNextWrite(message, code, after);
}

} // namespace vexo::test
