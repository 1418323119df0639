// Memory figures of a process from /proc (Linux), for the benchmarks and the soak.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

namespace vexo::test {

// A "<key>:  <n> kB" field of /proc/<pid>/status ("VmRSS", "VmHWM"), of this process when `pid`
// is 0; 0 when it cannot be read (the process is gone).
inline qint64 statusKb(const char *key, qint64 pid = 0)
{
    QFile f(pid ? QStringLiteral("/proc/%1/status").arg(pid) : QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray prefix = QByteArray(key) + ':';
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

inline double statusMb(const char *key, qint64 pid = 0) { return statusKb(key, pid) / 1024.0; }

// Starts a fresh high-water mark (VmHWM) at the current resident size; false where the kernel
// does not allow it.
inline bool resetPeakResident()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    return f.open(QIODevice::WriteOnly) && f.write("5") == 1;
}

} // namespace vexo::test
