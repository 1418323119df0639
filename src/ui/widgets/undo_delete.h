// The one way back every one-click delete offers: "Deleted "<name>"" with "Undo", staying until it
// is used or dismissed, another delete's takes its place, or it has been shown for kUndoLifeMs
// with the pointer off it. Undo puts back every row the delete removed; files the delete keeps
// on disk for it go once the message has gone unused.
#pragma once

#include "core/ops/removal_ops.h"

#include <QString>
#include <functional>
#include <memory>

class QWidget;

namespace vexo {

inline constexpr int kUndoLifeMs = 15000;

void showUndoDelete(QWidget *anchor, const QString &name, RemovedRows removed);

// Runs a one-click delete and offers its Undo, named by the removed record's `nameColumn` (or
// `name` when given); a failure shows "<failure>: <the store's message>" instead.
QCoro::Task<> deleteWithUndo(QWidget *anchor, QString failure, QCoro::Task<RemovedRows> deleting, QString nameColumn,
                             QString name = {});

// The same message for a delete whose Undo writes the record anew (`undo`).
void showUndo(QWidget *anchor, const QString &name, std::function<void()> undo);

// What an Undo could not put back as it was, in plain words; empty when everything came back.
QString restoreNotice(const QString &name, const RestoreResult &result);

// Awaits a delete that answers what it removed and keeps the answer in `into`: the write an
// editor's commit runs.
QCoro::Task<> keepRemoved(QCoro::Task<RemovedRows> deleting, std::shared_ptr<RemovedRows> into);

} // namespace vexo
