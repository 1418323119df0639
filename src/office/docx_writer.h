// Writes a new, minimal DOCX package from editor-text lines and pictures: one document part, its
// relationships, the styles it names, the package relationships, the content types and the
// pictures the lines use. Headings name their heading style (defined in the styles part) and are
// bold, larger runs; bullets are a typed "• ", without
// list numbering; tabs and line breaks (U+2028) within a line are written as such. The body ends
// with the section properties the document was read with (its page size, margins, …), or empty
// ones for a new document.
#pragma once

#include "office/docx_document.h"

#include <QByteArray>
#include <QList>
#include <QSize>
#include <QStringList>
#include <qcoro/qcorotask.h>

namespace vexo {

// A picture's drawn size in pixels: its own, scaled down to 480 pixels wide when wider (halves of
// the height round away from zero); 480 × 320 when the bytes do not decode. The package writes it
// in EMU, 9525 per pixel.
QSize docxPicturePixels(const QByteArray &picture);
// PNG bytes are stored as ".png", everything else as ".jpeg".
bool isPng(const QByteArray &bytes);

// What a document read holds beyond its editor text that a save writes back: its page setup, its
// document defaults, and of each paragraph its direction, right-to-left runs, rubies and hidden
// text. A line saved is matched to the line it was read as (unchanged, or edited in its place);
// a new line takes the direction of the line before it.
struct DocxKept {
    QString section;            // DocxDoc::section
    QString defaults;           // DocxDoc::defaults
    QStringList lines;          // the editor text read
    QList<DocxPara> paragraphs; // the paragraph each of `lines` came from
    QStringList unreadable;     // DocxDoc::unreadable: text no save may write over
};
DocxKept docxKept(const DocxDoc &doc);

// The package for `lines`; `images` are referred to by the lines as [img:1], [img:2], ….
QByteArray buildDocx(const QStringList &lines, const QList<QByteArray> &images, const DocxKept &kept = {});

// Throws OfficeError unless `package` (built from `lines`, `pictureCount` pictures and `kept`)
// is well-formed in every part and reads back into those lines, that section and those defaults.
void checkDocx(const QByteArray &package, const QStringList &lines, qsizetype pictureCount, const DocxKept &kept = {});

// Builds the package on a worker thread, checks it and writes it over `path` through a temporary
// file. Throws OfficeError when building, the check or writing fails, and before any of it when the
// document read holds text the reader could not show; the old file then stays whole.
QCoro::Task<> writeDocx(QString path, QStringList lines, QList<QByteArray> images, DocxKept kept = {});
QCoro::Task<> writeSimpleDocx(QString path, QStringList lines);

} // namespace vexo
