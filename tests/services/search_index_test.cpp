/*
 * Checks the two halves of search: gathering titles from the store and ranking them against a
 * query. The ranking tests build their hits in memory, while the gathering tests first fill a test
 * store, then wait for SearchIndex::gather and look at what came back. SearchIndex::match returns
 * positions into the hits it was given, so a result has meaning only together with that same
 * SearchHits, and titlesOf turns the pair into text that can be compared. Expected values are
 * either written out or taken from a second route: Qt's own lower-casing, the store's lists, or a
 * gather with an empty query.
 */
#include "services/search_index.h"
#include "support/case_name.h"
#include "support/test_env.h"

#include "core/app_db.h"
#include "core/ops/collection_ops.h"
#include "core/ops/event_ops.h"
#include "core/ops/finance_ops.h"
#include "core/ops/launcher_ops.h"
#include "core/ops/note_ops.h"
#include "core/ops/project_ops.h"
#include "core/ops/recipe_ops.h"
#include "core/ops/reminder_ops.h"
#include "core/ops/todo_ops.h"
#include "core/ops/tracking_ops.h"

using namespace vexo;

namespace {

// Every hit gets the same kind, section and glyph, so only the title can tell them apart, and
// position i in the result is titles[i].
SearchHits hitsOf(const QStringList &titles)
{
    SearchHits out;
    for (const QString &t : titles)
        out.add(t, QStringLiteral("Note"), PortalSection::dashboard, QStringLiteral("x"));
    return out;
}

// Keeps the order of the shown positions, so comparing the result checks the ranking as well as
// which hits matched.
QStringList titlesOf(const SearchHits &hits, const QList<int> &shown)
{
    QStringList out;
    for (int i : shown)
        out << hits.at(i).title;
    return out;
}

} // namespace

TEST(SearchMatch, PrefixMatchesComeFirstInGatheringOrder)
{
    // For "pro", positions 1 and 3 start with it and positions 0, 2 and 4 contain it ("Improve"
    // has it in the middle). Each group keeps its gathering order, which gives 1, 3, 0, 2, 4, and
    // "Unrelated" drops out.
    const auto hits =
        hitsOf({QStringLiteral("Buy a projector"), QStringLiteral("Projects"), QStringLiteral("reprogram"),
                QStringLiteral("PROMO codes"), QStringLiteral("Improve"), QStringLiteral("Unrelated")});
    EXPECT_EQ(titlesOf(hits, SearchIndex::match(hits, QStringLiteral("pro"))),
              (QStringList{QStringLiteral("Projects"), QStringLiteral("PROMO codes"), QStringLiteral("Buy a projector"),
                           QStringLiteral("reprogram"), QStringLiteral("Improve")}));
    // A leading blank is part of what is looked for.
    EXPECT_EQ(titlesOf(hits, SearchIndex::match(hits, QStringLiteral(" pro"))),
              QStringList{QStringLiteral("Buy a projector")});
    // An empty query would be found in every title, so showing nothing for it is a rule of its
    // own. A gather treats an empty query the other way and returns everything.
    EXPECT_TRUE(SearchIndex::match(hits, QString()).isEmpty());
    EXPECT_TRUE(SearchIndex::match(hits, QStringLiteral("   ")).isEmpty());
    EXPECT_TRUE(SearchIndex::match(hits, QStringLiteral("zebra")).isEmpty());
}

TEST(SearchMatch, ShowsAtMost30PrefixMatchesFirst)
{
    QStringList titles;
    // The 40 titles that only contain "tea" go in ahead of the 25 that start with it. If the limit
    // were applied before the ranking, the first 30 would all be "my tea" titles.
    for (int i = 0; i < 40; ++i)
        titles << QStringLiteral("my tea %1").arg(i); // contains "tea"
    for (int i = 0; i < 25; ++i)
        titles << QStringLiteral("Tea %1").arg(i); // starts with it
    const auto hits = hitsOf(titles);
    const QList<int> shown = SearchIndex::match(hits, QStringLiteral("tea"));
    ASSERT_EQ(shown.size(), 30);
    // The 25 prefix matches fill positions 0 to 24, in gathering order.
    for (int i = 0; i < 25; ++i)
        EXPECT_EQ(hits.at(shown[i]).title, QStringLiteral("Tea %1").arg(i));
    // Five places are left for titles that only contain the query, so shown[25] is "my tea 0" and
    // shown[29] is "my tea 4".
    for (int i = 25; i < 30; ++i)
        EXPECT_EQ(hits.at(shown[i]).title, QStringLiteral("my tea %1").arg(i - 25));

    QStringList many;
    for (int i = 0; i < 50; ++i)
        many << QStringLiteral("Tea %1").arg(i);
    // Here the prefix matches alone exceed the limit. Positions 0 to 29 must remain, so the cut
    // takes the last ones gathered.
    const auto manyHits = hitsOf(many);
    EXPECT_EQ(SearchIndex::match(manyHits, QStringLiteral("tea")), [] {
        QList<int> first30;
        for (int i = 0; i < 30; ++i)
            first30 << i;
        return first30;
    }());
}

// The hits keep their titles lower-cased in UTF-8; what matches must be what matches when the
// lower-cased texts are compared as text.
struct FoldCase {
    const char *name;
    QString title;
    QString query;
};

class SearchFold : public ::testing::TestWithParam<FoldCase> {};

TEST_P(SearchFold, MatchesAsLowerCasedTextDoes)
{
    const FoldCase &c = GetParam();
    // "zzz" matches none of the queries and takes position 0, so the title under test is position
    // 1 and a wrong answer cannot hide behind the only position there is.
    const SearchHits hits = hitsOf({QStringLiteral("zzz"), c.title});
    const QString t = c.title.toLower(), q = c.query.toLower();
    // The expectation comes from QString comparison of the lower-cased texts, so a new case needs
    // only a title and a query. A case may also expect no match.
    const bool prefix = t.startsWith(q), inside = !prefix && t.contains(q);
    const QList<int> shown = SearchIndex::match(hits, c.query);
    EXPECT_EQ(shown.contains(1), prefix || inside);
    if (prefix || inside)
        EXPECT_EQ(hits.at(1).title, c.title); // shown as it was written
}

INSTANTIATE_TEST_SUITE_P(
    Titles, SearchFold,
    ::testing::Values(FoldCase{"AccentedCapital", QStringLiteral("\u00C9cole du soir"), QStringLiteral("\u00E9co")},
                      FoldCase{"AccentedInside", QStringLiteral("Caf\u00C9 bill"), QStringLiteral("\u00E9 b")},
                      FoldCase{"Greek", QStringLiteral("\u039F\u03B4\u03CC\u03C2 3"), QStringLiteral("\u03BF\u03B4")},
                      FoldCase{"Hebrew", QStringLiteral("\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD"),
                               QStringLiteral("\u05E2\u05D5")},
                      FoldCase{"Emoji", QStringLiteral("Party \U0001F389 time"), QStringLiteral("\U0001F389 t")},
                      FoldCase{"EmojiNotAPartOfAnother", QStringLiteral("\U0001F600"), QStringLiteral("\U0001F601")},
                      FoldCase{"DottedCapitalI", QStringLiteral("\u0130stanbul trip"), QStringLiteral("i")},
                      FoldCase{"SharpS", QStringLiteral("Stra\u00DFe 5"), QStringLiteral("\u00DF")},
                      FoldCase{"FormulaAndComma", QStringLiteral("=SUM(A1, A2)"), QStringLiteral("a1, a")},
                      FoldCase{"LeadingBlank", QStringLiteral("Tea time"), QStringLiteral(" time")},
                      FoldCase{"NoMatch", QStringLiteral("Groceries"), QStringLiteral("gross")}),
    vexo::test::caseName);

class SearchGather : public test::StoreTest {};

TEST_F(SearchGather, EverySourceInOrderAndOnlyWhatBelongsHere)
{
    // With the clock held at 10 March 2026, the event on 1 April and the reminders for 11 March
    // lie ahead whatever day the test runs.
    fixClock(QDateTime(QDate(2026, 3, 10), QTime(9, 0)));
    AppDb &db = store();
    Project p;
    p.name = QStringLiteral("Portal");
    p.id = blockOn(ops::saveProject(db, p));

    Todo general;
    general.title = QStringLiteral("Renew passport");
    blockOn(ops::saveTodo(db, general));
    // A to-do that belongs to a project is expected to stay out, while the copy below with
    // onDashboard set is expected to appear.
    Todo projectOnly;
    projectOnly.title = QStringLiteral("Project-only task");
    projectOnly.projectId = p.id;
    projectOnly.id = blockOn(ops::saveTodo(db, projectOnly));
    Todo pinned = projectOnly;
    // The copy carries the id that saving gave projectOnly. Clearing it makes this a second to-do
    // rather than a change to the first.
    pinned.id.reset();
    pinned.title = QStringLiteral("Pinned task");
    pinned.onDashboard = true;
    blockOn(ops::saveTodo(db, pinned));

    // The first line holds only blanks, so the hit is expected to fall back to the title "Note"
    // and not to use the second line.
    Note blankFirst;
    blankFirst.text = QStringLiteral("   \nsecond line");
    blockOn(ops::saveNote(db, blankFirst));
    Note ofProject;
    ofProject.text = QStringLiteral("Project note");
    ofProject.projectId = p.id;
    blockOn(ops::saveNote(db, ofProject));

    MediaItem show;
    show.name = QStringLiteral("Severance");
    show.type = QStringLiteral("Series");
    blockOn(ops::saveMediaItem(db, show));

    EventItem trip;
    trip.title = QStringLiteral("Flight to Lisbon");
    trip.startAt = QDateTime(QDate(2026, 4, 1), QTime(7, 0));
    blockOn(ops::saveEvent(db, trip));

    Reminder open, done, projectReminder;
    open.title = QStringLiteral("Call mum");
    open.remindAt = QDateTime(QDate(2026, 3, 11), QTime(9, 0));
    // Both copies are taken before anything is saved, so none of the three reminders carries an id
    // yet.
    done = open;
    done.title = QStringLiteral("Finished one");
    done.done = true;
    projectReminder = open;
    projectReminder.title = QStringLiteral("Ship build");
    projectReminder.projectId = p.id;
    // Going through pointers writes each new id back into the named variables; open.id is needed
    // further down to check the hit's record.
    for (Reminder *r : {&open, &done, &projectReminder})
        r->id = blockOn(ops::saveReminder(db, *r));

    JournalEntry day(QStringLiteral("2026-03-09"), QStringLiteral("Long walk\nthen rain"));
    // A day without text is expected to give no hit.
    JournalEntry empty(QStringLiteral("2026-03-08"), QString());
    blockOn(ops::saveJournal(db, day));
    blockOn(ops::saveJournal(db, empty));

    const SearchHits hits = blockOn(SearchIndex::gather(QString(), 1000));
    // Stops the test here if sections are missing, since the loop below reads that many hits by
    // position.
    ASSERT_GE(hits.size(), kSectionCount);
    for (int i = 0; i < kSectionCount; ++i) {
        EXPECT_EQ(hits.at(i).kind, QStringLiteral("Section"));
        EXPECT_EQ(hits.at(i).section, allSections()[i]);
        EXPECT_FALSE(hits.at(i).opensEditor());
    }
    EXPECT_EQ(hits.at(8).title, QStringLiteral("Calendar"));
    EXPECT_EQ(hits.at(8).glyph, QStringLiteral("calendar_month_rounded"));

    QStringList rest;
    // Joining kind and title lets one comparison cover the order of the sources, the label of each
    // hit and the rows that must be absent: the project's own to-do, note and reminder, the
    // finished reminder and the empty journal day.
    for (int i = kSectionCount; i < hits.size(); ++i)
        rest << hits.at(i).kind + QStringLiteral(": ") + hits.at(i).title;
    EXPECT_EQ(rest, (QStringList{
                        QStringLiteral("Project: Portal"),
                        QStringLiteral("To-do: Renew passport"),
                        QStringLiteral("To-do: Pinned task"),
                        QStringLiteral("Note: Note"),
                        QStringLiteral("Series: Severance"),
                        QStringLiteral("Event: Flight to Lisbon"),
                        QStringLiteral("Reminder: Call mum"),
                        QStringLiteral("Journal · 2026-03-09: Long walk\nthen rain"),
                    }));
    // Offsets count from the end of the sections and follow the list above: 0 is the project, 1
    // the first to-do, 3 the note, 5 the event and 6 the reminder. Adding a row to the list shifts
    // them.
    const SearchHit reminderHit = hits.at(kSectionCount + 6);
    EXPECT_EQ(reminderHit.record, (SearchRecord{SearchRecord::reminder, *open.id}));
    EXPECT_EQ(reminderHit.section, PortalSection::dashboard);
    EXPECT_EQ(hits.at(kSectionCount + 1).record.kind, SearchRecord::todo);
    EXPECT_EQ(hits.at(kSectionCount + 3).record.kind, SearchRecord::note);
    EXPECT_EQ(hits.at(kSectionCount + 5).record.kind, SearchRecord::event);
    EXPECT_FALSE(hits.at(kSectionCount).opensEditor());

    // "pro": the section and the project before the note that merely contains it.
    EXPECT_EQ(titlesOf(hits, SearchIndex::match(hits, QStringLiteral("pro"))), QStringList{QStringLiteral("Projects")});
}

// The palette reads only titles for the sources whose hits navigate; they must come in the order
// of the store's own lists and leave out the rows those lists skip.
TEST_F(SearchGather, TitleOnlyReadsFollowTheStoresLists)
{
    sql([](Sql &s) {
        // The mixed capitals separate two ways of sorting: by character code "Echo" comes before
        // "bravo", and ignoring case it comes last.
        const char *names[] = {"delta", "Alpha", "charlie", "bravo", "Echo"};
        for (int i = 0; i < 5; ++i) {
            const QString n = QString::fromLatin1(names[i]);
            // sortOrder becomes 0, 3, 1, 4, 2, which gives delta, charlie, Echo, Alpha, bravo.
            // That is neither the order of insertion nor the alphabet, so a read that ignores
            // sortOrder shows up.
            const QVariantList v{n, (i * 3) % 5};
            s.exec(QStringLiteral("INSERT INTO projects (name, sortOrder) VALUES (?, ?)"), v);
            s.exec(QStringLiteral("INSERT INTO launchers (name, target) VALUES (?, 'x')"), {n});
            s.exec(QStringLiteral("INSERT INTO backlog (name) VALUES (?)"), {n});
            s.exec(QStringLiteral("INSERT INTO media (name, type) VALUES (?, ?)"),
                   {n, i % 2 ? QStringLiteral("Series") : QStringLiteral("Movie")});
            s.exec(QStringLiteral("INSERT INTO inventory (name) VALUES (?)"), {n});
            s.exec(QStringLiteral("INSERT INTO subscriptions (name) VALUES (?)"), {n});
            // The days come out as 1, 3, 5, 2, 4, so date order also differs from insertion order.
            s.exec(QStringLiteral("INSERT INTO fin_entries (title, date) VALUES (?, ?)"),
                   {n, QStringLiteral("2026-01-0%1").arg((i * 2) % 5 + 1)});
            s.exec(QStringLiteral("INSERT INTO goals (title, sortOrder) VALUES (?, ?)"), v);
            s.exec(QStringLiteral("INSERT INTO books (title) VALUES (?)"), {n});
            s.exec(QStringLiteral("INSERT INTO habits (name) VALUES (?)"), {n});
            s.exec(QStringLiteral("INSERT INTO recipes (title, favorite) VALUES (?, ?)"), {n, i % 2});
            // The remaining amounts are 0, 20, 40, 10 and 30. The debt at 0 must still be listed,
            // as five are expected below.
            s.exec(QStringLiteral("INSERT INTO debts (name, remaining) VALUES (?, ?)"), {n, (i * 7) % 5 * 10.0});
        }
        // Rows the record reads refuse: a project without a status, a launcher whose target is not text.
        s.exec(QStringLiteral("INSERT INTO projects (name, status) VALUES ('broken', NULL)"));
        s.exec(QStringLiteral("INSERT INTO launchers (name, target) VALUES ('broken', X'2A')"));
    });
    AppDb &db = store();
    auto names = [](const auto &list, auto field) {
        QStringList out;
        for (const auto &r : list)
            out << field(r);
        return out;
    };
    // The expected order is read from the store's lists, not written out, so a change to a list's
    // sorting must be matched by the title-only read. Media hits use the item's type as their
    // kind; both types share one key, with the type put before the name, so that their order
    // relative to each other is checked too.
    const QMap<QString, QStringList> want{
        {QStringLiteral("Project"), names(blockOn(ops::projects(db)), [](const Project &r) { return r.name; })},
        {QStringLiteral("Game (installed)"),
         names(blockOn(ops::launchers(db)), [](const Launcher &r) { return r.name; })},
        {QStringLiteral("Backlog game"), names(blockOn(ops::backlog(db)), [](const BacklogGame &r) { return r.name; })},
        {QStringLiteral("Series|Movie"),
         names(blockOn(ops::media(db)), [](const MediaItem &r) { return r.type + u'/' + r.name; })},
        {QStringLiteral("Inventory"),
         names(blockOn(ops::inventory(db)), [](const InventoryItem &r) { return r.name; })},
        {QStringLiteral("Subscription"),
         names(blockOn(ops::subscriptions(db)), [](const Subscription &r) { return r.name; })},
        {QStringLiteral("Finance entry"),
         names(blockOn(ops::finEntries(db)), [](const FinEntry &r) { return r.title; })},
        {QStringLiteral("Goal"), names(blockOn(ops::goals(db)), [](const Goal &r) { return r.title; })},
        {QStringLiteral("Book"), names(blockOn(ops::books(db)), [](const Book &r) { return r.title; })},
        {QStringLiteral("Habit"), names(blockOn(ops::habits(db)), [](const Habit &r) { return r.name; })},
        {QStringLiteral("Recipe"), names(blockOn(ops::recipes(db)), [](const Recipe &r) { return r.title; })},
        {QStringLiteral("Debt"), names(blockOn(ops::debts(db)), [](const DebtItem &r) { return r.name; })},
    };
    // Shows that the lists really skip the broken rows. Without this, the comparison below would
    // also pass if both sides included them.
    EXPECT_FALSE(want[QStringLiteral("Project")].contains(QStringLiteral("broken")));
    EXPECT_FALSE(want[QStringLiteral("Game (installed)")].contains(QStringLiteral("broken")));

    QMap<QString, QStringList> got;
    const SearchHits gathered = blockOn(SearchIndex::gather(QString(), 1000));
    for (int i = 0; i < gathered.size(); ++i) {
        const SearchHit h = gathered.at(i);
        // Appending in gathering order keeps the order within each kind. Sections are left out
        // because they do not come from the inserted rows.
        if (h.kind == QLatin1String("Series") || h.kind == QLatin1String("Movie"))
            got[QStringLiteral("Series|Movie")] << h.kind + u'/' + h.title;
        else if (h.kind != QLatin1String("Section"))
            got[h.kind] << h.title;
    }
    for (auto it = want.begin(); it != want.end(); ++it) {
        // Guards against two empty lists comparing equal.
        EXPECT_EQ(it.value().size(), 5) << it.key().toStdString();
        EXPECT_EQ(got.value(it.key()), it.value()) << it.key().toStdString();
    }
}

// What a query gathers from the store is what ranking every row would show: the store is asked
// only for rows that contain the query, and of each source no more than could be shown.
struct GatherCase {
    const char *name;
    QString query;
    // Goes to both gather and match, so the store is narrowed for the same number of hits that
    // will be shown.
    int limit;
};

// StoreTest is already a test fixture, so only the parameter interface is added; TestWithParam
// would bring in a second testing::Test base.
class SearchGatherQuery : public test::StoreTest, public ::testing::WithParamInterface<GatherCase> {};

TEST_P(SearchGatherQuery, ShowsWhatRankingEveryRowShows)
{
    const GatherCase &c = GetParam();
    sql([](Sql &s) {
        for (int i = 0; i < 40; ++i)
            s.exec(QStringLiteral("INSERT INTO todos (title, sortOrder) VALUES (?, ?)"),
                   {QStringLiteral("my tea %1").arg(i), i});
        // Days are padded to two digits, 01 to 25, so the dates sort the same as text and as days.
        for (int i = 0; i < 25; ++i)
            s.exec(QStringLiteral("INSERT INTO fin_entries (title, date) VALUES (?, ?)"),
                   {QStringLiteral("Tea %1").arg(i), QStringLiteral("2026-01-%1").arg(i + 1, 2, 10, QLatin1Char('0'))});
        // This row's text does not contain "not", yet its title falls back to "Note". The
        // BlankFirstLineNote case fails if the store is asked only for notes whose text contains
        // the query.
        s.exec(QStringLiteral("INSERT INTO notes (text, pinned, updatedAt) VALUES ('  \nsecond', 0, '2026-01-01')"));
        s.exec(
            QStringLiteral("INSERT INTO notes (text, pinned, updatedAt) VALUES ('Tea notes\nÉCOLE', 0, '2026-01-02')"));
        // Searched for as "éco", which a fold limited to ASCII letters would miss because of the
        // capital É.
        s.exec(QStringLiteral("INSERT INTO books (title) VALUES ('École des femmes')"));
        s.exec(QStringLiteral("INSERT INTO goals (title, sortOrder) VALUES ('Calm evenings', 1)"));
        s.exec(QStringLiteral("INSERT INTO journal (day, text) VALUES ('2026-01-03', 'tea with Ann')"));
    });
    // The reference: no filter, and a limit far above the number of rows, so ranking sees every
    // title.
    const SearchHits everything = blockOn(SearchIndex::gather(QString(), 100000));
    const SearchHits gathered = blockOn(SearchIndex::gather(c.query, c.limit));
    // With a limit of 3, a kind may bring at most 6 hits, although 40 to-dos contain "tea". This
    // catches a gather that returns the right titles but reads far too many.
    QMap<QString, int> perKind;
    for (int i = 0; i < gathered.size(); ++i)
        EXPECT_LE(++perKind[gathered.at(i).kind], 2 * c.limit) << gathered.at(i).kind.toStdString();
    // Titles are compared, not positions, because the same hit sits at different positions in the
    // two gathers.
    EXPECT_EQ(titlesOf(gathered, SearchIndex::match(gathered, c.query, c.limit)),
              titlesOf(everything, SearchIndex::match(everything, c.query, c.limit)));
}

// For "tea", 27 stored titles start with it: 25 finance entries, a note and a journal day. A limit
// of 30 therefore leaves at most three places for titles that only contain it, and a limit of 3
// leaves none. "ea 1" starts no stored title but lies inside 22 of them, numbers 1 and 10 to 19 of
// both the to-dos and the finance entries, so gathering order alone decides.
INSTANTIATE_TEST_SUITE_P(Queries, SearchGatherQuery,
                         ::testing::Values(GatherCase{"ManyStartsAcrossSources", QStringLiteral("tea"), 30},
                                           GatherCase{"FewShown", QStringLiteral("tea"), 3},
                                           GatherCase{"ContainsOnly", QStringLiteral("ea 1"), 30},
                                           GatherCase{"SectionAndGoal", QStringLiteral("cal"), 30},
                                           GatherCase{"UnicodeCase", QStringLiteral("éco"), 30},
                                           GatherCase{"BlankFirstLineNote", QStringLiteral("not"), 30},
                                           GatherCase{"NoMatch", QStringLiteral("zebra"), 30}),
                         vexo::test::caseName);
