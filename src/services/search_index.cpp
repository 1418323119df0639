#include "services/search_index.h"

#include "core/app_db.h"
#include "core/ops/search_ops.h"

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

void SearchHits::add(const QString &title, const QString &kind, PortalSection section, const QString &glyph,
                     SearchRecord record)
{
    m_titles += title.toUtf8();
    m_folded += title.toLower().toUtf8();
    m_titleEnd << quint32(m_titles.size());
    m_foldedEnd << quint32(m_folded.size());
    m_look << lookOf({kind, section, glyph, record.kind});
    m_id << record.id;
}

quint16 SearchHits::lookOf(const Look &look)
{
    // A source gives all its hits one look, so the newest is nearly always the one.
    for (qsizetype i = m_looks.size() - 1; i >= 0; --i)
        if (m_looks[i] == look)
            return quint16(i);
    m_looks << look;
    return quint16(m_looks.size() - 1);
}

void SearchHits::append(const SearchHits &more)
{
    const quint32 titles = quint32(m_titles.size()), folded = quint32(m_folded.size());
    m_titles += more.m_titles;
    m_folded += more.m_folded;
    m_titleEnd.reserve(m_titleEnd.size() + more.size());
    m_foldedEnd.reserve(m_foldedEnd.size() + more.size());
    m_look.reserve(m_look.size() + more.size());
    for (int i = 0; i < more.size(); ++i) {
        m_titleEnd << titles + more.m_titleEnd[i];
        m_foldedEnd << folded + more.m_foldedEnd[i];
        m_look << lookOf(more.m_looks[more.m_look[i]]);
    }
    m_id += more.m_id;
}

SearchHit SearchHits::at(int i) const
{
    const quint32 from = i > 0 ? m_titleEnd[i - 1] : 0;
    const Look &look = m_looks[m_look[i]];
    SearchHit h;
    h.title = QString::fromUtf8(QByteArrayView(m_titles).sliced(from, m_titleEnd[i] - from));
    h.kind = look.kind;
    h.section = look.section;
    h.glyph = look.glyph;
    h.record = {look.record, look.record == SearchRecord::none ? 0 : m_id[i]};
    return h;
}

QByteArrayView SearchHits::folded(int i) const
{
    const quint32 from = i > 0 ? m_foldedEnd[i - 1] : 0;
    return QByteArrayView(m_folded).sliced(from, m_foldedEnd[i] - from);
}

namespace {

QString noteTitle(const QString &text)
{
    const QString first = text.section(QLatin1Char('\n'), 0, 0).trimmed();
    return first.isEmpty() ? QStringLiteral("Note") : first;
}

} // namespace

QCoro::Task<SearchHits> SearchIndex::gather()
{
    AppDb &db = AppDb::instance();
    const QList<TitleQuery> &tq = titleQueries();
    // A source whose hits navigate: its titles, packed on the worker.
    auto titles = [&db, &tq](int i, QString kind, PortalSection section, QString glyph) {
        return db.run([q = tq[i], kind, section, glyph](Sql &sql) {
            SearchHits out;
            for (const TitleRow &t : readTitles(sql, q))
                out.add(t.title, t.kind.isEmpty() ? kind : t.kind, section, glyph);
            return out;
        });
    };
    // Every read is queued at once; the store's single worker still runs them in this order, and
    // makes each source's hits there, so this thread only joins the packed lists.
    auto projectsJob =
        titles(0, QStringLiteral("Project"), PortalSection::projects, QStringLiteral("rocket_launch_rounded"));
    auto todosJob = db.run([](Sql &sql) {
        SearchHits out;
        eachDashboardTodoTitle(sql, [&out](qint64 id, const QString &title) {
            out.add(title, QStringLiteral("To-do"), PortalSection::dashboard,
                    QStringLiteral("check_circle_outline_rounded"), {SearchRecord::todo, id});
        });
        return out;
    });
    auto notesJob = db.run([](Sql &sql) {
        SearchHits out;
        eachLooseNoteText(sql, [&out](qint64 id, const QString &text) {
            out.add(noteTitle(text), QStringLiteral("Note"), PortalSection::dashboard,
                    QStringLiteral("sticky_note_2_outlined"), {SearchRecord::note, id});
        });
        return out;
    });
    auto launchersJob =
        titles(1, QStringLiteral("Game (installed)"), PortalSection::gaming, QStringLiteral("sports_esports_rounded"));
    auto backlogJob =
        titles(2, QStringLiteral("Backlog game"), PortalSection::backlog, QStringLiteral("videogame_asset_rounded"));
    auto mediaJob = titles(3, QString(), PortalSection::backlog, QStringLiteral("local_movies_rounded"));
    auto inventoryJob =
        titles(4, QStringLiteral("Inventory"), PortalSection::inventory, QStringLiteral("inventory_2_rounded"));
    auto subscriptionsJob =
        titles(5, QStringLiteral("Subscription"), PortalSection::subscriptions, QStringLiteral("autorenew_rounded"));
    auto eventsJob = db.events();
    auto remindersJob = db.reminders();
    auto finJob =
        titles(6, QStringLiteral("Finance entry"), PortalSection::finances, QStringLiteral("savings_rounded"));
    auto goalsJob = titles(7, QStringLiteral("Goal"), PortalSection::goals, QStringLiteral("flag_rounded"));
    auto booksJob = titles(8, QStringLiteral("Book"), PortalSection::backlog, QStringLiteral("menu_book_rounded"));
    auto habitsJob =
        titles(9, QStringLiteral("Habit"), PortalSection::habits, QStringLiteral("local_fire_department_rounded"));
    auto recipesJob =
        titles(10, QStringLiteral("Recipe"), PortalSection::cooking, QStringLiteral("restaurant_rounded"));
    auto debtsJob =
        titles(11, QStringLiteral("Debt"), PortalSection::finances, QStringLiteral("trending_down_rounded"));
    auto journalJob = db.run([q = tq[12]](Sql &sql) {
        SearchHits out;
        for (const TitleRow &j : readTitles(sql, q))
            if (!j.title.isEmpty())
                out.add(j.title, QStringLiteral("Journal · ") + j.kind, PortalSection::journal,
                        QStringLiteral("history_edu_rounded"));
        return out;
    });

    SearchHits hits;
    for (PortalSection s : allSections())
        hits.add(sectionLabel(s), QStringLiteral("Section"), s, sectionGlyph(s));
    hits.append(co_await projectsJob);
    hits.append(co_await todosJob);
    hits.append(co_await notesJob);
    hits.append(co_await launchersJob);
    hits.append(co_await backlogJob);
    hits.append(co_await mediaJob);
    hits.append(co_await inventoryJob);
    hits.append(co_await subscriptionsJob);
    for (const EventItem &e : co_await eventsJob)
        hits.add(e.title, QStringLiteral("Event"), PortalSection::events, QStringLiteral("event_rounded"),
                 {SearchRecord::event, e.id.value_or(0)});
    for (const Reminder &r : co_await remindersJob)
        hits.add(r.title, QStringLiteral("Reminder"), PortalSection::dashboard,
                 QStringLiteral("notifications_active_rounded"), {SearchRecord::reminder, r.id.value_or(0)});
    hits.append(co_await finJob);
    hits.append(co_await goalsJob);
    hits.append(co_await booksJob);
    hits.append(co_await habitsJob);
    hits.append(co_await recipesJob);
    hits.append(co_await debtsJob);
    hits.append(co_await journalJob);
    co_return hits;
}

QList<int> SearchIndex::match(const SearchHits &hits, const QString &query, int limit)
{
    QList<int> out;
    if (query.trimmed().isEmpty() || limit <= 0)
        return out;
    // Lower-cased and compared in UTF-8: a prefix or a part of the UTF-8 text is one of the
    // text's characters, as each character's bytes are found only at its own place.
    const QByteArray q = query.toLower().toUtf8();
    QList<int> contains;
    for (int i = 0; i < hits.size(); ++i) {
        const QByteArrayView t = hits.folded(i);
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
