// Merging another installation's export document (see services/backup.h) into this database
// without losing work on either side:
// - records are matched by their global identity `uid`; a row missing here is inserted (with a
//   new local id, keeping the other side's uid and updatedAt), a row present here is replaced
//   only when the incoming `updatedAt` sorts strictly after the local one, so with equal times
//   each side keeps its own;
// - the other side's tombstones come first: a local row changed before the deletion is deleted,
//   one changed at or after it survives; a row deleted here after its last change elsewhere is
//   not brought back;
// - the parent tables merge first, in the order ops::parentTables gives; the integer links
//   of ops::foreignKeyMap (and a set log's exercise, an attachment's owner) are translated
//   through the parent's uid to the local id; an unresolved nullable link is cleared, a row with
//   another unresolved link is not merged;
// - a record whose parent is deleted (on either side) ends alike on both: one that stands alone
//   (a to-do, note, reminder or meeting, and every nullable link) is kept without the parent,
//   stamped now so the other side learns it; one that cannot (a build, project file, routine
//   item, logged weight or set, ticked habit day, milestone or attachment) goes with the parent
//   when it was last changed before the deletion, and keeps the parent alive on both sides when
//   it was changed at or after it;
// - settings follow the later updatedAt, except data_rev and the keys sync_keys::keptByMerge
//   keeps; secrets are never written;
// - a row carrying members this database lacks (a newer version's) merges without them; such
//   rows are counted and the count written to the error log, never reported as a failure;
// - a document whose "tables" holds a member that is not a list of row objects, or a row,
//   tombstone or setting whose change time is not a time or lies more than a day ahead of this
//   device's clock, is refused whole before anything is written (such a row would win every
//   later merge); this database's own times that lie ahead are set to now first.
// One transaction on the store's worker with a sync_guard row: a row that cannot be written is
// skipped, any other failure rolls everything back. Advances only AppDb::changed, naming the
// tables it wrote ("settings/<key>" for a setting), and not at all when it changed nothing.
#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <qcoro/qcorotask.h>

namespace vexo {

struct MergeResult {
    int changes = 0;   // rows deleted by tombstones, inserted and updated; settings written
    int newerRows = 0; // rows that carried members this version lacks, merged without them
};

class SyncMerge {
public:
    // `document` is the decoded export document. Throws "Not a VeXo Portal export." (a
    // ops::DocumentError) when it has no "tables" object, and the malformed-document text
    // when a member of it is not a list of row objects, before anything is written; database
    // failures outside the per-row writes are passed on.
    static QCoro::Task<MergeResult> mergeDataset(QJsonObject document);
    // Decodes the text off the UI thread (throwing the decoder's error), then merges it. With
    // `snapshotFirst` a pre-sync snapshot is written once the document passed its checks and
    // before anything changes; when it cannot be written nothing is merged (SnapshotError).
    static QCoro::Task<MergeResult> mergeText(QByteArray text, bool snapshotFirst = false);
    // Sets this database's change times that lie more than a day ahead to now (see
    // ops::detail::settleFutureStamps), before its document goes to another device that would
    // refuse it. Answers how many were set; never fails (a failure is written to the error log).
    // Announces the tables it set, and nothing when none were ahead.
    static QCoro::Task<int> settleStamps();

private:
    static QCoro::Task<MergeResult> mergeTables(QJsonObject tables);
};

} // namespace vexo
