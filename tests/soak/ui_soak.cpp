// The random-input soak. Seeds a data folder as the cold-start benchmark does (100k to-dos, notes
// and finance entries), then runs itself as a child that starts the real main window on the
// offscreen platform and drives it with seeded random input (soak_driver.h), with stand-ins for
// pickers, openers, processes, the network and the microphone (soak_fakes.h). The child announces
// each action before it runs, so a crash or a hang is reported with the seed and the last 20.
// Afterwards: PRAGMA integrity_check, no "uncaught" entry in the error log, nothing written
// outside the data folder; and the figures: peak resident set, longest event-loop stall with the
// five actions behind the longest ones.
//
// Usage: ui_soak [--actions N] [--seed S] [--records R] [--dir DIR] [--keep] [--no-goals]
//   --actions   how many actions (5,000)
//   --seed      repeat a run (default: a new seed, printed)
//   --records   rows of each kind in the data folder (100,000)
//   --dir       the scratch folder (kept); default a temporary one, kept only when the run fails
//   --no-goals  report the resident set and the stalls without judging them (the short CI form)
// Exit code 0 when every check passed.
#include "core/app_db.h"
#include "core/async.h"
#include "core/modules.h"
#include "soak_driver.h"
#include "soak_fakes.h"
#include "support/coldstart_data.h"
#include "ui/frame/startup.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QWidget>
#include <csignal>
#include <cstdio>
#include <execinfo.h>
#include <unistd.h>

using namespace vexo;

namespace {

constexpr double kGoalResidentMb = 200;
constexpr qint64 kGoalStallMs = 250;
constexpr int kLastActions = 20;
constexpr int kSilentLimitS = 180; // no action announced for this long: a hang

struct Options {
    int actions = 5000;
    quint64 seed = 0;
    int records = test::kColdStartRecords;
    QString dir;
    bool keep = false;
    bool goals = true;
    bool child = false;
};

Options parse(const QStringList &args)
{
    Options o;
    o.seed = QRandomGenerator::system()->generate64() % 1000000000000ULL;
    for (int i = 1; i < args.size(); ++i) {
        const QString a = args[i];
        const QString next = args.value(i + 1);
        if (a == QLatin1String("--actions"))
            o.actions = next.toInt(), ++i;
        else if (a == QLatin1String("--seed"))
            o.seed = next.toULongLong(), ++i;
        else if (a == QLatin1String("--records"))
            o.records = next.toInt(), ++i;
        else if (a == QLatin1String("--dir"))
            o.dir = next, ++i;
        else if (a == QLatin1String("--keep"))
            o.keep = true;
        else if (a == QLatin1String("--no-goals"))
            o.goals = false;
        else if (a == QLatin1String("--child"))
            o.child = true;
    }
    return o;
}

void say(const QString &line)
{
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

// ---- the child: the app itself, driven ----

// A crash prints its stack to the error output, which the parent shows with the last actions.
void onCrash(int sig)
{
    const char head[] = "\nCRASH: the child received a signal; its stack:\n";
    (void)!write(2, head, sizeof head - 1);
    void *frames[64];
    const int n = backtrace(frames, 64);
    backtrace_symbols_fd(frames, n, 2);
    signal(sig, SIG_DFL);
    raise(sig);
}

int childMain(int argc, char **argv, const Options &o)
{
    const QString dataDir = QDir(qEnvironmentVariable("LOCALAPPDATA")).filePath(QStringLiteral("VexoPortal"));
    modules::setFolder(QStringLiteral(VEXO_MODULE_DIR));
    // The first backtrace() loads the unwinder, which allocates: done here, not in the handler of
    // a crash that may have left the heap locked or broken.
    void *warm[1];
    (void)backtrace(warm, 1);
    for (int sig : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL})
        signal(sig, onCrash);
    soak::installEarlyFakes(dataDir);
    return runApplication(argc, argv, [dataDir, o](QWidget *window) {
        soak::installAppFakes(dataDir, o.seed);
        soak::installWindowFakes(window);
        auto *driver = new soak::SoakDriver(window, o.seed, o.actions, qApp);
        driver->onAction = [](int i, const QString &what) {
            say(QStringLiteral("ACT %1 %2").arg(i).arg(QString(what).replace(QLatin1Char('\n'), QLatin1Char(' '))));
        };
        driver->onMemory = [](int i, qint64 kb) { say(QStringLiteral("MEM %1 %2").arg(i).arg(kb)); };
        driver->onDone = [driver] {
            for (const soak::ActionFigure &s : driver->worstStalls(5))
                say(QStringLiteral("STALL %1 %2 %3").arg(s.value).arg(s.action).arg(s.what));
            for (const soak::ActionFigure &g : driver->worstGrowth(5))
                say(QStringLiteral("GROW %1 %2 %3").arg(g.value).arg(g.action).arg(g.what));
            say(QStringLiteral("FAKES %1").arg(soak::fakeRequests().size()));
            for (const QString &r : soak::fakeRequests().mid(0, 200))
                say(QStringLiteral("FAKE ") + r);
            say(QStringLiteral("PEAK %1").arg(soak::statusKb("VmHWM")));
            say(QStringLiteral("DONE"));
            // Dialogs still open are closed as Escape would; then the process ends normally.
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w->isVisible() && w->isModal())
                    w->close();
            QCoreApplication::exit(0);
        };
        // The first screen's loads go first, as a person would wait for the window.
        QTimer::singleShot(1000, driver, &soak::SoakDriver::start);
    });
}

// ---- the parent: data, child, checks ----

struct Layout {
    QString root, local, data, home, tmp, cache, config, runtime;
};

Layout layoutIn(const QString &root)
{
    Layout l;
    l.root = root;
    auto sub = [&](const char *name) {
        const QString p = QDir(root).filePath(QString::fromLatin1(name));
        QDir().mkpath(p);
        return p;
    };
    l.local = sub("local");
    l.home = sub("home");
    l.tmp = sub("tmp");
    l.cache = sub("cache");
    l.config = sub("config");
    l.runtime = sub("runtime");
    QFile::setPermissions(l.runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    l.data = QDir(l.local).filePath(QStringLiteral("VexoPortal"));
    return l;
}

// Files outside the data folder with their sizes and times: what the run may not add or change.
QMap<QString, QString> outsideData(const Layout &l)
{
    QMap<QString, QString> files;
    QDirIterator it(l.root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path.startsWith(l.data + QLatin1Char('/')) || path.startsWith(l.root + QStringLiteral("/child-")))
            continue;
        // The toolkit's own caches (fonts, shaders) and the last folder of its file dialog (which
        // stands in for the desktop's own picker here) are not the app's doing.
        if (path.startsWith(l.cache + QLatin1Char('/')) ||
            path == QDir(l.config).filePath(QStringLiteral("QtProject.conf")))
            continue;
        const QFileInfo fi(path);
        files.insert(path, QStringLiteral("%1 %2").arg(fi.size()).arg(fi.lastModified().toMSecsSinceEpoch()));
    }
    return files;
}

// The seeded file is kept beside the program, per size and schema, and copied for each run: the
// seeding itself takes half a minute.
QString seedCache(int records)
{
    return QDir(QCoreApplication::applicationDirPath())
        .filePath(QStringLiteral("ui_soak-data-%1-v%2.db").arg(records).arg(kSchemaVersion));
}

bool seedData(const Layout &l, int records)
{
    QDir().mkpath(l.data);
    const QString file = QDir(l.data).filePath(QStringLiteral("vexo_portal.db"));
    const QString cache = seedCache(records);
    if (!QFile::exists(cache) || !QFile::copy(cache, file)) {
        qputenv("LOCALAPPDATA", l.local.toLocal8Bit());
        AppDb::resetForTests();
        try {
            AppDb::instance().runBlocking([records](Sql &sql) { test::seedColdStartData(sql, records); });
            blockOn(AppDb::instance().close());
        } catch (const std::exception &e) {
            say(QStringLiteral("could not seed the data folder: ") + QString::fromUtf8(e.what()));
            return false;
        }
        const QString part = cache + QStringLiteral(".part");
        QFile::remove(part);
        if (QFile::copy(file, part) && !QFile::rename(part, cache))
            QFile::remove(part);
    }
    soak::preparePickerFiles(l.data);
    return true;
}

struct ChildRun {
    QStringList last; // the last announced actions
    int actions = 0;
    QList<QPair<int, qint64>> memory;
    QStringList stalls, growth, fakes;
    qint64 peakKb = 0;
    bool done = false, hung = false, crashed = false;
    int exitCode = 0;
    QString exitText;
    double seconds = 0;
};

ChildRun runChild(const Layout &l, const Options &o)
{
    ChildRun r;
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LOCALAPPDATA"), l.local);
    env.insert(QStringLiteral("HOME"), l.home);
    env.insert(QStringLiteral("TMPDIR"), l.tmp);
    env.insert(QStringLiteral("XDG_CACHE_HOME"), l.cache);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), l.config);
    env.insert(QStringLiteral("XDG_DATA_HOME"), QDir(l.home).filePath(QStringLiteral(".local/share")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), l.runtime);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // No desktop session: notifications and the key store find no bus to talk to.
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
               QStringLiteral("unix:path=") + QDir(l.runtime).filePath(QStringLiteral("no-bus")));
    env.remove(QStringLiteral("QT_QPA_PLATFORMTHEME"));
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(l.tmp);
    p.setStandardErrorFile(QDir(l.root).filePath(QStringLiteral("child-stderr.txt")));
    QElapsedTimer clock;
    clock.start();
    p.start(QCoreApplication::applicationFilePath(),
            {QStringLiteral("--child"), QStringLiteral("--actions"), QString::number(o.actions),
             QStringLiteral("--seed"), QString::number(o.seed)});
    if (!p.waitForStarted(10000)) {
        r.crashed = true;
        r.exitText = QStringLiteral("did not start: ") + p.errorString();
        return r;
    }
    QElapsedTimer silent;
    silent.start();
    // Every action, in order, beside the child's error output: a kept scratch folder shows what led
    // to a stall or a peak, not just the last few actions.
    QFile actionLog(QDir(l.root).filePath(QStringLiteral("child-actions.txt")));
    (void)actionLog.open(QIODevice::WriteOnly | QIODevice::Text);
    auto take = [&](const QByteArray &raw) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.startsWith(QLatin1String("ACT "))) {
            actionLog.write(raw.endsWith('\n') ? raw : raw + '\n');
            r.actions = line.section(QLatin1Char(' '), 1, 1).toInt();
            r.last << line.mid(4);
            if (r.last.size() > kLastActions)
                r.last.removeFirst();
            silent.restart();
            if (r.actions % 500 == 0)
                say(QStringLiteral("  … %1 actions").arg(r.actions));
        } else if (line.startsWith(QLatin1String("MEM "))) {
            r.memory.append(
                {line.section(QLatin1Char(' '), 1, 1).toInt(), line.section(QLatin1Char(' '), 2, 2).toLongLong()});
        } else if (line.startsWith(QLatin1String("STALL "))) {
            r.stalls << line.mid(6);
        } else if (line.startsWith(QLatin1String("GROW "))) {
            r.growth << line.mid(5);
        } else if (line.startsWith(QLatin1String("FAKE "))) {
            r.fakes << line.mid(5);
        } else if (line.startsWith(QLatin1String("PEAK "))) {
            r.peakKb = line.mid(5).toLongLong();
        } else if (line == QLatin1String("DONE")) {
            r.done = true;
        }
    };
    while (p.state() != QProcess::NotRunning) {
        p.waitForReadyRead(1000);
        while (p.canReadLine())
            take(p.readLine());
        if (silent.elapsed() > kSilentLimitS * 1000 && !r.done) {
            r.hung = true;
            p.kill();
            p.waitForFinished(10000);
            break;
        }
        if (r.done && silent.elapsed() > 60000) {
            r.hung = true; // announced its end but did not exit
            p.kill();
            p.waitForFinished(10000);
            break;
        }
    }
    while (p.canReadLine())
        take(p.readLine());
    take(p.readAll());
    r.seconds = clock.elapsed() / 1000.0;
    r.crashed = !r.hung && (p.exitStatus() == QProcess::CrashExit || p.exitCode() != 0 || !r.done);
    r.exitCode = p.exitCode();
    r.exitText = p.exitStatus() == QProcess::CrashExit ? QStringLiteral("ended by a signal (a crash)")
                                                       : QStringLiteral("exit code %1").arg(p.exitCode());
    return r;
}

QString integrity(const Layout &l)
{
    try {
        Sql db(QDir(l.data).filePath(QStringLiteral("vexo_portal.db")), Sql::Mode::ReadOnly);
        QStringList lines;
        for (const Row &row : db.query(QStringLiteral("PRAGMA integrity_check")))
            lines << row.at(0).toString();
        return lines.join(QStringLiteral("; "));
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
}

QStringList uncaughtEntries(const Layout &l)
{
    QFile f(QDir(l.data).filePath(QStringLiteral("vexo-portal.log")));
    QStringList out;
    if (!f.open(QIODevice::ReadOnly))
        return out;
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i)
        if (lines[i].contains(QLatin1String("] uncaught: ")))
            out << lines.mid(i, 4).join(QLatin1Char('\n'));
    return out;
}

QString tail(const QString &path, int n)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    return lines.mid(std::max<qsizetype>(0, lines.size() - n)).join(QLatin1Char('\n'));
}

int parentMain(int argc, char **argv, const Options &o)
{
    QCoreApplication app(argc, argv);
    std::unique_ptr<QTemporaryDir> temp;
    QString root = o.dir;
    if (root.isEmpty()) {
        temp = std::make_unique<QTemporaryDir>(QDir::temp().filePath(QStringLiteral("vexo-soak-XXXXXX")));
        if (!temp->isValid()) {
            say(QStringLiteral("no scratch folder"));
            return 2;
        }
        root = temp->path();
    } else {
        QDir(root).removeRecursively();
        QDir().mkpath(root);
    }
    const Layout l = layoutIn(root);
    say(QStringLiteral("ui-soak: seed %1, %2 actions over %3 to-dos, notes and finance entries")
            .arg(o.seed)
            .arg(o.actions)
            .arg(o.records));
    QElapsedTimer seeding;
    seeding.start();
    if (!seedData(l, o.records))
        return 2;
    say(QStringLiteral("  data folder seeded in %1 s").arg(seeding.elapsed() / 1000.0, 0, 'f', 1));
    const auto before = outsideData(l);

    const ChildRun run = runChild(l, o);

    bool ok = true;
    say(QString());
    say(QStringLiteral("seed                  %1").arg(o.seed));
    say(QStringLiteral("actions run           %1 of %2 in %3 s")
            .arg(run.actions)
            .arg(o.actions)
            .arg(run.seconds, 0, 'f', 0));
    if (run.crashed || run.hung) {
        ok = false;
        say(QStringLiteral("crash                 %1 after action %2 (seed %3)")
                .arg(run.hung ? QStringLiteral("hung (no progress for %1 s)").arg(kSilentLimitS) : run.exitText)
                .arg(run.actions)
                .arg(o.seed));
        say(QStringLiteral("last %1 actions:").arg(run.last.size()));
        for (const QString &a : run.last)
            say(QStringLiteral("    ") + a);
        say(QStringLiteral("end of the child's error output:\n") +
            tail(QDir(l.root).filePath(QStringLiteral("child-stderr.txt")), 60));
    } else {
        say(QStringLiteral("crash                 none"));
    }
    const QString check = integrity(l);
    ok = ok && check == QLatin1String("ok");
    say(QStringLiteral("integrity_check       %1").arg(check));
    const QStringList uncaught = uncaughtEntries(l);
    ok = ok && uncaught.isEmpty();
    say(QStringLiteral("uncaught errors       %1").arg(uncaught.size()));
    for (const QString &u : uncaught.mid(0, 5))
        say(QStringLiteral("    ") + QString(u).replace(QLatin1Char('\n'), QStringLiteral("\n    ")));
    const auto after = outsideData(l);
    QStringList outside;
    for (auto it = after.cbegin(); it != after.cend(); ++it)
        if (before.value(it.key()) != it.value())
            outside << it.key().mid(l.root.size() + 1);
    ok = ok && outside.isEmpty();
    say(QStringLiteral("written outside data  %1")
            .arg(outside.isEmpty() ? QStringLiteral("nothing") : outside.mid(0, 10).join(QStringLiteral(", "))));
    if (!run.crashed && !run.hung) {
        const double peakMb = run.peakKb / 1024.0;
        qint64 longest = run.stalls.isEmpty() ? 0 : run.stalls.first().section(QLatin1Char(' '), 0, 0).toLongLong();
        const bool memOk = peakMb <= kGoalResidentMb, stallOk = longest <= kGoalStallMs;
        say(QStringLiteral("peak resident set     %1 MB (goal <= %2 MB)%3")
                .arg(peakMb, 0, 'f', 1)
                .arg(kGoalResidentMb)
                .arg(memOk || !o.goals ? QString() : QStringLiteral("  <- missed")));
        say(QStringLiteral("longest stall         %1 ms (goal <= %2 ms)%3")
                .arg(longest)
                .arg(kGoalStallMs)
                .arg(stallOk || !o.goals ? QString() : QStringLiteral("  <- missed")));
        say(QStringLiteral("worst stalls (ms, action, what):"));
        for (const QString &s : run.stalls)
            say(QStringLiteral("    %1 ms  #%2  %3")
                    .arg(s.section(QLatin1Char(' '), 0, 0), 5)
                    .arg(s.section(QLatin1Char(' '), 1, 1))
                    .arg(s.section(QLatin1Char(' '), 2)));
        say(QStringLiteral("largest rises of the peak (MB, action, what):"));
        for (const QString &g : run.growth)
            say(QStringLiteral("    %1 MB  #%2  %3")
                    .arg(g.section(QLatin1Char(' '), 0, 0).toLongLong() / 1024.0, 5, 'f', 1)
                    .arg(g.section(QLatin1Char(' '), 1, 1))
                    .arg(g.section(QLatin1Char(' '), 2)));
        QStringList curve;
        for (const auto &[i, kb] : run.memory)
            curve << QStringLiteral("%1: %2").arg(i).arg(kb / 1024.0, 0, 'f', 0);
        say(QStringLiteral("resident set (MB) by action: ") + curve.join(QStringLiteral(", ")));
        say(QStringLiteral("stand-ins answered    %1 requests").arg(run.fakes.size()));
        if (o.goals)
            ok = ok && memOk && stallOk;
    }
    say(ok ? QStringLiteral("result                passed") : QStringLiteral("result                FAILED"));
    if (!ok && temp) {
        temp->setAutoRemove(false);
        say(QStringLiteral("scratch folder kept: ") + root);
    } else if (o.keep && temp) {
        temp->setAutoRemove(false);
        say(QStringLiteral("scratch folder kept: ") + root);
    }
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    const Options o = parse(args);
    return o.child ? childMain(argc, argv, o) : parentMain(argc, argv, o);
}
