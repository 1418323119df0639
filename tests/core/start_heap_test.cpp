// The start-up heap: the span that should get huge pages lies in the heap and carries the advice.
#include "core/start_heap.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <algorithm>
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

// The heap's mappings that carry the huge-page advice ("hg" in VmFlags): their bytes and the
// addresses they cover.
struct Advised {
    qint64 bytes = 0;
    quintptr lo = ~quintptr(0), hi = 0;
};
Advised advisedHeap()
{
    Advised out;
    QFile f(QStringLiteral("/proc/self/smaps"));
    if (!f.open(QIODevice::ReadOnly))
        return out;
    static const QRegularExpression head(QStringLiteral(R"(^([0-9a-f]+)-([0-9a-f]+) \S+ \S+ \S+ \S+\s*(.*)$)"));
    quintptr from = 0, to = 0;
    bool heap = false;
    for (const QByteArray &raw : f.readAll().split('\n')) {
        const QString line = QString::fromLatin1(raw);
        const auto m = head.match(line);
        if (m.hasMatch()) {
            heap = m.captured(3) == QLatin1String("[heap]");
            from = m.captured(1).toULongLong(nullptr, 16);
            to = m.captured(2).toULongLong(nullptr, 16);
        } else if (heap && line.startsWith(QLatin1String("VmFlags:")) &&
                   line.split(QLatin1Char(' ')).contains(QLatin1String("hg"))) {
            out.bytes += qint64(to - from);
            out.lo = std::min(out.lo, from);
            out.hi = std::max(out.hi, to);
        }
    }
    return out;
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
    const Advised span = advisedHeap();
    EXPECT_EQ(span.bytes, qint64(vexo::kHugeHeapBytes));

    // Allocation works after it, blocks past the mapping threshold and small ones alike, also once
    // the heap below the span is given back.
    std::unique_ptr<char[]> a(new char[1 << 20]);
    vexo::releaseFreeHeap();
    std::unique_ptr<char[]> b(new char[64]);
    a[0] = 1;
    a[(1 << 20) - 1] = 2;
    b[63] = 3;
    EXPECT_EQ(a[0] + a[(1 << 20) - 1] + b[63], 6);
}

// In a process of its own, set up first thing as the app's is: the start's allocations come from
// the huge-page span, not from the 4 KiB pages of the heap below its first 2 MiB boundary (which a
// start filled first, half a thousand page faults before the first frame). The block is larger
// than any a fresh process has freed, so it comes from the heap's top.
TEST(StartHeap, AFreshStartAllocatesFromTheSpan)
{
#if !defined(__linux__) || !defined(__GLIBC__)
    GTEST_SKIP() << "Linux with glibc only";
#endif
    if (!hugePagesOnAdvice())
        GTEST_SKIP() << "no transparent huge pages on this system";
    if (qEnvironmentVariableIsSet("VEXO_START_HEAP_CHILD")) {
        vexo::prepareStartHeap();
        const Advised span = advisedHeap();
        std::unique_ptr<char[]> block(new char[96 << 10]);
        const auto at = reinterpret_cast<quintptr>(block.get());
        EXPECT_GE(at, span.lo);
        EXPECT_LT(at, span.hi);
        return;
    }
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VEXO_START_HEAP_CHILD"), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=StartHeap.AFreshStartAllocatesFromTheSpan")});
    ASSERT_TRUE(child.waitForFinished(30000));
    const QByteArray out = child.readAll();
    EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
    EXPECT_TRUE(out.contains("[  PASSED  ] 1 test")) << out.toStdString();
}

#if defined(__linux__) && defined(__GLIBC__)
#include <dlfcn.h>
#include <elf.h>
#include <link.h>
#include <stdexcept>
#include <unistd.h>

namespace {

// The whole pages of this executable's relocation records (DT_RELA), as [from, to).
std::pair<quintptr, quintptr> ownRelocationPages()
{
    std::pair<quintptr, quintptr> range{0, 0};
    dl_iterate_phdr(
        [](dl_phdr_info *info, size_t, void *out) {
            for (int i = 0; i < info->dlpi_phnum; ++i) {
                if (info->dlpi_phdr[i].p_type != PT_DYNAMIC)
                    continue;
                quintptr at = 0, size = 0;
                for (auto *d = reinterpret_cast<const ElfW(Dyn) *>(info->dlpi_addr + info->dlpi_phdr[i].p_vaddr);
                     d->d_tag != DT_NULL; ++d) {
                    if (d->d_tag == DT_RELA)
                        at = d->d_un.d_ptr < info->dlpi_addr ? info->dlpi_addr + d->d_un.d_ptr : d->d_un.d_ptr;
                    else if (d->d_tag == DT_RELASZ)
                        size = d->d_un.d_val;
                }
                const quintptr page = quintptr(sysconf(_SC_PAGESIZE));
                *static_cast<std::pair<quintptr, quintptr> *>(out) = {(at + page - 1) & ~(page - 1),
                                                                      (at + size) & ~(page - 1)};
            }
            return 1; // the first object is the executable
        },
        &range);
    return range;
}

// Pages of [from, to) mapped in this process (not merely in the file cache).
int mappedPages(quintptr from, quintptr to)
{
    QFile f(QStringLiteral("/proc/self/pagemap"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const quintptr page = quintptr(sysconf(_SC_PAGESIZE));
    int mapped = 0;
    for (quintptr p = from; p < to; p += page) {
        quint64 entry = 0;
        if (!f.seek(qint64(p / page * 8)) || f.read(reinterpret_cast<char *>(&entry), 8) != 8)
            return -1;
        mapped += int(entry >> 63);
    }
    return mapped;
}

} // namespace

TEST(StartHeap, LoaderTablesLeaveTheResidentSetAndTheProcessGoesOn)
{
    const auto [from, to] = ownRelocationPages();
    if (to <= from)
        GTEST_SKIP() << "this executable's relocation records span no whole page";
    // Read them, as the loader did at start.
    volatile char sum = 0;
    for (quintptr p = from; p < to; p += 64)
        sum = char(sum + *reinterpret_cast<const char *>(p));
    ASSERT_EQ(mappedPages(from, to), int((to - from) / quintptr(sysconf(_SC_PAGESIZE))));

    vexo::releaseLoaderTables();
    EXPECT_EQ(mappedPages(from, to), 0);

    // What the loader still does afterwards works: a library loaded and resolved, an exception
    // unwound, and the tables read again give what they held.
    void *lib = dlopen("libm.so.6", RTLD_NOW);
    ASSERT_NE(lib, nullptr);
    EXPECT_NE(dlsym(lib, "cos"), nullptr);
    dlclose(lib);
    EXPECT_THROW(throw std::runtime_error("unwound"), std::runtime_error);
    volatile char again = 0;
    for (quintptr p = from; p < to; p += 64)
        again = char(again + *reinterpret_cast<const char *>(p));
    EXPECT_EQ(again, sum);
}
#endif
