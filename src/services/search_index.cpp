#include "services/search_index.h"

#include "core/app_db.h"

namespace vexo {

QString SearchIndex::sectionGlyph(PortalSection s)
{
    switch (s) {
    case PortalSection::dashboard: return QStringLiteral("space_dashboard_rounded");
    case PortalSection::assistant: return QStringLiteral("auto_awesome_rounded");
    case PortalSection::review: return QStringLiteral("insights_rounded");
    case PortalSection::projects: return QStringLiteral("rocket_launch_rounded");
    case PortalSection::gaming: return QStringLiteral("sports_esports_rounded");
    case PortalSection::backlog: return QStringLiteral("videogame_asset_rounded");
    case PortalSection::inventory: return QStringLiteral("inventory_2_rounded");
    case PortalSection::subscriptions: return QStringLiteral("autorenew_rounded");
    case PortalSection::events: return QStringLiteral("calendar_month_rounded");
    case PortalSection::finances: return QStringLiteral("savings_rounded");
    case PortalSection::habits: return QStringLiteral("local_fire_department_rounded");
    case PortalSection::workout: return QStringLiteral("fitness_center_rounded");
    case PortalSection::cooking: return QStringLiteral("restaurant_rounded");
    case PortalSection::journal: return QStringLiteral("history_edu_rounded");
    case PortalSection::goals: return QStringLiteral("flag_rounded");
    case PortalSection::focus: return QStringLiteral("timer_rounded");
    case PortalSection::meetings: return QStringLiteral("mic_rounded");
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
void addAll(QList<SearchHit> &out, const QList<T> &records, const QString &kind, PortalSection section,
            const QString &glyph, TitleOf titleOf)
{
    for (const T &r : records)
        out << SearchIndex::makeHit(titleOf(r), kind, section, glyph);
}

template <typename T, typename TitleOf>
void addOpenable(QList<SearchHit> &out, QList<T> records, const QString &kind, PortalSection section,
                 const QString &glyph, TitleOf titleOf)
{
    for (T &r : records) {
        SearchHit h = SearchIndex::makeHit(titleOf(r), kind, section, glyph);
        h.record = std::move(r);
        out << std::move(h);
    }
}

QString noteTitle(const Note &n)
{
    const QString first = n.text.section(QLatin1Char('\n'), 0, 0).trimmed();
    return first.isEmpty() ? QStringLiteral("Note") : first;
}

} // namespace

QCoro::Task<QList<SearchHit>> SearchIndex::gather()
{
    AppDb &db = AppDb::instance();
    // Every read is queued at once; the store's single worker still runs them in this order,
    // and each list is turned into hits while the next one is read.
    auto projectsJob = db.projects();
    auto todosJob = db.openTodos();
    auto notesJob = db.notes();
    auto launchersJob = db.launchers();
    auto backlogJob = db.backlog();
    auto mediaJob = db.media();
    auto inventoryJob = db.inventory();
    auto subscriptionsJob = db.subscriptions();
    auto eventsJob = db.events();
    auto remindersJob = db.reminders();
    auto finJob = db.finEntries();
    auto goalsJob = db.goals();
    auto booksJob = db.books();
    auto habitsJob = db.habits();
    auto recipesJob = db.recipes();
    auto debtsJob = db.debts();
    auto journalJob = db.journalEntries(kJournalEntries);

    QList<SearchHit> hits;
    for (PortalSection s : allSections())
        hits << makeHit(sectionLabel(s), QStringLiteral("Section"), s, sectionGlyph(s));

    const auto projects = co_await std::move(projectsJob);
    addAll(hits, projects, QStringLiteral("Project"), PortalSection::projects, QStringLiteral("rocket_launch_rounded"),
           [](const Project &p) { return p.name; });
    auto todos = co_await std::move(todosJob);
    addOpenable(hits, std::move(todos), QStringLiteral("To-do"), PortalSection::dashboard,
                QStringLiteral("check_circle_outline_rounded"), [](const Todo &t) { return t.title; });
    auto notes = co_await std::move(notesJob);
    addOpenable(hits, std::move(notes), QStringLiteral("Note"), PortalSection::dashboard,
                QStringLiteral("sticky_note_2_outlined"), &noteTitle);
    const auto launchers = co_await std::move(launchersJob);
    addAll(hits, launchers, QStringLiteral("Game (installed)"), PortalSection::gaming,
           QStringLiteral("sports_esports_rounded"), [](const Launcher &l) { return l.name; });
    const auto backlog = co_await std::move(backlogJob);
    addAll(hits, backlog, QStringLiteral("Backlog game"), PortalSection::backlog, QStringLiteral("videogame_asset_rounded"),
           [](const BacklogGame &g) { return g.name; });
    const auto media = co_await std::move(mediaJob);
    for (const MediaItem &m : media)
        hits << makeHit(m.name, m.type, PortalSection::backlog, QStringLiteral("local_movies_rounded"));
    const auto inventory = co_await std::move(inventoryJob);
    addAll(hits, inventory, QStringLiteral("Inventory"), PortalSection::inventory, QStringLiteral("inventory_2_rounded"),
           [](const InventoryItem &i) { return i.name; });
    const auto subscriptions = co_await std::move(subscriptionsJob);
    addAll(hits, subscriptions, QStringLiteral("Subscription"), PortalSection::subscriptions,
           QStringLiteral("autorenew_rounded"), [](const Subscription &s) { return s.name; });
    auto events = co_await std::move(eventsJob);
    addOpenable(hits, std::move(events), QStringLiteral("Event"), PortalSection::events, QStringLiteral("event_rounded"),
                [](const EventItem &e) { return e.title; });
    auto reminders = co_await std::move(remindersJob);
    addOpenable(hits, std::move(reminders), QStringLiteral("Reminder"), PortalSection::dashboard,
                QStringLiteral("notifications_active_rounded"), [](const Reminder &r) { return r.title; });
    const auto fin = co_await std::move(finJob);
    addAll(hits, fin, QStringLiteral("Finance entry"), PortalSection::finances, QStringLiteral("savings_rounded"),
           [](const FinEntry &f) { return f.title; });
    const auto goals = co_await std::move(goalsJob);
    addAll(hits, goals, QStringLiteral("Goal"), PortalSection::goals, QStringLiteral("flag_rounded"),
           [](const Goal &g) { return g.title; });
    const auto books = co_await std::move(booksJob);
    addAll(hits, books, QStringLiteral("Book"), PortalSection::backlog, QStringLiteral("menu_book_rounded"),
           [](const Book &b) { return b.title; });
    const auto habits = co_await std::move(habitsJob);
    addAll(hits, habits, QStringLiteral("Habit"), PortalSection::habits, QStringLiteral("local_fire_department_rounded"),
           [](const Habit &h) { return h.name; });
    const auto recipes = co_await std::move(recipesJob);
    addAll(hits, recipes, QStringLiteral("Recipe"), PortalSection::cooking, QStringLiteral("restaurant_rounded"),
           [](const Recipe &r) { return r.title; });
    const auto debts = co_await std::move(debtsJob);
    addAll(hits, debts, QStringLiteral("Debt"), PortalSection::finances, QStringLiteral("trending_down_rounded"),
           [](const DebtItem &d) { return d.name; });
    const auto journal = co_await std::move(journalJob);
    for (const JournalEntry &j : journal)
        if (!j.text.isEmpty())
            hits << makeHit(j.text, QStringLiteral("Journal · ") + j.day, PortalSection::journal,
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
