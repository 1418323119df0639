// The cover files the game, film and book services keep: where they live, how they are named and
// how a downloaded picture is written over one. Every cover is a file in the "art" asset folder.
#pragma once

#include <QString>

namespace vexo {

struct HttpAnswer;

namespace cover_files {

// The "art" folder in the data folder (made when missing).
QString artDir();
// `id` with every character but A-Z, a-z, 0-9, "_", "." and "-" turned into "_".
QString safeName(const QString &id);
// "<safe prefix>_<safe key>.jpg" in the art folder (the folder is made, the file is not): one
// file-name component, whatever the prefix and key hold ("../../x" gives ".._.._x").
QString destFor(const QString &prefix, const QString &key);
// A file that is there and not empty: a cover worth keeping.
bool isKept(const QString &path);
// Writes a picture answer (status 200, more than 1000 bytes) over `dest`, only once it is all
// there; false, with the old file untouched, for anything else.
bool saveAnswer(const HttpAnswer &answer, const QString &dest);

} // namespace cover_files
} // namespace vexo
