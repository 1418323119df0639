/*
 * Answers one tool call from the model with a piece of plain text. run hands the call to
 * _dispatch, which picks the branch by tool name, and turns whatever is thrown there into an error
 * result. Read branches pass on what the queries return; draft branches check their arguments,
 * resolve names to ids and end in _queue, which appends to the shared drafts list instead of
 * writing to the store. Navigation branches first make sure that a shell is mounted. A request
 * that is merely unclear, such as a name with several matches, is answered with an ordinary
 * sentence, so the model can ask the user.
 */
#include "ai/portal_tools.h"

#include "ai/portal_data.h"
#include "ai/portal_query.h"
#include "ai/portal_writes.h"
#include "core/app_db.h"
#include "core/count_text.h"
#include "core/iso_time.h"
#include "core/navigation.h"
#include "core/ops/event_ops.h"
#include "core/ops/note_ops.h"
#include "core/ops/todo_ops.h"

#include <QRegularExpression>
#include <cmath>

namespace vexo {

namespace {

// An argument of the wrong JSON type.
class ArgumentError : public std::exception {
public:
    // The message is held as UTF-8 bytes because what() hands out a bare pointer, which stays
    // valid as long as the exception does. run decodes it with fromUtf8.
    explicit ArgumentError(const QString &message) : m_utf8(message.toUtf8()) {}
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QByteArray m_utf8;
};

QString quoted(const QString &text) { return QLatin1Char('"') + text + QLatin1Char('"'); }

QString textArg(const Json &args, const char *key) { return jsonText(jsonField(args, key)); }

// True also for a key whose value is null. update_todo depends on this to tell a field the model
// wants emptied from one it did not mention.
bool present(const Json &args, const char *key) { return args.is_object() && args.contains(key); }

// A number argument: absent or null gives none, a fraction is cut to its integer part.
std::optional<qint64> numberArg(const Json &args, const char *key)
{
    const Json &v = jsonField(args, key);
    if (v.is_null())
        return std::nullopt;
    if (!v.is_number())
        throw ArgumentError(QString::fromLatin1(key) + QStringLiteral(" must be a number."));
    if (v.is_number_float()) {
        // Cuts toward zero, so 2.9 gives 2 and -2.9 gives -2.
        const double d = std::trunc(v.get<double>());
        if (std::isnan(d))
            throw ArgumentError(QString::fromLatin1(key) + QStringLiteral(" must be a number."));
        // Converting a double that does not fit qint64 is undefined, so large values go to the
        // limits instead. 9.2e18 lies a little below the largest qint64, about 9.22e18; infinities
        // end up at the limits too.
        return d >= 9.2e18    ? std::numeric_limits<qint64>::max()
               : d <= -9.2e18 ? std::numeric_limits<qint64>::min()
                              : qint64(d);
    }
    // Read as qint64, an unsigned value above the signed maximum would turn negative, so it is
    // held at the maximum.
    if (v.is_number_unsigned() && v.get<std::uint64_t>() > std::uint64_t(std::numeric_limits<qint64>::max()))
        return std::numeric_limits<qint64>::max();
    return v.get<qint64>();
}

// A map argument: absent or null gives an empty map.
Json objectArg(const Json &args, const char *key)
{
    const Json &v = jsonField(args, key);
    if (v.is_null())
        return Json::object();
    if (!v.is_object())
        throw ArgumentError(QString::fromLatin1(key) + QStringLiteral(" must be an object of column values."));
    return v;
}

QString oneLine(QString text)
{
    // The pair goes first: "a\r\nb" becomes "a b", where replacing the single characters first
    // would leave two spaces.
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return text;
}

QString projectNames(const QList<PortalProject> &projects)
{
    QStringList names;
    for (const PortalProject &p : projects)
        names << p.name;
    return names.join(QStringLiteral(", "));
}

// The stored ordinal of a priority word, any case; none for a word that is no priority.
std::optional<int> priorityOrdinal(const Json &value)
{
    const QString p = jsonText(value).trimmed().toLower();
    // A blank word counts as "none" and gives 0. An empty result is thereby kept for words such as
    // "urgent", which update_todo refuses.
    if (p.isEmpty() || p == QLatin1String("none"))
        return 0;
    if (p == QLatin1String("low"))
        return 1;
    if (p == QLatin1String("medium"))
        return 2;
    if (p == QLatin1String("high"))
        return 3;
    return std::nullopt;
}

const QString kNotReady = QStringLiteral("The app window is not ready to navigate yet.");

QCoro::Task<QString> listTodos(const Json &args)
{
    const qint64 limit = numberArg(args, "limit").value_or(30);
    // A negative limit would end the loop below on its first pass and give an empty answer. Thrown
    // here, it reaches the model through run as a failed call with a reason.
    if (limit < 0)
        throw ArgumentError(QStringLiteral("limit cannot be negative."));
    const QList<Todo> todos = co_await ops::openTodos(AppDb::instance());
    if (todos.isEmpty())
        co_return QStringLiteral("No open to-dos.");
    QStringList lines;
    for (const Todo &t : todos) {
        if (lines.size() >= limit)
            break;
        QString line = QStringLiteral("- ") + t.title;
        // The first ten characters of the ISO text are the date, as in 2026-08-20; the time of day
        // is left out.
        if (t.dueAt)
            line += QStringLiteral(" (due ") + localIso(*t.dueAt).left(10) + QLatin1Char(')');
        lines << line;
    }
    co_return lines.join(QLatin1Char('\n'));
}

QCoro::Task<QString> searchNotes(const Json &args)
{
    // Both sides are lowercased, so case does not matter. An empty query is contained in every
    // text and therefore lists the first ten notes.
    const QString query = textArg(args, "query").toLower();
    const QList<Note> notes = co_await ops::notes(AppDb::instance());
    QStringList lines;
    for (const Note &n : notes) {
        if (lines.size() >= 10)
            break;
        // Line breaks go before the cut, so the 160 characters are counted on the single line that
        // is shown.
        if (n.text.toLower().contains(query))
            lines << QStringLiteral("- ") + ellipsize(oneLine(n.text), 160);
    }
    if (lines.isEmpty())
        co_return QStringLiteral("No notes match ") + quoted(query) + QLatin1Char('.');
    co_return lines.join(QLatin1Char('\n'));
}

QCoro::Task<QString> listEvents(const Json &args)
{
    const qint64 days = numberArg(args, "days").value_or(14);
    // A span beyond a million days reaches past every stored date: keep the arithmetic in range.
    const qint64 span = std::clamp<qint64>(days, -1000000, 1000000) * 86400;
    const QDateTime from = Clock::current();
    // The window starts at the current moment, not at midnight, and counts days of 86400 seconds:
    // the default 14 days span 1209600 seconds.
    const QList<EventItem> events = co_await ops::eventsInRange(AppDb::instance(), from, from.addSecs(span));
    // The sentence uses the number of days as asked for, not the clamped span.
    if (events.isEmpty())
        co_return QStringLiteral("Nothing scheduled in the next %1.")
            .arg(countText(days, QStringLiteral("day"), QStringLiteral("days")));
    QStringList lines;
    for (const EventItem &e : events) {
        if (lines.size() >= 40)
            break;
        // An all-day entry shows the date alone (10 characters), any other also the hour and
        // minute (16 characters, as in 2026-08-20T14:30).
        lines << QStringLiteral("- ") + localIso(e.startAt).left(e.allDay ? 10 : 16) + QLatin1Char(' ') + e.title;
    }
    co_return lines.join(QLatin1Char('\n'));
}

} // namespace

QCoro::Task<AiToolResult> PortalTools::run(AiToolCall call)
{
    // The id and name are copied from the call before anything can throw, so a failed answer still
    // belongs to the right call. Sentences that _dispatch returns, even refusals, leave isError
    // false; only exceptions set it.
    AiToolResult result{call.id, call.name, {}, false};
    QString failure;
    try {
        result.content = co_await _dispatch(call);
        co_return result;
    } catch (const PortalWriteError &e) {
        failure = e.message();
    } catch (const SqlError &e) {
        failure = e.message();
    } catch (const AiException &e) {
        // Handlers are tried in order, so the types with a message() of their own stand before the
        // general one. ArgumentError has no handler of its own and is caught as a std::exception.
        failure = e.message();
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    } catch (...) {
        failure = QStringLiteral("an unexpected error.");
    }
    result.content = QStringLiteral("That call failed: ") + failure;
    result.isError = true;
    co_return result;
}

QCoro::Task<QString> PortalTools::_dispatch(AiToolCall call)
{
    // Input that is not an object counts as a call without arguments. The object lives in this
    // coroutine's frame, so the helpers that take it by reference can use it while they are
    // awaited.
    const Json args = call.input.is_object() ? call.input : Json::object();
    // Refers to the coroutine's own copy of the call, which is why it stays valid after each
    // co_await.
    const QString &name = call.name;

    // ---- read tools ----
    if (name == QLatin1String("list_todos"))
        co_return co_await listTodos(args);
    if (name == QLatin1String("search_notes"))
        co_return co_await searchNotes(args);
    if (name == QLatin1String("list_events"))
        co_return co_await listEvents(args);
    if (name == QLatin1String("portal_overview"))
        co_return co_await PortalQuery::overview();
    if (name == QLatin1String("describe_data")) {
        // A missing or null section asks for the general description; anything else goes to the
        // overload that takes a name.
        if (jsonField(args, "section").is_null())
            co_return co_await PortalQuery::describe();
        co_return co_await PortalQuery::describe(textArg(args, "section"));
    }
    if (name == QLatin1String("query_data"))
        co_return co_await PortalQuery::select(textArg(args, "sql"));
    if (name == QLatin1String("search_everything"))
        co_return co_await PortalQuery::searchAll(textArg(args, "query"));

    // ---- draft tools ----
    if (name == QLatin1String("create_todo")) {
        Json copy = args;
        const QString project = textArg(copy, "project").trimmed();
        // Removed before the look-up, so a blank project leaves no key behind. A match puts it
        // back below.
        copy.erase("project");
        if (!project.isEmpty()) {
            const QList<PortalProject> hits = co_await PortalQuery::findProjects(project);
            if (hits.isEmpty())
                co_return QStringLiteral("No project matches ") + quoted(project) +
                    QStringLiteral(", so nothing was drafted. Check the name, or leave it off for a standalone task.");
            if (hits.size() > 1)
                co_return quoted(project) + QStringLiteral(" matches several projects: ") + projectNames(hits) +
                    QStringLiteral(". Ask which one.");
            // The draft carries the id and also the name as stored: "web" that matches only
            // "Website" is drafted with the project "Website".
            copy["projectId"] = hits.first().id;
            copy["project"] = hits.first().name.toStdString();
        }
        // Compared with a JSON true, so the text "true" does not count. The look-up above has to
        // come first, as it is what fills projectId from a name.
        if (jsonField(copy, "on_dashboard") == Json(true) && jsonField(copy, "projectId").is_null())
            copy.erase("on_dashboard"); // only a project's to-do is pinned
        co_return _queue(QStringLiteral("todo"), copy, QStringLiteral("to-do"));
    }
    if (name == QLatin1String("update_todo")) {
        const QString title = textArg(args, "title").trimmed();
        if (title.isEmpty())
            co_return QStringLiteral("update_todo needs the task's title.");
        QList<Todo> candidates = co_await ops::openTodos(AppDb::instance());
        // Finished to-dos are candidates as well; otherwise "done": false could not find the one
        // to reopen.
        candidates += co_await ops::completedTodos(AppDb::instance());
        const QString key = title.toLower();
        QList<Todo> hits;
        // An equal title, in any case, wins over titles that merely contain the text: with "Call
        // Bob" and "Call Bob back", "call bob" means the first. Two to-dos with the same title
        // still count as several and lead to a question.
        for (const Todo &t : candidates)
            if (t.title.toLower() == key)
                hits.append(t);
        if (hits.isEmpty())
            for (const Todo &t : candidates)
                if (t.title.toLower().contains(key))
                    hits.append(t);
        if (hits.isEmpty())
            co_return QStringLiteral("No to-do matches ") + quoted(title) + QLatin1Char('.');
        if (hits.size() > 1) {
            QStringList titles;
            // At most six titles are named, which keeps the answer short when a common word
            // matches many.
            for (int i = 0; i < hits.size() && i < 6; ++i)
                titles << hits.at(i).title;
            co_return quoted(title) + QStringLiteral(" matches several to-dos: ") + titles.join(QStringLiteral(", ")) +
                QStringLiteral(". Ask which one.");
        }
        const Todo todo = hits.first();

        // Holds just the fields the call mentions, under their column names, so the draft leaves
        // the others as they are.
        Json changes = Json::object();
        if (present(args, "new_title")) {
            const Json &v = args["new_title"];
            changes["title"] = v.is_null() ? std::string("null") : jsonText(v).toStdString();
        }
        if (present(args, "on_dashboard"))
            changes["onDashboard"] = args["on_dashboard"] == Json(true);
        // True stamps the current time; any other value, null included, stores null and so reopens
        // the to-do.
        if (present(args, "done"))
            changes["completedAt"] = args["done"] == Json(true) ? Json(nowIso().toStdString()) : Json();
        if (present(args, "priority")) {
            // A word that is no priority is refused rather than stored as none.
            const auto ordinal = priorityOrdinal(args["priority"]);
            if (!ordinal)
                co_return quoted(jsonText(args["priority"])) +
                    QStringLiteral(" is not a priority. Use none, low, medium or high.");
            changes["priority"] = *ordinal;
        }
        if (present(args, "due")) {
            // Only a blank due date clears it; one that cannot be read is refused, not cleared.
            const QString due = jsonText(args["due"]);
            if (due.trimmed().isEmpty()) {
                changes["dueAt"] = nullptr;
            } else {
                const auto when = parseWhen(due);
                if (!when)
                    co_return QStringLiteral("The due date ") + quoted(due) +
                        QStringLiteral(" cannot be read. Use ISO-8601, e.g. 2026-08-20 or 2026-08-20T14:30, or \"\" to "
                                       "clear it.");
                // A time with a zone is turned into local time before it is stored:
                // 2026-08-20T12:30Z becomes 14:30 on a machine two hours ahead of UTC.
                changes["dueAt"] = localIso(when->toLocalTime()).toStdString();
            }
        }
        if (present(args, "project")) {
            const QString project = textArg(args, "project").trimmed();
            // A blank project takes the to-do out of its project. A name has to match exactly one,
            // as in create_todo.
            if (project.isEmpty()) {
                changes["projectId"] = nullptr;
            } else {
                const QList<PortalProject> found = co_await PortalQuery::findProjects(project);
                if (found.isEmpty())
                    co_return QStringLiteral("No project matches ") + quoted(project) + QLatin1Char('.');
                if (found.size() > 1)
                    co_return quoted(project) + QStringLiteral(" matches several projects: ") + projectNames(found) +
                        QStringLiteral(". Ask which one.");
                changes["projectId"] = found.first().id;
            }
        }
        if (changes.empty())
            co_return QStringLiteral("Nothing to change on ") + quoted(todo.title) +
                QStringLiteral(" — say which field.");
        // Awaited for its checks alone, and the prepared record is dropped. A value that cannot be
        // stored throws here, before a draft exists; PortalWrites::update prepares the values
        // again when it writes.
        co_await PortalWrites::prepare(QStringLiteral("todos"), changes, false); // lint: not a table (section name)
        Json payload = Json::object();
        payload["section"] = "todos"; // lint: not a table (section name)
        payload["id"] = todo.id.value_or(0);
        // The values go into the draft as JSON, not in their stored form.
        payload["values"] = changes;
        payload["label"] = todo.title.toStdString();
        co_return _queue(QStringLiteral("update"), payload, QStringLiteral("change to ") + quoted(todo.title));
    }
    // Notes, journal lines and events pass their arguments on unchanged; what is wrong with them
    // is found in _queue, through the draft's own summary and problem.
    if (name == QLatin1String("create_note"))
        co_return _queue(QStringLiteral("note"), args, QStringLiteral("note"));
    if (name == QLatin1String("append_journal"))
        co_return _queue(QStringLiteral("journal"), args, // lint: not a table (proposal kind)
                         QStringLiteral("journal line"));
    if (name == QLatin1String("create_event"))
        co_return _queue(QStringLiteral("event"), args, QStringLiteral("calendar entry"));
    if (name == QLatin1String("create_record")) {
        const QString section = textArg(args, "section");
        const Json values = objectArg(args, "values");
        // With true, missing required fields are refused too, which an update does not ask for.
        co_await PortalWrites::prepare(section, values, true);
        Json payload = Json::object();
        payload["section"] = section.toStdString();
        payload["values"] = values;
        co_return _queue(QStringLiteral("record"), payload, section + QStringLiteral(" record"));
    }
    if (name == QLatin1String("update_record")) {
        const QString section = textArg(args, "section");
        const auto id = numberArg(args, "id");
        // Tests whether an id was given, not its value. It has its own sentence because the draft
        // would otherwise not say which record to change.
        if (!id)
            co_return QStringLiteral("update_record needs the id of the record.");
        const Json values = objectArg(args, "values");
        co_await PortalWrites::prepare(section, values, false);
        Json payload = Json::object();
        payload["section"] = section.toStdString();
        payload["id"] = *id;
        payload["values"] = values;
        co_return _queue(QStringLiteral("update"), payload, QStringLiteral("change"));
    }

    // ---- navigation ----
    if (name == QLatin1String("open_section")) {
        const QString text = textArg(args, "section");
        const auto section = _screenByName(text);
        // The name is settled before the shell is looked at, so a wrong name is reported as such
        // even while no window is ready.
        if (!section)
            co_return QStringLiteral("There is no section called ") + quoted(text) + QLatin1Char('.');
        if (!portalShellMounted())
            co_return kNotReady;
        requestSection(*section);
        co_return QStringLiteral("Opened ") + sectionLabel(*section) + QLatin1Char('.');
    }
    if (name == QLatin1String("open_project")) {
        const QString text = textArg(args, "name");
        const QList<PortalProject> found = co_await PortalQuery::findProjects(text);
        if (found.isEmpty())
            co_return QStringLiteral("No project matches ") + quoted(text) + QLatin1Char('.');
        if (found.size() > 1)
            co_return quoted(text) + QStringLiteral(" matches several projects: ") + projectNames(found) +
                QStringLiteral(". Ask which one.");
        if (!portalShellMounted())
            co_return kNotReady;
        // Reached only with exactly one match and a mounted shell; the request uses the id, so
        // equal or similar names no longer matter.
        requestProject(found.first().id);
        co_return QStringLiteral("Opened the project ") + found.first().name + QLatin1Char('.');
    }
    co_return QStringLiteral("There is no tool called ") + quoted(name) + QLatin1Char('.');
}

// Takes a draft through two checks before it is queued: a blank summary means there was nothing in
// it, and problem() gives the reason it could not be saved. Either way drafts stays unchanged and
// the text tells the model so. `what` is the noun used in the sentence, such as "to-do".
QString PortalTools::_queue(const QString &kind, Json payload, const QString &what)
{
    AiProposalPtr draft = AiProposal::create(kind, std::move(payload));
    const QString summary = draft->summary();
    if (summary.trimmed().isEmpty())
        return QStringLiteral("That ") + what + QStringLiteral(" had no content, so nothing was drafted.");
    // A draft that could never be approved is not queued: the model hears why and can send it
    // again in a form that can be saved.
    if (const auto why = draft->problem())
        return *why + QStringLiteral(" Nothing was drafted: correct it and draft it again.");
    // Appended before the answer is put together, so the number the model reads is the draft's
    // place in the list, starting at 1.
    drafts.append(draft);
    // Joined, not formatted: a title may hold "%1".
    return QStringLiteral("Drafted ") + what + QLatin1Char(' ') + QString::number(drafts.size()) +
           QStringLiteral(": ") + quoted(summary) +
           QStringLiteral(". It is NOT saved — it is waiting for the user to approve it. Do not tell the user it has "
                          "been added.");
}

std::optional<QDateTime> PortalTools::parseWhen(const Json &value) { return parseWhen(jsonText(value)); }

std::optional<QDateTime> PortalTools::parseWhen(const QString &text)
{
    // Groups 1 to 3 are the date, 4 to 7 the hour, minute, second and fraction, 8 the whole zone
    // and 9 to 11 its sign, hours and minutes. A zone is accepted only after a time. The digits
    // are not checked for range here.
    static const QRegularExpression re(QStringLiteral(
        R"(^(\d{4})-?(\d\d)-?(\d\d)(?:[T ](\d\d)(?::?(\d\d)(?::?(\d\d)(?:[.,](\d+))?)?)?( ?[zZ]| ?([-+])(\d\d)(?::?(\d\d))?)?)?$)"));
    const auto parse = [](const QString &t) -> std::optional<QDateTime> {
        const QRegularExpressionMatch m = re.match(t);
        if (!m.hasMatch())
            return std::nullopt;
        const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        // Pads the fraction and keeps three digits as milliseconds: "5" becomes 500, "25" becomes
        // 250 and "1234" becomes 123.
        const int ms = m.captured(7).isEmpty() ? 0 : (m.captured(7) + QStringLiteral("00")).left(3).toInt();
        // Groups that did not take part are empty and read as 0, so a bare date means midnight and
        // "T14" means 14:00.
        const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt(), ms);
        // The pattern lets through any two digits; month 13 or hour 25 is stopped here.
        if (!date.isValid() || !time.isValid())
            return std::nullopt;
        if (m.captured(8).isEmpty())
            return QDateTime(date, time);
        int offset = 0;
        // Stays 0 for Z, which has no sign group. For +02:00 it is 7200 seconds.
        if (!m.captured(9).isEmpty())
            offset = (m.captured(10).toInt() * 3600 + m.captured(11).toInt() * 60) *
                     (m.captured(9) == QLatin1String("-") ? -1 : 1);
        // The offset is subtracted to get to UTC: 14:30+02:00 becomes 12:30 UTC.
        return QDateTime(date, time, Qt::UTC).addSecs(-offset);
    };
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    if (auto when = parse(t))
        return when;
    QString again = t;
    const qsizetype blank = again.indexOf(QLatin1Char(' '));
    if (blank < 0)
        return std::nullopt;
    again[blank] = QLatin1Char('T');
    return parse(again);
}

std::optional<PortalSection> PortalTools::_screenByName(const QString &text)
{
    const QString key = text.trimmed().toLower();
    if (key.isEmpty())
        return std::nullopt;
    // The app's own names and labels are compared first, so they win over a data section that goes
    // by the same word.
    for (PortalSection s : allSections())
        if (sectionName(s).toLower() == key || sectionLabel(s).toLower() == key)
            return s;
    if (const auto data = sectionByName(key))
        return data->screen;
    return std::nullopt;
}

} // namespace vexo
