// Test helpers: every test that touches the store gets its own empty data folder.
#pragma once

#include "core/app_db.h"
#include "core/async.h"
#include "core/clock.h"
#include "core/settings/setting_store.h"
#include "core/store_changes.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace vexo::test {

// Points LOCALAPPDATA at a fresh folder and resets the store; restores the clock afterwards.
class StoreTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    AppDb &store() { return AppDb::instance(); }
    QString dataDir() const;
    // Runs SQL on the store's worker and waits. A test's own rows are no data change of the
    // user's: the data stamp stays.
    template <typename F>
    auto sql(F fn)
    {
        return store().runBlocking([fn = std::move(fn)](Sql &s) mutable {
            keepDataStamp();
            return fn(s);
        });
    }
    // Starts afresh on the same folder, as a new process would.
    void reopen();
    // Fixes the clock at a moment (local time) for the rest of the test.
    std::shared_ptr<FixedClock> fixClock(const QDateTime &at);

    std::unique_ptr<QTemporaryDir> m_tmp;
};

QString fixturePath(const QString &relative);

// Makes the next write the store runs fail with `message`, once what is already queued on its
// worker has run: a write queued before (the data stamp that follows every save, whose failure
// is not reported) would otherwise take the failure meant for the write under test.
// With `after`, that many writes run first.
void failNextWriteWhenIdle(const QString &message, int code = 0, int after = 0);

// What a failing task threw, waited for; empty when it succeeded.
template <typename T>
QString errorOf(QCoro::Task<T> task)
{
    try {
        blockOn(std::move(task));
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
    return {};
}

// A setting's stored text (none when no row holds one), and a stored text put in place as this
// program, another device or an older version wrote it: for tests of what a handle reads and
// writes. Everything else goes through the handle's typed calls.
template <settings::Handle H>
std::optional<QString> storedText(const H &h)
{
    return blockOn(settings::storedText(h));
}
template <settings::Handle H>
void storeText(const H &h, const QString &text)
{
    blockOn(settings::storeText(h, text));
}
// The same by key, for tests that go over many keys' rows at once; the store still classes the
// key by the registry.
inline void storeText(const QString &key, const QString &text)
{
    test::storeText(settings::Member<QString>{key, nullptr, settings::Scope::Synced}, text);
}
template <settings::Handle H>
typename H::Value readSetting(const H &h)
{
    return blockOn(settings::get(h));
}
template <settings::Handle H>
void writeSetting(const H &h, typename H::Value value)
{
    blockOn(settings::set(h, std::move(value)));
}

} // namespace vexo::test
