/*
 * Starts from the raw text, where only paragraph separators need to become newlines.
 */
#include "ui/office/typed_text.h"

#include <QTextDocument>

namespace vexo {

QString typedText(const QTextDocument *document)
{
    QString text = document->toRawText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return text;
}

} // namespace vexo
