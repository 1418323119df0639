// The DOCX viewer and editor: the document reduced to lines ("# " headings, "- " bullets,
// "[img:N]" pictures), read rendered in View or typed in Edit, pictures pasted or attached, and
// saved as a fresh package. A document that holds more than the lines keep (tables, formatting,
// text boxes, list numbering, tracked changes, linked pictures, headers, footers) is saved only
// after the user agreed to lose it.
#pragma once

#include "office/docx_document.h"
#include "office/docx_writer.h"

#include <QPlainTextEdit>
#include <QPointer>
#include <QTextBrowser>
#include <QWidget>
#include <functional>
#include <qcoro/qcorotask.h>

class QPushButton;
class QToolButton;
class QStackedWidget;

namespace vexo {

// The edit field: the paste shortcut runs the editor's own paste.
class DocxTextField : public QPlainTextEdit {
public:
    std::function<void()> onPaste;

protected:
    void keyPressEvent(QKeyEvent *e) override;
};

class DocxEditorView : public QWidget {
    Q_OBJECT
public:
    enum class Mode { View, Edit };
    // When the document holds what the lines cannot (`doc.dropped`), the first save asks.
    DocxEditorView(const DocxDoc &doc, QString path, QWidget *parent = nullptr);

    Mode mode() const { return m_mode; }
    void setMode(Mode m);
    // The editor text as typed (tabs, line breaks within a paragraph and no-break spaces kept).
    QString text() const;
    const QList<QByteArray> &pictures() const { return m_pictures; }
    // Edits since it opened or was last saved.
    bool hasUnsavedChanges() const;
    DocxTextField *field() const { return m_field; }
    QPushButton *viewButton() const { return m_viewBtn; }
    QPushButton *editButton() const { return m_editBtn; }

    // Clipboard picture first, else its text over the selection.
    void pasteSmart();
    // Adds the picture and its marker line at the start of the selection; false when the bytes
    // are no picture.
    bool insertImage(const QByteArray &bytes);
    // The native picker limited to pictures; cancelling does nothing.
    QCoro::Task<> attachImage();
    // Asks first when the original holds what the editor drops; then writes the package.
    QCoro::Task<> save();

    // Tests answer the question instead of a person; none: the dialog is shown.
    static std::function<bool()> &confirmOverride();
    static std::function<QString()> &pickOverride();

private:
    void renderView();

    QString m_path;
    QStringList m_dropped; // what the first save would lose; empty once saved
    DocxKept m_kept;       // what every save writes back beside the text: page setup, defaults, direction, …
    Mode m_mode = Mode::Edit;
    QList<QByteArray> m_pictures;
    QString m_savedText; // the text as it opened or was last saved
    qsizetype m_savedPictures = m_pictures.size();
    QPushButton *m_viewBtn;
    QPushButton *m_editBtn;
    QToolButton *m_attach;
    QToolButton *m_paste;
    QStackedWidget *m_stack;
    QTextBrowser *m_view;
    QPointer<QTextDocument> m_rendered;
    DocxTextField *m_field;
};

// Reads the file off the interface thread, then shows the editor in its shell; completes when it
// closes. Throws OfficeError for a file that is no document.
QCoro::Task<> openDocx(QWidget *context, QString path);

} // namespace vexo
