/*
 * Parses the whole package on each call to learn what a save would lose, and words that list as a
 * question.
 */
#include "office/docx_loss.h"

#include "office/docx_document.h"
#include "office/office_error.h"

namespace vexo {

QStringList docxDroppedContent(const QByteArray &bytes)
{
    try {
        return parseDocx(bytes).dropped;
    } catch (const OfficeError &e) {
        // Only the message tells this case from other read errors, which go on to the caller.
        if (e.message() == office_errors::notDocx)
            return {};
        throw;
    }
}

bool docxDropsContent(const QByteArray &bytes) { return !docxDroppedContent(bytes).isEmpty(); }

QString docxLossQuestion(const QStringList &dropped)
{
    // value(0) gives an empty string for an empty list, where indexing would be out of range.
    QString list = dropped.value(0);
    // Three names a, b, c become "a, b and c".
    for (qsizetype i = 1; i < dropped.size(); ++i)
        list += (i + 1 == dropped.size() ? QStringLiteral(" and ") : QStringLiteral(", ")) + dropped[i];
    return QStringLiteral("This document holds %1 that this editor does not keep. Saving writes it anew without them.")
        .arg(list);
}

} // namespace vexo
