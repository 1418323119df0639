#include "services/search_index.h"
#include "support/test_env.h"

#include "core/app_db.h"

using namespace vexo;

namespace {

QList<SearchHit> hitsOf(const QStringList &titles)
{
    QList<SearchHit> out;
    for (const QString &t : titles)
        out << SearchIndex::makeHit(t, QStringLiteral("Note"), PortalSection::dashboard, QStringLiteral("x"));
    return out;
}

QStringList titlesOf(const QList<SearchHit> &hits, const QList<int> &shown)
{
    QStringList out;
    for (int i : shown)
        out << hits[i].title;
    return out;
}

} // namespace

TEST(SearchMatch, PrefixMatchesComeFirstInGatheringOrder)
{
    const auto hits =
        hitsOf({QStringLiteral("Buy a projector"), QStringLiteral("Projects"), QStringLiteral("reprogram"),
                QStringLiteral("PROMO codes"), QStringLiteral("Improve"), QStringLiteral("Unrelated")});
    EXPECT_EQ(titlesOf(hits, SearchIndex::match(hits, QStringLiteral("pro"))),
              (QStringList{QStringLiteral("Projects"), QStringLiteral("PROMO codes"), QStringLiteral("Buy a projector"),
                           QStringLiteral("reprogram"), QStringLiteral("Improve")}));
    // A leading blank is part of what is looked for.
    EXPECT_EQ(titlesOf(hits, SearchIndex::match(hits, QStringLiteral(" pro"))),
              QStringList{QStringLiteral("Buy a projector")});
    EXPECT_TRUE(SearchIndex::match(hits, QString()).isEmpty());
    EXPECT_TRUE(SearchIndex::match(hits, QStringLiteral("   ")).isEmpty());
    EXPECT_TRUE(SearchIndex::match(hits, QStringLiteral("zebra")).isEmpty());
}

TEST(SearchMatch, ShowsAtMost30PrefixMatchesFirst)
{
    QStringList titles;
    for (int i = 0; i < 40; ++i)
        titles << QStringLiteral("my tea %1").arg(i); // contains "tea"
    for (int i = 0; i < 25; ++i)
        titles << QStringLiteral("Tea %1").arg(i); // starts with it
    const auto hits = hitsOf(titles);
    const QList<int> shown = SearchIndex::match(hits, QStringLiteral("tea"));
    ASSERT_EQ(shown.size(), 30);
    for (int i = 0; i < 25; ++i)
        EXPECT_EQ(hits[shown[i]].title, QStringLiteral("Tea %1").arg(i));
    for (int i = 25; i < 30; ++i)
        EXPECT_EQ(hits[shown[i]].title, QStringLiteral("my tea %1").arg(i - 25));

    QStringList many;
    for (int i = 0; i < 50; ++i)
        many << QStringLiteral("Tea %1").arg(i);
    const auto manyHits = hitsOf(many);
    EXPECT_EQ(SearchIndex::match(manyHits, QStringLiteral("tea")), [] {
        QList<int> first30;
        for (int i = 0; i < 30; ++i)
            first30 << i;
        return first30;
    }());
}

class SearchGather : public test::StoreTest {};

TEST_F(SearchGather, EverySourceInOrderAndOnlyWhatBelongsHere)
{
    fixClock(QDateTime(QDate(2026, 3, 10), QTime(9, 0)));
    AppDb &db = store();
    Project p;
    p.name = QStringLiteral("Portal");
    p.id = blockOn(db.saveProject(p));

    Todo general;
    general.title = QStringLiteral("Renew passport");
    blockOn(db.saveTodo(general));
    Todo projectOnly;
    projectOnly.title = QStringLiteral("Project-only task");
    projectOnly.projectId = p.id;
    projectOnly.id = blockOn(db.saveTodo(projectOnly));
    Todo pinned = projectOnly;
    pinned.id.reset();
    pinned.title = QStringLiteral("Pinned task");
    pinned.onDashboard = true;
    blockOn(db.saveTodo(pinned));

    Note blankFirst;
    blankFirst.text = QStringLiteral("   \nsecond line");
    blockOn(db.saveNote(blankFirst));
    Note ofProject;
    ofProject.text = QStringLiteral("Project note");
    ofProject.projectId = p.id;
    blockOn(db.saveNote(ofProject));

    MediaItem show;
    show.name = QStringLiteral("Severance");
    show.type = QStringLiteral("Series");
    blockOn(db.saveMediaItem(show));

    EventItem trip;
    trip.title = QStringLiteral("Flight to Lisbon");
    trip.startAt = QDateTime(QDate(2026, 4, 1), QTime(7, 0));
    blockOn(db.saveEvent(trip));

    Reminder open, done, projectReminder;
    open.title = QStringLiteral("Call mum");
    open.remindAt = QDateTime(QDate(2026, 3, 11), QTime(9, 0));
    done = open;
    done.title = QStringLiteral("Finished one");
    done.done = true;
    projectReminder = open;
    projectReminder.title = QStringLiteral("Ship build");
    projectReminder.projectId = p.id;
    for (Reminder *r : {&open, &done, &projectReminder})
        r->id = blockOn(db.saveReminder(*r));

    JournalEntry day(QStringLiteral("2026-03-09"), QStringLiteral("Long walk\nthen rain"));
    JournalEntry empty(QStringLiteral("2026-03-08"), QString());
    blockOn(db.saveJournal(day));
    blockOn(db.saveJournal(empty));

    const QList<SearchHit> hits = blockOn(SearchIndex::gather());
    ASSERT_GE(hits.size(), kSectionCount);
    for (int i = 0; i < kSectionCount; ++i) {
        EXPECT_EQ(hits[i].kind, QStringLiteral("Section"));
        EXPECT_EQ(hits[i].section, allSections()[i]);
        EXPECT_FALSE(hits[i].opensEditor());
    }
    EXPECT_EQ(hits[8].title, QStringLiteral("Calendar"));
    EXPECT_EQ(hits[8].glyph, QStringLiteral("calendar_month_rounded"));

    QStringList rest;
    for (int i = kSectionCount; i < hits.size(); ++i)
        rest << hits[i].kind + QStringLiteral(": ") + hits[i].title;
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
    const SearchHit &reminderHit = hits[kSectionCount + 6];
    ASSERT_TRUE(reminderHit.record && std::holds_alternative<Reminder>(*reminderHit.record));
    EXPECT_EQ(std::get<Reminder>(*reminderHit.record).id, open.id);
    EXPECT_EQ(reminderHit.section, PortalSection::dashboard);
    EXPECT_TRUE(hits[kSectionCount + 1].opensEditor() && std::holds_alternative<Todo>(*hits[kSectionCount + 1].record));
    EXPECT_TRUE(hits[kSectionCount + 3].opensEditor() && std::holds_alternative<Note>(*hits[kSectionCount + 3].record));
    EXPECT_TRUE(hits[kSectionCount + 5].opensEditor() &&
                std::holds_alternative<EventItem>(*hits[kSectionCount + 5].record));
    EXPECT_FALSE(hits[kSectionCount].opensEditor());

    // "pro": the section and the project before the note that merely contains it.
    EXPECT_EQ(titlesOf(hits, SearchIndex::match(hits, QStringLiteral("pro"))), QStringList{QStringLiteral("Projects")});
}

// The palette reads only titles for the sources whose hits navigate; they must come in the order
// of the store's own lists and leave out the rows those lists skip.
TEST_F(SearchGather, TitleOnlyReadsFollowTheStoresLists)
{
    sql([](Sql &s) {
        const char *names[] = {"delta", "Alpha", "charlie", "bravo", "Echo"};
        for (int i = 0; i < 5; ++i) {
            const QString n = QString::fromLatin1(names[i]);
            const QVariantList v{n, (i * 3) % 5};
            s.exec(QStringLiteral("INSERT INTO projects (name, sortOrder) VALUES (?, ?)"), v);
            s.exec(QStringLiteral("INSERT INTO launchers (name, target) VALUES (?, 'x')"), {n});
            s.exec(QStringLiteral("INSERT INTO backlog (name) VALUES (?)"), {n});
            s.exec(QStringLiteral("INSERT INTO media (name, type) VALUES (?, ?)"),
                   {n, i % 2 ? QStringLiteral("Series") : QStringLiteral("Movie")});
            s.exec(QStringLiteral("INSERT INTO inventory (name) VALUES (?)"), {n});
            s.exec(QStringLiteral("INSERT INTO subscriptions (name) VALUES (?)"), {n});
            s.exec(QStringLiteral("INSERT INTO fin_entries (title, date) VALUES (?, ?)"),
                   {n, QStringLiteral("2026-01-0%1").arg((i * 2) % 5 + 1)});
            s.exec(QStringLiteral("INSERT INTO goals (title, sortOrder) VALUES (?, ?)"), v);
            s.exec(QStringLiteral("INSERT INTO books (title) VALUES (?)"), {n});
            s.exec(QStringLiteral("INSERT INTO habits (name) VALUES (?)"), {n});
            s.exec(QStringLiteral("INSERT INTO recipes (title, favorite) VALUES (?, ?)"), {n, i % 2});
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
    const QMap<QString, QStringList> want{
        {QStringLiteral("Project"), names(blockOn(db.projects()), [](const Project &r) { return r.name; })},
        {QStringLiteral("Game (installed)"), names(blockOn(db.launchers()), [](const Launcher &r) { return r.name; })},
        {QStringLiteral("Backlog game"), names(blockOn(db.backlog()), [](const BacklogGame &r) { return r.name; })},
        {QStringLiteral("Series|Movie"),
         names(blockOn(db.media()), [](const MediaItem &r) { return r.type + u'/' + r.name; })},
        {QStringLiteral("Inventory"), names(blockOn(db.inventory()), [](const InventoryItem &r) { return r.name; })},
        {QStringLiteral("Subscription"),
         names(blockOn(db.subscriptions()), [](const Subscription &r) { return r.name; })},
        {QStringLiteral("Finance entry"), names(blockOn(db.finEntries()), [](const FinEntry &r) { return r.title; })},
        {QStringLiteral("Goal"), names(blockOn(db.goals()), [](const Goal &r) { return r.title; })},
        {QStringLiteral("Book"), names(blockOn(db.books()), [](const Book &r) { return r.title; })},
        {QStringLiteral("Habit"), names(blockOn(db.habits()), [](const Habit &r) { return r.name; })},
        {QStringLiteral("Recipe"), names(blockOn(db.recipes()), [](const Recipe &r) { return r.title; })},
        {QStringLiteral("Debt"), names(blockOn(db.debts()), [](const DebtItem &r) { return r.name; })},
    };
    EXPECT_FALSE(want[QStringLiteral("Project")].contains(QStringLiteral("broken")));
    EXPECT_FALSE(want[QStringLiteral("Game (installed)")].contains(QStringLiteral("broken")));

    QMap<QString, QStringList> got;
    for (const SearchHit &h : blockOn(SearchIndex::gather())) {
        if (h.kind == QLatin1String("Series") || h.kind == QLatin1String("Movie"))
            got[QStringLiteral("Series|Movie")] << h.kind + u'/' + h.title;
        else if (h.kind != QLatin1String("Section"))
            got[h.kind] << h.title;
    }
    for (auto it = want.begin(); it != want.end(); ++it) {
        EXPECT_EQ(it.value().size(), 5) << it.key().toStdString();
        EXPECT_EQ(got.value(it.key()), it.value()) << it.key().toStdString();
    }
}
