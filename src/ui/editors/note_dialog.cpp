/*
 * Edits one note on the shared editor frame: text, pictures, pin and folder. The note as loaded
 * stays untouched in m_note, while the pin and the picture list are working copies and the text
 * and folder live in their fields. Saving gathers these into a new record, and the check for
 * unsaved changes compares them with m_note, so both must treat blank text and trimming alike.
 * Writes go through the frame's commit functions, which keep the dialog open on failure. Picture
 * changes alter the list first and then rebuild the row of tiles from it.
 */
#include "ui/editors/note_dialog.h"
#include "ui/editors/note_thumb.h"

#include "core/app_db.h"
#include "core/clock.h"
#include "core/editing/note_markup.h"
#include "core/ops/note_ops.h"
#include "services/asset_import.h"
#include "services/error_log.h"
#include "ui/kit/clear_layout.h"
#include "ui/kit/icons.h"
#include "ui/kit/picker_owner.h"
#include "ui/kit/theme.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/icon_button.h"
#include "ui/widgets/show_snack.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QClipboard>
#include <QFileDialog>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTextCursor>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace vexo {

using namespace noteparts;

namespace {

QToolButton *outlinedIconButton(const QString &glyph, const QString &tooltip)
{
    auto *b = vIconButton(glyph, 19, tooltip, VColor::purpleHi);
    b->setFixedSize(38, 38);
    // The colours end up as plain text in the style sheet, so the sheet is built inside the theme
    // callback rather than once here.
    onTheme(b, [b] {
        b->setStyleSheet(QStringLiteral("QToolButton { border: 1px solid %1; border-radius: 10px; }"
                                        "QToolButton:hover { background: %2; }")
                             .arg(cssColor(Vexo::line), cssColor(withAlphaF(Vexo::purpleHi, 0.10))));
    });
    return b;
}

// The folder field's "Folder" label sits inside while the field is empty and unfocused; its
// hint shows while typing.
class FolderHint : public QObject {
public:
    // The field is the parent, so this filter lives exactly as long as the field it points to.
    explicit FolderHint(QLineEdit *field) : QObject(field), m_field(field)
    {
        field->installEventFilter(this);
        refresh(false);
    }
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::FocusIn)
            refresh(true);
        else if (e->type() == QEvent::FocusOut)
            refresh(false);
        // The field still needs its focus events, for the caret among other things, so none is
        // swallowed.
        return false;
    }

private:
    void refresh(bool focused)
    {
        m_field->setPlaceholderText(focused ? QStringLiteral("Ideas\u2026") : QStringLiteral("Folder"));
    }
    QLineEdit *m_field;
};

} // namespace

// The base class is built before the members, so the title reads the note's stamp before the note
// is moved into m_note. From there on the body must use m_note, as the parameter has been emptied
// of its contents.
NoteDialog::NoteDialog(std::optional<Note> note, std::optional<qint64> projectId, QWidget *parent)
    : EditorFrame(parent, note ? stampText(note->updatedAt) : QStringLiteral("New note"), 560), m_note(std::move(note)),
      m_projectId(projectId)
{
    setObjectName(QStringLiteral("noteDialog"));
    // Working copies: the pin button and the picture tools change these, never m_note, so that
    // closing without saving loses nothing stored and the comparison for unsaved changes keeps its
    // base.
    m_pinned = m_note ? m_note->pinned : false;
    m_images = m_note ? m_note->images : QStringList();
    setCardMaxHeight(620);

    // header: the stamp of the last change as the title, then the pin and the close button
    QHBoxLayout *head = titleRow();
    titleLabel()->setObjectName(QStringLiteral("noteStamp"));
    titleLabel()->setFont(vFont(12.5, QFont::Medium));
    setTextRole(titleLabel(), TextRole::muted);
    // Made without a tooltip because refreshPin sets it together with the icon, according to the
    // pinned state.
    m_pin = vIconButton(QStringLiteral("push_pin"), 19, QString(), VColor::faint);
    m_pin->setObjectName(QStringLiteral("pin"));
    m_close = vIconButton(QStringLiteral("close"), 20, QStringLiteral("Close"), VColor::muted);
    m_close->setObjectName(QStringLiteral("close"));
    head->addWidget(m_pin);
    head->addWidget(m_close);
    connect(m_pin, &QToolButton::clicked, this, [this] { togglePin(); });
    // Goes through reject rather than closing outright, so the question about unsaved changes and
    // the wait for a running write apply here too.
    connect(m_close, &QToolButton::clicked, this, &QDialog::reject);

    // text and pictures
    QVBoxLayout *cc = content();
    m_text = new QTextEdit;
    m_text->setObjectName(QStringLiteral("noteText"));
    // Pasted text loses its formatting, since the note is read back as plain text and formatting
    // would vanish on saving.
    m_text->setAcceptRichText(false);
    // The field has no scroll bars because growText makes it as tall as its text; the frame's
    // column does the scrolling.
    m_text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_text->setFrameShape(QFrame::NoFrame);
    m_text->setStyleSheet(
        QStringLiteral("QTextEdit, QTextEdit:focus { border: none; background: transparent; padding: 0px; }"));
    m_text->setFont(vFont(14));
    m_text->setPlaceholderText(QStringLiteral("Title on the first line\u2026\nthen write everything else."));
    m_text->setPlainText(m_note ? m_note->text : QString());
    {
        // Line spacing is a property of the text blocks, so it is set after the text is in place.
        // Blocks the user adds with Enter take over the format of the block they split from.
        QTextCursor all(m_text->document());
        all.select(QTextCursor::Document);
        QTextBlockFormat f;
        f.setLineHeight(150, QTextBlockFormat::ProportionalHeight);
        all.mergeBlockFormat(f);
        m_text->moveCursor(QTextCursor::End);
    }
    cc->addWidget(m_text);
    m_imageRow = new QWidget;
    m_imageRow->setObjectName(QStringLiteral("noteImages"));
    new FlowLayout(8, 8, false, m_imageRow);
    cc->addWidget(m_imageRow);
    // Follows typing, pasting and rewrapping at a new width alike, as each can change the
    // document's height.
    connect(m_text->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            [this] { growText(); });

    // tools, in the action row after Delete
    QHBoxLayout *controls = actionRow();
    auto *attach = outlinedIconButton(QStringLiteral("add_photo_alternate"), QStringLiteral("Attach image files"));
    attach->setObjectName(QStringLiteral("attachImages"));
    auto *paste = outlinedIconButton(QStringLiteral("content_paste"), QStringLiteral("Paste image from clipboard"));
    paste->setObjectName(QStringLiteral("pasteImage"));
    auto *check = outlinedIconButton(QStringLiteral("checklist"),
                                     QStringLiteral("Insert checklist item \u2014 tick them in the note view"));
    check->setObjectName(QStringLiteral("insertChecklist"));
    controls->addWidget(attach);
    controls->addWidget(paste);
    controls->addWidget(check);
    m_folder = new QLineEdit(m_note ? m_note->folder : QString());
    m_folder->setObjectName(QStringLiteral("folder"));
    m_folder->setAccessibleName(QStringLiteral("Folder"));
    m_folder->setFixedSize(140, 38);
    m_folder->addAction(glyphIcon(QStringLiteral("folder"), VColor::faint), QLineEdit::LeadingPosition);
    m_folder->setStyleSheet(
        QStringLiteral("QLineEdit { padding: 4px 8px 4px 2px; } QLineEdit:focus { padding: 3px 7px 3px 1px; }"));
    new FolderHint(m_folder);
    controls->addWidget(m_folder);
    // A new note has nothing stored to delete, so it gets no Delete button.
    if (m_note)
        connect(addDeleteAction(), &QPushButton::clicked, this, [this] { runLogged(remove()); });
    auto *primary = addPrimaryAction(m_note ? QStringLiteral("Save") : QStringLiteral("Add"));
    fitContent();

    connect(attach, &QToolButton::clicked, this, [this] {
        const QStringList picked = pickFor(this, [&](QWidget *owner) {
            return QFileDialog::getOpenFileNames(
                owner, QStringLiteral("Attach images"), QString(),
                QStringLiteral("Images (*.png *.jpg *.jpeg *.gif *.webp *.bmp *.heic)"));
        });
        // A cancelled file dialog gives an empty list, and nothing happens.
        if (!picked.isEmpty())
            runLogged(attachFiles(picked));
    });
    connect(paste, &QToolButton::clicked, this, [this] { pasteImage(); });
    connect(check, &QToolButton::clicked, this, [this] { insertChecklist(); });
    connect(primary, &QPushButton::clicked, this, [this] { runLogged(save()); });

    refreshPin();
    refreshImages();
    growText();
    m_text->setFocus();
}

QList<QWidget *> NoteDialog::thumbnails() const
{
    // Looks at direct children only; the remove buttons sit one level deeper, inside the tiles.
    return m_imageRow->findChildren<QWidget *>(QStringLiteral("thumb"), Qt::FindDirectChildrenOnly);
}

// Makes the field as tall as its document, but no less than eight lines at the 1.5 spacing set in
// the constructor. With a font height of 20 the minimum is 240: a document of 100 gives 104 and
// the field stays at 240, one of 300.2 gives 301 + 4 = 305.
void NoteDialog::growText()
{
    const QFontMetricsF fm(m_text->font());
    const int minHeight = int(std::ceil(fm.height() * 1.5 * 8));
    const int docHeight = int(std::ceil(m_text->document()->size().height())) + 4;
    m_text->setFixedHeight(std::max(minHeight, docHeight));
}

void NoteDialog::togglePin()
{
    m_pinned = !m_pinned;
    refreshPin();
}

void NoteDialog::refreshPin()
{
    m_pin->setIcon(glyphIcon(QStringLiteral("push_pin"), m_pinned ? VColor::lilac : VColor::faint));
    m_pin->setToolTip(m_pinned ? QStringLiteral("Unpin") : QStringLiteral("Pin to top"));
    m_pin->setAccessibleName(m_pin->toolTip());
}

// Rebuilds every tile from m_images, so tiles and list cannot drift apart; call it after each
// change to the list.
void NoteDialog::refreshImages()
{
    for (QWidget *w : thumbnails())
        kit::discardWidget(w);
    auto *flow = m_imageRow->layout();
    for (const QString &path : m_images) {
        auto *t = new Thumb(path, 118, 8, m_imageRow);
        t->setObjectName(QStringLiteral("thumb"));
        auto *x = new QToolButton(t);
        x->setObjectName(QStringLiteral("removeImage"));
        x->setIcon(glyphIcon(QStringLiteral("close"), QColor(Qt::white)));
        x->setIconSize(QSize(13, 13));
        x->setFixedSize(22, 22);
        x->setCursor(Qt::PointingHandCursor);
        x->setStyleSheet(
            QStringLiteral("QToolButton { background: rgba(0,0,0,150); border-radius: 11px; padding: 0px; }"
                           "QToolButton:hover { background: rgba(0,0,0,200); }"));
        // Sits 5 from the tile's top and right edges: 118 - 22 - 5 puts its left edge at 91.
        x->move(118 - 22 - 5, 5);
        // The path is captured as a copy. A reference into m_images would dangle as soon as
        // removeImage takes the entry out.
        connect(x, &QToolButton::clicked, this, [this, path] { removeImage(path); });
        flow->addWidget(t);
    }
    m_imageRow->setVisible(!m_images.isEmpty());
}

void NoteDialog::removeImage(const QString &path)
{
    // Takes out the first match only, so a path listed twice keeps its other entry. The file
    // itself is not touched here.
    m_images.removeOne(path);
    refreshImages();
}

// Imports the files one after another, so the copies are attached in the order given, and rebuilds
// the row once at the end. The list is taken by value because it must outlive the caller's own
// across each suspension.
QCoro::Task<> NoteDialog::attachFiles(QStringList paths)
{
    QPointer<NoteDialog> self(this);
    for (const QString &p : paths) {
        auto job = importNoteImage(p);
        const QString copy = co_await std::move(job);
        // The dialog may have been destroyed during the import; then no member may be touched.
        if (!self)
            co_return;
        // An empty result means there is no copy to attach; that file is skipped and the rest go
        // on.
        if (!copy.isEmpty())
            m_images << copy;
    }
    refreshImages();
}

void NoteDialog::pasteImage()
{
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    QByteArray bytes;
    if (data) {
        // PNG data is taken byte for byte. Only when the clipboard offers a picture in another
        // form is it decoded and encoded as PNG; a null picture leaves the bytes empty and ends in
        // the message below.
        if (data->hasFormat(QStringLiteral("image/png"))) {
            bytes = data->data(QStringLiteral("image/png"));
        } else if (data->hasImage()) {
            const QImage image = qvariant_cast<QImage>(data->imageData());
            QBuffer buf(&bytes);
            buf.open(QIODevice::WriteOnly);
            if (!image.isNull())
                image.save(&buf, "PNG");
        }
    }
    if (bytes.isEmpty()) {
        showSnack(this, QStringLiteral("No image on the clipboard"), 4000);
        return;
    }
    const QString path = storePastedNoteImage(bytes);
    if (path.isEmpty()) {
        showSnack(this, QStringLiteral("No image on the clipboard"), 4000);
        return;
    }
    m_images << path;
    refreshImages();
}

// Has insertChecklistLine work out the whole new text, then puts only the added part into the
// document. Replacing the full text instead would drop the undo history and the line spacing.
void NoteDialog::insertChecklist()
{
    const QTextCursor c = m_text->textCursor();
    const QString text = m_text->toPlainText();
    // With a selection the item goes in at its start and the selected text stays. Without a
    // cursor, -1 stands for the end of the text.
    const int position = c.isNull() ? -1 : c.selectionStart();
    const TextInsertion ins = insertChecklistLine(text, position);
    QTextCursor at(m_text->document());
    at.setPosition(std::clamp(position < 0 ? int(text.size()) : position, 0, int(text.size())));
    // The added part is as long as the two texts differ: if the text grows from 10 to 16
    // characters with the cursor at 4, characters 4 to 9 of the new text are inserted. This holds
    // only while the helper adds one run at that position and alters nothing else.
    at.insertText(ins.text.mid(at.position(), ins.text.size() - text.size()));
    // Set after the insertion, because the new position may not exist in the document before it.
    at.setPosition(ins.cursor);
    m_text->setTextCursor(at);
    m_text->setFocus();
}

QCoro::Task<> NoteDialog::save()
{
    const QString text = m_text->toPlainText().trimmed();
    // With neither text nor pictures there is no note to store, so the dialog simply stays open.
    if ((text.isEmpty() && m_images.isEmpty()) || isBusy())
        co_return;
    // Starts from the loaded note so that whatever this dialog does not edit is carried over; the
    // project is set for new notes only.
    Note n = m_note ? *m_note : Note();
    if (!m_note)
        n.projectId = m_projectId;
    n.text = text.isEmpty() ? QStringLiteral("Note") : text;
    n.pinned = m_pinned;
    n.images = m_images;
    n.folder = m_folder->text().trimmed();
    n.updatedAt = Clock::current(); // the stamp the save writes
    // Both records are captured by value, since the write runs on after this call has suspended.
    auto saving = commitSave([n, loaded = m_note] { return ops::saveNote(AppDb::instance(), n, loaded); },
                             QStringLiteral("Could not save the note"),
                             [this, n](qint64 id) mutable {
                                 n.id = id;
                                 // From now on the saved record is the base for comparison, so the
                                 // dialog no longer counts as changed.
                                 m_note = n;
                             });
    co_await std::move(saving);
}

bool NoteDialog::hasUnsavedChanges() const
{
    const QString text = m_text->toPlainText().trimmed();
    if (!m_note)
        return !text.isEmpty() || !m_images.isEmpty(); // a pin or a folder alone is no note
    // Applies the same replacement as save. A picture note stored as "Note" whose text is then
    // cleared would be stored as "Note" again, so that is no change.
    const QString stored = text.isEmpty() && !m_images.isEmpty() ? QStringLiteral("Note") : text;
    return stored != m_note->text || m_images != m_note->images || m_pinned != m_note->pinned ||
           m_folder->text().trimmed() != m_note->folder;
}

QString NoteDialog::unsavedText() const
{
    return m_note ? QStringLiteral("This note has changes that are not saved.")
                  : QStringLiteral("This new note is not saved yet.");
}

QString NoteDialog::unsavedName() const { return m_note ? QStringLiteral("a note") : QStringLiteral("a new note"); }

QCoro::Task<> NoteDialog::remove()
{
    // Only a note that has an id is in the database.
    if (!m_note || !m_note->id)
        co_return;
    auto removing = commitDelete([id = *m_note->id] { return ops::deleteNote(AppDb::instance(), id); },
                                 QStringLiteral("Could not delete the note"), m_note->title());
    co_await std::move(removing);
}

// Finishes when the dialog has closed. The caller gets no result, whether the note was saved,
// deleted or left alone.
QCoro::Task<> showNoteDialog(QWidget *parent, std::optional<Note> note, std::optional<qint64> projectId)
{
    auto *dlg = new NoteDialog(std::move(note), projectId, parent);
    co_await runModal(dlg);
}

} // namespace vexo
