// A word-processing document reduced to lines: each paragraph's text (tabs and line breaks
// within it kept), heading level (1 to 3), bullet flag and inline pictures, and the page setup of
// its last section. Everything else in the package is left behind, because the editor saves a
// fresh package from its text.
//
// Editor text: lines joined with "\n"; "# ", "## ", "### " open headings, "- " a bullet,
// "[img:N]" alone on a line shows picture N (from 1) of the editor's picture list, any other line
// is a body paragraph. There is no escaping.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

namespace vexo {

// A stretch of a paragraph's text that a save writes back as it was read: a run written right to
// left, or the base text of a ruby with its reading.
struct DocxMark {
    qsizetype start = 0; // in DocxPara::text
    QString text;        // the stretch, to find it again in an edited line
    bool rightToLeft = false;
    QString reading; // the ruby's reading; empty for a run that is none
};

// Hidden text (w:vanish): not in the editor's text, written back hidden where it stood.
struct DocxHidden {
    qsizetype at = 0; // before this position of DocxPara::text
    QString text;
};

struct DocxPara {
    QString text;
    int headingLevel = 0; // 0 for body text, else 1 to 3
    bool bullet = false;
    QList<int> imageIndexes;  // 0-based positions in DocxDoc::pictures, in the order shown
    bool rightToLeft = false; // w:bidi: the paragraph reads right to left
    QList<DocxMark> marks;    // in text order
    QList<DocxHidden> hidden; // in text order
};

struct DocxDoc {
    QList<DocxPara> paragraphs;
    QList<QByteArray> pictures; // stored picture files, in order of first use
    // What a save from the editor text leaves out, in the editor's words ("tables", "text boxes",
    // "hyperlinks", …, "unrecognised content" for what the reader could not place); empty when the
    // text holds the whole document.
    QStringList dropped;
    // The body's final section properties (page size and orientation, margins, columns, page
    // numbering, …) as the writer writes them back: one w:sectPr, w standing for WordprocessingML
    // whatever the file bound, without what names parts a save does not write (header and footer
    // references, printer settings). Empty when the body ends without one.
    QString section;
    // The styles part's document defaults (font, size, language, spacing): one w:docDefaults as
    // the writer writes it back; empty when the package has none.
    QString defaults;
    // Parts holding the document's text that this reader cannot show (an imported RTF chunk): a
    // save from the editor text would lose that text, so none is made. Empty for most documents.
    QStringList unreadable;
};

// Reads a DOCX package: the main part its relationships name (word/document.xml when they name
// none), every w:p in document order (known by its namespace, whatever the prefix) with the text
// of its own runs (a tab as "\t", a line break as U+2028); of the forms alternate content offers
// (a text box drawn twice, an emoji as a symbol reference and as text) the one that holds the text
// is read, once. Throws OfficeError: "not a valid .docx" without a main part, and the archive's or
// the XML's error otherwise.
DocxDoc parseDocx(const QByteArray &bytes);
QString docToEditorText(const DocxDoc &doc);
// The lines of the editor text; `paragraphOf` gets for each the paragraph it shows, -1 for a
// picture line.
QStringList docxEditorLines(const DocxDoc &doc, QList<qsizetype> *paragraphOf = nullptr);
// The visible text of every paragraph in document order, for reading a document's words; empty
// when the package has no main part. Throws OfficeError.
QStringList docxParagraphTexts(const QByteArray &bytes);

// An editor opens in View mode when some paragraph holds visible text or the document holds a
// picture; otherwise (a new, empty document) in Edit mode.
bool docxOpensInViewMode(const DocxDoc &doc);

// "[img:" N "]".
QString docxPictureLine(int number);
// N when the trimmed line is a picture line whose N lies in 1..pictureCount.
std::optional<int> docxPictureNumber(const QString &line, qsizetype pictureCount);

// How the View mode draws a line of editor text; the tests run in this order.
enum class DocxLineKind { Picture, Heading1, Heading2, Heading3, Bullet, Body };
struct DocxLine {
    DocxLineKind kind = DocxLineKind::Body;
    QString text;    // the line without its marker
    int picture = 0; // N for a picture line
};
DocxLine classifyDocxLine(const QString &line, qsizetype pictureCount);

} // namespace vexo
