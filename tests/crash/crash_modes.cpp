// crash_loop --mode: kills crash_mode_child at random moments of an import, a merge, a folder
// sync, a backup, a restore or a move of the data folder, and checks after each kill that the
// database is sound and holds the operation entirely or not at all, that no backup or exchange
// file is half-written under its final name, and that a restore or move either finished or left
// the old data as it was (with the safety copy in place).
#include "crash_modes.h"
#include "core/app_db.h"
#include "core/ops/backup_ops.h"
#include "core/restore_journal.h"
#include "core/schema.h"
#include "core/sqlite.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>
#include <csignal>
#include <cstdio>

namespace vexo::crash {

namespace {

struct Totals {
    int kills = 0;
    int integrityFailures = 0;
    int partial = 0;   // an import, merge, restore or move found half done
    int lostFiles = 0; // a backup, exchange file, safety copy or asset file missing or half-written
    int otherFailures = 0;
    int operations = 0; // reported finished
};

struct Line {
    QString kind; // begin, done
    QStringList fields;
};

// The live database, opened as the next start opens it.
struct Live {
    QString problem; // integrity
    QMap<QString, QString> settings;
    QMap<qint64, int> tags; // rows per "g<tag>-" title
    qint64 bulk = 0;
};

Live readLive(const QString &path)
{
    Live live;
    try {
        Sql s(path);
        const QString check = s.scalar(QStringLiteral("PRAGMA integrity_check")).toString();
        if (check != QLatin1String("ok")) {
            live.problem = check;
            return live;
        }
        for (const Row &r : s.query(QStringLiteral("SELECT key, value FROM settings WHERE key LIKE 'crash_%'")))
            live.settings[r.text(u"key")] = r.text(u"value");
        for (const Row &r : s.query(QStringLiteral("SELECT title FROM todos WHERE title GLOB 'g[0-9]*-*'")))
            live.tags[r.text(u"title").mid(1).section(QLatin1Char('-'), 0, 0).toLongLong()] += 1;
        live.bulk = s.scalar(QStringLiteral("SELECT COUNT(*) FROM todos WHERE title LIKE 'bulk-%'")).toLongLong();
    } catch (const std::exception &e) {
        live.problem = QString::fromUtf8(e.what());
    }
    return live;
}

// Why a database file that is not in use would not restore, or "".
QString fileProblem(const QString &path) { return ops::backupFileProblem(path, kSchemaVersion).value_or(QString()); }

QString settingIn(const QString &path, const QString &key)
{
    try {
        Sql s(path, Sql::Mode::ReadOnly);
        return s.scalar(QStringLiteral("SELECT value FROM settings WHERE key = ?"), {key}).toString();
    } catch (const std::exception &) {
        return {};
    }
}

class ModeLoop {
public:
    ModeLoop(QString mode, quint32 seed, QString work, bool verbose)
        : m_mode(std::move(mode)), m_rng(seed), m_work(std::move(work)), m_verbose(verbose)
    {
    }

    void prepare();
    void round(int n);
    const Totals &totals() const { return m_totals; }

private:
    void problem(int n, const QString &text)
    {
        if (m_shown++ < 40)
            std::printf("round %d: %s\n", n, qPrintable(text));
    }
    QString liveDb() const { return QDir(AppDb::dataDir()).filePath(QStringLiteral("vexo_portal.db")); }
    void resetDataDirCache()
    {
        // The data folder may have moved: read data_location.txt again.
        AppDb::resetForTests();
    }
    int missingAssets(const QString &folder);
    void checkImport(int n, const Live &live, const std::optional<Line> &inFlight);
    void checkMerge(int n, const Live &live, const std::optional<Line> &inFlight);
    void checkFolder(int n, const Live &live, const QList<Line> &lines);
    void checkBackup(int n);
    void checkRestore(int n, const Live &live, const std::optional<Line> &inFlight);
    void checkMove(int n, const Live &live, const std::optional<Line> &inFlight);

    QString m_mode;
    QRandomGenerator m_rng;
    QString m_work;
    bool m_verbose;
    Totals m_totals;
    int m_shown = 0;
    qint64 m_window = 300; // ms after "ready" within which the kill falls
    // What the file must hold.
    qint64 m_generation = -1; // import: last finished document
    qint64 m_batch = 0;       // merge: last finished batch
    QString m_marker;         // restore: the marker the file held or was reported to hold last
    QString m_pendingMarker;  // restore: a marker announced but not reported written
    QByteArray m_peerFile;    // folder: the other installation's file as written
};

int ModeLoop::missingAssets(const QString &folder)
{
    int missing = 0;
    for (int i = 0; i < kAssetFiles; ++i)
        if (QFileInfo(QDir(folder).filePath(QStringLiteral("art/") + assetName(i))).size() != assetBytes(i).size())
            ++missing;
    return missing;
}

void ModeLoop::prepare()
{
    QDir(m_work).mkpath(QStringLiteral("exchange"));
    QDir(m_work).mkpath(QStringLiteral("backups"));
    QDir(m_work).mkpath(QStringLiteral("moves"));
    if (m_mode == QLatin1String("folder")) {
        // The other installation's exchange file: only ever read here.
        QJsonArray todos;
        for (int i = 0; i < kPeerRows; ++i)
            todos.append(QJsonObject{{QStringLiteral("title"), QStringLiteral("peer-%1").arg(i)},
                                     {QStringLiteral("uid"), batchUid(999999, i)},
                                     {QStringLiteral("updatedAt"), QStringLiteral("2026-03-01T10:00:00.000")}});
        m_peerFile =
            QJsonDocument(QJsonObject{{QStringLiteral("tables"), QJsonObject{{QStringLiteral("todos"), todos}}}})
                .toJson(QJsonDocument::Compact);
        QFile f(QDir(m_work).filePath(QStringLiteral("exchange/vexo-sync-peer.json")));
        if (f.open(QIODevice::WriteOnly))
            f.write(m_peerFile);
    }
    // A first run without a kill measures how long one start with one operation takes, so that
    // the kills fall across the whole of it.
    QElapsedTimer t;
    t.start();
    QProcess child;
    child.start(QCoreApplication::applicationDirPath() + QStringLiteral("/crash_mode_child"),
                {m_mode, QStringLiteral("0"), QStringLiteral("0"), m_work, QStringLiteral("0")});
    child.waitForStarted(10000);
    QElapsedTimer op;
    bool ready = false;
    int done = 0;
    QByteArray out;
    while (child.state() == QProcess::Running && t.elapsed() < 60000) {
        child.waitForReadyRead(20);
        out += child.readAllStandardOutput();
        if (!ready && out.contains("ready\n")) {
            ready = true;
            op.start();
        }
        done = int(out.count("\ndone\t"));
        if (done >= 2)
            break;
    }
    if (ready)
        m_window = std::clamp<qint64>(op.elapsed() * 5 / 4, 20, 3000);
    if (child.state() == QProcess::Running && child.processId() > 0)
        ::kill(pid_t(child.processId()), SIGKILL);
    child.waitForFinished(10000);
    out += child.readAllStandardOutput();
    // Start from what the measuring run left.
    resetDataDirCache();
    const Live live = readLive(liveDb());
    m_generation = live.settings.value(kGenerationKey, QStringLiteral("-1")).toLongLong();
    m_batch = live.settings.value(kBatchKey, QStringLiteral("0")).toLongLong();
    m_marker = live.settings.value(kRestoreKey);
    std::printf("crash loop --mode %s: kill window %lld ms\n", qPrintable(m_mode), static_cast<long long>(m_window));
    std::fflush(stdout);
}

void ModeLoop::round(int n)
{
    QProcess child;
    child.start(QCoreApplication::applicationDirPath() + QStringLiteral("/crash_mode_child"),
                {m_mode, QString::number(n), QString::number(m_rng.generate()), m_work, QString::number(m_batch)});
    if (!child.waitForStarted(10000)) {
        ++m_totals.otherFailures;
        problem(n, QStringLiteral("child did not start: ") + child.errorString());
        return;
    }
    QElapsedTimer t;
    t.start();
    QByteArray out;
    while (!out.contains("ready\n") && child.state() == QProcess::Running && t.elapsed() < 60000) {
        child.waitForReadyRead(20);
        out += child.readAllStandardOutput();
    }
    QThread::msleep(m_rng.bounded(quint32(m_window)));
    const bool killed = child.state() == QProcess::Running && child.processId() > 0;
    if (killed) {
        ::kill(pid_t(child.processId()), SIGKILL);
        ++m_totals.kills;
    }
    child.waitForFinished(30000);
    out += child.readAllStandardOutput();
    if (!killed && child.exitCode() != 0) {
        ++m_totals.otherFailures;
        problem(n, QStringLiteral("child failed (exit %1): %2")
                       .arg(child.exitCode())
                       .arg(QString::fromLocal8Bit(child.readAllStandardError()).trimmed()));
    }

    // Replay what the child reported, in order. A line cut off by the kill is ignored.
    QList<Line> lines;
    std::optional<Line> inFlight;
    for (const QByteArray &raw : out.split('\n').mid(0, out.count('\n'))) {
        const QStringList f = QString::fromUtf8(raw).split(QLatin1Char('\t'));
        const QString kind = f.value(0);
        if (kind == QLatin1String("mark")) {
            m_pendingMarker = f.value(2); // restore: the marker of today's data, being written
        } else if (kind == QLatin1String("marked")) {
            m_marker = f.value(2);
            m_pendingMarker.clear();
        } else if (kind == QLatin1String("begin")) {
            lines.append({kind, f.mid(2)});
            inFlight = lines.last();
        } else if (kind == QLatin1String("done") && inFlight) {
            lines.append({kind, f.mid(2)});
            ++m_totals.operations;
            const QString tag = inFlight->fields.value(0);
            if (m_mode == QLatin1String("import"))
                m_generation = tag.toLongLong();
            else if (m_mode == QLatin1String("merge"))
                m_batch = tag.toLongLong();
            else if (m_mode == QLatin1String("restore"))
                m_marker = kRestoredValue;
            inFlight.reset();
        }
    }

    resetDataDirCache();
    // As the next start does: a restore cut off after its staging was whole is finished, one cut
    // off before that is undone.
    try {
        restore_journal::settle(AppDb::dataDir());
    } catch (const std::exception &e) {
        ++m_totals.otherFailures;
        problem(n, QStringLiteral("finishing a restore at start: ") + QString::fromUtf8(e.what()));
    }
    const Live live = readLive(liveDb());
    if (!live.problem.isEmpty()) {
        ++m_totals.integrityFailures;
        problem(n, QStringLiteral("integrity check of %1: %2").arg(liveDb(), live.problem));
        return;
    }
    if (live.bulk != kBulkRows && m_mode != QLatin1String("import")) { // an import replaces the to-dos
        ++m_totals.partial;
        problem(n, QStringLiteral("%1 of %2 rows of the data are left").arg(live.bulk).arg(kBulkRows));
    }
    if (m_mode == QLatin1String("import"))
        checkImport(n, live, inFlight);
    else if (m_mode == QLatin1String("merge"))
        checkMerge(n, live, inFlight);
    else if (m_mode == QLatin1String("folder"))
        checkFolder(n, live, lines);
    else if (m_mode == QLatin1String("backup"))
        checkBackup(n);
    else if (m_mode == QLatin1String("restore"))
        checkRestore(n, live, inFlight);
    else if (m_mode == QLatin1String("move"))
        checkMove(n, live, inFlight);
    if (m_verbose)
        std::printf("round %d: %s, in flight: %s\n", n, killed ? "killed" : "ended",
                    inFlight ? qPrintable(inFlight->fields.join(QLatin1Char(' '))) : "none");
}

void ModeLoop::checkImport(int n, const Live &live, const std::optional<Line> &inFlight)
{
    // Exactly one document's rows, all of them, and its marker with them.
    const qint64 gen = live.settings.value(kGenerationKey, QStringLiteral("-1")).toLongLong();
    const bool whole = (gen < 0 && live.tags.isEmpty()) ||
                       (live.tags.size() == 1 && live.tags.contains(gen) && live.tags[gen] == kBatchRows * 10);
    const bool known = gen == m_generation || (inFlight && gen == inFlight->fields.value(0).toLongLong());
    if (!whole || !known) {
        ++m_totals.partial;
        problem(n, QStringLiteral("import: the file holds document %1 with %2 row sets (last finished %3)")
                       .arg(gen)
                       .arg(live.tags.size())
                       .arg(m_generation));
    }
    m_generation = gen;
}

void ModeLoop::checkMerge(int n, const Live &live, const std::optional<Line> &inFlight)
{
    // Each merge adds its batch, deletes the one merged before its predecessor and moves the
    // marker: the file holds the newest batch and at most the one before it, each whole.
    const qint64 batch = live.settings.value(kBatchKey, QStringLiteral("0")).toLongLong();
    const bool known = batch == m_batch || (inFlight && batch == inFlight->fields.value(0).toLongLong());
    bool whole = batch == 0 || live.tags.value(batch) == kBatchRows;
    for (auto it = live.tags.cbegin(); it != live.tags.cend(); ++it)
        if (it.value() != kBatchRows || it.key() > batch)
            whole = false;
    if (live.tags.size() > 2)
        whole = false;
    if (!whole || !known) {
        ++m_totals.partial;
        QStringList seen;
        for (auto it = live.tags.cbegin(); it != live.tags.cend(); ++it)
            seen << QStringLiteral("%1×%2").arg(it.key()).arg(it.value());
        problem(n, QStringLiteral("merge: marker %1 (last finished %2), batches %3")
                       .arg(batch)
                       .arg(m_batch)
                       .arg(seen.join(QLatin1Char(' '))));
    }
    m_batch = batch;
}

void ModeLoop::checkFolder(int n, const Live &live, const QList<Line> &lines)
{
    for (const Line &l : lines)
        if (l.kind == QLatin1String("done") && !l.fields.value(0).startsWith(QLatin1String("synced with 1 device"))) {
            ++m_totals.otherFailures;
            problem(n, QStringLiteral("folder sync said: ") + l.fields.value(0));
        }
    const QDir exchange(QDir(m_work).filePath(QStringLiteral("exchange")));
    for (const QFileInfo &fi : exchange.entryInfoList({QStringLiteral("vexo-sync-*.json")}, QDir::Files)) {
        QFile f(fi.filePath());
        const QByteArray bytes = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        if (fi.fileName() == QLatin1String("vexo-sync-peer.json")) {
            if (bytes != m_peerFile) {
                ++m_totals.lostFiles;
                problem(n, QStringLiteral("the other installation's exchange file was changed"));
            }
            continue;
        }
        const QJsonDocument doc = QJsonDocument::fromJson(bytes);
        if (!doc.isObject() || !doc.object().value(QStringLiteral("tables")).isObject()) {
            ++m_totals.lostFiles;
            problem(n, QStringLiteral("%1 is half-written under its final name (%2 bytes)")
                           .arg(fi.fileName())
                           .arg(bytes.size()));
        }
    }
    try {
        Sql s(liveDb());
        const qint64 peer =
            s.scalar(QStringLiteral("SELECT COUNT(*) FROM todos WHERE title LIKE 'peer-%'")).toLongLong();
        if (peer != 0 && peer != kPeerRows) {
            ++m_totals.partial;
            problem(n, QStringLiteral("folder sync: %1 of the other installation's %2 rows").arg(peer).arg(kPeerRows));
        }
    } catch (const std::exception &e) {
        ++m_totals.integrityFailures;
        problem(n, QString::fromUtf8(e.what()));
    }
    Q_UNUSED(live);
}

void ModeLoop::checkBackup(int n)
{
    const QDir dir(QDir(m_work).filePath(QStringLiteral("backups")));
    for (const QString &name :
         dir.entryList({QStringLiteral("VexoPortal-backup-*")}, QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const QString folder = dir.filePath(name);
        const QString db = QDir(folder).filePath(QStringLiteral("vexo_portal.db"));
        const QString bad = QFileInfo::exists(db) ? fileProblem(db) : QStringLiteral("no database");
        const int missing = missingAssets(folder);
        if (!bad.isEmpty() || missing > 0) {
            ++m_totals.lostFiles;
            problem(n, QStringLiteral("%1 is listed as a backup but is not whole: %2, %3 asset files missing")
                           .arg(name, bad.isEmpty() ? QStringLiteral("database sound") : bad)
                           .arg(missing));
            QDir(folder).removeRecursively(); // counted once
        }
    }
}

void ModeLoop::checkRestore(int n, const Live &live, const std::optional<Line> &inFlight)
{
    const QString marker = live.settings.value(kRestoreKey);
    const QDir data(AppDb::dataDir());
    const QStringList safety = data.entryList({QStringLiteral("pre-restore-*.db")}, QDir::Files, QDir::Name);
    for (const QString &name : safety)
        if (const QString bad = fileProblem(data.filePath(name)); !bad.isEmpty()) {
            ++m_totals.lostFiles;
            problem(n, QStringLiteral("the safety copy %1 is not whole: %2").arg(name, bad));
        }
    // The file holds the last marker written, the one being written, or (after a restore that
    // finished or was in flight) the backup's.
    const bool allowed = marker == m_marker || (!m_pendingMarker.isEmpty() && marker == m_pendingMarker) ||
                         (marker == kRestoredValue && inFlight);
    if (!allowed) {
        ++m_totals.partial;
        problem(n, QStringLiteral("restore: the file holds %1, neither the data before (%2) nor the backup")
                       .arg(marker, m_marker));
    } else if (marker == kRestoredValue && inFlight && m_marker != kRestoredValue) {
        // The restore in flight replaced the file: the data before it must be in a safety copy.
        bool saved = false;
        for (const QString &name : safety)
            saved = saved || settingIn(data.filePath(name), kRestoreKey) == m_marker;
        if (!saved) {
            ++m_totals.lostFiles;
            problem(n, QStringLiteral("restore replaced the data without a safety copy of %1").arg(m_marker));
        }
    }
    // The backup's asset folder: absent (today's data) or whole (restored), never in between,
    // and with a restore in flight it goes with the database.
    const QDir assets(data.filePath(kRestoreFolder));
    const QStringList files = assets.entryList(QDir::Files | QDir::Hidden);
    int whole = 0;
    for (int i = 0; i < kRestoreFiles; ++i)
        if (QFileInfo(assets.filePath(restoreFileName(i))).size() == restoreBytes(i).size())
            ++whole;
    const bool restoredFiles = whole == kRestoreFiles && files.size() == kRestoreFiles;
    if (!files.isEmpty() && !restoredFiles) {
        ++m_totals.lostFiles;
        problem(
            n,
            QStringLiteral("restore: %1 asset files, %2 of %3 whole").arg(files.size()).arg(whole).arg(kRestoreFiles));
    } else if (inFlight && allowed && restoredFiles != (marker == kRestoredValue)) {
        ++m_totals.partial;
        problem(n, QStringLiteral("restore: the database holds %1 but the asset files are %2")
                       .arg(marker, restoredFiles ? QStringLiteral("the backup's") : QStringLiteral("today's")));
    }
    if (const int missing = missingAssets(data.path())) {
        ++m_totals.lostFiles;
        problem(n, QStringLiteral("restore: %1 of today's asset files missing").arg(missing));
    }
    if (QFileInfo::exists(restore_journal::stagingDir(data.path()))) {
        ++m_totals.partial;
        problem(n, QStringLiteral("restore: the staging folder outlived the start"));
    }
    m_marker = marker;
    m_pendingMarker.clear();
    for (const QString &name : safety)
        QFile::remove(data.filePath(name)); // checked; keep the folder small
}

void ModeLoop::checkMove(int n, const Live &live, const std::optional<Line> &inFlight)
{
    // The data folder in use (after data_location.txt) must be whole, and every move target
    // not in use must hold no database a later move would be refused for.
    const QString data = QDir::cleanPath(AppDb::dataDir());
    if (const int missing = missingAssets(data)) {
        ++m_totals.lostFiles;
        problem(n, QStringLiteral("%1 asset files missing in the data folder %2").arg(missing).arg(data));
    }
    const QDir moves(QDir(m_work).filePath(QStringLiteral("moves")));
    for (const QString &name : moves.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString target = QDir::cleanPath(QDir(moves.filePath(name)).filePath(QStringLiteral("VexoPortal")));
        if (target == data)
            continue;
        const QString db = QDir(target).filePath(QStringLiteral("vexo_portal.db"));
        if (QFileInfo::exists(db)) {
            const QString bad = fileProblem(db);
            if (!bad.isEmpty()) {
                ++m_totals.partial;
                problem(n, QStringLiteral("an unfinished move left a broken database in %1: %2").arg(target, bad));
            }
        }
        // The folder is no longer needed by anything; old data folders go too.
        QDir(moves.filePath(name)).removeRecursively();
    }
    Q_UNUSED(live);
    Q_UNUSED(inFlight);
}

} // namespace

int runModeLoop(const QString &mode, int kills, quint32 seed, const QString &dir, bool verbose)
{
    const QString work = QDir(dir).filePath(QStringLiteral("work"));
    QDir().mkpath(work);
    std::printf("crash loop --mode %s: %d kills, seed %u, folder %s\n", qPrintable(mode), kills, seed, qPrintable(dir));
    std::fflush(stdout);
    ModeLoop loop(mode, seed, work, verbose);
    QElapsedTimer timer;
    timer.start();
    loop.prepare();
    int n = 0;
    while (loop.totals().kills < kills && n < kills * 3)
        loop.round(++n);
    const Totals &t = loop.totals();
    std::printf("crash loop --mode %s: %d kills, %d integrity failures, %d partial operations, %d lost files "
                "(%d other failures); %d operations finished, %.1f s\n",
                qPrintable(mode), t.kills, t.integrityFailures, t.partial, t.lostFiles, t.otherFailures, t.operations,
                timer.elapsed() / 1000.0);
    const bool ok =
        t.kills >= kills && t.integrityFailures == 0 && t.partial == 0 && t.lostFiles == 0 && t.otherFailures == 0;
    return ok ? 0 : 1;
}

} // namespace vexo::crash
