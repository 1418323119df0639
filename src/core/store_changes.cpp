/*
 * Serves both halves of a change notice, per thread. While a job runs, the note functions add
 * finer names and flags to the JobNotes that swapJobNotes installed. While a notice is delivered,
 * DeliveringNotice lends its tables and merge flag to the thread, and a view holds those tables
 * against its own with touchesTables.
 */
#include "core/store_changes.h"
#include "core/tables.h"

#include "core/store_job.h"

namespace vexo {

namespace {

QStringList &current()
{
    thread_local QStringList tables;
    return tables;
}

bool &merged()
{
    thread_local bool fromElsewhere = false;
    return fromElsewhere;
}

JobNotes *&jobNotes()
{
    thread_local JobNotes *notes = nullptr;
    return notes;
}

// `read` ending in "*" reads every name that starts with what comes before it.
bool meet(const QString &a, const QString &b)
{
    if (b.endsWith(QLatin1Char('*')))
        return a.startsWith(QStringView(b).chopped(1));
    if (a == b)
        return true;
    // Either side may be the finer name: "settings" meets "settings/theme" because character 8 is
    // a slash, while "habits" and "habits_old" do not meet. The size test keeps at() in range.
    const QString &shorter = a.size() < b.size() ? a : b;
    const QString &longer = a.size() < b.size() ? b : a;
    return longer.size() > shorter.size() && longer.startsWith(shorter) && longer.at(shorter.size()) == u'/';
}

} // namespace

void noteWrittenAs(const QString &finerName)
{
    if (JobNotes *notes = jobNotes(); notes && !notes->finer.contains(finerName))
        notes->finer.append(finerName);
}

void noteRowWritten(const QString &table, qint64 id) { noteWrittenAs(table + u'/' + QString::number(id)); }

void noteSettingWritten(const QString &key) { noteWrittenAs(table::kSettings + u'/' + key); }

void holdNotice()
{
    if (JobNotes *notes = jobNotes())
        notes->hold = true;
}

void keepDataStamp()
{
    if (JobNotes *notes = jobNotes())
        notes->keepStamp = true;
}

void markMergedWrites()
{
    if (JobNotes *notes = jobNotes())
        notes->merged = true;
}

// This refers to the thread's live list, which the next notice replaces: copy it before awaiting.
const QStringList &lastTouchedTables() { return current(); }

bool lastTablesMerged() { return merged(); }

bool touchesTables(const QStringList &touched, const QStringList &read)
{
    // An unnamed write meets every reader, even one that lists nothing.
    if (touched.isEmpty())
        return true;
    for (const QString &t : touched)
        for (const QString &r : read)
            if (meet(t, r))
                return true;
    return false;
}

namespace detail {

// Only the pointer is kept: the caller owns the notes and puts the previous pointer back.
JobNotes *swapJobNotes(JobNotes *notes) { return std::exchange(jobNotes(), notes); }

// Saved and put back: a slot that runs an event loop may deliver the next notices meanwhile.
DeliveringNotice::DeliveringNotice(QStringList tables, bool fromElsewhere)
    : m_tables(std::exchange(current(), std::move(tables))), m_merged(std::exchange(merged(), fromElsewhere))
{
}

DeliveringNotice::~DeliveringNotice()
{
    current() = std::move(m_tables);
    merged() = m_merged;
}

} // namespace detail

} // namespace vexo
