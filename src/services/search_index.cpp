/*
 * Gathers what the search palette can show for a query and ranks it. gather() runs one job on the
 * store's worker that passes section names and then the rows of each source through a Gathering,
 * which keeps only the useful ones and packs them into a SearchHits. match() then goes over the
 * packed lower-cased titles and returns indices, titles that start with the query first, and at()
 * unpacks a chosen index into a SearchHit. Both steps lower-case title and query in the same way,
 * so they agree on what matches.
 */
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
    // Reached only by a value outside the cases above. With no default label, a compiler can warn
    // when a new section lacks its case.
    return QStringLiteral("space_dashboard_rounded");
}

// Appends one hit to all the parallel arrays, which must keep the same length. An end offset is
// the buffer's size after appending: "Alpha" and then "Ära" give ends 5 and 9, since Ä takes two
// bytes. The lower-cased text has offsets of its own because its length can differ: the Kelvin
// sign takes three bytes, its lower-case k one.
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

// Returns the index of an equal look, adding it when there is none. Looks are only appended,
// because m_look refers to them by position, and the 16-bit index allows at most 65536 different
// ones.
quint16 SearchHits::lookOf(const Look &look)
{
    // A source gives all its hits one look, so the newest is nearly always the one.
    for (qsizetype i = m_looks.size() - 1; i >= 0; --i)
        if (m_looks[i] == look)
            return quint16(i);
    m_looks << look;
    return quint16(m_looks.size() - 1);
}

// Hit `i` starts where hit `i - 1` ends, the first one at 0. The index must be in the range 0 to
// size() - 1.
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

// The result points into m_folded, so it must not be used after another add() or after this object
// is gone.
QByteArrayView SearchHits::folded(int i) const
{
    const quint32 from = i > 0 ? m_foldedEnd[i - 1] : 0;
    return QByteArrayView(m_folded).sliced(from, m_foldedEnd[i] - from);
}

namespace {

// Only the first line counts: "  Milk\nBread" gives "Milk", while "\nMilk" gives "Note".
QString noteTitle(const QString &text)
{
    const QString first = text.section(QLatin1Char('\n'), 0, 0).trimmed();
    return first.isEmpty() ? QStringLiteral("Note") : first;
}

} // namespace

namespace {

// Takes what `match` can show of one source at a time: of each source its first `limit` hits that
// start with the query and its first `limit` that merely contain it; after `limit` starts in all,
// nothing more.
class Gathering {
public:
    Gathering(const QString &query, int limit) : m_folded(query.toLower()), m_limit(limit) {}

    // match() lists starts ahead of all other hits, so once `limit` of them are found, no later
    // row can reach the list. A limit of 0 or less is full from the beginning.
    bool full() const { return m_starts >= m_limit; }
    // Begins a source; false when nothing after this could be shown.
    bool next()
    {
        m_sourceStarts = m_sourceContains = 0;
        return !full();
    }
    // Offers one row of the current source; false once the source can give nothing more.
    bool offer(const QString &title, const QString &kind, PortalSection section, const QString &glyph,
               SearchRecord record = {})
    {
        // Callers may ignore the result and keep offering; a full gathering takes nothing more.
        if (full())
            return false;
        const QString folded = title.toLower();
        if (folded.startsWith(m_folded)) {
            if (m_sourceStarts < m_limit) {
                hits.add(title, kind, section, glyph, record);
                ++m_sourceStarts;
                ++m_starts;
            }
        } else if (m_sourceContains < m_limit && folded.contains(m_folded)) {
            hits.add(title, kind, section, glyph, record);
            ++m_sourceContains;
        }
        // A source that has used up its share of merely containing rows is still read on, because
        // a later row may start with the query and rank above them.
        return !full() && (m_sourceStarts < m_limit || m_sourceContains < m_limit);
    }

    SearchHits hits;

private:
    QString m_folded;
    int m_limit;
    int m_starts = 0; // over every source so far
    int m_sourceStarts = 0, m_sourceContains = 0;
};

// A source whose rows are offered without a record, so its hits only navigate to their section.
struct TitleSource {
    ops::detail::TitleTable source;
    const char *kind; // "" : the row's own kind
    PortalSection section;
    const char *glyph;
};

} // namespace

QCoro::Task<SearchHits> SearchIndex::gather(QString query, int limit, std::function<bool()> superseded)
{
    // The job runs on the store's worker, so it captures copies rather than references into this
    // coroutine.
    auto job = AppDb::instance().run([query, limit, superseded](Sql &sql) {
        using namespace ops::detail;
        using enum TitleTable;
        Gathering g(query, limit);
        // An empty std::function would throw when called, so it is tested first. The question is
        // put between sources, not for each row: a source once begun is read until it ends or the
        // gathering is full.
        const auto moot = [&] { return superseded && superseded(); };
        const auto titles = [&](const TitleSource &t) {
            if (!g.next() || moot())
                return;
            const QString kind = QString::fromLatin1(t.kind), glyph = QString::fromLatin1(t.glyph);
            eachTitleContaining(sql, titleQuery(t.source), query, [&](const TitleRow &r) {
                // Journal rows without a title are passed over, and the true result keeps the
                // reading going. The others get the row's own kind after the prefix, as in
                // "Journal · 2026-03-10".
                if (t.source == journal)
                    return r.title.isEmpty() ||
                           g.offer(r.title, QStringLiteral("Journal · ") + r.kind, t.section, glyph);
                return g.offer(r.title, r.kind.isEmpty() ? kind : r.kind, t.section, glyph);
            });
        };
        // The sections need no next(), as the counters of a new Gathering already stand at zero.
        for (PortalSection s : allSections())
            g.offer(sectionLabel(s), QStringLiteral("Section"), s, sectionGlyph(s));
        // The order of the sources from here on is also their order within each group of match(),
        // so moving one changes which hits survive the cut.
        titles({projects, "Project", PortalSection::projects, "rocket_launch_rounded"});
        if (g.next() && !moot())
            eachDashboardTodoContaining(sql, query, [&](qint64 id, const QString &title) {
                return g.offer(title, QStringLiteral("To-do"), PortalSection::dashboard,
                               QStringLiteral("check_circle_outline_rounded"), {SearchRecord::todo, id});
            });
        if (g.next() && !moot()) {
            // A note whose first line is blank is shown as "Note", which its text may not contain.
            const bool everyNote = QStringLiteral("note").contains(query.toLower());
            // For the query "ot" every note is read, since "note" contains it; for "milk" that is
            // not needed. offer() then tests the first line alone, so a note that has the query
            // only further down is not taken.
            eachLooseNoteContaining(sql, query, everyNote, [&](qint64 id, const QString &text) {
                return g.offer(noteTitle(text), QStringLiteral("Note"), PortalSection::dashboard,
                               QStringLiteral("sticky_note_2_outlined"), {SearchRecord::note, id});
            });
        }
        titles({launchers, "Game (installed)", PortalSection::gaming, "sports_esports_rounded"});
        titles({backlog, "Backlog game", PortalSection::backlog, "videogame_asset_rounded"});
        titles({media, "", PortalSection::backlog, "local_movies_rounded"});
        titles({inventory, "Inventory", PortalSection::inventory, "inventory_2_rounded"});
        titles({subscriptions, "Subscription", PortalSection::subscriptions, "autorenew_rounded"});
        if (g.next() && !moot())
            eachEventContaining(sql, query, [&](qint64 id, const QString &title) {
                return g.offer(title, QStringLiteral("Event"), PortalSection::events, QStringLiteral("event_rounded"),
                               {SearchRecord::event, id});
            });
        if (g.next() && !moot())
            eachOpenReminderContaining(sql, query, [&](qint64 id, const QString &title) {
                return g.offer(title, QStringLiteral("Reminder"), PortalSection::dashboard,
                               QStringLiteral("notifications_active_rounded"), {SearchRecord::reminder, id});
            });
        titles({finances, "Finance entry", PortalSection::finances, "savings_rounded"});
        titles({goals, "Goal", PortalSection::goals, "flag_rounded"});
        titles({books, "Book", PortalSection::backlog, "menu_book_rounded"});
        titles({habits, "Habit", PortalSection::habits, "local_fire_department_rounded"});
        titles({recipes, "Recipe", PortalSection::cooking, "restaurant_rounded"});
        titles({debts, "Debt", PortalSection::finances, "trending_down_rounded"});
        titles({journal, "", PortalSection::journal, "history_edu_rounded"});
        // A member of a local object is not moved by a plain return, hence the explicit move.
        return std::move(g.hits);
    });
    co_return co_await job;
}

// Makes one pass that fills two groups and then joins them. For "re" with a limit of 3, the titles
// "Core", "Recipe", "Red" and "Are" give 1, 2, 0: both starts, then the first title that merely
// contains it. The trimmed query serves only for the blank test; the comparison keeps leading and
// trailing blanks.
QList<int> SearchIndex::match(const SearchHits &hits, const QString &query, int limit)
{
    QList<int> out;
    if (query.trimmed().isEmpty() || limit <= 0)
        return out;
    // Lower-cased and compared in UTF-8: a prefix or a part of the UTF-8 text is one of the
    // text's characters, as each character's bytes are found only at its own place.
    const QByteArray q = query.toLower().toUtf8();
    // Holds at most `limit` indices, as more could not be shown even if no title starts with the
    // query.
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
