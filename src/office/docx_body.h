// The main part of a DOCX package read in one pass: its paragraphs with their pictures, and what a
// save from the editor text would leave out. Elements are known by their namespace (xml_names), and
// of the forms alternate content offers one is read (alternateChoices).
#pragma once

#include "office/docx_document.h"

#include <QHash>

namespace vexo::docx {

// What the editor's text cannot hold, in the order the question names them.
enum Loss : quint32 {
    lossTables = 1u << 0,
    lossFormatting = 1u << 1,
    lossStyles = 1u << 2,
    lossAlignment = 1u << 3,
    lossIndents = 1u << 4,
    lossTextBoxes = 1u << 5,
    lossNumbering = 1u << 6,
    lossHyperlinks = 1u << 7,
    lossFields = 1u << 8,
    lossContentControls = 1u << 9,
    lossTracked = 1u << 10,
    lossFloatingPictures = 1u << 11,
    lossLinkedPictures = 1u << 12,
    lossDrawings = 1u << 13,
    lossEquations = 1u << 14,
    lossSymbols = 1u << 15,
    lossPageBreaks = 1u << 16,
    lossSectionBreaks = 1u << 17,
    lossPageSetup = 1u << 18, // of sections before the last, where it differs from the last one's
    lossHeaders = 1u << 19,
    lossNotes = 1u << 20,
    lossComments = 1u << 21,
    lossUnread = 1u << 22, // content the reader could not place, or elements it does not know
    lossBookmarks = 1u << 23,
    lossParagraphSettings = 1u << 24, // keeping lines together, widow control, text grid, …
    lossImported = 1u << 25,          // the formatting of an imported HTML chunk, whose text is read
};

QStringList lossWords(quint32 losses);

// Which form of each alternate content (mc:AlternateContent) the reader takes, by the offset
// where its start tag ends: the first Choice whose required namespaces the reader understands and
// that carries text or a picture; else the Fallback; else the first Choice it understands; -1 for
// none. Word writes an emoji as a Choice holding only a reference to a symbol, its text in the
// Fallback; a text box as a drawing and again as a VML shape, both holding its text.
QHash<qint64, int> alternateChoices(const QString &xml);

// A part the main part imports with w:altChunk (an HTML page, a plain text, an RTF file).
struct Chunk {
    QString part;
    QByteArray bytes;
    bool html = false;
    bool text = false; // plain text; neither for a kind this reader cannot show
};

// What the styles part gives the reader: the heading level of each paragraph style by its name
// ("heading 2", "Title") or outline level, whatever its id ("2" in Japanese Word), and the
// document defaults as the writer writes them back.
struct Styles {
    QHash<QString, int> headingLevels; // style id to 1..3
    QString defaults;
};
// Throws OfficeError naming `part` when its XML is not well-formed.
Styles readStyles(const QString &xml, const QString &part);

struct BodyRead {
    DocxDoc doc; // without `dropped`; with `section`
    quint32 losses = 0;
    QStringList unknown; // the elements the reader does not know, by their names in the file
};
// Throws OfficeError naming `part` when its XML is not well-formed.
BodyRead readBody(const QString &xml, const QString &part, const QHash<QString, QByteArray> &pictures,
                  const Styles &styles = {}, const QHash<QString, Chunk> &chunks = {});

// An imported HTML page as paragraphs: blocks and line breaks end paragraphs, h1 to h3 give
// headings, list items bullets; scripts and styles hold no text.
QList<DocxPara> htmlParagraphs(const QByteArray &html);

} // namespace vexo::docx
