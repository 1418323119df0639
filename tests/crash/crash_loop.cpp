// Kills a writing process at random moments and checks, after each kill, that the database file
// is intact, that every write the process reported as done is in it, that a write in flight is
// either there entirely or not at all, and that the sync triggers left uid, updatedAt and the
// tombstones consistent. Prints the figures at the end; exits non-zero on any failure.
//
// Usage: crash_loop [--mode MODE] [--kills N] [--seed S] [--literal] [--dir DIR] [--verbose]
//   --mode     store (the default: the writes above), or a long operation of the data folder:
//              import, merge, folder, backup, restore, move (crash_modes.cpp)
//   --literal  the child writes multi-statement operations without a transaction
//   --dir      keep the data folder there (default: a temporary folder, removed at the end)
#include "core/app_db.h"
#include "core/schema.h"
#include "crash_modes.h"
#include "crash_protocol.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <cstdio>

using namespace vexo;
using namespace vexo::crash;

namespace {

// Holds just what the protocol reports about a to-do, so that a row rebuilt from the reports and
// one read from the file can be compared with ==.
struct Todo {
    QString title;
    // Kept as text because it is copied straight from the begin line; idText gives rows from the
    // file the same form.
    QString projectId; // empty: none
    bool done = false;
    bool operator==(const Todo &) const = default;
};
struct Note {
    QString text;
    QString projectId;
    bool pinned = false;
    bool operator==(const Note &) const = default;
};
using SetKey = QPair<qint64, QString>; // exerciseId, day
using Sets = QStringList;              // "reps:kg" in idx order

// What the file must hold: every reported write applied in order.
struct Model {
    // The projects by id, with the name as the only content that is compared.
    QMap<qint64, QString> projects;
    QMap<qint64, Todo> todos;
    QMap<qint64, Note> notes;
    // Only keys the child has reported end up here in the expected model, while a snapshot holds
    // every row of the settings table.
    QMap<QString, QString> settings;
    QMap<SetKey, Sets> sets;
    QSet<QString> tombstones; // uids whose delete was reported
    QSet<SetKey> staleWeight; // days whose weight was found damaged, until their sets are saved again
};

// What the file holds, read through the store.
struct Snapshot {
    Model rows;
    QHash<QString, QString> uids;   // "todos#12" → uid
    QMap<SetKey, double> dayWeight; // exercise_log
    // Ready-made messages, one for each rule that some rows break. They are judged from the file
    // alone, without the expected model.
    QStringList syncProblems;
};

struct Event {
    // The word "begin" itself is cut off, so value 0 is the operation and its first field is at 1.
    QStringList begin; // op and its fields
    QString newId;     // from the done line of an insert
    bool done = false;
};

// Applies one operation to a model. An insert needs its id (from the done line, or found in the
// file for an insert in flight).
void apply(Model &m, const Event &e, qint64 newId)
{
    const QString op = e.begin.value(0);
    // Numbers the fields after the operation, so f(0) is the first one. A missing field reads as
    // an empty string.
    auto f = [&](int i) { return e.begin.value(i + 1); };
    // Takes a list such as "12:ab,15:cd", drops rows 12 and 15 from the table and expects
    // tombstones for ab and cd. An empty list, from a project without children, changes nothing.
    auto childUids = [&](const QString &list, auto &table) {
        for (const QString &item : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            table.remove(item.section(QLatin1Char(':'), 0, 0).toLongLong());
            m.tombstones.insert(item.section(QLatin1Char(':'), 1));
        }
    };
    if (op == kProjectNew) {
        m.projects[newId] = f(0);
    } else if (op == kProjectDelete) {
        const qint64 id = f(0).toLongLong();
        m.projects.remove(id);
        m.tombstones.insert(f(1));
        childUids(f(2), m.todos);
        childUids(f(3), m.notes);
    } else if (op == kTodoNew) {
        m.todos[newId] = Todo{f(0), f(1), false};
    } else if (op == kTodoEdit) {
        // The project link stays as it was, since an edit does not report one.
        Todo &t = m.todos[f(0).toLongLong()];
        t.title = f(1);
        t.done = f(2) == QLatin1String("1");
    } else if (op == kTodoDelete || op == kNoteDelete) {
        (op == kTodoDelete ? (void)m.todos.remove(f(0).toLongLong()) : (void)m.notes.remove(f(0).toLongLong()));
        m.tombstones.insert(f(1));
    } else if (op == kNoteNew) {
        m.notes[newId] = Note{f(0), f(1), false};
    } else if (op == kNoteEdit) {
        Note &n = m.notes[f(0).toLongLong()];
        n.text = f(1);
        n.pinned = f(2) == QLatin1String("1");
    } else if (op == kSetting) {
        m.settings[f(0)] = f(1);
    } else if (op == kSetsSave) {
        const SetKey key{f(0).toLongLong(), f(1)};
        // This operation writes the day's weight along with its sets, so a weight that was damaged
        // earlier is now expected to be right and is checked again.
        m.staleWeight.remove(key);
        const Sets sets = f(2).split(QLatin1Char(';'), Qt::SkipEmptyParts);
        // A cleared day loses its key instead of keeping an empty list, because a snapshot has no
        // entry for a day without set rows.
        if (sets.isEmpty())
            m.sets.remove(key);
        else
            m.sets[key] = sets;
        for (const QString &uid : f(3).split(QLatin1Char(','), Qt::SkipEmptyParts))
            m.tombstones.insert(uid);
    }
}

// Reads the part after the colon, so "8:60" and "5:72.5" give 72.5. An empty list gives 0.
double topWeight(const Sets &sets)
{
    double top = 0;
    for (const QString &s : sets)
        top = std::max(top, s.section(QLatin1Char(':'), 1).toDouble());
    return top;
}

QString idText(const QVariant &v) { return v.isNull() ? QString() : QString::number(v.toLongLong()); }

Snapshot readSnapshot(Sql &s)
{
    Snapshot snap;
    Model &m = snap.rows;
    for (const Row &r : s.query(QStringLiteral("SELECT id, name, uid FROM projects"))) {
        m.projects[r.integer(u"id")] = r.text(u"name");
        snap.uids[QStringLiteral("projects#") + idText(r.value(u"id"))] = r.text(u"uid");
    }
    for (const Row &r : s.query(QStringLiteral("SELECT id, title, projectId, completedAt, uid FROM todos"))) {
        // The time of completion is not part of the protocol, so only whether it is set counts.
        m.todos[r.integer(u"id")] =
            Todo{r.text(u"title"), idText(r.value(u"projectId")), !r.value(u"completedAt").isNull()};
        snap.uids[QStringLiteral("todos#") + idText(r.value(u"id"))] = r.text(u"uid");
    }
    for (const Row &r : s.query(QStringLiteral("SELECT id, text, projectId, pinned, uid FROM notes"))) {
        m.notes[r.integer(u"id")] = Note{r.text(u"text"), idText(r.value(u"projectId")), r.flag(u"pinned")};
        snap.uids[QStringLiteral("notes#") + idText(r.value(u"id"))] = r.text(u"uid");
    }
    for (const Row &r : s.query(QStringLiteral("SELECT key, value FROM settings")))
        m.settings[r.text(u"key")] = r.text(u"value");
    for (const Row &r :
         s.query(QStringLiteral("SELECT exerciseId, day, idx, reps, kg FROM set_log ORDER BY exerciseId, day, idx"))) {
        const SetKey key{r.integer(u"exerciseId"), r.text(u"day")};
        Sets &sets = m.sets[key];
        // The rows come sorted by idx, so each one must equal the number of sets collected so far.
        // Positions 0 and 2 are reported at the second row, where one set has been collected and 1
        // was due.
        if (r.integer(u"idx") != sets.size())
            snap.syncProblems
                << QStringLiteral("set_log %1 %2: set positions out of order").arg(key.first).arg(key.second);
        // Built with the same formatting as the child's list, because the two are compared as
        // text.
        sets << QStringLiteral("%1:%2").arg(r.integer(u"reps")).arg(r.real(u"kg"));
    }
    for (const Row &r : s.query(QStringLiteral("SELECT exerciseId, day, kg FROM exercise_log")))
        snap.dayWeight[{r.integer(u"exerciseId"), r.text(u"day")}] = r.real(u"kg");
    for (const Row &r : s.query(QStringLiteral("SELECT uid FROM tombstones")))
        m.tombstones.insert(r.text(u"uid"));

    // The triggers' part, independent of what was written: every synced row has an identity and
    // a fixed-width stamp, identities are unique, and no live row carries a deleted identity.
    const QString stamp =
        QStringLiteral("'[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]T[0-9][0-9]:[0-9][0-9]:[0-9][0-9].[0-9][0-9][0-9]'");
    auto count = [&](const QString &sql) { return s.scalar(sql).toLongLong(); };
    for (const QString &table : schema::syncedTables()) {
        const QString t = Sql::checkedIdentifier(table);
        // GLOB has to match the whole value, so a stamp with anything after the milliseconds fails
        // too. NULL is tested separately, since a comparison with NULL is not true in SQL and such
        // a row would slip through.
        if (qint64 n = count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE uid IS NULL OR updatedAt IS NULL OR "
                                            "updatedAt NOT GLOB %2")
                                 .arg(t, stamp)))
            snap.syncProblems << QStringLiteral("%1: %2 rows without uid or a 23-character updatedAt").arg(t).arg(n);
        // COUNT(uid) skips NULLs, so rows without a uid do not count as duplicates. Uids a, a and
        // b give 3 - 2 = 1.
        if (qint64 n = count(QStringLiteral("SELECT COUNT(uid) - COUNT(DISTINCT uid) FROM %1").arg(t)))
            snap.syncProblems << QStringLiteral("%1: %2 duplicate uids").arg(t).arg(n);
        if (qint64 n =
                count(QStringLiteral("SELECT COUNT(*) FROM %1 JOIN tombstones ON tombstones.uid = %1.uid").arg(t)))
            snap.syncProblems << QStringLiteral("%1: %2 live rows with a tombstone").arg(t).arg(n);
    }
    // The form of the uid is checked only in these four tables, which the child's inserts fill.
    // GLOB distinguishes case, so upper-case digits are refused as well.
    for (const QString &t :
         {QStringLiteral("projects"), QStringLiteral("todos"), QStringLiteral("notes"), QStringLiteral("set_log")})
        if (qint64 n = count(
                QStringLiteral("SELECT COUNT(*) FROM %1 WHERE length(uid) <> 18 OR uid GLOB '*[^0-9a-f]*'").arg(t)))
            snap.syncProblems << QStringLiteral("%1: %2 rows whose uid is not 18 hexadecimal digits").arg(t).arg(n);
    // Settings are checked for their stamp here and not for a uid, as the expected model knows
    // them by key.
    if (qint64 n =
            count(QStringLiteral("SELECT COUNT(*) FROM settings WHERE updatedAt IS NULL OR updatedAt NOT GLOB %1")
                      .arg(stamp)))
        snap.syncProblems << QStringLiteral("settings: %1 rows without a 23-character updatedAt").arg(n);
    if (qint64 n =
            count(QStringLiteral("SELECT COUNT(*) FROM tombstones WHERE deletedAt IS NULL OR deletedAt NOT GLOB %1 OR "
                                 "tbl IS NULL")
                      .arg(stamp)))
        snap.syncProblems << QStringLiteral("tombstones: %1 malformed rows").arg(n);
    return snap;
}

// A reported write that the file lacks, and rows the file has that nobody wrote.
struct Diff {
    // Also takes rows that are there with other content than last reported, and deletes without a
    // tombstone.
    QStringList lost;
    QStringList unexpected;
    int size() const { return int(lost.size() + unexpected.size()); }
};

template <typename V>
void compareMap(const QString &what, const QMap<qint64, V> &want, const QMap<qint64, V> &have, Diff &d)
{
    // Walks both maps, since each direction finds a different fault: a reported row that is
    // missing or differs is lost, and a row that only the file has is unexpected.
    for (auto it = want.cbegin(); it != want.cend(); ++it)
        if (!have.contains(it.key()))
            d.lost << QStringLiteral("%1 %2 is missing").arg(what).arg(it.key());
        else if (!(have[it.key()] == it.value()))
            d.lost << QStringLiteral("%1 %2 does not hold its last reported content").arg(what).arg(it.key());
    for (auto it = have.cbegin(); it != have.cend(); ++it)
        if (!want.contains(it.key()))
            d.unexpected << QStringLiteral("%1 %2 was never reported").arg(what).arg(it.key());
}

// Builds a list of differences and changes neither side, so round can try it on the same snapshot
// with and without the write in flight.
Diff compare(const Model &want, const Snapshot &snap)
{
    Diff d;
    const Model &have = snap.rows;
    compareMap(QStringLiteral("project"), want.projects, have.projects, d);
    compareMap(QStringLiteral("to-do"), want.todos, have.todos, d);
    compareMap(QStringLiteral("note"), want.notes, have.notes, d);
    // Settings are compared in one direction only, as the file may hold keys the child never
    // wrote. A missing key reads as empty, which differs from any value the child reports.
    for (auto it = want.settings.cbegin(); it != want.settings.cend(); ++it)
        if (have.settings.value(it.key()) != it.value())
            d.lost << QStringLiteral("setting %1 is not %2").arg(it.key(), it.value());
    for (auto it = want.sets.cbegin(); it != want.sets.cend(); ++it) {
        const QString where = QStringLiteral("%1 %2").arg(it.key().first).arg(it.key().second);
        if (have.sets.value(it.key()) != it.value())
            d.lost << QStringLiteral("sets of %1 are not the reported ones").arg(where);
        // The weight has to follow from the sets, so it is worked out from them and not reported
        // by the child. The exact comparison of doubles holds because multiples of 2.5 have no
        // rounding error here.
        const double top = topWeight(it.value());
        if (!want.staleWeight.contains(it.key()) &&
            (!snap.dayWeight.contains(it.key()) || snap.dayWeight[it.key()] != top))
            d.lost << QStringLiteral("weight of %1 is not %2").arg(where).arg(top);
    }
    for (auto it = have.sets.cbegin(); it != have.sets.cend(); ++it)
        if (!want.sets.contains(it.key()))
            d.unexpected
                << QStringLiteral("sets of %1 %2 were never reported").arg(it.key().first).arg(it.key().second);
    // Finds a weight left behind after its sets were deleted, unless that day is already known to
    // be damaged.
    for (auto it = snap.dayWeight.cbegin(); it != snap.dayWeight.cend(); ++it)
        if (!want.sets.contains(it.key()) && !want.staleWeight.contains(it.key()))
            d.unexpected << QStringLiteral("weight of %1 %2 without sets").arg(it.key().first).arg(it.key().second);
    // Tombstones the model does not expect are not counted as differences; only missing ones are.
    for (const QString &uid : want.tombstones)
        if (!have.tombstones.contains(uid))
            d.lost << QStringLiteral("no tombstone for deleted uid %1").arg(uid);
    return d;
}

// The id of the row an insert in flight left behind, when it did.
std::optional<qint64> insertedRow(const Model &before, const Snapshot &snap, const Event &e)
{
    const QString op = e.begin.value(0), text = e.begin.value(1);
    // A row qualifies when its id is new to the model and its text is the announced label. No
    // match means the insert did not reach the file.
    auto find = [&](const auto &want, const auto &have, auto textOf) -> std::optional<qint64> {
        for (auto it = have.cbegin(); it != have.cend(); ++it)
            if (!want.contains(it.key()) && textOf(it.value()) == text)
                return it.key();
        return std::nullopt;
    };
    if (op == kProjectNew)
        return find(before.projects, snap.rows.projects, [](const QString &n) { return n; });
    if (op == kTodoNew)
        return find(before.todos, snap.rows.todos, [](const Todo &t) { return t.title; });
    if (op == kNoteNew)
        return find(before.notes, snap.rows.notes, [](const Note &n) { return n.text; });
    return std::nullopt;
}

// For these operations the begin line has no id, because the store gives it out during the write.
bool isInsert(const QString &op) { return op == kProjectNew || op == kTodoNew || op == kNoteNew; }

struct Totals {
    int kills = 0;
    // Also counts rounds in which reading the file threw an exception.
    int integrityFailures = 0;
    // Counts single differences, so one bad write can add several.
    int lostWrites = 0;
    // Counts rounds: at most one write can be in flight at each kill.
    int tornWrites = 0;
    int syncProblems = 0;
    int otherFailures = 0;
    qint64 reported = 0;
};

// Carries the expected model from one round to the next, since all rounds work on the same data
// folder. Each round starts a child, kills it, adds its reports to the model and compares that
// with the file.
class Loop {
public:
    Loop(QString childPath, quint32 seed, bool literal, bool verbose)
        : m_child(std::move(childPath)), m_rng(seed), m_literal(literal), m_verbose(verbose)
    {
    }

    void round(int n);
    const Totals &totals() const { return m_totals; }

private:
    void problem(int round, const QString &text)
    {
        // Stops printing after 40 messages; the totals go on counting.
        if (m_shown++ < 40)
            std::printf("round %d: %s\n", round, qPrintable(text));
    }
    void resyncFrom(const Snapshot &snap)
    {
        // After a failure, go on from what the file holds so that one fault is counted once.
        const QSet<QString> tomb = m_model.tombstones;
        const QMap<QString, QString> settings = m_model.settings;
        m_model = snap.rows;
        // Keeps only those expected tombstones that the file really has, so a missing one is not
        // reported again in the next round.
        m_model.tombstones = tomb & snap.rows.tombstones;
        // Marks days whose weight does not fit their sets, or that have a weight and no sets.
        // compare leaves their weight alone until a later save of that day clears the mark.
        for (auto it = snap.dayWeight.cbegin(); it != snap.dayWeight.cend(); ++it)
            if (!snap.rows.sets.contains(it.key()) || topWeight(snap.rows.sets[it.key()]) != it.value())
                m_model.staleWeight.insert(it.key());
        for (auto it = snap.rows.sets.cbegin(); it != snap.rows.sets.cend(); ++it)
            if (!snap.dayWeight.contains(it.key()))
                m_model.staleWeight.insert(it.key());
        // Keeps the reported keys but takes their values from the file. A key the file lacks
        // becomes empty, which compare treats as equal to missing.
        m_model.settings.clear();
        for (auto it = settings.cbegin(); it != settings.cend(); ++it)
            m_model.settings[it.key()] = snap.rows.settings.value(it.key());
    }

    QString m_child;
    QRandomGenerator m_rng;
    bool m_literal;
    bool m_verbose;
    Model m_model;
    QHash<QString, QString> m_uids;
    // Texts of differences already counted. The text is the key, so the same fault on another row
    // is new.
    QSet<QString> m_known;
    Totals m_totals;
    int m_shown = 0;
};

void Loop::round(int n)
{
    QProcess child;
    // The child's seed is drawn from this loop's generator, so one seed fixes the choices of the
    // whole run, though not the exact moment of each kill.
    QStringList args{QString::number(n), QString::number(m_rng.generate())};
    if (m_literal)
        args << QStringLiteral("--literal");
    child.start(m_child, args);
    if (!child.waitForStarted(10000)) {
        ++m_totals.otherFailures;
        problem(n, QStringLiteral("child did not start: ") + child.errorString());
        return;
    }
    // Mostly kill while writes are running; sometimes during start-up, which opens (and on the
    // first round creates) the database.
    const bool early = m_rng.bounded(10) == 0;
    // After at most 79 ms the child may not have printed anything. The round then has no events,
    // and the file must still match the model as it was.
    if (early) {
        QThread::msleep(m_rng.bounded(80));
    } else {
        QElapsedTimer t;
        t.start();
        // Waits for the "ready" line, and gives up after 30 seconds or when the child ends.
        while (!child.canReadLine() && child.state() == QProcess::Running && t.elapsed() < 30000)
            child.waitForReadyRead(50);
        QThread::msleep(m_rng.bounded(5, 200));
    }
    const bool killed = child.state() == QProcess::Running;
    if (killed) {
        ::kill(pid_t(child.processId()), SIGKILL);
        ++m_totals.kills;
    }
    // The process has to be gone before its output is read to the end and before the file is
    // opened here, or the child could still be writing.
    child.waitForFinished(30000);
    const QByteArray out = child.readAllStandardOutput();
    if (!killed) {
        ++m_totals.otherFailures;
        problem(n, QStringLiteral("child ended by itself (exit %1): %2")
                       .arg(child.exitCode())
                       .arg(QString::fromLocal8Bit(child.readAllStandardError()).trimmed()));
    }

    // Replay what the child reported. A line cut off by the kill is ignored: a begin line is
    // printed before its write starts, so a cut one means the write never started.
    QList<Event> events;
    // Splitting gives one piece more than there are newlines, and that last piece is the cut-off
    // line or empty. "ready\nbegin" has one newline, so only "ready" is kept.
    for (const QByteArray &raw : out.split('\n').mid(0, out.count('\n'))) {
        const QStringList f = QString::fromUtf8(raw).split(QLatin1Char('\t'));
        if (f.value(0) == QLatin1String("begin")) {
            events.append(Event{f.mid(1), {}, false});
        } else if (f.value(0) == QLatin1String("done") && !events.isEmpty()) {
            // A done line belongs to the latest begin, because the child finishes one write before
            // it announces the next. The id is the third field and is empty for anything but an
            // insert.
            events.last().done = true;
            events.last().newId = f.value(2);
        }
    }
    // Only the last event can lack its done line. The write may have finished just before the
    // kill, with the report missing, so both outcomes have to be accepted.
    std::optional<Event> inFlight;
    for (const Event &e : events) {
        if (e.done) {
            apply(m_model, e, e.newId.toLongLong());
            ++m_totals.reported;
        } else {
            inFlight = e;
        }
    }

    // Reopen the file through the store, as the next start of the program would.
    AppDb::resetForTests();
    try {
        AppDb &db = AppDb::instance();
        // SQLite answers with the single row "ok" for an intact file and otherwise with a list of
        // faults. In that case the comparison is skipped, as rows from a damaged file prove
        // nothing.
        const QStringList integrity = db.runBlocking([](Sql &s) {
            QStringList rows;
            for (const Row &r : s.query(QStringLiteral("PRAGMA integrity_check")))
                rows << r.at(0).toString();
            return rows;
        });
        if (integrity != QStringList{QStringLiteral("ok")}) {
            ++m_totals.integrityFailures;
            problem(n, QStringLiteral("integrity check: ") + integrity.join(QStringLiteral("; ")));
            AppDb::resetForTests();
            return;
        }
        const Snapshot snap = db.runBlocking([](Sql &s) { return readSnapshot(s); });
        AppDb::resetForTests();

        // The file must match the reported writes, with the write in flight there entirely or
        // not at all.
        Diff best = compare(m_model, snap);
        // The file is first compared as if the write in flight had not happened. Only if that
        // fails is the write applied to a copy, so the model itself stays untouched until the copy
        // fits.
        if (inFlight && best.size() > 0) {
            Model after = m_model;
            bool canApply = true;
            qint64 id = 0;
            // An insert can only be applied with the id the store gave it. If no such row is
            // found, the insert is not there, and the first list of differences stands.
            if (isInsert(inFlight->begin.value(0))) {
                const auto found = insertedRow(m_model, snap, *inFlight);
                canApply = found.has_value();
                id = found.value_or(0);
            }
            if (canApply) {
                apply(after, *inFlight, id);
                Diff d = compare(after, snap);
                // The model takes over the write only on an exact match; otherwise the shorter
                // list describes the fault. If a project with three to-dos has lost only its own
                // row, that is one difference without the delete, but at least six with it: three
                // to-dos too many and three tombstones too few.
                if (d.size() == 0 || d.size() < best.size()) {
                    if (d.size() == 0)
                        m_model = after;
                    best = d;
                }
            }
        }
        // Taken before the known messages are filtered out, so that the model is brought in line
        // with the file even when nothing new is reported.
        const bool differs = best.size() > 0;
        // Damage found in an earlier round stays in the file until it is written over; count it once.
        auto unseen = [&](QStringList &list) {
            list.erase(std::remove_if(list.begin(), list.end(), [&](const QString &p) { return m_known.contains(p); }),
                       list.end());
            for (const QString &p : list)
                m_known.insert(p);
        };
        unseen(best.lost);
        unseen(best.unexpected);
        if (best.size() > 0) {
            // Any new difference while a write was in flight is put down to that write, and its
            // single differences are added to the other totals as well.
            if (inFlight) {
                ++m_totals.tornWrites;
                problem(n, QStringLiteral("the write in flight (%1) left a partial state")
                               .arg(inFlight->begin.join(QLatin1Char(' '))));
            }
            m_totals.lostWrites += int(best.lost.size());
            m_totals.otherFailures += int(best.unexpected.size());
            for (const QString &p : best.lost + best.unexpected)
                problem(n, p);
        }
        if (differs)
            resyncFrom(snap);
        // A row found under the same table and id as in the previous round must still have the
        // same uid; new rows have nothing to compare with.
        for (auto it = snap.uids.cbegin(); it != snap.uids.cend(); ++it) {
            const auto known = m_uids.constFind(it.key());
            if (known != m_uids.cend() && known.value() != it.value()) {
                ++m_totals.syncProblems;
                problem(n, QStringLiteral("%1 changed its uid").arg(it.key()));
            }
        }
        m_uids = snap.uids;
        // These are not filtered through the known messages, so a problem that stays in the file
        // counts again in each round.
        m_totals.syncProblems += int(snap.syncProblems.size());
        for (const QString &p : snap.syncProblems)
            problem(n, p);
        if (m_verbose)
            std::printf("round %d: %lld reported writes so far, %lld to-dos, in flight: %s\n", n,
                        static_cast<long long>(m_totals.reported), static_cast<long long>(snap.rows.todos.size()),
                        inFlight ? qPrintable(inFlight->begin.value(0)) : "none");
    } catch (const std::exception &e) {
        // A file the store cannot open or read is as bad as a damaged one. The model keeps this
        // round's reports, so the next round still expects them.
        ++m_totals.integrityFailures;
        problem(n, QStringLiteral("the store could not read the file: ") + QString::fromUtf8(e.what()));
        AppDb::resetForTests();
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int kills = 50;
    // Printed at the start of a store run, so that the same choices can be repeated with --seed.
    quint32 seed = QRandomGenerator::system()->generate();
    bool literal = false, verbose = false;
    QString dir;
    QString mode = QStringLiteral("store");
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        const QString a = args[i];
        // An option that needs a value but comes last matches none of these branches and ends in
        // the usage message.
        if (a == QLatin1String("--kills") && i + 1 < args.size())
            kills = args[++i].toInt();
        else if (a == QLatin1String("--seed") && i + 1 < args.size())
            seed = args[++i].toUInt();
        else if (a == QLatin1String("--dir") && i + 1 < args.size())
            dir = args[++i];
        else if (a == QLatin1String("--mode") && i + 1 < args.size())
            mode = args[++i];
        else if (a == QLatin1String("--literal"))
            literal = true;
        else if (a == QLatin1String("--verbose"))
            verbose = true;
        else {
            std::fprintf(stderr, "usage: crash_loop [--mode MODE] [--kills N] [--seed S] [--literal] [--dir DIR] "
                                 "[--verbose]\n");
            return 2;
        }
    }
    if (mode != QLatin1String("store") && !crashModes().contains(mode)) {
        std::fprintf(stderr, "crash_loop: unknown mode %s (store, %s)\n", qPrintable(mode),
                     qPrintable(crashModes().join(QStringLiteral(", "))));
        return 2;
    }
    // Lives until main returns, and its destructor then removes the folder, so it must not move
    // into a smaller scope. It is created even when --dir is given, but then stays unused.
    QTemporaryDir tmp;
    if (dir.isEmpty())
        dir = tmp.path();
    else
        QDir().mkpath(dir);
    // The child inherits the data folder; the store here reads the same one.
    qputenv("LOCALAPPDATA", QFile::encodeName(dir));
    // Comes after the environment is set, because these modes need the same data folder. --literal
    // is not passed on to them.
    if (mode != QLatin1String("store"))
        return runModeLoop(mode, kills, seed, dir, verbose);
    std::printf("crash loop: %d kills, seed %u, data folder %s%s\n", kills, seed, qPrintable(dir),
                literal ? ", multi-statement writes without a transaction" : "");
    std::fflush(stdout);

    // The child program is expected in the same directory as this one.
    Loop loop(QCoreApplication::applicationDirPath() + QStringLiteral("/crash_child"), seed, literal, verbose);
    QElapsedTimer timer;
    timer.start();
    int n = 0;
    // Rounds without a kill do not count towards the goal, so the number of rounds is capped at
    // twice the kills. With 50 kills and a child that never starts, the loop ends after 100
    // rounds.
    while (loop.totals().kills < kills && n < kills * 2)
        loop.round(++n);

    const Totals &t = loop.totals();
    std::printf("crash loop: %d kills, %d integrity failures, %d lost writes "
                "(%d writes in flight left partial, %d sync inconsistencies, %d other failures); "
                "%lld writes reported, %.1f s\n",
                t.kills, t.integrityFailures, t.lostWrites, t.tornWrites, t.syncProblems, t.otherFailures,
                static_cast<long long>(t.reported), timer.elapsed() / 1000.0);
    // Reaching the cap with too few kills is a failure as well, even if no check found anything.
    const bool ok = t.kills >= kills && t.integrityFailures == 0 && t.lostWrites == 0 && t.tornWrites == 0 &&
                    t.syncProblems == 0 && t.otherFailures == 0;
    return ok ? 0 : 1;
}
