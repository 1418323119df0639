// Writes through the store until it is killed: to-dos, notes, settings, project deletes with
// their cascades and workout set saves, in a random mix. Every write is announced before it
// starts and reported after the store says it finished (crash_protocol.h); crash_loop kills this
// process at a random moment and checks the file against what was reported.
//
// Usage: crash_child ROUND SEED [--literal]
//   --literal  run the multi-statement writes statement by statement, without a transaction
#include "core/app_db.h"
#include "core/async.h"
#include "core/iso_time.h"
#include "core/ops/note_ops.h"
#include "core/ops/project_ops.h"
#include "core/ops/todo_ops.h"
#include "core/ops/workout_ops.h"
#include "crash_protocol.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <cstdio>

using namespace vexo;
using namespace vexo::crash;

namespace {

// Set once in main before the first write and only read after that. With it on, deleteProject and
// saveSets in the namespace below run their own SQL; the other writes do not look at it.
bool g_literal = false;

// The writes, each through the record operation the program uses. --literal swaps the two
// multi-statement operations for their statements run one by one, so that a run can show the
// checker notices a write torn by a kill.
namespace writes {

// The table name cannot be bound to a placeholder, so it goes into the text through
// Sql::checkedIdentifier, while the id is bound. A row that does not exist throws SqlError instead
// of giving back a default record, which an edit would then save.
template <typename T>
T readRecord(AppDb &db, const QString &table, qint64 id, T (*fromRow)(const Row &))
{
    return db.runBlocking([table, id, fromRow](Sql &s) {
        const auto r =
            s.queryOne(QStringLiteral("SELECT * FROM %1 WHERE id = ?").arg(Sql::checkedIdentifier(table)), {id});
        if (!r)
            throw SqlError(QStringLiteral("%1 %2 is gone").arg(table).arg(id));
        return fromRow(*r);
    });
}

qint64 newProject(AppDb &db, const QString &name)
{
    // The record is passed without an id, and the id that saveProject returns is what the child
    // reports in its done line.
    Project p;
    p.name = name;
    p.id = blockOn(ops::saveProject(db, p));
    return *p.id;
}

qint64 newTodo(AppDb &db, const QString &title, std::optional<qint64> projectId)
{
    Todo t;
    t.title = title;
    t.projectId = projectId;
    t.id = blockOn(ops::saveTodo(db, t));
    return *t.id;
}

void editTodo(AppDb &db, qint64 id, const QString &title, bool done)
{
    // The whole record is read first and only two fields change, so projectId goes back as it was.
    // The parent relies on this: its model of an edit touches only the title and the done flag.
    Todo t = readRecord<Todo>(db, QStringLiteral("todos"), id, &Todo::fromRow);
    t.title = title;
    t.completedAt = done ? std::optional<QDateTime>(Clock::current()) : std::nullopt;
    blockOn(ops::saveTodo(db, t));
}

qint64 newNote(AppDb &db, const QString &text, std::optional<qint64> projectId)
{
    Note n;
    n.text = text;
    n.projectId = projectId;
    n.id = blockOn(ops::saveNote(db, n));
    return *n.id;
}

void editNote(AppDb &db, qint64 id, const QString &text, bool pinned)
{
    Note n = readRecord<Note>(db, QStringLiteral("notes"), id, &Note::fromRow);
    n.text = text;
    n.pinned = pinned;
    blockOn(ops::saveNote(db, n));
}

void deleteTodo(AppDb &db, qint64 id) { blockOn(ops::deleteTodo(db, id)); }
void deleteNote(AppDb &db, qint64 id) { blockOn(ops::deleteNote(db, id)); }
void setSetting(AppDb &db, const QString &key, const QString &value) { blockOn(db.setSetting(key, value)); }

void deleteProject(AppDb &db, qint64 id)
{
    if (!g_literal) {
        blockOn(ops::deleteProject(db, id));
        return;
    }
    // The statements run in the same order on each call, so a kill after the first one can leave
    // the project gone and its to-dos and notes still there. That is the partial state the checker
    // has to notice.
    db.runBlocking([id](Sql &s) {
        s.exec(QStringLiteral("DELETE FROM projects WHERE id = ?"), {id});
        s.exec(QStringLiteral("DELETE FROM todos WHERE projectId = ?"), {id});
        s.exec(QStringLiteral("DELETE FROM notes WHERE projectId = ?"), {id});
    });
}

void saveSets(AppDb &db, qint64 exerciseId, const QString &day, const QList<SetLog> &sets)
{
    if (!g_literal)
        return blockOn(ops::saveSets(db, exerciseId, day, sets));
    db.runBlocking([exerciseId, day, sets](Sql &s) {
        // The day is replaced as a whole: its old sets go first, then the new ones are numbered
        // from 0. A kill in between leaves fewer sets than either the old or the new list, or sets
        // that do not fit the day's weight.
        s.exec(QStringLiteral("DELETE FROM set_log WHERE exerciseId = ? AND day = ?"), {exerciseId, day});
        // The heaviest set becomes the day's weight, so sets of 60 and 72.5 kg store 72.5. With no
        // sets the weight row is deleted, because a weight without sets counts as an error in the
        // parent's check.
        double top = 0;
        for (int i = 0; i < sets.size(); ++i) {
            s.exec(QStringLiteral(
                       "INSERT INTO set_log (exerciseId, day, idx, reps, seconds, kg) VALUES (?, ?, ?, ?, ?, ?)"),
                   {exerciseId, day, i, *sets[i].reps, QVariant(), sets[i].kg});
            top = std::max(top, sets[i].kg);
        }
        if (sets.isEmpty())
            s.exec(QStringLiteral("DELETE FROM exercise_log WHERE exerciseId = ? AND day = ?"), {exerciseId, day});
        else
            s.exec(QStringLiteral("INSERT OR REPLACE INTO exercise_log (exerciseId, day, kg) VALUES (?, ?, ?)"),
                   {exerciseId, day, top});
    });
}

} // namespace writes

// Fields are separated by tabs and the line ends with a newline, so no field may contain either.
// The flush hands the line to the pipe before the caller goes on; a line still in the buffer would
// be lost with the process, and the parent could not tell that a write had begun.
void say(const QStringList &fields)
{
    const QByteArray line = fields.join(QLatin1Char('\t')).toUtf8() + '\n';
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fflush(stdout);
}

QString num(qint64 n) { return QString::number(n); }

// Performs one random write per step. The id lists mirror the rows in the file, so each write has
// to update them, and load must run before the first step. Each operation says begin, calls its
// namesake in writes and says done, in that order, with nothing else in flight.
class Child {
public:
    Child(AppDb &db, int round, quint32 seed) : m_db(db), m_round(round), m_rng(seed) {}

    void load()
    {
        m_projects = ids(QStringLiteral("SELECT id FROM projects"));
        m_todos = ids(QStringLiteral("SELECT id FROM todos"));
        m_notes = ids(QStringLiteral("SELECT id FROM notes"));
        m_exercises = ids(QStringLiteral("SELECT id FROM exercises ORDER BY id LIMIT 4"));
    }

    void step();

    void newProject();
    void deleteProject();
    void newTodo();
    void editTodo();
    void deleteTodo();
    void newNote();
    void editNote();
    void deleteNote();
    void setting();
    void saveSets();

private:
    QList<qint64> ids(const QString &query)
    {
        return m_db.runBlocking([query](Sql &s) {
            QList<qint64> out;
            for (const Row &r : s.query(query))
                out << r.integer(u"id");
            return out;
        });
    }
    // Has to be called before the delete: the uid goes into the begin line, and afterwards the row
    // that holds it is gone.
    QString uidOf(const QString &table, qint64 id)
    {
        return m_db.runBlocking([table, id](Sql &s) {
            return s.scalar(QStringLiteral("SELECT uid FROM %1 WHERE id = ?").arg(Sql::checkedIdentifier(table)), {id})
                .toString();
        });
    }
    QString label(const char *what)
    {
        return QStringLiteral("%1 %2.%3").arg(QLatin1String(what)).arg(m_round).arg(++m_seq);
    }
    // The list must not be empty; callers test that first and fall back to another write.
    qint64 pick(const QList<qint64> &from) { return from[int(m_rng.bounded(quint32(from.size())))]; }
    std::optional<qint64> someProject()
    {
        if (m_projects.isEmpty() || m_rng.bounded(2) == 0)
            return std::nullopt;
        return pick(m_projects);
    }

    AppDb &m_db;
    int m_round;
    int m_seq = 0;
    QRandomGenerator m_rng;
    QList<qint64> m_projects, m_todos, m_notes, m_exercises;
};

// The mix of writes: each operation with its weight.
struct Op {
    int weight;
    void (Child::*run)();
};
const Op kOps[] = {
    {2, &Child::newProject}, {1, &Child::deleteProject}, {6, &Child::newTodo},  {3, &Child::editTodo},
    {2, &Child::deleteTodo}, {4, &Child::newNote},       {2, &Child::editNote}, {1, &Child::deleteNote},
    {3, &Child::setting},    {3, &Child::saveSets},
};

void Child::step()
{
    // A draw from 0 to 26 is walked through the weights, which add up to 27. A draw of 10 becomes
    // 8, 7 and then 1 after the first three entries, and 1 is below the weight 3 of editTodo, so
    // that one runs.
    int total = 0;
    for (const Op &op : kOps)
        total += op.weight;
    int r = int(m_rng.bounded(quint32(total)));
    for (const Op &op : kOps) {
        if (r < op.weight) {
            (this->*op.run)();
            return;
        }
        r -= op.weight;
    }
}

void Child::newProject()
{
    const QString name = label("project");
    say({QStringLiteral("begin"), kProjectNew, name});
    const qint64 id = writes::newProject(m_db, name);
    m_projects << id;
    say({QStringLiteral("done"), kProjectNew, num(id)});
}

void Child::deleteProject()
{
    // With nothing to delete, the step creates a project instead, so every step still makes a
    // write. The other edits and deletes fall back in the same way.
    if (m_projects.isEmpty())
        return newProject();
    const qint64 id = pick(m_projects);
    // Lists the rows the cascade will take with it as "id:uid" pairs joined by commas, such as
    // "12:ab,15:cd". It is read before the delete, because the parent needs both the ids to drop
    // and the uids to look for among the tombstones.
    auto children = [&](const char *table) {
        return m_db.runBlocking([table, id](Sql &s) {
            QStringList out;
            for (const Row &r :
                 s.query(QStringLiteral("SELECT id, uid FROM %1 WHERE projectId = ?").arg(QLatin1String(table)), {id}))
                out << num(r.integer(u"id")) + QLatin1Char(':') + r.text(u"uid");
            return out.join(QLatin1Char(','));
        });
    };
    say({QStringLiteral("begin"), kProjectDelete, num(id), uidOf(QStringLiteral("projects"), id), children("todos"),
         children("notes")});
    writes::deleteProject(m_db, id);
    m_projects.removeAll(id);
    // The cascade also removed to-dos and notes, so both lists are read again. A stale id would
    // make a later editTodo fail in readRecord.
    m_todos = ids(QStringLiteral("SELECT id FROM todos"));
    m_notes = ids(QStringLiteral("SELECT id FROM notes"));
    say({QStringLiteral("done"), kProjectDelete});
}

void Child::newTodo()
{
    const QString title = label("todo");
    const std::optional<qint64> project = someProject();
    say({QStringLiteral("begin"), kTodoNew, title, project ? num(*project) : QString()});
    const qint64 id = writes::newTodo(m_db, title, project);
    m_todos << id;
    say({QStringLiteral("done"), kTodoNew, num(id)});
}

void Child::editTodo()
{
    if (m_todos.isEmpty())
        return newTodo();
    const qint64 id = pick(m_todos);
    const QString title = label("todo");
    const bool done = m_rng.bounded(2) == 1;
    say({QStringLiteral("begin"), kTodoEdit, num(id), title, done ? QStringLiteral("1") : QStringLiteral("0")});
    writes::editTodo(m_db, id, title, done);
    say({QStringLiteral("done"), kTodoEdit});
}

void Child::deleteTodo()
{
    if (m_todos.isEmpty())
        return newTodo();
    const qint64 id = pick(m_todos);
    say({QStringLiteral("begin"), kTodoDelete, num(id), uidOf(QStringLiteral("todos"), id)});
    writes::deleteTodo(m_db, id);
    m_todos.removeAll(id);
    say({QStringLiteral("done"), kTodoDelete});
}

void Child::newNote()
{
    const QString text = label("note");
    const std::optional<qint64> project = someProject();
    say({QStringLiteral("begin"), kNoteNew, text, project ? num(*project) : QString()});
    const qint64 id = writes::newNote(m_db, text, project);
    m_notes << id;
    say({QStringLiteral("done"), kNoteNew, num(id)});
}

void Child::editNote()
{
    if (m_notes.isEmpty())
        return newNote();
    const qint64 id = pick(m_notes);
    const QString text = label("note");
    const bool pinned = m_rng.bounded(2) == 1;
    say({QStringLiteral("begin"), kNoteEdit, num(id), text, pinned ? QStringLiteral("1") : QStringLiteral("0")});
    writes::editNote(m_db, id, text, pinned);
    say({QStringLiteral("done"), kNoteEdit});
}

void Child::deleteNote()
{
    if (m_notes.isEmpty())
        return newNote();
    const qint64 id = pick(m_notes);
    say({QStringLiteral("begin"), kNoteDelete, num(id), uidOf(QStringLiteral("notes"), id)});
    writes::deleteNote(m_db, id);
    m_notes.removeAll(id);
    say({QStringLiteral("done"), kNoteDelete});
}

void Child::setting()
{
    // A data setting, a device-local one and an introduction key: the store treats them alike.
    static const QStringList keys = {QStringLiteral("currency"), QStringLiteral("theme_mode"),
                                     QStringLiteral("intro_projects"), QStringLiteral("crash_a"),
                                     QStringLiteral("crash_b")};
    const QString key = keys[int(m_rng.bounded(quint32(keys.size())))];
    const QString value = label("value");
    say({QStringLiteral("begin"), kSetting, key, value});
    writes::setSetting(m_db, key, value);
    say({QStringLiteral("done"), kSetting});
}

void Child::saveSets()
{
    if (m_exercises.isEmpty())
        return setting();
    const qint64 exercise = pick(m_exercises);
    // Five days and at most four exercises give no more than 20 pairs, so many saves hit a day
    // that already has sets and replace them.
    const QString day = dayKey(QDate(2026, 3, 1).addDays(m_rng.bounded(5)));
    QList<SetLog> sets;
    QStringList shown;
    // Between 0 and 4 sets. Zero is a real case: it clears the day, and the begin line then
    // carries an empty list.
    const int n = int(m_rng.bounded(5));
    for (int i = 0; i < n; ++i) {
        // Multiples of 2.5 kg print and read back exactly.
        SetLog s;
        s.idx = i;
        s.reps = int(m_rng.bounded(1, 21));
        s.kg = m_rng.bounded(81) * 2.5;
        sets << s;
        shown << QStringLiteral("%1:%2").arg(*s.reps).arg(s.kg);
    }
    // The uids of the sets about to be replaced, read while the rows still exist; the parent
    // expects a tombstone for each.
    const QString replaced = m_db.runBlocking([exercise, day](Sql &s) {
        QStringList out;
        for (const Row &r :
             s.query(QStringLiteral("SELECT uid FROM set_log WHERE exerciseId = ? AND day = ?"), {exercise, day}))
            out << r.text(u"uid");
        return out.join(QLatin1Char(','));
    });
    say({QStringLiteral("begin"), kSetsSave, num(exercise), day, shown.join(QLatin1Char(';')), replaced});
    writes::saveSets(m_db, exercise, day, sets);
    say({QStringLiteral("done"), kSetsSave});
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Must come before any output on stdout. Full buffering lets say send a line in one piece with
    // its own flush.
    std::setvbuf(stdout, nullptr, _IOFBF, 1 << 16);
    if (argc < 3) {
        std::fprintf(stderr, "usage: crash_child ROUND SEED [--literal]\n");
        return 2;
    }
    const int round = std::atoi(argv[1]);
    const quint32 seed = quint32(std::strtoul(argv[2], nullptr, 10));
    for (int i = 3; i < argc; ++i)
        if (QByteArray(argv[i]) == "--literal")
            g_literal = true;
    try {
        AppDb &db = AppDb::instance();
        db.runBlocking([](Sql &) {}); // opens the file, creating or upgrading it
        Child child(db, round, seed);
        child.load();
        // The parent waits for this first line before it starts its random delay, so that opening
        // the file does not eat up the time meant for writes. It is neither begin nor done, so the
        // replay passes over it.
        say({QStringLiteral("ready")});
        // Normally killed long before this; the bound keeps a forgotten child from running on.
        for (int i = 0; i < 100000; ++i)
            child.step();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "crash_child: %s\n", e.what());
        // Any exit before the kill, with whatever code, counts as a failure in the parent, which
        // also prints the message from stderr.
        return 3;
    }
    return 0;
}
