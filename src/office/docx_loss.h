// Whether saving a document from its editor text would drop something it holds: the editor keeps
// only paragraph texts, headings, bullets and pictures.
#pragma once

#include <QByteArray>

namespace vexo {

// True when the package holds tables, text formatting (bold, italic, underline, strike, colour,
// size, highlight, fonts), headers, footers, footnotes or comments. Throws OfficeError when the
// bytes are not a readable package.
bool docxDropsContent(const QByteArray &bytes);

} // namespace vexo
