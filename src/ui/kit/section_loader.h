// A section's loader: its load function with, beside it, the tables that load reads, so that the
// screen bound to it (bindScreen, ui/kit/screen_binding.h) reloads after writes to those tables and
// after no others. Widget-free: tests and benchmarks run the load alone.
#pragma once

#include "ui/kit/live_reload.h"

#include <QStringList>
#include <QThreadPool>
#include <QtConcurrent>
#include <functional>
#include <optional>
#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>
#include <type_traits>

namespace vexo {

// A read no write names: a loader that declares it alone reloads only after writes that name no
// tables (a restore, an import), for a screen whose own controls keep it current.
inline const QString kWholeStoreWrites = QStringLiteral("(whole-store writes)");

template <typename Snapshot>
struct SectionLoader {
    using Result = Snapshot;
    // The tables the load reads ("settings/<key>" for one setting).
    QStringList reads;
    // What the section shows depends on today's date: it loads again when the day changes.
    bool showsToday = false;
    // One load. The ticket says whether it is the first (full) one and which of the reads the
    // writes since the last load touched.
    std::function<QCoro::Task<Snapshot>(LiveReload::Ticket)> load;
    // Settings ("settings/<key>") that only the screen itself writes and that the load reads
    // back on the screen's first load alone (a sort, a layout, open filters): a write there
    // comes from the screen, which shows it already, so it loads nothing. Not watched; listed so
    // that every read of the load is declared (tests/ui/kit/loader_tables_test.cpp).
    QStringList ownState = {};
};

template <typename Loader, typename... Inputs>
class LoaderRegistrationOf;

// A loader its section's registration made (ui/kit/loader_registration.h): the only kind a screen
// binds, so that every bound loader is on the list the loader test runs.
template <typename Snapshot>
class RegisteredLoader {
public:
    const SectionLoader<Snapshot> &loader() const { return m_loader; }
    // The load, which a screen may wrap; what it lists stays the registration's.
    std::function<QCoro::Task<Snapshot>(LiveReload::Ticket)> &load() { return m_loader.load; }

private:
    template <typename Loader, typename... Inputs>
    friend class LoaderRegistrationOf;
    explicit RegisteredLoader(SectionLoader<Snapshot> loader) : m_loader(std::move(loader)) {}
    SectionLoader<Snapshot> m_loader;
};

// Runs `work` on the thread pool and answers its result: a loader's arithmetic over many rows
// (sorting, streaks) stays off the interface thread as its reads stay on the store's worker.
template <typename F>
auto offUiThread(F work) -> QCoro::Task<std::invoke_result_t<F &>>
{
    auto job = QtConcurrent::run(std::move(work));
    co_return co_await job;
}

// Frees `gone` on the thread pool: the last copies of thousands of records take the interface
// thread milliseconds to free. Only for values whose parts are shared thread-safely (Qt's
// implicitly shared strings and lists, records made of them).
template <typename T>
void releaseOffUiThread(T gone)
{
    QThreadPool::globalInstance()->start(
        [gone = std::move(gone)]() mutable { [[maybe_unused]] T last = std::move(gone); });
}

// The fresh copy of a list read again, or none when it equals `shown`. The two are compared on
// the thread pool and an unchanged copy is freed there, so a reload that changed nothing in
// thousands of rows costs the interface thread nothing. The same sharing rule as above.
template <typename T>
QCoro::Task<std::optional<T>> changedOffUiThread(T shown, T fresh)
{
    auto comparing = offUiThread([shown = std::move(shown), fresh] { return shown == fresh; });
    const bool same = co_await std::move(comparing);
    if (same) {
        releaseOffUiThread(std::move(fresh));
        co_return std::nullopt;
    }
    co_return fresh;
}

} // namespace vexo
