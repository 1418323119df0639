/*
 * Times the start on one process-wide stopwatch and postpones work until the start is over. Marks
 * and recorded steps append to the same list and move the same last-end time, so a mark measures
 * from the end of whichever span came before it. Writing the trace also ends the hold and hands
 * the postponed work to its objects' event loops.
 */
#include "services/boot_trace.h"

#include "core/app_db.h"
#include "core/iso_time.h"

#include <QDebug>
#include <QDir>
#include <QSaveFile>
#include <algorithm>
#include <utility>

namespace vexo {

namespace {
struct State {
    QElapsedTimer sw;
    QList<BootTrace::_Span> spans;
    qint64 lastMs = 0;
    bool holding = false;
    // The QPointer turns null when its object dies, so work for an object destroyed during the
    // start is dropped on release.
    QList<std::pair<QPointer<QObject>, std::function<void()>>> held;
};
State &state()
{
    // Built on first use: times count from the first call that touches the state, not from the
    // process start.
    static State s;
    if (!s.sw.isValid())
        s.sw.start();
    return s;
}
} // namespace

qint64 BootTrace::elapsed() { return state().sw.elapsed(); }

const QList<BootTrace::_Span> &BootTrace::spans() { return state().spans; }

void BootTrace::resetForTests()
{
    State &s = state();
    s.sw.restart();
    s.spans.clear();
    s.lastMs = 0;
    s.holding = false;
    s.held.clear();
}

void BootTrace::holdUntilStarted() { state().holding = true; }

void BootTrace::afterStart(QObject *context, std::function<void()> fn)
{
    State &s = state();
    if (s.holding)
        s.held.append({QPointer<QObject>(context), std::move(fn)});
    else
        fn();
}

bool BootTrace::holding() { return state().holding; }

void BootTrace::releaseHeld()
{
    State &s = state();
    s.holding = false;
    // The list is emptied before anything is queued, so a second release finds nothing to run
    // twice.
    const auto held = std::exchange(s.held, {});
    for (const auto &[context, fn] : held)
        if (context)
            QMetaObject::invokeMethod(context.data(), fn, Qt::QueuedConnection);
}

void BootTrace::mark(const QString &label)
{
    State &s = state();
    const qint64 now = s.sw.elapsed();
    // Marks at 120 and 200 ms give spans of 120 and 80 ms.
    s.spans.append({label, now - s.lastMs, now});
    s.lastMs = now;
}

void BootTrace::record(const QString &label, qint64 start)
{
    State &s = state();
    const qint64 end = s.sw.elapsed();
    s.spans.append({label, end - start, end});
    s.lastMs = end;
}

QString BootTrace::spanLine(const _Span &span)
{
    // One "#" per full 100 ms, at most 60: 99 ms draws none, 250 ms two.
    const int bars = int(std::clamp<qint64>(span.ms / 100, 0, 60));
    return QString::number(span.ms).rightJustified(6, QLatin1Char(' ')) + QStringLiteral("ms  @") +
           QString::number(span.at).rightJustified(6, QLatin1Char(' ')) + QStringLiteral("ms  ") +
           span.label.leftJustified(28, QLatin1Char(' ')) + QLatin1Char(' ') + QString(bars, QLatin1Char('#'));
}

QString BootTrace::report()
{
    QString out = QStringLiteral("=== boot trace ===\n");
    for (const _Span &s : spans())
        out += spanLine(s) + QLatin1Char('\n');
    out += QStringLiteral("total: ") + QString::number(elapsed()) + QStringLiteral("ms\n");
    return out;
}

void BootTrace::flush()
{
    try {
        const QString text = report();
        qDebug().noquote() << text;
        QSaveFile f(QDir(AppDb::dataDir()).filePath(QStringLiteral("boot_trace.txt")));
        if (f.open(QIODevice::WriteOnly)) {
            f.write((nowIso() + QLatin1Char('\n') + report() + QLatin1Char('\n')).toUtf8());
            f.commit();
        }
    } catch (...) {
    }
    // Outside the try, so the held work is released even when writing the trace throws.
    releaseHeld();
}

} // namespace vexo
