// Which tables a store write touched. Each job that wrote rows sends one change notice naming the
// tables SQLite saw its statements write (their triggers' rows too; core/sqlite.h collectWrites),
// so that a view reading none of them can stay as it is; no op names them by hand. The
// whole-store writes (AppDb::_bump: a restore, an import) name none: anything may have changed.
//
// Inside a job (on the store's worker, during AppDb::run), the job may say more of what it wrote;
// outside a job these do nothing.
#pragma once

#include <QStringList>

namespace vexo {

struct JobNotes;

// The job wrote row `id` of `table` only: the notice names "<table>/<id>" for that table, so
// that a view keeping the table's rows reads again only the row (refreshRecords).
void noteRowWritten(const QString &table, qint64 id);
// The job wrote setting `key`: the notice names "settings/<key>" for the settings table, and a
// device's own setting (window places, this device's keys) leaves the user's data unchanged.
void noteSettingWritten(const QString &key);
// Also a finer name of a written table that is not a row ("habit_log/<habitId>").
void noteWrittenAs(const QString &finerName);
// The job's notice is said with the next job's: many jobs of one step send one notice.
void holdNotice();
// Bookkeeping (logged sets, settled change times): views refresh, but the data stamp and the
// data counter stay put.
void keepDataStamp();
// Another device's data wrote the rows (a merge): lastTablesMerged() answers true while the
// notice is delivered, and the data stamp stays.
void markMergedWrites();

// The tables of the write whose change notice is being delivered now; empty when that write
// named none. Only meaningful inside a slot of AppDb.changed on the thread that wrote.
const QStringList &lastTouchedTables();
// Whether that write brought another device's rows, so that a view whose own controls keep it
// current (the settings page) reads again only for what arrived from elsewhere. Same limits.
bool lastTablesMerged();

// Whether a write to `touched` (empty: unknown) can change what a reader of `read` sees;
// "settings" meets every "settings/<key>", and a read "settings/store_stats_*" every key that
// begins so.
bool touchesTables(const QStringList &touched, const QStringList &read);

namespace detail {
// The notes of the job running on this thread (AppDb's job scope); answers the previous ones.
JobNotes *swapJobNotes(JobNotes *notes);
// While one lives, lastTouchedTables() and lastTablesMerged() answer for the notice delivered.
class DeliveringNotice {
public:
    DeliveringNotice(QStringList tables, bool merged);
    ~DeliveringNotice();
    DeliveringNotice(const DeliveringNotice &) = delete;
    DeliveringNotice &operator=(const DeliveringNotice &) = delete;

private:
    QStringList m_tables;
    bool m_merged;
};
} // namespace detail

} // namespace vexo
