/*
 * Turns a drafted record into card text, a check and finally a write to the database. summary and
 * detail only read the payload, problem judges it without the database, and check adds what
 * PortalWrites would refuse for record and update drafts. apply runs problem again, then write,
 * which picks the store operation by kind, and marks the draft approved only when that returns
 * without throwing. The flags m_approved, m_discarded and m_applying keep a draft from being
 * written twice or discarded during a write.
 */
#include "ai/ai_proposal.h"

#include "ai/portal_data.h"
#include "ai/portal_tools.h"
#include "ai/portal_writes.h"
#include "core/app_db.h"
#include "core/iso_time.h"
#include "core/ops/assistant_ops.h"
#include "core/ops/event_ops.h"
#include "core/ops/note_ops.h"
#include "core/ops/todo_ops.h"
#include "core/ops/tracking_ops.h"
#include "core/tables.h"

namespace vexo {

namespace {

const QString kDot = QStringLiteral(" · ");

QString quoted(const QString &text) { return QLatin1Char('"') + text + QLatin1Char('"'); }

bool has(const Json &payload, const char *key) { return payload.is_object() && payload.contains(key); }

QString textOf(const Json &payload, const char *key) { return jsonText(jsonField(payload, key)); }

// Returns a copy, so callers can erase or change values without touching the draft; anything but
// an object counts as no values.
Json valuesOf(const Json &payload)
{
    const Json &v = jsonField(payload, "values");
    return v.is_object() ? v : Json::object();
}

// The priority a to-do draft names, any case; blank or absent is none. No value for a word that
// is not a priority.
std::optional<TodoPriority> priorityOf(const Json &payload)
{
    // Both " High " and "high" give high, while "urgent" gives no value, which problem() turns
    // into a refusal.
    const QString p = textOf(payload, "priority").trimmed().toLower();
    if (p.isEmpty() || p == QLatin1String("none"))
        return TodoPriority::none;
    if (p == QLatin1String("low"))
        return TodoPriority::low;
    if (p == QLatin1String("medium"))
        return TodoPriority::medium;
    if (p == QLatin1String("high"))
        return TodoPriority::high;
    return std::nullopt;
}

QString trimEnd(QString text)
{
    while (!text.isEmpty() && text.back().isSpace())
        text.chop(1);
    return text;
}

} // namespace

AiProposal::AiProposal(QString kind, Json payload) : m_kind(std::move(kind)), m_payload(std::move(payload))
{
    if (!m_payload.is_object())
        m_payload = Json::object();
}

std::shared_ptr<AiProposal> AiProposal::create(QString kind, Json payload)
{
    // The constructor is private, which rules out make_shared. A shared pointer has to own the
    // draft because check and apply call shared_from_this.
    return std::shared_ptr<AiProposal>(new AiProposal(std::move(kind), std::move(payload)));
}

void AiProposal::discard()
{
    // Ignored during a write, or a draft could end up both discarded and saved.
    if (isPending() && !m_applying)
        m_discarded = true;
}

QString AiProposal::_sectionName(const Json &payload)
{
    return has(payload, "section") ? textOf(payload, "section") : QStringLiteral("record");
}

QString AiProposal::_firstLine(const Json &value)
{
    // Trimming first keeps leading blank lines from giving an empty result: a blank line followed
    // by Milk and Eggs on lines of their own gives Milk.
    const QString text = jsonText(value).trimmed();
    const qsizetype nl = text.indexOf(QLatin1Char('\n'));
    return nl < 0 ? text : text.left(nl);
}

QString AiProposal::_recordLabel(const Json &payload)
{
    // Uses the text in the section's title column; a section "books" whose title is blank, or that
    // is not a known section, gives "New books record".
    const auto section = sectionByName(_sectionName(payload));
    if (section) {
        const QString label =
            jsonText(jsonField(valuesOf(payload), section->titleColumn.toUtf8().constData())).trimmed();
        if (!label.isEmpty())
            return label;
    }
    return QStringLiteral("New ") + _sectionName(payload) + QStringLiteral(" record");
}

QString AiProposal::_fieldSummary(const Json &payload)
{
    const auto section = sectionByName(_sectionName(payload));
    Json values = valuesOf(payload);
    if (section)
        values.erase(section->titleColumn.toStdString());
    QStringList fields;
    // Stops at six fields that have something to show; blank values are skipped and do not count.
    // A section "books" with two values can read "in books — genre: poetry · year: 1999".
    for (auto it = values.begin(); it != values.end() && fields.size() < 6; ++it) {
        const QString key = QString::fromStdString(it.key());
        const QString value =
            section ? PortalWrites::shownValue(section->table, key, it.value()) : jsonText(it.value());
        if (!value.trimmed().isEmpty())
            fields << key + QStringLiteral(": ") + value;
    }
    QString out = QStringLiteral("in ") + _sectionName(payload);
    if (!fields.isEmpty())
        out += QStringLiteral(" — ") + fields.join(kDot);
    return out;
}

QString AiProposal::summary() const
{
    const Json &p = m_payload;
    if (m_kind == QLatin1String("todo") || m_kind == QLatin1String("event"))
        return textOf(p, "title");
    if (m_kind == QLatin1String("note")) {
        const QString title = textOf(p, "title");
        return title.isEmpty() ? _firstLine(jsonField(p, "body")) : title;
    }
    if (m_kind == QLatin1String("journal")) // lint: not a table (proposal kind)
        return _firstLine(jsonField(p, "text"));
    if (m_kind == QLatin1String("record"))
        return _recordLabel(p);
    if (m_kind == QLatin1String("update")) {
        const QString label = textOf(p, "label");
        if (!label.trimmed().isEmpty())
            return QStringLiteral("Update ") + quoted(label);
        return QStringLiteral("Update ") + _sectionName(p) + QStringLiteral(" #") + textOf(p, "id");
    }
    return m_kind;
}

QString AiProposal::detail() const
{
    const Json &p = m_payload;
    QStringList parts;
    if (m_kind == QLatin1String("todo")) {
        if (has(p, "due") && !textOf(p, "due").isEmpty())
            parts << QStringLiteral("due ") + textOf(p, "due");
        const QString priority = textOf(p, "priority");
        if (has(p, "priority") && !priority.isEmpty() && priority != QLatin1String("none"))
            parts << priority + QStringLiteral(" priority");
        if (has(p, "project") && !textOf(p, "project").isEmpty())
            parts << QStringLiteral("in ") + textOf(p, "project");
        if (jsonField(p, "on_dashboard") == Json(true))
            parts << QStringLiteral("pinned to dashboard");
    } else if (m_kind == QLatin1String("event")) {
        if (!textOf(p, "start").isEmpty())
            parts << textOf(p, "start");
        if (!textOf(p, "location").isEmpty())
            parts << textOf(p, "location");
    } else if (m_kind == QLatin1String("journal")) { // lint: not a table (proposal kind)
        // A blank day is written to today's entry, so the card says so.
        const QString day = textOf(p, "day").trimmed();
        parts << QStringLiteral("on ") + (day.isEmpty() ? QStringLiteral("today") : day);
    } else if (m_kind == QLatin1String("note")) {
        parts << _firstLine(jsonField(p, "body"));
    } else if (m_kind == QLatin1String("record") || m_kind == QLatin1String("update")) {
        parts << _fieldSummary(p);
    }
    return parts.join(kDot);
}

std::optional<QString> AiProposal::problem() const
{
    const Json &p = m_payload;
    if (m_kind == QLatin1String("todo")) {
        const QString due = textOf(p, "due");
        // write() leaves out a due date it cannot parse, so an unreadable one has to be stopped
        // here or it would vanish without a word. A blank one passes and means no date.
        if (!due.trimmed().isEmpty() && !PortalTools::parseWhen(due))
            return QStringLiteral("The due date ") + quoted(due) +
                   QStringLiteral(" cannot be read as a date, so this to-do cannot be saved as shown.");
        if (!priorityOf(p))
            return quoted(textOf(p, "priority")) +
                   QStringLiteral(" is not a priority. A to-do's priority is none, low, medium or high.");
    } else if (m_kind == QLatin1String("event")) {
        const QString start = textOf(p, "start");
        // Without this test an unreadable start would be saved as the current time, which write()
        // uses for a blank one.
        if (!start.trimmed().isEmpty() && !PortalTools::parseWhen(start))
            return QStringLiteral("The start ") + quoted(start) +
                   QStringLiteral(" cannot be read as a date, so this calendar entry cannot be saved as shown.");
    } else if (m_kind == QLatin1String("journal")) { // lint: not a table (proposal kind)
        const QString day = textOf(p, "day").trimmed();
        if (!day.isEmpty() && !parseDayKey(day))
            return QStringLiteral("The day ") + quoted(day) +
                   QStringLiteral(" is not a date in the form YYYY-MM-DD, so this journal line cannot be saved.");
    }
    return std::nullopt;
}

QCoro::Task<std::optional<QString>> AiProposal::check()
{
    auto self = shared_from_this();
    if (auto why = problem())
        co_return why;
    // prepare is called for its refusal only and its result is dropped. The last argument is true
    // for a new record and false for a change. Errors other than PortalWriteError pass on to the
    // caller.
    try {
        if (m_kind == QLatin1String("record"))
            co_await PortalWrites::prepare(_sectionName(m_payload), valuesOf(m_payload), true);
        else if (m_kind == QLatin1String("update"))
            co_await PortalWrites::prepare(_sectionName(m_payload), valuesOf(m_payload), false);
    } catch (const PortalWriteError &e) {
        co_return e.message();
    }
    co_return std::nullopt;
}

QCoro::Task<> AiProposal::apply()
{
    auto self = shared_from_this(); // the write goes on when the session lets go of the draft
    // A second approval that arrives while the first is suspended in write() ends here, so the
    // record is not stored twice.
    if (!isPending() || m_applying)
        co_return;
    try {
        if (auto why = problem())
            throw PortalWriteError(*why);
        m_applying = true;
        // Clears the flag on success and on a throw alike. It leaves scope before the handlers
        // run, so a failed draft is free to be tried again or discarded.
        struct Done {
            bool &flag;
            ~Done() { flag = false; }
        } done{m_applying};
        co_await write();
    } catch (const PortalWriteError &e) {
        m_failure = e.message();
        throw;
    } catch (const std::exception &e) {
        m_failure = QStringLiteral("Couldn't save it: ") + QString::fromUtf8(e.what());
        throw;
    }
    // Nothing suspends between the flag's reset and this point, so no other coroutine on this
    // thread can discard the draft before it counts as approved.
    m_failure.clear();
    m_approved = true;
}

QCoro::Task<> AiProposal::write()
{
    AppDb &db = AppDb::instance();
    const Json &p = m_payload;
    if (m_kind == QLatin1String("todo")) {
        Todo todo;
        todo.title = summary();
        if (const Json &id = jsonField(p, "projectId"); id.is_number()) {
            // A project deleted since the draft was made: the to-do is saved on its own.
            const qint64 project = id.get<qint64>();
            auto exists = ops::rowExists(db, table::kProjects, project);
            if (co_await exists)
                todo.projectId = project;
        }
        // Comes after the project lookup: a to-do is pinned only if its project was found, so one
        // whose project was deleted is saved unpinned.
        todo.onDashboard = todo.projectId.has_value() && jsonField(p, "on_dashboard") == Json(true);
        if (const auto due = PortalTools::parseWhen(jsonField(p, "due")))
            todo.dueAt = due->toLocalTime();
        todo.priority = priorityOf(p).value_or(TodoPriority::none);
        co_await ops::saveTodo(db, todo);
    } else if (m_kind == QLatin1String("note")) {
        const QString title = textOf(p, "title").trimmed();
        const QString body = textOf(p, "body").trimmed();
        Note note;
        // The title becomes the first line unless the body already starts with it: title "Milk"
        // with body "Milk and eggs" stays "Milk and eggs", while with body "Two litres" it becomes
        // two lines.
        note.text = !title.isEmpty() && !body.startsWith(title) ? title + QLatin1Char('\n') + body : body;
        co_await ops::saveNote(db, note);
    } else if (m_kind == QLatin1String("journal")) { // lint: not a table (proposal kind)
        const QString given = textOf(p, "day").trimmed();
        // Today is settled at the time of writing, so a draft without a day that is approved after
        // midnight goes to the new day.
        const QString day = given.isEmpty() ? todayKey() : given;
        const QString line = textOf(p, "text").trimmed();
        std::optional<JournalEntry> entry = co_await ops::journalFor(db, day);
        // Has to be copied before the text changes, or both entries handed to saveJournal would
        // carry the new text.
        const std::optional<JournalEntry> loaded = entry; // only the text is written to a stored day
        if (entry) {
            // The line goes under what the day already holds: "Slept well" with blank lines after
            // it, plus "Ran 5 km", gives two adjacent lines. A blank entry is replaced, not
            // extended.
            entry->text = entry->text.trimmed().isEmpty() ? line : trimEnd(entry->text) + QLatin1Char('\n') + line;
        } else {
            entry = JournalEntry(day, line);
        }
        co_await ops::saveJournal(db, *entry, loaded);
    } else if (m_kind == QLatin1String("event")) {
        EventItem event;
        const auto start = PortalTools::parseWhen(jsonField(p, "start"));
        event.startAt = start ? start->toLocalTime() : Clock::current();
        event.title = summary();
        event.allDay = jsonField(p, "all_day") == Json(true);
        event.location = textOf(p, "location");
        event.notes = textOf(p, "notes"); // lint: not a table (JSON key)
        co_await ops::saveEvent(db, event);
    } else if (m_kind == QLatin1String("record")) {
        co_await PortalWrites::insert(_sectionName(p), valuesOf(p));
    } else if (m_kind == QLatin1String("update")) {
        const Json &idValue = jsonField(p, "id");
        if (!idValue.is_number())
            throw PortalWriteError(QStringLiteral("This change names no record, so nothing was changed."));
        const qint64 id = idValue.get<qint64>();
        Json values = valuesOf(p);
        const auto section = sectionByName(_sectionName(p));
        if (section && section->table == table::kTodos && !jsonField(values, "completedAt").is_null()) {
            // Done on a repeating to-do moves it to its next date, as a tick does.
            auto read = ops::todoRow(db, id);
            if (const std::optional<Row> row = co_await read) {
                Todo todo = Todo::fromRow(*row);
                // complete() is called only for a repeating to-do, and only on this in-memory
                // copy. When it returns true the change is rewritten: completedAt is cleared and
                // dueAt takes the copy's date, so the row stays open. Otherwise the values go
                // through as drafted.
                if (todo.recurring() && todo.complete()) {
                    values["completedAt"] = nullptr;
                    values["dueAt"] = localIso(*todo.dueAt).toStdString();
                }
            }
        }
        const int changed = co_await PortalWrites::update(_sectionName(p), id, values);
        // No row was changed, so this throws and apply() leaves the draft pending. A to-do whose
        // row was not found by the read above also goes on to this update, as that step is simply
        // skipped.
        if (changed == 0) {
            const QString label = textOf(p, "label");
            const QString what = label.trimmed().isEmpty() ? QStringLiteral("the ") + _sectionName(p) +
                                                                 QStringLiteral(" record #") + QString::number(id)
                                                           : quoted(label);
            throw PortalWriteError(QStringLiteral("Nothing was changed: ") + what +
                                   QStringLiteral(" no longer exists."));
        }
    }
}

} // namespace vexo
