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
