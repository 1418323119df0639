// The search palette with 100k records spread over its sources: opening it (one query's hits
// read through the store, the dialog built and shown) and one keystroke until its hits are
// shown, beside every source's rows stepped through the raw SQLite C API in this process.
#include "core/app_db.h"
#include "core/async.h"
#include "core/iso_time.h"
#include "core/ops/search_ops.h"
#include "core/ops/todo_ops.h"
#include "summary_reporter.h"
#include "ui/shell/search_palette.h"

#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <sqlite3.h>
#include <string>
#include <vector>

using namespace vexo;

namespace {

// Measures how long the search dialog takes to open and to answer a changed query, against bare
// SQLite reads. One table of sources drives both the filling and part of the raw statements, so
// the two sides work on the same rows. The dialogs hang on a single shared parent window, made on
// first use and deleted by main once the runs are over. The opening benchmark builds a new dialog
// each pass, while the keystroke benchmark keeps one dialog and alternates its text. The reporter
// finally sets the times against their goals.
constexpr int kPerTable = 6250; // 16 tables of it: 100k records, and the journal's 400 days

struct Source {
    const char *table;
    // The generated words go into this column; fill() binds nothing else for the table.
    const char *titleCol;
    const char *extraCols; // fixed values the table needs besides its title
    const char *extraValues;
    // A null pointer makes rawQueries() ask for the to-do statement at run time instead of using a
    // fixed text.
    const char *read; // what the store's read runs (to-dos: ops::openTodosQuery)
    bool opensEditor = false;
};

const std::vector<Source> &sources()
{
    static const std::vector<Source> s{
        {"projects", "name", "", "", "SELECT * FROM projects ORDER BY sortOrder, name"},
        {"todos", "title", ", createdAt", ", '2026-01-01T09:00:00.000'", nullptr, true},
        {"notes", "text", ", updatedAt", ", '2026-01-01T09:00:00.000'",
         "SELECT id, text, projectId, pinned, folder, images, updatedAt FROM notes WHERE projectId IS NULL "
         "ORDER BY pinned DESC, updatedAt DESC",
         true},
        {"launchers", "name", ", target", ", '/usr/bin/true'", "SELECT * FROM launchers ORDER BY name"},
        {"backlog", "name", "", "", "SELECT * FROM backlog ORDER BY name COLLATE NOCASE"},
        {"media", "name", "", "", "SELECT * FROM media ORDER BY name COLLATE NOCASE"},
        {"inventory", "name", "", "", "SELECT * FROM inventory ORDER BY name COLLATE NOCASE"},
        {"subscriptions", "name", "", "", "SELECT * FROM subscriptions ORDER BY name COLLATE NOCASE"},
        {"events", "title", ", startAt", ", '2026-02-01T10:00:00.000'",
         "SELECT id, title, tag, startAt, endAt, allDay, booked, location, notes, tickets, createdAt, linkedUid "
         "FROM events ORDER BY startAt",
         true},
        {"reminders", "title", ", remindAt", ", '2026-02-01T10:00:00.000'",
         "SELECT id, title, projectId, remindAt, notifiedAt, done, createdAt, repeat, interval, repeatUnit FROM "
         "reminders "
         "WHERE done = 0 AND projectId IS NULL ORDER BY remindAt",
         true},
        {"fin_entries", "title", "", "", "SELECT * FROM fin_entries ORDER BY date DESC"},
        {"goals", "title", "", "", "SELECT * FROM goals ORDER BY sortOrder, id"},
        {"books", "title", "", "", "SELECT * FROM books ORDER BY title"},
        {"habits", "name", "", "", "SELECT * FROM habits ORDER BY id"},
        {"recipes", "title", "", "", "SELECT * FROM recipes ORDER BY favorite DESC, title"},
        {"debts", "name", "", "", "SELECT * FROM debts ORDER BY remaining DESC"},
    };
    return s;
}

// fill() picks words with a literal modulus of 16, so a word added or removed here needs the same
// change there.
const char *const kWords[] = {"alpha",  "garden", "travel", "budget", "coffee", "project", "winter", "launch",
                              "review", "paint",  "guitar", "market", "rocket", "summer",  "window", "letter"};

void fill()
{
    AppDb::instance().runBlocking([](Sql &sql) {
        Transaction tx(sql);
        for (const Source &s : sources()) {
            Stmt st = sql.prepare(QStringLiteral("INSERT INTO %1 (%2%3) VALUES (?%4)")
                                      .arg(QString::fromLatin1(s.table), QString::fromLatin1(s.titleCol),
                                           QString::fromLatin1(s.extraCols), QString::fromLatin1(s.extraValues)));
            for (int i = 0; i < kPerTable; ++i) {
                // The first word changes with each row and the second every 16 rows, so a pair of
                // words returns after 256 rows. Row 28 of projects reads "rocket garden projects
                // item 28", one of the titles that "rocket g" finds. The first arg call fills
                // three places and the second fills the number.
                st.bind(1, QStringLiteral("%1 %2 %3 item %4")
                               .arg(QString::fromLatin1(kWords[i % 16]), QString::fromLatin1(kWords[(i / 16) % 16]),
                                    QString::fromLatin1(s.table))
                               .arg(i));
                st.run();
                sqlite3_reset(st.handle());
            }
        }
        Stmt j = sql.prepare(QStringLiteral("INSERT INTO journal (day, text) VALUES (?, ?)"));
        for (int i = 0; i < SearchIndex::kJournalEntries; ++i) {
            // One day per entry from the start date on, so no day key occurs twice.
            j.bind(1, dayKey(QDate(2025, 1, 1).addDays(i)));
            // Stepping by 7 through 16 words visits each of them before repeating, and so varies
            // the pairs: entry 12 reads "A day of rocket and coffee".
            j.bind(2, QStringLiteral("A day of %1 and %2")
                          .arg(QString::fromLatin1(kWords[i % 16]), QString::fromLatin1(kWords[(i * 7) % 16])));
            j.run();
            sqlite3_reset(j.handle());
        }
        tx.commit();
    });
}

// Every column of every row copied out, as a record read would.
size_t rawRead(sqlite3 *db, const std::string &query)
{
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db, query.c_str(), int(query.size()), &st, nullptr);
    size_t rows = 0;
    // Holds all the rows until the query is done, so the time includes the memory a full result
    // needs, not just the stepping.
    std::vector<std::vector<std::string>> out;
    // Known as soon as the statement is prepared, so it is right even for a table without rows.
    const int n = sqlite3_column_count(st);
    while (sqlite3_step(st) == SQLITE_ROW) {
        std::vector<std::string> row(static_cast<size_t>(n));
        for (int c = 0; c < n; ++c) {
            // Integers are formatted here and everything else goes through SQLite's text
            // conversion, so a floating-point price also arrives as text. NULL yields a null
            // pointer, takes neither branch and leaves the string empty.
            if (sqlite3_column_type(st, c) == SQLITE_INTEGER) {
                row[size_t(c)] = std::to_string(sqlite3_column_int64(st, c));
            } else if (auto p = reinterpret_cast<const char *>(sqlite3_column_text(st, c))) {
                row[size_t(c)].assign(p, size_t(sqlite3_column_bytes(st, c)));
            }
        }
        out.push_back(std::move(row));
        ++rows;
    }
    sqlite3_finalize(st);
    benchmark::DoNotOptimize(out.data());
    return rows;
}

// The statements the palette's opening runs: whole rows for the four sources whose hits open an
// editor, titles for the others.
std::vector<std::string> rawQueries()
{
    std::vector<std::string> q;
    for (const Source &s : sources())
        if (s.opensEditor)
            q.push_back(s.read ? std::string(s.read)
                               : ops::detail::openTodosQuery(false, QStringLiteral("manual")).toStdString());
    using ops::detail::TitleTable;
    // Walks the enumerators by number, which relies on projects being the first, journal the last
    // and no gap lying between them.
    for (int i = int(TitleTable::projects); i <= int(TitleTable::journal); ++i) {
        const ops::detail::TitleQuery &t = ops::detail::titleQuery(TitleTable(i));
        // The condition brings its own keyword and leading space, so a table without one gets no
        // stray WHERE. The format below therefore has no space between the table and this part.
        const QString where = t.where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + t.where;
        q.push_back(
            QStringLiteral("SELECT %1 FROM %2%3 ORDER BY %4").arg(t.columns, t.table, where, t.order).toStdString());
    }
    return q;
}

QWidget *shellWindow()
{
    // Built on the first call rather than at program start, because a QWidget may be created only
    // once the QApplication exists. main deletes the window at the end, and a later call would
    // return the stale pointer.
    static QWidget *w = [] {
        auto *win = new QWidget;
        win->resize(1280, 800);
        win->show();
        return win;
    }();
    return w;
}

void BM_PaletteOpen(benchmark::State &state)
{
    qsizetype hits = 0;
    for (auto _ : state) {
        // These hits serve only for the counter and the timing. The dialog below is not given them
        // but gets its own finder, and both steps fall within the measured time.
        SearchHits gathered = blockOn(SearchIndex::gather(QStringLiteral("rocket")));
        hits = gathered.size();
        auto *p = new SearchPalette(
            SearchPalette::storeFinder(), [](PortalSection) {}, shellWindow());
        // open() returns without waiting for the dialog to close, so it is the event processing
        // after it that lets the dialog be shown and painted.
        p->open();
        QCoreApplication::processEvents();
        // Tearing the dialog down is no part of opening it. The events left over from the deletion
        // are also handled while the clock stands still, so they do not burden the next pass.
        state.PauseTiming();
        delete p;
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["hits"] = double(hits);
}

void BM_RawReads(benchmark::State &state)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(AppDb::instance().dbPath().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    const auto queries = rawQueries();
    size_t rows = 0;
    for (auto _ : state) {
        // Starts again at zero each pass, so the counter reports the rows of a single pass and not
        // the sum over all of them.
        rows = 0;
        for (const std::string &q : queries)
            rows += rawRead(db, q);
    }
    sqlite3_close(db);
    state.counters["rows"] = double(rows);
}

// One keystroke: the query grows by a letter (or shrinks back), the list is refiltered and
// repainted. "rocket g" matches a few hundred titles; "zq" matches none and scans everything.
void BM_PaletteKeystroke(benchmark::State &state)
{
    const bool rare = state.range(0) == 1;
    const QString a = rare ? QStringLiteral("z") : QStringLiteral("rocket ");
    const QString b = rare ? QStringLiteral("zq") : QStringLiteral("rocket g");
    // A single dialog serves all passes, so building it is not timed. It is destroyed at the end
    // of the function, before its parent window.
    SearchPalette p(
        SearchPalette::storeFinder(), [](PortalSection) {}, shellWindow());
    p.open();
    const auto type = [&p](const QString &text) {
        p.field()->setText(text);
        // Waits until the search has ended, so a pass covers the whole answer and not just the
        // change of text. WaitForMoreEvents sleeps until something arrives instead of spinning.
        while (p.searching())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    };
    // Puts the shorter text in place first, so the first timed pass is already a real change from
    // a to b.
    type(a);
    bool grow = true;
    for (auto _ : state) {
        // Alternating is needed because a line edit reports no change when it is set to the text
        // it already holds. The mean time therefore covers growing and shrinking in about equal
        // parts.
        type(grow ? b : a);
        grow = !grow;
    }
    // Belongs to the text typed last: b after an odd number of passes, a after an even one.
    state.counters["shown"] = double(p.shownCount());
    state.SetLabel(rare ? "no match (full scan)" : "common prefix");
}

BENCHMARK(BM_PaletteOpen)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_RawReads)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_PaletteKeystroke)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

class PaletteReporter : public bench::SummaryReporter {
protected:
    void summary() override
    {
        const double open = timeOf("BM_PaletteOpen"), raw = timeOf("BM_RawReads");
        // A run left out by a filter has no time to compare, so the line is printed only when both
        // values are above zero, which also protects the division.
        if (open > 0 && raw > 0)
            std::printf("palette open: %.1f ms (goal <= 150 ms); raw SQLite reads of the same statements: %.1f ms; "
                        "ratio %.2fx\n",
                        open, raw, open / raw);
        for (const char *arg : {"0", "1"}) {
            const double key = timeOf(std::string("BM_PaletteKeystroke/") + arg);
            if (key > 0)
                std::printf("palette keystroke (%s): %.2f ms (goal <= 30 ms)\n",
                            arg[0] == '0' ? "common prefix" : "no match, full scan", key);
        }
    }
};

} // namespace

int main(int argc, char **argv)
{
    pinLocalTimeZone(); // as the app does at start-up
    // Lets the benchmark run without a display, yet keeps a platform the caller has chosen. It has
    // to come before the QApplication, which reads the variable when it is constructed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    qputenv("LOCALAPPDATA", dir.path().toLocal8Bit());
    AppDb::resetForTests();
    fill();
    benchmark::Initialize(&argc, argv);
    PaletteReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // The window has no parent to free it and must go while the QApplication still exists.
    delete shellWindow();
    // Comes before the end of main, where dir removes the directory it created.
    AppDb::resetForTests();
    return 0;
}
