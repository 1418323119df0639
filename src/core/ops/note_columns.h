// How notes are read: the columns a `Note` is made from and their usual order (pinned first,
// newest change first). Every read of notes uses these, so a new column is added once.
#pragma once

namespace vexo::ops::detail {

inline constexpr char kNoteColumns[] = "id, text, projectId, pinned, folder, images, updatedAt";
inline constexpr char kNoteOrder[] = "pinned DESC, updatedAt DESC";

} // namespace vexo::ops::detail
