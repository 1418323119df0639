// The first showing of the Settings page with all 17 cards over 1000 templates, 800 options in the
// vocabulary the tags card opens on, and 20 calendar feeds: from building the page to a painted
// frame that shows the loaded values on every card in view. Beside it: the same page until every
// card (the tags card's chips included) shows its values, with the longest single turn of the
// event loop meanwhile (how long input may wait), and the first frame over an empty store. The
// baseline, in the same run, is the plain reads of the same rows with raw SQLite (templates,
// tags, settings), beside the page's headless loader. Goal: the first frame under 200 ms.
#include "bench_common.h"
#include "summary_reporter.h"

#include "core/iso_time.h"
#include "core/ops/tag_ops.h"
#include "services/credential_store.h"
#include "services/gcal_service.h"
#include "ui/kit/theme.h"
#include "ui/settings/settings_data.h"
#include "ui/settings/settings_screen.h"
#include "ui/settings/tag_chips_view.h"
#include "ui/settings/tags_card.h"
#include "ui/settings/templates_card.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPixmap>

using namespace vexo;
using namespace vexo::bench;

namespace {

constexpr int kTemplates = 1000;
constexpr int kTags = 800;
constexpr int kFeeds = 20;
QString g_dbPath;
int g_chips = 0;
int g_templateRows = 0;
double g_longestTurn = 0; // ms

bool g_filled = false;

// The filled store, made once; `empty` points the store at a folder of its own with no rows.
void useStore(bool empty)
{
    if (empty) {
        useDataFolder(QStringLiteral("settings-first-show-empty"));
        blockOn(AppDb::instance().db());
        g_filled = false;
        return;
    }
    if (g_filled)
        return;
    g_filled = true;
    useDataFolder(QStringLiteral("settings-first-show"));
    AppDb::instance().runBlocking([](Sql &s) {
        Transaction tx(s);
        for (int i = 0; i < kTemplates; ++i)
            s.insert(QStringLiteral("templates"),
                     {{QStringLiteral("name"), QStringLiteral("Template %1").arg(i, 4, 10, QLatin1Char('0'))},
                      {QStringLiteral("kind"), i % 3 == 0 ? QStringLiteral("note") : QStringLiteral("todos")},
                      {QStringLiteral("body"), QStringLiteral("- one\n- two\n- three")},
                      {QStringLiteral("createdAt"), QStringLiteral("2026-12-01T08:00:00.000")}});
        for (int i = 0; i < kTags; ++i)
            s.insert(QStringLiteral("tags"), {{QStringLiteral("kind"), QStringLiteral("project_category")},
                                              {QStringLiteral("value"), QStringLiteral("option_%1").arg(i)},
                                              {QStringLiteral("label"), QStringLiteral("Option %1").arg(i)},
                                              {QStringLiteral("colorValue"), tagColorCycle().at(i % 8)},
                                              {QStringLiteral("sortOrder"), 10 + i},
                                              {QStringLiteral("builtIn"), 0}});
        tx.commit();
    });
    for (int i = 0; i < kFeeds; ++i)
        blockOn(GCalService::addCalendar(QStringLiteral("Feed %1").arg(i),
                                         QStringLiteral("https://calendar.example.org/feed-%1/basic.ics").arg(i)));
    g_dbPath = AppDb::instance().dbPath();
}

// One page, shown until the cards in view paint their loaded values, or with `whole` until every
// card has its body and the tags card its chips (then the longest turn meanwhile is noted).
QPixmap showOnce(bool whole, int *chips = nullptr, int *templateRows = nullptr)
{
    SettingsScreen page;
    page.resize(1100, 900);
    page.show();
    if (!whole) {
        // One batch of events at a time: the frame is taken as soon as the values reach the
        // cards in view, before a turn that builds the next body.
        while (!page.shownLoaded())
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        return page.grab(); // the painted frame with the loaded values
    }
    TagsCard *tags = nullptr;
    double longest = 0;
    QElapsedTimer turn;
    for (;;) {
        tags = page.findChild<TagsCard *>();
        if (page.loaded() && tags && !tags->loading())
            break;
        turn.start();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        longest = std::max(longest, turn.nsecsElapsed() / 1e6);
    }
    const QPixmap frame = page.grab();
    g_longestTurn = std::max(g_longestTurn, longest);
    if (chips)
        *chips = int(tags->chips()->tags().size());
    if (templateRows)
        *templateRows = int(page.findChild<TemplatesCard *>()->rows().size());
    return frame;
}

void firstShow(benchmark::State &state)
{
    const bool filled = state.range(0) != 0;
    useStore(!filled);
    // Untimed: the process's first page pays for fonts and glyph caches that the running app
    // has warmed long before Settings is opened.
    showOnce(true);
    for (auto _ : state) {
        const QPixmap frame = showOnce(false);
        benchmark::DoNotOptimize(frame.cacheKey());
    }
}

void wholePage(benchmark::State &state)
{
    useStore(false);
    showOnce(true);
    g_longestTurn = 0;
    for (auto _ : state) {
        const QPixmap frame = showOnce(true, &g_chips, &g_templateRows);
        benchmark::DoNotOptimize(frame.cacheKey());
    }
}

void headlessLoad(benchmark::State &state)
{
    useStore(false);
    for (auto _ : state) {
        const SettingsSnapshot s = blockOn(loadSettingsPage());
        const QList<Tag> tags = blockOn(ops::tags(AppDb::instance(), QStringLiteral("project_category")));
        benchmark::DoNotOptimize(s.templateRows.size() + tags.size());
    }
}

int drain(sqlite3 *db, const char *sql)
{
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    int n = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        for (int c = 0; c < sqlite3_column_count(st); ++c)
            benchmark::DoNotOptimize(sqlite3_column_text(st, c));
        ++n;
    }
    sqlite3_finalize(st);
    return n;
}

void rawReads(benchmark::State &state)
{
    useStore(false);
    sqlite3 *db = rawOpen(g_dbPath);
    for (auto _ : state) {
        int n = drain(db, "SELECT id, name, kind, body, createdAt FROM templates ORDER BY name COLLATE NOCASE");
        n += drain(db, "SELECT * FROM tags WHERE kind = 'project_category' ORDER BY sortOrder, label COLLATE NOCASE");
        n += drain(db, "SELECT key, value FROM settings");
        benchmark::DoNotOptimize(n);
    }
    sqlite3_close(db);
}

class FirstShowReporter : public SummaryReporter {
protected:
    void summary() override
    {
        const double page = timeOf("page/first show");
        const double whole = timeOf("page/every card");
        const double loader = timeOf("headless/load");
        const double empty = timeOf("empty/first show");
        const double raw = timeOf("raw/reads");
        if (page > 0 && raw > 0)
            std::printf("Settings first show, 17 cards, %d templates, %d tags, %d feeds: page to the first painted "
                        "frame with loaded values %.1f ms (goal < 200 ms: %s); every card built and showing its values "
                        "%.1f ms, longest event-loop turn meanwhile %.1f ms; the first frame over an empty store "
                        "%.1f ms; headless loader %.1f ms; raw SQLite reads of the same rows %.2f ms; chips shown %d, "
                        "template rows %d\n",
                        kTemplates, kTags, kFeeds, page, page < 200 ? "met" : "missed", whole, g_longestTurn, empty,
                        loader, raw, g_chips, g_templateRows);
    }
};

} // namespace

BENCHMARK(rawReads)->Name("raw/reads")->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(headlessLoad)->Name("headless/load")->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(firstShow)->Name("page/first show")->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(wholePage)->Name("page/every card")->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(firstShow)->Name("empty/first show")->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(10);

int main(int argc, char **argv)
{
    pinLocalTimeZone();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (!scratch().isValid())
        return 1;
    installVexoTheme();
    CredentialStore::setInstance(std::make_shared<MemoryCredentialStore>()); // no keyring in a benchmark
    FirstShowReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    AppDb::resetForTests();
    return 0;
}
