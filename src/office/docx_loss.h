// Whether saving a document from its editor text would drop something it holds: the editor keeps
// only paragraph texts (with their tabs and line breaks), headings, bullets and pictures.
#pragma once

#include <QByteArray>
#include <QStringList>

namespace vexo {

// What a save would leave out, in the editor's words and this order: "tables", "text formatting",
// "styles", "alignment", "indents and spacing", "text boxes", "list numbering", "hyperlinks",
// "fields", "content controls", "tracked changes", "floating pictures", "linked pictures",
// "drawings and objects", "equations", "symbols", "page breaks", "section breaks", "page setup"
// (of a section before the last one, where it differs: the last section's is kept), "headers or
// footers", "footnotes", "comments", and "unrecognised content" where the reader could not place
// what the file holds. The editor's own headings are no loss. Empty for a package without a main
// part. Throws OfficeError when the bytes are not a readable package.
QStringList docxDroppedContent(const QByteArray &bytes);
bool docxDropsContent(const QByteArray &bytes);

// The question's text for what `dropped` names: "This document holds tables and text boxes that
// this editor does not keep. Saving writes it anew without them."
QString docxLossQuestion(const QStringList &dropped);

} // namespace vexo
