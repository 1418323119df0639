// Writes through the store until it is killed: to-dos, notes, settings, project deletes with
// their cascades and workout set saves, in a random mix. Every write is announced before it
// starts and reported after the store says it finished (crash_protocol.h); crash_loop kills this
// process at a random moment and checks the file against what was reported.
//
// Usage: crash_child ROUND SEED [--literal]
//   --literal  run the multi-statement writes statement by statement, without a transaction
#include "core/app_db.h"
#include "core/iso_time.h"
#include "core/record_io.h"
#include "crash_protocol.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <cstdio>

using namespace vexo;
using namespace vexo::crash;

namespace {

bool g_atomic = true;

// Runs the statements of one operation as a unit (or, with --literal, one after the other).
template <typename F>
void asOneWrite(Sql &s, F body)
{
    if (!g_atomic) {
        body();
        return;
    }
    Transaction tx(s);
    body();
    tx.commit();
}

// The writes, each issuing the SQL of its record operation. When the record operations are on
// main, each body becomes the call named above it.
namespace writes {

// blockOn(db.saveProject(project)) → *project.id
qint64 insertRow(AppDb &db, const QString &table, const QVariantMap &row)
{
    return db.runBlocking([table, row](Sql &s) { return saveRow(s, table, row, std::nullopt); });
}

// blockOn(db.saveTodo(todo)) / blockOn(db.saveNote(note)) with the record read back
void updateRow(AppDb &db, const QString &table, qint64 id, const QVariantMap &row)
{
    db.runBlocking([table, id, row](Sql &s) { saveRow(s, table, row, id); });
}

// blockOn(db.deleteTodo(id)) / blockOn(db.deleteNote(id))
void deleteRow(AppDb &db, const QString &table, qint64 id)
{
    db.runBlocking([table, id](Sql &s) {
        s.exec(QStringLiteral("DELETE FROM %1 WHERE id = ?").arg(Sql::checkedIdentifier(table)), {id});
    });
}

// blockOn(db.setSetting(key, value))
void setSetting(AppDb &db, const QString &key, const QString &value)
{
    db.runBlocking([key, value](Sql &s) {
        s.exec(QStringLiteral("INSERT OR REPLACE INTO settings(key, value) VALUES (?, ?)"), {key, value});
    });
}

// blockOn(db.deleteProject(id))
void deleteProject(AppDb &db, qint64 id)
{
    db.runBlocking([id](Sql &s) {
        asOneWrite(s, [&] {
            s.exec(QStringLiteral("DELETE FROM projects WHERE id = ?"), {id});
            s.exec(QStringLiteral("DELETE FROM todos WHERE projectId = ?"), {id});
            s.exec(QStringLiteral("DELETE FROM notes WHERE projectId = ?"), {id});
        });
    });
}

struct SetRow {
    int reps;
    double kg;
};

// blockOn(db.saveSets(exerciseId, day, sets))
void saveSets(AppDb &db, qint64 exerciseId, const QString &day, const QList<SetRow> &sets)
{
    db.runBlocking([exerciseId, day, sets](Sql &s) {
        asOneWrite(s, [&] {
            s.exec(QStringLiteral("DELETE FROM set_log WHERE exerciseId = ? AND day = ?"), {exerciseId, day});
            double top = 0;
            for (int i = 0; i < sets.size(); ++i) {
                s.exec(QStringLiteral("INSERT INTO set_log (exerciseId, day, idx, reps, seconds, kg) VALUES (?, ?, ?, ?, ?, ?)"),
                       {exerciseId, day, i, sets[i].reps, QVariant(), sets[i].kg});
                top = std::max(top, sets[i].kg);
            }
            if (sets.isEmpty())
                s.exec(QStringLiteral("DELETE FROM exercise_log WHERE exerciseId = ? AND day = ?"), {exerciseId, day});
            else
                s.exec(QStringLiteral("INSERT OR REPLACE INTO exercise_log (exerciseId, day, kg) VALUES (?, ?, ?)"),
                       {exerciseId, day, top});
        });
    });
}

} // namespace writes

void say(const QStringList &fields)
{
    const QByteArray line = fields.join(QLatin1Char('\t')).toUtf8() + '\n';
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fflush(stdout);
}

QString num(qint64 n) { return QString::number(n); }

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
    QString uidOf(const QString &table, qint64 id)
    {
        return m_db.runBlocking([table, id](Sql &s) {
            return s.scalar(QStringLiteral("SELECT uid FROM %1 WHERE id = ?").arg(Sql::checkedIdentifier(table)), {id})
                .toString();
        });
    }
    // The row as a record would write it back: its own columns, without the sync stamps.
    QVariantMap recordRow(const QString &table, qint64 id)
    {
        QVariantMap row = m_db.runBlocking([table, id](Sql &s) {
            auto r = s.queryOne(QStringLiteral("SELECT * FROM %1 WHERE id = ?").arg(Sql::checkedIdentifier(table)), {id});
            return r ? r->toMap() : QVariantMap();
        });
        row.remove(QStringLiteral("id"));
        row.remove(QStringLiteral("uid"));
        if (table != QLatin1String("notes"))
            row.remove(QStringLiteral("updatedAt"));
        return row;
    }
    QString label(const char *what) { return QStringLiteral("%1 %2.%3").arg(QLatin1String(what)).arg(m_round).arg(++m_seq); }
    qint64 pick(const QList<qint64> &from) { return from[int(m_rng.bounded(quint32(from.size())))]; }
    QVariant someProject()
    {
        if (m_projects.isEmpty() || m_rng.bounded(2) == 0)
            return QVariant();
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
    {2, &Child::newProject}, {1, &Child::deleteProject}, {6, &Child::newTodo}, {3, &Child::editTodo},
    {2, &Child::deleteTodo}, {4, &Child::newNote},       {2, &Child::editNote}, {1, &Child::deleteNote},
    {3, &Child::setting},    {3, &Child::saveSets},
};

void Child::step()
{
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
    const qint64 id = writes::insertRow(m_db, QStringLiteral("projects"),
                                        {{QStringLiteral("name"), name}, {QStringLiteral("status"), QStringLiteral("dev")}});
    m_projects << id;
    say({QStringLiteral("done"), kProjectNew, num(id)});
}

void Child::deleteProject()
{
    if (m_projects.isEmpty())
        return newProject();
    const qint64 id = pick(m_projects);
    auto children = [&](const char *table) {
        return m_db.runBlocking([table, id](Sql &s) {
            QStringList out;
            for (const Row &r : s.query(QStringLiteral("SELECT id, uid FROM %1 WHERE projectId = ?").arg(QLatin1String(table)), {id}))
                out << num(r.integer(u"id")) + QLatin1Char(':') + r.text(u"uid");
            return out.join(QLatin1Char(','));
        });
    };
    say({QStringLiteral("begin"), kProjectDelete, num(id), uidOf(QStringLiteral("projects"), id), children("todos"),
         children("notes")});
    writes::deleteProject(m_db, id);
    m_projects.removeAll(id);
    m_todos = ids(QStringLiteral("SELECT id FROM todos"));
    m_notes = ids(QStringLiteral("SELECT id FROM notes"));
    say({QStringLiteral("done"), kProjectDelete});
}

void Child::newTodo()
{
    const QString title = label("todo");
    const QVariant project = someProject();
    say({QStringLiteral("begin"), kTodoNew, title, project.isNull() ? QString() : project.toString()});
    const QVariantMap row = {
        {QStringLiteral("title"), title},           {QStringLiteral("projectId"), project},
        {QStringLiteral("onDashboard"), 0},         {QStringLiteral("boardCol"), QStringLiteral("backlog")},
        {QStringLiteral("priority"), 0},            {QStringLiteral("sortOrder"), 0},
        {QStringLiteral("dueAt"), QVariant()},      {QStringLiteral("completedAt"), QVariant()},
        {QStringLiteral("createdAt"), nowIso()},    {QStringLiteral("buildId"), QVariant()},
        {QStringLiteral("recur"), QString()},
    };
    const qint64 id = writes::insertRow(m_db, QStringLiteral("todos"), row);
    m_todos << id;
    say({QStringLiteral("done"), kTodoNew, num(id)});
}

void Child::editTodo()
{
    if (m_todos.isEmpty())
        return newTodo();
    const qint64 id = pick(m_todos);
    QVariantMap row = recordRow(QStringLiteral("todos"), id);
    const QString title = label("todo");
    const bool done = m_rng.bounded(2) == 1;
    row[QStringLiteral("title")] = title;
    row[QStringLiteral("completedAt")] = done ? QVariant(nowIso()) : QVariant();
    say({QStringLiteral("begin"), kTodoEdit, num(id), title, done ? QStringLiteral("1") : QStringLiteral("0")});
    writes::updateRow(m_db, QStringLiteral("todos"), id, row);
    say({QStringLiteral("done"), kTodoEdit});
}

void Child::deleteTodo()
{
    if (m_todos.isEmpty())
        return newTodo();
    const qint64 id = pick(m_todos);
    say({QStringLiteral("begin"), kTodoDelete, num(id), uidOf(QStringLiteral("todos"), id)});
    writes::deleteRow(m_db, QStringLiteral("todos"), id);
    m_todos.removeAll(id);
    say({QStringLiteral("done"), kTodoDelete});
}

void Child::newNote()
{
    const QString text = label("note");
    const QVariant project = someProject();
    say({QStringLiteral("begin"), kNoteNew, text, project.isNull() ? QString() : project.toString()});
    const QVariantMap row = {
        {QStringLiteral("text"), text},       {QStringLiteral("projectId"), project},
        {QStringLiteral("pinned"), 0},        {QStringLiteral("folder"), QString()},
        {QStringLiteral("images"), QStringLiteral("[]")}, {QStringLiteral("updatedAt"), nowIso()},
    };
    const qint64 id = writes::insertRow(m_db, QStringLiteral("notes"), row);
    m_notes << id;
    say({QStringLiteral("done"), kNoteNew, num(id)});
}

void Child::editNote()
{
    if (m_notes.isEmpty())
        return newNote();
    const qint64 id = pick(m_notes);
    QVariantMap row = recordRow(QStringLiteral("notes"), id);
    const QString text = label("note");
    const bool pinned = m_rng.bounded(2) == 1;
    row[QStringLiteral("text")] = text;
    row[QStringLiteral("pinned")] = pinned ? 1 : 0;
    row[QStringLiteral("updatedAt")] = nowIso();
    say({QStringLiteral("begin"), kNoteEdit, num(id), text, pinned ? QStringLiteral("1") : QStringLiteral("0")});
    writes::updateRow(m_db, QStringLiteral("notes"), id, row);
    say({QStringLiteral("done"), kNoteEdit});
}

void Child::deleteNote()
{
    if (m_notes.isEmpty())
        return newNote();
    const qint64 id = pick(m_notes);
    say({QStringLiteral("begin"), kNoteDelete, num(id), uidOf(QStringLiteral("notes"), id)});
    writes::deleteRow(m_db, QStringLiteral("notes"), id);
    m_notes.removeAll(id);
    say({QStringLiteral("done"), kNoteDelete});
}

void Child::setting()
{
    // A data setting, a device-local one and an introduction key: the store treats them alike.
    static const QStringList keys = {QStringLiteral("currency"), QStringLiteral("theme_mode"),
                                     QStringLiteral("intro_projects"), QStringLiteral("crash_a"), QStringLiteral("crash_b")};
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
    const QString day = dayKey(QDate(2026, 3, 1).addDays(m_rng.bounded(5)));
    QList<writes::SetRow> sets;
    QStringList shown;
    const int n = int(m_rng.bounded(5));
    for (int i = 0; i < n; ++i) {
        // Multiples of 2.5 kg print and read back exactly.
        writes::SetRow s{int(m_rng.bounded(1, 21)), m_rng.bounded(81) * 2.5};
        sets << s;
        shown << QStringLiteral("%1:%2").arg(s.reps).arg(s.kg);
    }
    const QString replaced = m_db.runBlocking([exercise, day](Sql &s) {
        QStringList out;
        for (const Row &r : s.query(QStringLiteral("SELECT uid FROM set_log WHERE exerciseId = ? AND day = ?"), {exercise, day}))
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
    std::setvbuf(stdout, nullptr, _IOFBF, 1 << 16);
    if (argc < 3) {
        std::fprintf(stderr, "usage: crash_child ROUND SEED [--literal]\n");
        return 2;
    }
    const int round = std::atoi(argv[1]);
    const quint32 seed = quint32(std::strtoul(argv[2], nullptr, 10));
    for (int i = 3; i < argc; ++i)
        if (QByteArray(argv[i]) == "--literal")
            g_atomic = false;
    try {
        AppDb &db = AppDb::instance();
        db.runBlocking([](Sql &) {}); // opens the file, creating or upgrading it
        Child child(db, round, seed);
        child.load();
        say({QStringLiteral("ready")});
        // Normally killed long before this; the bound keeps a forgotten child from running on.
        for (int i = 0; i < 100000; ++i)
            child.step();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "crash_child: %s\n", e.what());
        return 3;
    }
    return 0;
}
