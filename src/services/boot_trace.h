// Start-up trace: spans of the start-up steps measured on one stopwatch and written to
// "boot_trace.txt" in the data folder after the first frame.
#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <qcoro/qcorotask.h>

namespace vexo {

class BootTrace {
public:
    struct _Span {
        QString label;
        qint64 ms;
        qint64 at;
    };

    static void mark(const QString &label);
    // Runs an awaitable step and records how long it took, also when it throws.
    template <typename T>
    static QCoro::Task<T> step(QString label, QCoro::Task<T> body)
    {
        const qint64 start = elapsed();
        try {
            if constexpr (std::is_void_v<T>) {
                co_await std::move(body);
                record(label, start);
                co_return;
            } else {
                T result = co_await std::move(body);
                record(label, start);
                co_return result;
            }
        } catch (...) {
            record(label, start);
            throw;
        }
    }
    static QString report();
    // Writes the trace, then runs the work held for the end of the start (releaseHeld).
    static void flush();

    // Work that can wait until the start is over (a whole-table scan, a screen's first read of
    // stored rows), so that it neither races the first frame's services nor lifts the memory the
    // start peaks at. Start-up calls holdUntilStarted before the window exists; afterStart then
    // keeps `fn` until flush or releaseHeld, which queue it on `context`'s thread. Without a
    // start under way (a window made later, tests) `fn` runs at once.
    static void holdUntilStarted();
    static void afterStart(QObject *context, std::function<void()> fn);
    static void releaseHeld();
    // Whether afterStart holds work now: a start is under way.
    static bool holding();

    static const QList<_Span> &spans();
    static qint64 elapsed();
    static void resetForTests();
    // The report's line for one span; exposed for its format's tests.
    static QString spanLine(const _Span &span);

private:
    static void record(const QString &label, qint64 start);
};

} // namespace vexo
