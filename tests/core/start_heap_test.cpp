// The heap as the app sets it up: one arena for every thread, unless MALLOC_ARENA_MAX says
// otherwise; and handing free pages back leaves allocation working.
#include "core/start_heap.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThreadPool>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <thread>
#include <vector>
#if __has_include(<features.h>)
#include <features.h>
#endif
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

#if defined(__GLIBC__)
// The arenas the allocator has opened so far: malloc_info writes one <heap> element per arena.
int arenas()
{
    char *text = nullptr;
    size_t size = 0;
    FILE *out = open_memstream(&text, &size);
    if (!out)
        return -1;
    malloc_info(0, out);
    std::fclose(out);
    int count = 0;
    for (const char *p = text; (p = std::strstr(p, "<heap nr=")); ++p)
        ++count;
    std::free(text);
    return count;
}
#endif

// Runs this test binary again, first thing set up as the app is, with `env` added; in that child
// `VEXO_START_HEAP_CHILD` is set and the test body does the work.
QByteArray runChild(const char *test, const QStringList &env)
{
    QProcess child;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.remove(QStringLiteral("MALLOC_ARENA_MAX"));
    e.insert(QStringLiteral("VEXO_START_HEAP_CHILD"), QStringLiteral("1"));
    for (const QString &kv : env)
        e.insert(kv.section(QLatin1Char('='), 0, 0), kv.section(QLatin1Char('='), 1));
    child.setProcessEnvironment(e);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + QLatin1String(test)});
    if (!child.waitForFinished(30000))
        return "timed out";
    const QByteArray out = child.readAll();
    return child.exitCode() == 0 && out.contains("[  PASSED  ] 1 test") ? QByteArray("passed") : out;
}

// In the child: eight threads allocate at once, and hold their blocks until all have allocated.
int arenasAfterEightThreads()
{
#if defined(__GLIBC__)
    vexo::prepareStartHeap();
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&ready] {
            std::unique_ptr<char[]> block(new char[4096]);
            block[0] = 1;
            ++ready;
            while (ready < 8)
                std::this_thread::yield();
        });
    for (std::thread &t : threads)
        t.join();
    return arenas();
#else
    return -1;
#endif
}

} // namespace

// How many arenas eight threads allocating at once leave, with what the environment says.
struct ArenaCase {
    const char *name;
    QStringList env;
    int arenas;
};

class StartHeapArenas : public ::testing::TestWithParam<ArenaCase> {};

TEST_P(StartHeapArenas, EightThreadsShareAsManyArenasAsSet)
{
#if !defined(__GLIBC__)
    GTEST_SKIP() << "glibc only";
#endif
    if (qEnvironmentVariableIsSet("VEXO_START_HEAP_CHILD")) {
        EXPECT_EQ(arenasAfterEightThreads(), GetParam().arenas);
        return;
    }
    const std::string self = std::string("Cases/StartHeapArenas.EightThreadsShareAsManyArenasAsSet/") + GetParam().name;
    EXPECT_EQ(runChild(self.c_str(), GetParam().env), "passed");
}

INSTANTIATE_TEST_SUITE_P(Cases, StartHeapArenas,
                         ::testing::Values(ArenaCase{"app_default", {}, 1},
                                           ArenaCase{"malloc_arena_max_3", {QStringLiteral("MALLOC_ARENA_MAX=3")}, 3}),
                         [](const auto &info) { return std::string(info.param.name); });

// Free pages handed back on the pool's thread while this one goes on allocating and writing.
TEST(StartHeap, ReleasingFreePagesLeavesAllocationWorking)
{
    std::vector<std::unique_ptr<char[]>> blocks;
    for (int i = 0; i < 20000; ++i)
        blocks.emplace_back(new char[512]);
    for (size_t i = 0; i < blocks.size(); i += 2)
        blocks[i].reset();
    vexo::releaseFreeHeap();
    vexo::releaseFreeHeap(); // while the first is pending: adds nothing
    long sum = 0;
    for (int i = 0; i < 20000; ++i) {
        std::unique_ptr<char[]> b(new char[256]);
        b[255] = char(i & 1);
        sum += b[255];
    }
    QThreadPool::globalInstance()->waitForDone();
    for (size_t i = 1; i < blocks.size(); i += 2)
        blocks[i][511] = 1;
    EXPECT_EQ(sum, 10000);
}
