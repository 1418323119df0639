// A text field's text as typed, for the editors that save what was written.
#pragma once

#include <QString>

class QTextDocument;

namespace vexo {

// A text field's text as typed: no-break spaces stay no-break and line breaks within a paragraph
// (U+2028) stay line breaks, where toPlainText() would turn them into blanks and new lines; the
// paragraphs are joined with "\n".
QString typedText(const QTextDocument *document);

} // namespace vexo
