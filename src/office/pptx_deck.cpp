/*
 * Extracts the slide texts of a presentation and writes edits back in place. decode keeps the
 * archive entries and, for each slide, the decoded XML with the ranges readSlide found; setText
 * changes the texts alone, leaving XML and ranges as they were. encode compares each text with its
 * original and splices the differences into that XML, so it can run repeatedly on the same deck.
 * checkSaved then compares a written package with the entries and texts held in memory.
 * pptxSlideTexts takes a shorter way and keeps no ranges.
 */
#include "office/pptx_deck.h"

#include "office/office_error.h"
#include "office/opc_package.h"
#include "office/xml_names.h"
#include "office/xml_text.h"

#include <QRegularExpression>
#include <QXmlStreamReader>
#include <algorithm>
#include <optional>

namespace vexo {

namespace {

// The texts of the a:t elements of one slide, with where each one's content lies.
struct SlideRead {
    QStringList texts;
    // Start, end, self-closing flag and qualified name; entry i belongs to texts[i].
    QList<std::tuple<qsizetype, qsizetype, bool, QString>> ranges;
};

SlideRead readSlide(const QString &xml, const QString &part)
{
    SlideRead out;
    QXmlStreamReader reader(xml);
    prepareReader(reader);
    XmlNames names;
    int inText = 0;
    qsizetype openEnd = 0;
    QString qname;
    while (!reader.atEnd()) {
        const auto token = names.next(reader);
        if (token == QXmlStreamReader::StartElement) {
            // Elements nested inside a text element only raise the depth, so their characters join
            // the same text and the outer end tag alone closes the range. This keeps texts and
            // ranges in step.
            if (inText > 0) {
                ++inText;
            } else if (names.is(reader, XmlNs::Drawing, QLatin1String("t"))) {
                inText = 1;
                openEnd = reader.characterOffset();
                qname = reader.qualifiedName().toString();
                out.texts.append(QString());
            }
        } else if (token == QXmlStreamReader::EndElement) {
            if (inText > 0 && --inText == 0) {
                const qsizetype end = reader.characterOffset();
                // A self-closing tag reports its end at the same offset as its start, so the whole
                // tag becomes the range. For "<a:t>Hi</a:t>" at offset 0 the two offsets are 5 and
                // 13, giving the content range 5 to 7.
                if (end == openEnd)
                    out.ranges.append({tagStartBefore(xml, openEnd), end, true, qname});
                else
                    out.ranges.append({openEnd, tagStartBefore(xml, end), false, qname});
            }
        } else if (token == QXmlStreamReader::Characters && inText > 0) {
            out.texts.last() += reader.text();
        }
    }
    throwIfXmlError(reader, part);
    return out;
}

// Compares the decimal numbers of two slide names without limiting their size.
bool numberLess(const QString &a, const QString &b)
{
    // With leading zeros gone, the longer number is the larger, and equal lengths compare digit by
    // digit: "10" comes after "9", and there is no integer conversion to overflow.
    QStringView x(a), y(b);
    while (x.size() > 1 && x.front() == u'0')
        x = x.sliced(1);
    while (y.size() > 1 && y.front() == u'0')
        y = y.sliced(1);
    if (x.size() != y.size())
        return x.size() < y.size();
    return x < y;
}

} // namespace

QStringList pptxSlideParts(const QStringList &entryNames)
{
    static const QRegularExpression slide(QStringLiteral("^ppt/slides/slide([0-9]+)\\.xml$"));
    QList<std::pair<QString, QString>> found;
    for (const QString &name : entryNames) {
        const auto m = slide.match(name);
        if (m.hasMatch())
            found.append({m.captured(1), name});
    }
    // Names with equal numbers, such as slide1 and slide01, keep their archive order.
    std::stable_sort(found.begin(), found.end(),
                     [](const auto &a, const auto &b) { return numberLess(a.first, b.first); });
    QStringList out;
    for (const auto &f : found)
        out.append(f.second);
    return out;
}

QList<QStringList> pptxSlideTexts(const QByteArray &bytes)
{
    ZipReader zip(bytes);
    QList<QStringList> out;
    for (const QString &part : pptxSlideParts(zip.names()))
        out.append(readSlide(decodeUtf8Part(zip.read(part), part), part).texts);
    return out;
}

PptxDeck PptxDeck::decode(const QByteArray &bytes)
{
    PptxDeck deck;
    {
        ZipReader zip(bytes);
        const QStringList parts = pptxSlideParts(zip.names());
        if (parts.isEmpty())
            throw OfficeError(office_errors::noSlides);
        deck.m_entries = zip.readAll();
        for (const QString &part : parts) {
            const auto entry = std::find_if(deck.m_entries.cbegin(), deck.m_entries.cend(),
                                            [&](const ZipEntry &e) { return e.name == part; });
            Slide slide;
            slide.part = part;
            slide.xml = decodeUtf8Part(entry->data, part);
            const SlideRead read = readSlide(slide.xml, part);
            slide.texts = read.texts;
            for (qsizetype i = 0; i < read.ranges.size(); ++i) {
                const auto &[from, to, selfClosing, qname] = read.ranges[i];
                slide.runs.append({from, to, selfClosing, qname, read.texts[i]});
            }
            deck.m_slides.append(slide);
        }
    }
    return deck;
}

void PptxDeck::setText(int slide, int index, const QString &text) { m_slides[slide].texts[index] = text; }

QByteArray PptxDeck::encode() const
{
    QHash<QString, QString> rewritten; // the slides with an edit, as text without their marks
    for (const Slide &slide : m_slides) {
        TextSplice splice;
        for (qsizetype i = 0; i < slide.runs.size(); ++i) {
            const Run &run = slide.runs[i];
            const QString &text = slide.texts[i];
            if (text == run.original)
                continue; // an unchanged run keeps its bytes
            // An XML reader turns a literal carriage return into a line feed, so it is written as
            // a character reference, and only after escaping, so that its "&" is not escaped too.
            const QString escaped =
                escapeXmlText(dropNonXmlChars(text)).replace(QLatin1Char('\r'), QLatin1String("&#13;"));
            if (!run.selfClosing) {
                splice.replace(run.from, run.to, escaped);
            } else if (!escaped.isEmpty()) {
                QString open = slide.xml.mid(run.from, run.to - run.from);
                // The last slash is the closing one, as attribute values may hold others: "<a:t/>"
                // becomes "<a:t>", then the text and an end tag with the same prefix follow.
                open.remove(open.lastIndexOf(QLatin1Char('/')), 1);
                splice.replace(run.from, run.to,
                               open + escaped + QStringLiteral("</") + run.qualifiedName + QLatin1Char('>'));
            }
        }
        if (!splice.isEmpty())
            rewritten.insert(slide.part, splice.apply(slide.xml));
    }
    QList<ZipEntry> out;
    out.reserve(m_entries.size());
    for (const ZipEntry &e : m_entries) {
        const auto it = rewritten.constFind(e.name);
        if (it != rewritten.constEnd())
            out.append({e.name, rewrittenPart(e.data, *it)});
        else
            out.append(e);
    }
    return writeZip(out);
}

void PptxDeck::checkSaved(const QByteArray &saved) const
{
    // The pointers refer into m_entries and are used only during this call; a name not found
    // yields null, which marks a new part.
    QHash<QString, const QByteArray *> originals;
    for (const ZipEntry &e : m_entries)
        originals.insert(e.name, &e.data);
    checkRewrittenXmlParts(saved, [&](const QString &name) { return originals.value(name); });
    std::optional<PptxDeck> back;
    try {
        back = decode(saved);
    } catch (const OfficeError &e) {
        throw OfficeError(
            office_errors::notSaved(QStringLiteral("the written presentation does not open: ") + e.message()));
    }
    bool same = back->slideCount() == slideCount();
    for (int s = 0; same && s < slideCount(); ++s) {
        QStringList want = texts(s);
        // encode dropped these characters, so the expected text must lose them too, or a correct
        // save would be refused.
        for (QString &t : want)
            t = dropNonXmlChars(t);
        same = back->texts(s) == want;
    }
    if (!same)
        throw OfficeError(
            office_errors::notSaved(QStringLiteral("the written presentation does not read back as edited")));
}

} // namespace vexo
