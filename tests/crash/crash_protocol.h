// The lines crash_child prints and crash_loop reads. One line per event, fields separated by tabs:
//   ready
//   begin <op> <fields…>   printed before the write starts
//   done  <op> [new id]    printed after the store reported the write finished
// A write whose "done" line is missing was in flight when the child was killed: the file may hold
// it entirely or not at all, never a part of it.
#pragma once

#include <QString>

namespace vexo::crash {

// Operations and their begin fields.
inline const QString kProjectNew = QStringLiteral("project-new");       // name
inline const QString kProjectDelete = QStringLiteral("project-delete"); // id uid todos notes ("id:uid,…")
inline const QString kTodoNew = QStringLiteral("todo-new");             // title projectId
inline const QString kTodoEdit = QStringLiteral("todo-edit");           // id title done(0/1)
inline const QString kTodoDelete = QStringLiteral("todo-delete");       // id uid
inline const QString kNoteNew = QStringLiteral("note-new");             // text projectId
inline const QString kNoteEdit = QStringLiteral("note-edit");           // id text pinned(0/1)
inline const QString kNoteDelete = QStringLiteral("note-delete");       // id uid
inline const QString kSetting = QStringLiteral("setting");              // key value
inline const QString kSetsSave = QStringLiteral("sets-save"); // exerciseId day sets("reps:kg;…") deletedUids("u,…")

} // namespace vexo::crash
