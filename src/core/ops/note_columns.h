// How notes are read: the columns a `Note` is made from and their usual order (pinned first,
// newest change first). Every read of notes uses these, so a new column is added once.
#pragma once

namespace vexo::notecols {

inline constexpr char kColumns[] = "id, text, projectId, pinned, folder, images, updatedAt";
inline constexpr char kOrder[] = "pinned DESC, updatedAt DESC";

} // namespace vexo::notecols
