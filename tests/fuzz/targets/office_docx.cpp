// A DOCX package opened in the document editor: it is read or refused with OfficeError, and the
// editor's text saved as a new package holds the words of every line and the page setup read.
#include "fuzz_input.h"
#include "fuzz_office.h"
#include "office/docx_document.h"
#include "office/docx_writer.h"
#include "office/office_error.h"

using namespace vexo;
using namespace vexo::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString shown = QString::fromUtf8(input.toBase64());
    DocxDoc doc;
    try {
        const QByteArray package = officePackage(input, QStringLiteral("word/document.xml"));
        (void)docxParagraphTexts(package);
        doc = parseDocx(package);
    } catch (const OfficeError &) {
        return 0;
    }
    const QString text = docToEditorText(doc);
    (void)docxOpensInViewMode(doc);
    // Saving writes each line as one paragraph: headings as large bold text, bullets behind a
    // bullet sign, pictures without text. Every line's words must be in the saved package.
    const QStringList lines = text.split(QLatin1Char('\n'));
    QStringList want;
    for (const QString &line : lines) {
        const DocxLine l = classifyDocxLine(line, doc.pictures.size());
        want << (l.kind == DocxLineKind::Bullet ? QStringLiteral("\u2022 ") + l.text : l.text);
    }
    const QByteArray package = buildDocx(lines, doc.pictures, docxKept(doc));
    const QStringList saved = docxParagraphTexts(package);
    FUZZ_CHECK(saved == want, shown);
    // The page setup and the document defaults read are written back as read (checkDocx holds it to that).
    const QString refused = refusalOf([&] { checkDocx(package, lines, doc.pictures.size(), docxKept(doc)); });
    FUZZ_CHECK(refused.isEmpty(), shown + QLatin1Char(' ') + refused);
    return 0;
}
