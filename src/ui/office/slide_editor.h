// The slide text editor: for each slide a "SLIDE n" header and a card with one field per text run;
// saving rewrites only the runs' texts and keeps every other part of the presentation.
#pragma once

#include "office/pptx_deck.h"

#include <QList>
#include <QScrollArea>
#include <memory>
#include <qcoro/qcorotask.h>

class QTextEdit;

namespace vexo {

class SlideEditorView : public QScrollArea {
    Q_OBJECT
public:
    SlideEditorView(PptxDeck deck, QString path, QWidget *parent = nullptr);

    int slideCount() const { return m_deck.slideCount(); }
    // The fields of one slide, in run order.
    const QList<QTextEdit *> &fields(int slide) const { return m_fields.at(slide); }
    // The deck with the texts of the fields that were edited in it; a field left as it opened
    // keeps its run's text exactly (the field shows no-break spaces and line ends its own way).
    PptxDeck editedDeck() const;
    // Encodes, checks that the result reads back, and writes off the interface thread.
    QCoro::Task<> save();
    // Text typed since it opened or was last saved.
    bool hasUnsavedChanges() const;

private:
    QList<QStringList> typedTexts() const;

    PptxDeck m_deck;
    QString m_path;
    QList<QList<QTextEdit *>> m_fields;
    QList<QStringList> m_shown; // each field's text as it opened
    QList<QStringList> m_saved; // as it opened or was last saved
};

// Reads the presentation off the interface thread, then shows the editor; completes when it
// closes. Throws OfficeError "no slides found" for a file without slides.
QCoro::Task<> openSlides(QWidget *context, QString path);

} // namespace vexo
