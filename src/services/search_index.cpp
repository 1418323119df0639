#include "services/search_index.h"

#include "core/app_db.h"
#include "core/record_io.h"
#include "core/records/field_codec.h"

namespace vexo {

QString SearchIndex::sectionGlyph(PortalSection s)
{
    switch (s) {
    case PortalSection::dashboard:
        return QStringLiteral("space_dashboard_rounded");
    case PortalSection::assistant:
        return QStringLiteral("auto_awesome_rounded");
    case PortalSection::review:
        return QStringLiteral("insights_rounded");
    case PortalSection::projects:
        return QStringLiteral("rocket_launch_rounded");
    case PortalSection::gaming:
        return QStringLiteral("sports_esports_rounded");
    case PortalSection::backlog:
        return QStringLiteral("videogame_asset_rounded");
    case PortalSection::inventory:
        return QStringLiteral("inventory_2_rounded");
    case PortalSection::subscriptions:
        return QStringLiteral("autorenew_rounded");
    case PortalSection::events:
        return QStringLiteral("calendar_month_rounded");
    case PortalSection::finances:
        return QStringLiteral("savings_rounded");
    case PortalSection::habits:
        return QStringLiteral("local_fire_department_rounded");
    case PortalSection::workout:
        return QStringLiteral("fitness_center_rounded");
    case PortalSection::cooking:
        return QStringLiteral("restaurant_rounded");
    case PortalSection::journal:
        return QStringLiteral("history_edu_rounded");
    case PortalSection::goals:
        return QStringLiteral("flag_rounded");
    case PortalSection::focus:
        return QStringLiteral("timer_rounded");
    case PortalSection::meetings:
        return QStringLiteral("mic_rounded");
    }
    return QStringLiteral("space_dashboard_rounded");
}

SearchHit SearchIndex::makeHit(QString title, QString kind, PortalSection section, QString glyph)
{
    SearchHit h;
    h.folded = title.toLower();
    h.title = std::move(title);
    h.kind = std::move(kind);
    h.section = section;
    h.glyph = std::move(glyph);
    return h;
}

namespace {

template <typename T, typename TitleOf>
void addOpenable(QList<SearchHit> &out, QList<T> records, const QString &kind, PortalSection section,
                 const QString &glyph, TitleOf titleOf)
{
    for (T &r : records) {
        SearchHit h = SearchIndex::makeHit(titleOf(r), kind, section, glyph);
        h.record = std::make_shared<const std::variant<Todo, Note, EventItem, Reminder>>(std::move(r));
        out << std::move(h);
    }
}

QString noteTitle(const Note &n)
{
    const QString first = n.text.section(QLatin1Char('\n'), 0, 0).trimmed();
    return first.isEmpty() ? QStringLiteral("Note") : first;
}

// A source whose hits only navigate needs its titles, not its records. The query keeps the
// order of the store's own list (see SearchIndex::titleQueries), and a row the record read would
// skip (a required column that is not text) is skipped here too.
struct TitleRow {
    QString title;
    QString kind; // media: the item's type
};

QList<TitleRow> readTitles(Sql &sql, const SearchIndex::TitleQuery &q)
{
    QList<TitleRow> out;
    Stmt st = sql.prepare(q.sql);
    std::shared_ptr<const QStringList> names;
    while (st.step()) {
        if (!names)
            names = st.columnNames();
        Row r = st.row(names);
        try {
            for (const QString &col : q.required)
                r.requireText(col);
            TitleRow t;
            using Title = SearchIndex::TitleQuery::Title;
            if (q.title == Title::lenient)
                t.title = r.text(q.titleCol);
            else if (q.title == Title::requiredOrEmpty)
                t.title = requireTextOrEmpty(r, q.titleCol);
            else
                t.title = r.requireText(q.titleCol);
            if (!q.kindCol.isEmpty())
                t.kind = r.text(q.kindCol, q.kindDefault);
            out << std::move(t);
        } catch (const RowError &e) {
            reportSkippedRow(q.table, r, e.message());
        }
    }
    return out;
}

} // namespace

const QList<SearchIndex::TitleQuery> &SearchIndex::titleQueries()
{
    using Title = TitleQuery::Title;
    auto q = [](const char *table, const char *sql, const char *titleCol, QStringList required = {},
                Title title = Title::required, const char *kindCol = "", const char *kindDefault = "") {
        return TitleQuery{QString::fromLatin1(table),
                          QString::fromLatin1(sql),
                          QString::fromLatin1(titleCol),
                          std::move(required),
                          title,
                          QString::fromLatin1(kindCol),
                          QString::fromLatin1(kindDefault)};
    };
    static const QList<TitleQuery> list{
        q("projects", "SELECT name, status FROM projects ORDER BY sortOrder, name", "name", {QStringLiteral("status")}),
        q("launchers", "SELECT name, target FROM launchers ORDER BY name", "name", {QStringLiteral("target")}),
        q("backlog", "SELECT name FROM backlog ORDER BY name COLLATE NOCASE", "name"),
        q("media", "SELECT name, type FROM media ORDER BY name COLLATE NOCASE", "name", {}, Title::required, "type",
          "Movie"),
        q("inventory", "SELECT name FROM inventory ORDER BY name COLLATE NOCASE", "name"),
        q("subscriptions", "SELECT name FROM subscriptions ORDER BY name COLLATE NOCASE", "name"),
        q("fin_entries", "SELECT title FROM fin_entries ORDER BY date DESC", "title"),
        q("goals", "SELECT title FROM goals ORDER BY sortOrder, id", "title"),
        q("books", "SELECT title FROM books ORDER BY title", "title"),
        q("habits", "SELECT name FROM habits ORDER BY id", "name"),
        q("recipes", "SELECT title FROM recipes ORDER BY favorite DESC, title", "title"),
        q("debts", "SELECT name FROM debts ORDER BY remaining DESC", "name", {}, Title::requiredOrEmpty),
        q("journal", "SELECT day, text FROM journal ORDER BY day DESC LIMIT 400", "text", {QStringLiteral("day")},
          Title::lenient, "day"),
    };
    return list;
}

QCoro::Task<QList<SearchHit>> SearchIndex::gather()
{
    AppDb &db = AppDb::instance();
    const QList<TitleQuery> &tq = titleQueries();
    auto titles = [&db, &tq](int i) { return db.run([q = tq[i]](Sql &sql) { return readTitles(sql, q); }); };
    // Every read is queued at once; the store's single worker still runs them in this order,
    // and each list is turned into hits while the next one is read.
    auto projectsJob = titles(0);
    auto todosJob = db.openTodos();
    auto notesJob = db.notes();
    auto launchersJob = titles(1);
    auto backlogJob = titles(2);
    auto mediaJob = titles(3);
    auto inventoryJob = titles(4);
    auto subscriptionsJob = titles(5);
    auto eventsJob = db.events();
    auto remindersJob = db.reminders();
    auto finJob = titles(6);
    auto goalsJob = titles(7);
    auto booksJob = titles(8);
    auto habitsJob = titles(9);
    auto recipesJob = titles(10);
    auto debtsJob = titles(11);
    auto journalJob = titles(12);

    QList<SearchHit> hits;
    for (PortalSection s : allSections())
        hits << makeHit(sectionLabel(s), QStringLiteral("Section"), s, sectionGlyph(s));
    auto add = [&hits](const QList<TitleRow> &rows, const QString &kind, PortalSection section, const QString &glyph) {
        for (const TitleRow &t : rows)
            hits << makeHit(t.title, kind, section, glyph);
    };

    add(co_await projectsJob, QStringLiteral("Project"), PortalSection::projects,
        QStringLiteral("rocket_launch_rounded"));
    auto todos = co_await std::move(todosJob);
    addOpenable(hits, std::move(todos), QStringLiteral("To-do"), PortalSection::dashboard,
                QStringLiteral("check_circle_outline_rounded"), [](const Todo &t) { return t.title; });
    auto notes = co_await std::move(notesJob);
    addOpenable(hits, std::move(notes), QStringLiteral("Note"), PortalSection::dashboard,
                QStringLiteral("sticky_note_2_outlined"), &noteTitle);
    add(co_await launchersJob, QStringLiteral("Game (installed)"), PortalSection::gaming,
        QStringLiteral("sports_esports_rounded"));
    add(co_await backlogJob, QStringLiteral("Backlog game"), PortalSection::backlog,
        QStringLiteral("videogame_asset_rounded"));
    for (const TitleRow &m : co_await mediaJob)
        hits << makeHit(m.title, m.kind, PortalSection::backlog, QStringLiteral("local_movies_rounded"));
    add(co_await inventoryJob, QStringLiteral("Inventory"), PortalSection::inventory,
        QStringLiteral("inventory_2_rounded"));
    add(co_await subscriptionsJob, QStringLiteral("Subscription"), PortalSection::subscriptions,
        QStringLiteral("autorenew_rounded"));
    auto events = co_await std::move(eventsJob);
    addOpenable(hits, std::move(events), QStringLiteral("Event"), PortalSection::events,
                QStringLiteral("event_rounded"), [](const EventItem &e) { return e.title; });
    auto reminders = co_await std::move(remindersJob);
    addOpenable(hits, std::move(reminders), QStringLiteral("Reminder"), PortalSection::dashboard,
                QStringLiteral("notifications_active_rounded"), [](const Reminder &r) { return r.title; });
    add(co_await finJob, QStringLiteral("Finance entry"), PortalSection::finances, QStringLiteral("savings_rounded"));
    add(co_await goalsJob, QStringLiteral("Goal"), PortalSection::goals, QStringLiteral("flag_rounded"));
    add(co_await booksJob, QStringLiteral("Book"), PortalSection::backlog, QStringLiteral("menu_book_rounded"));
    add(co_await habitsJob, QStringLiteral("Habit"), PortalSection::habits,
        QStringLiteral("local_fire_department_rounded"));
    add(co_await recipesJob, QStringLiteral("Recipe"), PortalSection::cooking, QStringLiteral("restaurant_rounded"));
    add(co_await debtsJob, QStringLiteral("Debt"), PortalSection::finances, QStringLiteral("trending_down_rounded"));
    for (const TitleRow &j : co_await journalJob)
        if (!j.title.isEmpty())
            hits << makeHit(j.title, QStringLiteral("Journal · ") + j.kind, PortalSection::journal,
                            QStringLiteral("history_edu_rounded"));
    co_return hits;
}

QList<int> SearchIndex::match(const QList<SearchHit> &hits, const QString &query, int limit)
{
    QList<int> out;
    if (query.trimmed().isEmpty() || limit <= 0)
        return out;
    const QString q = query.toLower();
    QList<int> contains;
    for (int i = 0; i < hits.size(); ++i) {
        const QString &t = hits[i].folded;
        if (t.startsWith(q)) {
            out << i;
            if (out.size() >= limit)
                return out; // the prefix group alone fills the list
        } else if (contains.size() < limit && t.contains(q)) {
            contains << i;
        }
    }
    for (int i = 0; i < contains.size() && out.size() < limit; ++i)
        out << contains[i];
    return out;
}

} // namespace vexo
