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
    lossUnread = 1u << 22, // content the reader could not place
};

QStringList lossWords(quint32 losses);

// Which form of each alternate content (mc:AlternateContent) the reader takes, by the offset
// where its start tag ends: the first Choice whose required namespaces the reader understands and
// that carries text or a picture; else the Fallback; else the first Choice it understands; -1 for
// none. Word writes an emoji as a Choice holding only a reference to a symbol, its text in the
// Fallback; a text box as a drawing and again as a VML shape, both holding its text.
QHash<qint64, int> alternateChoices(const QString &xml);

struct BodyRead {
    DocxDoc doc; // without `dropped`; with `section`
    quint32 losses = 0;
};
// Throws OfficeError naming `part` when its XML is not well-formed.
BodyRead readBody(const QString &xml, const QString &part, const QHash<QString, QByteArray> &pictures);

} // namespace vexo::docx
