// A presentation's slide texts: one editable text per DrawingML text element (a:t, whatever prefix
// the file binds to DrawingML's namespace) of every slide part (ppt/slides/slideN.xml, ordered by
// N). Saving rewrites only the texts that changed, in place, and copies every other entry of the
// package unchanged.
#pragma once

#include "office/zip_archive.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

namespace vexo {

class PptxDeck {
public:
    // Throws OfficeError: "no slides found", or the archive's, UTF-8 or XML error.
    static PptxDeck decode(const QByteArray &bytes);

    int slideCount() const { return int(m_slides.size()); }
    // The slide's entry name, as "ppt/slides/slide3.xml".
    QString slidePart(int slide) const { return m_slides.at(slide).part; }
    // The texts of the slide's a:t elements in document order (empty for a slide of pictures).
    QStringList texts(int slide) const { return m_slides.at(slide).texts; }
    void setText(int slide, int index, const QString &text);

    QByteArray encode() const;
    // Throws OfficeError unless `saved` (what encode() gave) opens as a deck with this deck's
    // texts and every slide part it rewrote is well-formed: the file is replaced only then.
    void checkSaved(const QByteArray &saved) const;

private:
    struct Run {
        qsizetype from; // the element's content, or the whole tag when it is self-closing
        qsizetype to;
        bool selfClosing;
        QString qualifiedName;
        QString original;
    };
    struct Slide {
        QString part;
        QString xml;
        QList<Run> runs;
        QStringList texts;
    };

    QList<ZipEntry> m_entries;
    QList<Slide> m_slides;
};

// The slide parts of a package in slide order (ppt/slides/slide2.xml before slide10.xml).
QStringList pptxSlideParts(const QStringList &entryNames);
// The a:t texts of each slide, in slide order; no slides gives an empty list. Throws OfficeError.
QList<QStringList> pptxSlideTexts(const QByteArray &bytes);

} // namespace vexo
