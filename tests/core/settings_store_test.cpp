// Settings, the two change counters and the throttled data_rev stamp.
#include "core/iso_time.h"
#include "core/settings/registry.h"
#include "core/store_changes.h"
#include "support/test_env.h"

using namespace vexo;
using vexo::test::StoreTest;

class Settings : public StoreTest {
protected:
    // These tests try the store's calls with keys of their own, which no program code uses.
    void TearDown() override
    {
        settings::forgetUnregisteredKeys();
        StoreTest::TearDown();
    }
    std::optional<QString> get(const QString &key) { return blockOn(store().getSetting(key)); }
    void set(const QString &key, const QString &value) { blockOn(store().setSetting(key, value)); }
    // Read after the queued data_rev write: the worker runs jobs in issue order.
    std::optional<QString> dataRev() { return get(QStringLiteral("data_rev")); }

    const QDateTime t0{QDate(2026, 3, 1), QTime(9, 0)};
};

TEST_F(Settings, MissingEmptyAndNullValues)
{
    EXPECT_FALSE(get(QStringLiteral("never")).has_value());
    set(QStringLiteral("k"), QString());
    EXPECT_EQ(get(QStringLiteral("k")), QString());
    set(QStringLiteral("k"), QStringLiteral("v"));
    EXPECT_EQ(get(QStringLiteral("k")), QStringLiteral("v"));
    // A null value (another device's, or an import's) reads as no value.
    sql([](Sql &s) { s.exec(QStringLiteral("INSERT OR REPLACE INTO settings (key, value) VALUES ('n', NULL)")); });
    EXPECT_FALSE(get(QStringLiteral("n")).has_value());
}

TEST_F(Settings, DeviceLocalWritesAdvanceOnlyTheWriteCounter)
{
    fixClock(t0);
    for (const char *key : {"theme_mode", "intro_projects", "data_rev", "game_scan_dirs"}) {
        const int changed = store().changed.value(), data = store().dataChanged.value();
        set(QString::fromLatin1(key), QStringLiteral("x"));
        EXPECT_EQ(store().changed.value(), changed + 1) << key;
        EXPECT_EQ(store().dataChanged.value(), data) << key;
    }
    EXPECT_EQ(dataRev(), QStringLiteral("x")); // only the direct write above, never a stamp

    set(QStringLiteral("currency"), QStringLiteral("USD"));
    EXPECT_EQ(store().dataChanged.value(), 1);
    EXPECT_EQ(dataRev(), localIso(t0));
}

TEST_F(Settings, DataStampAtMostEveryTwoSeconds)
{
    auto clock = fixClock(t0);
    int heard = 0;
    QObject::connect(&store().dataChanged, &ObservableInt::valueChanged, [&heard] { ++heard; });

    set(QStringLiteral("currency"), QStringLiteral("EUR")); // the first data write always stamps
    EXPECT_EQ(dataRev(), localIso(t0));
    clock->advanceMs(500);
    set(QStringLiteral("currency"), QStringLiteral("USD"));
    clock->setNow(t0.addMSecs(1999)); // 1.999 s counts as one whole second
    store()._announce({QStringLiteral("todos")});
    EXPECT_EQ(dataRev(), localIso(t0));
    clock->setNow(t0.addMSecs(2500));
    set(QStringLiteral("currency"), QStringLiteral("GBP"));
    EXPECT_EQ(dataRev(), localIso(t0.addMSecs(2500)));
    EXPECT_EQ(heard, 4);
    EXPECT_EQ(store().changed.value(), 4);
}

TEST_F(Settings, EveryWriteRestampsTheRow)
{
    set(QStringLiteral("k"), QStringLiteral("1"));
    sql([](Sql &s) {
        s.exec(QStringLiteral("UPDATE settings SET updatedAt='2000-01-01T00:00:00.000' WHERE key='k'"));
    });
    set(QStringLiteral("k"), QStringLiteral("2"));
    const QString stamp =
        sql([](Sql &s) { return s.scalar(QStringLiteral("SELECT updatedAt FROM settings WHERE key='k'")).toString(); });
    EXPECT_NE(stamp, QStringLiteral("2000-01-01T00:00:00.000"));
}

TEST_F(Settings, PrefixMatchesLikeSql)
{
    EXPECT_TRUE(blockOn(store().settingsWithPrefix(QStringLiteral("store_stats_"))).isEmpty());
    sql([](Sql &s) {
        s.execScript(QStringLiteral("INSERT INTO settings (key, value) VALUES ('store_stats_a', '1'), "
                                    "('STORE_STATS_b', '2'), ('storeXstatsYc', '3'), ('store_stats_null', NULL), "
                                    "('other', '4'), ('xstore_stats_d', '5')"));
    });
    const auto got = blockOn(store().settingsWithPrefix(QStringLiteral("store_stats_")));
    const QMap<QString, QString> want = {
        {QStringLiteral("store_stats_a"), QStringLiteral("1")},
        {QStringLiteral("STORE_STATS_b"), QStringLiteral("2")}, // letters match in any case
        {QStringLiteral("storeXstatsYc"), QStringLiteral("3")}, // "_" matches any one character
        {QStringLiteral("store_stats_null"), QString()},        // null reads as empty text
    };
    EXPECT_EQ(got, want);
}
