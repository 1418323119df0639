// The start-up heap: the span that should get huge pages lies in the heap and carries the advice.
#include "core/start_heap.h"

#include <QFile>
#include <QRegularExpression>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>

namespace {

bool hugePagesOnAdvice()
{
    QFile f(QStringLiteral("/sys/kernel/mm/transparent_hugepage/enabled"));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray mode = f.readAll();
    return mode.contains("[madvise]") || mode.contains("[always]");
}

// Bytes of the heap whose mappings carry the huge-page advice ("hg" in VmFlags).
qint64 advisedHeapBytes()
{
    QFile f(QStringLiteral("/proc/self/smaps"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    static const QRegularExpression head(QStringLiteral(R"(^([0-9a-f]+)-([0-9a-f]+) \S+ \S+ \S+ \S+\s*(.*)$)"));
    qint64 total = 0, size = 0;
    bool heap = false;
    for (const QByteArray &raw : f.readAll().split('\n')) {
        const QString line = QString::fromLatin1(raw);
        const auto m = head.match(line);
        if (m.hasMatch()) {
            heap = m.captured(3) == QLatin1String("[heap]");
            size = m.captured(2).toLongLong(nullptr, 16) - m.captured(1).toLongLong(nullptr, 16);
        } else if (heap && line.startsWith(QLatin1String("VmFlags:")) &&
                   line.split(QLatin1Char(' ')).contains(QLatin1String("hg"))) {
            total += size;
        }
    }
    return total;
}

} // namespace

TEST(StartHeap, AdvisesTheSpanTheHeapGrowsIntoAndAllocationStillWorks)
{
#if !defined(__linux__) || !defined(__GLIBC__)
    GTEST_SKIP() << "Linux with glibc only";
#endif
    if (!hugePagesOnAdvice())
        GTEST_SKIP() << "no transparent huge pages on this system";
    vexo::prepareStartHeap();
    vexo::prepareStartHeap(); // a second call changes nothing
    EXPECT_EQ(advisedHeapBytes(), qint64(vexo::kHugeHeapBytes));

    // Allocation works after it, blocks past the mapping threshold and small ones alike.
    std::unique_ptr<char[]> a(new char[1 << 20]);
    std::unique_ptr<char[]> b(new char[64]);
    a[0] = 1;
    a[(1 << 20) - 1] = 2;
    b[63] = 3;
    EXPECT_EQ(a[0] + a[(1 << 20) - 1] + b[63], 6);
}
