/*
 * Keeps a list of the recordings now alive and adds the tables of each noted statement run to all
 * of them. One mutex guards the list and the name sets, while an atomic count lets on() answer
 * without it. A per-thread count hides the plain settings table while named settings reads are
 * alive.
 */
#include "core/table_recording.h"
#include "core/tables.h"

#include <QSet>
#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

namespace vexo {

struct TableRecording::Data {
    QSet<QString> reads;
    QSet<QString> writes;
};

namespace {

std::atomic<int> g_on{0};
std::mutex g_mutex;
std::vector<TableRecording::Data *> g_recordings;
// A count rather than a flag, so that an inner NamedSettingsRead ending leaves the outer one in
// force.
thread_local int t_namedSettings = 0;

QStringList sorted(const QSet<QString> &names)
{
    QStringList out(names.cbegin(), names.cend());
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

TableRecording::TableRecording() : m_data(new Data)
{
    const std::lock_guard lock(g_mutex);
    g_recordings.push_back(m_data);
    g_on.fetch_add(1);
}

TableRecording::~TableRecording()
{
    {
        const std::lock_guard lock(g_mutex);
        g_recordings.erase(std::find(g_recordings.begin(), g_recordings.end(), m_data));
        g_on.fetch_sub(1);
    }
    delete m_data;
}

QStringList TableRecording::reads() const
{
    const std::lock_guard lock(g_mutex);
    return sorted(m_data->reads);
}

QStringList TableRecording::writes() const
{
    const std::lock_guard lock(g_mutex);
    return sorted(m_data->writes);
}

bool TableRecording::on() noexcept { return g_on.load(std::memory_order_relaxed) > 0; }

void TableRecording::note(const QStringList &reads, const QStringList &writes)
{
    const std::lock_guard lock(g_mutex);
    for (Data *d : g_recordings) {
        // Only the whole-table name is dropped, and only from reads: "settings/theme" still goes
        // in, and so does a write to "settings".
        for (const QString &r : reads)
            if (t_namedSettings == 0 || r != table::kSettings)
                d->reads.insert(r);
        for (const QString &w : writes)
            d->writes.insert(w);
    }
}

void NamedSettingsRead::begin(const QStringList &changes)
{
    TableRecording::note(changes, {});
    ++t_namedSettings;
    m_on = true;
}

NamedSettingsRead::~NamedSettingsRead()
{
    // Lowers the count only if begin raised it, even when a recording started or ended in between.
    if (m_on)
        --t_namedSettings;
}

} // namespace vexo
