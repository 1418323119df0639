// Every section's loader lists the tables its load reads: a table it reads and does not list
// leaves its screen stale after a write there. One load of each, on a seeded store, with
// SQLite's authorizer recording what its statements read (core/table_recording.h).
#include "core/ops/collection_ops.h"
#include "core/ops/finance_ops.h"
#include "core/ops/project_ops.h"
#include "core/ops/recipe_ops.h"
#include "core/store_changes.h"
#include "core/table_recording.h"
#include "ui/dash_seed.h"
#include "ui/kit/loader_registration.h"
#include "ui/screen_test.h"

#include <QTest>
#include <QWidget>
#include <algorithm>
#include <memory>
#include <ostream>
#include <utility>

using namespace vexo;

namespace {

// One load's record: what its statements read and wrote.
struct Recorded {
    QStringList read;
    QStringList written;
    QString failure;
};

// A registered loader made alone and bound as its screen binds it, on a plain widget, whose loads
// the test starts and records one at a time.
struct Bound {
    QStringList declared;
    QStringList ownState;
    QList<SectionPart> parts;
    std::unique_ptr<QWidget> screen = std::make_unique<QWidget>();
    ScreenBinding *binding = nullptr;
    bool finished = false;

    explicit Bound(const AloneLoader &loader) : declared(loader.reads), ownState(loader.ownState), parts(loader.parts)
    {
        binding = loader.bind(screen.get());
        QObject::connect(binding, &ScreenBinding::loadFinished, [this] { finished = true; });
    }

    // Records the load that `start` sets off.
    Recorded load(const std::function<void()> &start)
    {
        Recorded out;
        TableRecording recording;
        finished = false;
        start();
        EXPECT_TRUE(test::waitFor([&] { return finished; }, 30000)) << "the load never finished";
        out.failure = binding->failure();
        out.read = recording.reads();
        out.written = recording.writes();
        return out;
    }
    Recorded first()
    {
        return load([this] { screen->show(); });
    }
};

// Whether a write naming `table` reloads a screen that lists `declared`; a read of the whole
// settings table is met only by "settings" itself, not by one setting's change.
bool reloadsFor(const QString &table, const QStringList &declared)
{
    if (table == QLatin1String("settings"))
        return declared.contains(table);
    return touchesTables({table}, declared);
}

struct LoaderCase {
    std::string name;
    const LoaderRegistration *registration;
};

void PrintTo(const LoaderCase &c, std::ostream *os) { *os << c.name; }

std::optional<qint64> firstId(const QString &table)
{
    return AppDb::instance().runBlocking([table](Sql &sql) -> std::optional<qint64> {
        const QVariant id = sql.scalar(QStringLiteral("SELECT MIN(id) FROM %1").arg(Sql::checkedIdentifier(table)));
        return id.isNull() ? std::nullopt : std::optional<qint64>(id.toLongLong());
    });
}

// Every loader a screen binds: each screen's .cpp registers its own (ui/kit/loader_registration.h),
// and gtest asks for the cases once main has begun, when every file's registration is made.
std::vector<LoaderCase> loaderCases()
{
    std::vector<LoaderCase> cases;
    for (const LoaderRegistration *r : LoaderRegistration::all())
        cases.push_back({r->section(), r});
    std::sort(cases.begin(), cases.end(), [](const LoaderCase &a, const LoaderCase &b) { return a.name < b.name; });
    return cases;
}

// The loader of the case made alone, on today and the first row of a table the screen shows;
// none (and a failure) when its registration gives no way to make it so.
std::optional<AloneLoader> madeAlone(const LoaderCase &c)
{
    std::optional<AloneLoader> made = c.registration->alone({Clock::current().date(), &firstId});
    if (!made)
        ADD_FAILURE() << c.name << " is registered with no way to make its loader alone: give it one";
    return made;
}

// The dashboard's week and, beside it, a row in each table the dashboard does not show.
void seedEverySection()
{
    test::seedDashboard();
    AppDb &db = AppDb::instance();
    InventoryItem item;
    item.name = QStringLiteral("Tent");
    blockOn(ops::saveInventoryItem(db, item));
    BacklogGame game;
    game.name = QStringLiteral("Outer Wilds");
    blockOn(ops::saveBacklogGame(db, game));
    MediaItem film;
    film.name = QStringLiteral("Arrival");
    blockOn(ops::saveMediaItem(db, film));
    Recipe recipe;
    recipe.title = QStringLiteral("Dal");
    blockOn(ops::saveRecipe(db, recipe));
    FinProfile profile;
    profile.name = QStringLiteral("Household");
    blockOn(ops::saveFinProfile(db, profile));
    DebtItem debt;
    debt.name = QStringLiteral("Car");
    debt.original = 1000;
    debt.remaining = 400;
    blockOn(ops::saveDebt(db, debt));
    blockOn(ops::saveTemplate(db, std::nullopt, QStringLiteral("Release"), QStringLiteral("todo"),
                              QStringLiteral("Ship it")));
    // The writes' own follow-up jobs (the data stamp) run before anything records.
    db.runBlocking([](Sql &) {});
}

} // namespace

class LoaderTables : public test::ScreenTest, public ::testing::WithParamInterface<LoaderCase> {};

TEST_P(LoaderTables, ListsEveryTableItsLoadReads)
{
    seedEverySection();
    const std::optional<AloneLoader> made = madeAlone(GetParam());
    ASSERT_TRUE(made);
    const auto b = std::make_unique<Bound>(*made);
    const Recorded r = b->first();
    EXPECT_EQ(r.failure, QString());
    EXPECT_FALSE(r.read.isEmpty()) << "the load read nothing: the recording saw none of it";
    QStringList missing;
    for (const QString &table : r.read)
        if (!reloadsFor(table, b->declared) && !b->ownState.contains(table))
            missing << table;
    EXPECT_EQ(missing.join(u' ').toStdString(), "")
        << "lists " << b->declared.join(u' ').toStdString() << "; reads " << r.read.join(u' ').toStdString();
    // A load writes at most what it lists itself (the finances keep the month's net worth as
    // they read it): a write elsewhere would reload the screens that watch it. A first load may
    // also store a setting of its own state (the Settings page keeps the pairing code it makes);
    // a setting's write is recorded as its table's.
    const bool ownsSettings = std::any_of(b->ownState.cbegin(), b->ownState.cend(),
                                          [](const QString &t) { return t.startsWith(QLatin1String("settings/")); });
    QStringList writtenElsewhere;
    for (const QString &table : r.written)
        if (!reloadsFor(table, b->declared) && !(ownsSettings && table == QLatin1String("settings")))
            writtenElsewhere << table;
    EXPECT_EQ(writtenElsewhere.join(u' ').toStdString(), "");
    if (!r.written.isEmpty())
        std::printf("[ info ] %s writes while it loads: %s\n", GetParam().name.c_str(),
                    qPrintable(r.written.join(u' ')));
    // and writes it once: a load whose own write reloads it must come to rest.
    const Recorded again = b->load([&] { b->binding->reloadNow(); });
    EXPECT_EQ(again.written.join(u' ').toStdString(), "");
    // Listed and not read on this load: a part this seed leaves out, or a list wider than it
    // needs; shown, not failed.
    QStringList unread;
    for (const QString &table : b->declared + b->ownState)
        if (table != kWholeStoreWrites &&
            std::none_of(r.read.cbegin(), r.read.cend(), [&](const QString &t) { return touchesTables({t}, {table}); }))
            unread << table;
    if (!unread.isEmpty())
        std::printf("[ info ] %s lists tables this load did not read: %s\n", GetParam().name.c_str(),
                    qPrintable(unread.join(u' ')));
}

// After a write to a table it lists and reads on every load (not only on the first, as a screen's
// own sort), the screen loads and reads that table again: a loader that reads only the parts a
// write touched must map the table to the part that reads it. A write to a table it does not
// list loads nothing.
TEST_P(LoaderTables, AWriteToATableItReadsLoadsItAgainAndAnUnrelatedWriteLoadsNothing)
{
    seedEverySection();
    const std::optional<AloneLoader> made = madeAlone(GetParam());
    ASSERT_TRUE(made);
    const auto b = std::make_unique<Bound>(*made);
    b->first();
    const Recorded full = b->load([&] { b->binding->reloadNow(); });
    for (const QString &table : full.read) {
        if (!reloadsFor(table, b->declared))
            continue; // own state, or the Settings page's: checked above
        SCOPED_TRACE(table.toStdString());
        const Recorded after = b->load([&] { AppDb::instance()._announce({table}); });
        EXPECT_TRUE(std::any_of(after.read.cbegin(), after.read.cend(),
                                [&](const QString &t) { return touchesTables({t}, {table}); }))
            << "read after the write: " << after.read.join(u' ').toStdString();
    }
    const int loads = b->binding->live()->loads();
    AppDb::instance()._announce({QStringLiteral("no_section_reads_this")});
    QTest::qWait(60);
    EXPECT_EQ(b->binding->live()->loads(), loads);
}

// A loader made of parts reads again, after a write, only the parts whose tables the write
// touched: each part must list every table its own reads read, or a write there leaves that part
// stale. After a write to each listed table, what the load reads is held against the tables of
// the parts that write touched; a read outside them is a part that lists too little (or one
// read again that the write did not touch).
TEST_P(LoaderTables, EachPartListsTheTablesItsOwnReadsRead)
{
    seedEverySection();
    const std::optional<AloneLoader> made = madeAlone(GetParam());
    ASSERT_TRUE(made);
    if (made->parts.isEmpty())
        return; // one load of everything: held to its list above
    const auto b = std::make_unique<Bound>(*made);
    b->first();
    for (const SectionPart &part : b->parts) {
        for (const QString &table : part.tables) {
            SCOPED_TRACE((part.name + u' ' + table).toStdString());
            QStringList listed;
            for (const SectionPart &p : b->parts)
                if (touchesTables({table}, p.tables))
                    listed << p.tables;
            const Recorded after = b->load([&] { AppDb::instance()._announce({table}); });
            EXPECT_EQ(after.failure, QString());
            QStringList unlisted;
            for (const QString &t : after.read)
                if (!reloadsFor(t, listed))
                    unlisted << t;
            EXPECT_EQ(unlisted.join(u' ').toStdString(), "")
                << "the parts it touched list " << listed.join(u' ').toStdString();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EverySection, LoaderTables, ::testing::ValuesIn(loaderCases()),
                         [](const ::testing::TestParamInfo<LoaderCase> &info) { return info.param.name; });
