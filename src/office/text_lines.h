// Line ends of a text file kept through an editor that knows only "\n", so that a save changes
// only what was edited: a file written with CRLF is saved with CRLF.
#pragma once

#include <QString>

namespace vexo {

// `edited` (lines joined with "\n") with the line ends of `original` (CRLF, LF, CR or U+2029, as
// the editor split it into lines): the lines that open and close both texts alike keep the ends
// they had, the lines between get the file's most common end ("\n" in a file without any).
QString withOriginalLineEnds(const QString &original, const QString &edited);

} // namespace vexo
