/*
 * Edits a Word document as lightly marked plain text and shows the same text rendered. The text
 * field is the single source: view mode rebuilds its rendering from it line by line, and picture
 * lines point by number into m_pictures. Pasted and attached images both go through insertImage,
 * which keeps list and markers in step. Saving asks first when content would be lost, writes a
 * snapshot, and moves the saved baseline only once the write is done. Opening reads and parses on
 * a worker before any widget is created.
 */
#include "ui/office/docx_editor.h"

#include "office/docx_loss.h"
#include "office/docx_writer.h"
#include "office/worker_task.h"
#include "office/zip_archive.h"
#include "services/error_log.h"
#include "ui/kit/picker_owner.h"
#include "ui/kit/theme.h"
#include "ui/kit/vexo_modal.h"
#include "ui/office/editor_shell.h"
#include "ui/office/office_glyphs.h"
#include "ui/office/office_opener.h"
#include "ui/office/typed_text.h"
#include "ui/widgets/show_snack.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStackedWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

namespace vexo {

void DocxTextField::keyPressEvent(QKeyEvent *e)
{
    // With a handler set, the key press must end here; passing it on as well would let the base
    // class paste a second time. Without one, the normal text paste applies.
    if (e->matches(QKeySequence::Paste) && onPaste) {
        onPaste();
        e->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(e);
}

// Returned by reference so that a caller can install an answer. While it is empty, save() asks the
// real question; otherwise its result stands for the user's yes or no.
std::function<bool()> &DocxEditorView::confirmOverride()
{
    static std::function<bool()> f;
    return f;
}

// Stands in for the file dialog in attachImage when set; an empty path from it counts as a
// cancelled pick.
std::function<QString()> &DocxEditorView::pickOverride()
{
    static std::function<QString()> f;
    return f;
}

namespace {

QPushButton *segment(const QString &label, char32_t glyph)
{
    auto *b = new QPushButton(label);
    b->setCheckable(true);
    b->setAutoDefault(false);
    b->setCursor(Qt::PointingHandCursor);
    b->setIcon(officeGlyphIcon(glyph, Vexo::text, 16));
    return b;
}

// The picture at most 420 high and `maxWidth` wide, corners rounded by 8.
QImage roundedPicture(const QImage &src, int maxWidth)
{
    QImage img = src;
    // Height is limited first, then width. Both steps keep the proportions and only shrink, so the
    // second cannot break the first: 2000 x 1000 with a maxWidth of 720 becomes 840 x 420, then
    // 720 x 360. Smaller pictures keep their size.
    if (img.height() > 420)
        img = img.scaledToHeight(420, Qt::SmoothTransformation);
    if (img.width() > maxWidth)
        img = img.scaledToWidth(maxWidth, Qt::SmoothTransformation);
    // The alpha channel is needed for the corners: what the clip cuts off stays transparent and
    // shows the page behind it.
    QImage out(img.size(), QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(out.rect()), 8, 8);
    p.setClipPath(clip);
    p.drawImage(0, 0, img);
    return out;
}

} // namespace

DocxEditorView::DocxEditorView(const DocxDoc &doc, QString path, QWidget *parent)
    : QWidget(parent), m_path(std::move(path)), m_dropped(doc.dropped), m_kept(docxKept(doc)), m_pictures(doc.pictures)
{
    setObjectName(QStringLiteral("docxEditor"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    auto *tools = new QHBoxLayout;
    tools->setContentsMargins(16, 10, 16, 10);
    tools->setSpacing(0);
    m_viewBtn = segment(QStringLiteral("View"), officeglyph::read);
    m_viewBtn->setObjectName(QStringLiteral("docxViewMode"));
    m_editBtn = segment(QStringLiteral("Edit"), officeglyph::edit);
    m_editBtn->setObjectName(QStringLiteral("docxEditMode"));
    tools->addWidget(m_viewBtn);
    tools->addWidget(m_editBtn);
    tools->addStretch(1);
    m_attach = officeGlyphButton(officeglyph::addPicture, 20, Vexo::purpleHi, QStringLiteral("Attach an image file"));
    m_attach->setObjectName(QStringLiteral("docxAttach"));
    m_paste = officeGlyphButton(officeglyph::paste, 20, Vexo::purpleHi, QStringLiteral("Paste (text or image)"));
    m_paste->setObjectName(QStringLiteral("docxPaste"));
    tools->addWidget(m_attach);
    tools->addSpacing(4);
    tools->addWidget(m_paste);
    col->addLayout(tools);

    m_stack = new QStackedWidget;
    m_view = new QTextBrowser;
    m_view->setObjectName(QStringLiteral("docxViewBody"));
    m_view->setFrameShape(QFrame::NoFrame);
    // Otherwise a clicked link would make the browser navigate and replace the rendered document.
    m_view->setOpenLinks(false);
    m_field = new DocxTextField;
    m_field->setObjectName(QStringLiteral("docxField"));
    m_field->setFrameShape(QFrame::NoFrame);
    m_field->setFont(vFont(13.5));
    m_field->setPlaceholderText(
        QStringLiteral("# Heading, ## Subheading, - bullet, and Ctrl+V pastes images right in"));
    m_field->document()->setDocumentMargin(16);
    m_field->onPaste = [this] { pasteSmart(); };
    m_field->setPlainText(docToEditorText(doc));
    m_stack->addWidget(m_view);
    m_stack->addWidget(m_field);
    col->addWidget(m_stack, 1);

    connect(m_viewBtn, &QPushButton::clicked, this, [this] { setMode(Mode::View); });
    connect(m_editBtn, &QPushButton::clicked, this, [this] { setMode(Mode::Edit); });
    connect(m_attach, &QToolButton::clicked, this, [this] { runLogged(attachImage()); });
    connect(m_paste, &QToolButton::clicked, this, [this] { pasteSmart(); });

    onTheme(this, [this] {
        const QString seg = QStringLiteral(
            "QPushButton { background: %1; color: %3; border: 1px solid %4; padding: 5px 14px; border-radius: 0; }"
            "QPushButton:checked { background: %2; color: white; }");
        m_viewBtn->setStyleSheet(
            seg.arg(cssColor(Vexo::bg2), cssColor(Vexo::purpleDeep), cssColor(Vexo::text), cssColor(Vexo::line)) +
            QStringLiteral("QPushButton { border-top-left-radius: 8px; "
                           "border-bottom-left-radius: 8px; }"));
        m_editBtn->setStyleSheet(
            seg.arg(cssColor(Vexo::bg2), cssColor(Vexo::purpleDeep), cssColor(Vexo::text), cssColor(Vexo::line)) +
            QStringLiteral("QPushButton { border-top-right-radius: 8px; "
                           "border-bottom-right-radius: 8px; border-left: none; }"));
        m_attach->setIcon(officeGlyphIcon(officeglyph::addPicture, Vexo::purpleHi, 20));
        m_paste->setIcon(officeGlyphIcon(officeglyph::paste, Vexo::purpleHi, 20));
        const QString area =
            QStringLiteral("background: %1; color: %2; border: none;").arg(cssColor(Vexo::bg), cssColor(Vexo::text));
        m_field->setStyleSheet(QStringLiteral("QPlainTextEdit { %1 }").arg(area));
        m_view->setStyleSheet(QStringLiteral("QTextBrowser { %1 }").arg(area));
        // Text colours are baked into the rendered document, where the new style sheet does not
        // reach them. In edit mode nothing is needed, because setMode renders afresh on the way
        // back to the view.
        if (m_mode == Mode::View)
            renderView();
    });
    // Comes after the field is filled, because view mode renders from the field's text.
    setMode(docxOpensInViewMode(doc) ? Mode::View : Mode::Edit);
    // Read back through text(), the same way hasUnsavedChanges reads it, so differences made by
    // loading text into the field do not count as edits.
    m_savedText = text();
}

QString DocxEditorView::text() const { return typedText(m_field->document()); }

// Typing something and taking it back counts as unchanged, as the texts are compared. Pictures are
// only ever appended here, so their count is enough to notice a new one; it stays a change even if
// its marker is deleted again. The cheap count is compared before the text is built.
bool DocxEditorView::hasUnsavedChanges() const { return m_pictures.size() != m_savedPictures || text() != m_savedText; }

void DocxEditorView::setMode(Mode m)
{
    m_mode = m;
    // The two buttons form no exclusive group. A click on the one already checked unchecks it, and
    // this sets it back.
    m_viewBtn->setChecked(m == Mode::View);
    m_editBtn->setChecked(m == Mode::Edit);
    m_attach->setVisible(m == Mode::Edit);
    m_paste->setVisible(m == Mode::Edit);
    if (m == Mode::View) {
        renderView();
        m_stack->setCurrentWidget(m_view);
    } else {
        m_stack->setCurrentWidget(m_field);
        m_field->setFocus();
    }
}

void DocxEditorView::renderView()
{
    // One text document for the whole rendering: thousands of lines stay one view.
    auto *doc = new QTextDocument(m_view);
    doc->setDocumentMargin(0);
    doc->setDefaultFont(vFont(13.5));
    QTextCursor cur(doc);
    // Before the first layout the viewport can be tiny, so a width of 100 or less is replaced by
    // 760, giving 720. A viewport of 900 gives 860, and one of 150 is raised from 110 to 200. The
    // 40 covers the two side margins of 16 with 8 to spare.
    const int maxWidth = std::max(200, (m_view->viewport()->width() > 100 ? m_view->viewport()->width() : 760) - 40);
    const QStringList lines = text().split(QLatin1Char('\n'));
    QTextFrameFormat root = doc->rootFrame()->frameFormat();
    root.setLeftMargin(16);
    root.setRightMargin(16);
    root.setTopMargin(12);
    root.setBottomMargin(24);
    doc->rootFrame()->setFrameFormat(root);
    bool first = true;
    for (const QString &line : lines) {
        // The picture count goes along because a Picture result is used as an index below: its
        // number has to lie between 1 and that count.
        const DocxLine l = classifyDocxLine(line, m_pictures.size());
        QTextBlockFormat block;
        block.setLineHeight(150, QTextBlockFormat::ProportionalHeight);
        QTextCharFormat chars;
        chars.setForeground(Vexo::text);
        QString shown = l.text;
        switch (l.kind) {
        case DocxLineKind::Picture:
            block.setTopMargin(8);
            block.setBottomMargin(8);
            block.setLineHeight(100, QTextBlockFormat::ProportionalHeight);
            break;
        case DocxLineKind::Heading1:
            chars.setFont(vFont(22, 800, true));
            block.setTopMargin(10);
            block.setBottomMargin(8);
            break;
        case DocxLineKind::Heading2:
            chars.setFont(vFont(17.5, QFont::Bold, true));
            block.setTopMargin(8);
            block.setBottomMargin(6);
            break;
        case DocxLineKind::Heading3:
            chars.setFont(vFont(15, QFont::Bold, true));
            block.setTopMargin(6);
            block.setBottomMargin(5);
            break;
        case DocxLineKind::Bullet:
            chars.setFont(vFont(13.5));
            shown = QStringLiteral("\u2022  ") + l.text;
            block.setBottomMargin(6);
            break;
        case DocxLineKind::Body:
            chars.setFont(vFont(13.5));
            // Body text is taken from the whole line and not from l.text, so it appears just as it
            // was typed.
            shown = line;
            block.setBottomMargin(6);
            break;
        }
        // A new QTextDocument already holds one empty block. The first line reuses it; inserting
        // another would leave a blank line at the top.
        if (first)
            cur.setBlockFormat(block);
        else
            cur.insertBlock(block);
        first = false;
        if (l.kind == DocxLineKind::Picture) {
            // Picture numbers start at one and the list at zero, so picture 3 is entry 2.
            const QImage img = QImage::fromData(m_pictures.at(l.picture - 1));
            // Bytes that Qt cannot decode get a line of text in place of the image; the bytes
            // themselves stay in m_pictures and are still handed to the writer.
            if (img.isNull()) {
                chars.setForeground(Vexo::faint);
                cur.insertText(QStringLiteral("[picture %1 cannot be shown]").arg(l.picture), chars);
            } else {
                const QString name = QStringLiteral("docx-picture-%1").arg(l.picture);
                // The image is registered under the name the image format refers to. A picture
                // used on two lines gets the same name and the same content both times.
                doc->addResource(QTextDocument::ImageResource, QUrl(name), roundedPicture(img, maxWidth));
                QTextImageFormat f;
                f.setName(name);
                cur.insertImage(f);
            }
        } else {
            cur.insertText(shown, chars);
        }
    }
    // The view's own first document is its control's to delete; later ones are ours.
    QPointer<QTextDocument> old = m_rendered;
    // The new document is set before the previous one is let go, so the view is never left showing
    // a deleted one. On the first rendering there is no previous one and old is null.
    m_view->setDocument(doc);
    m_rendered = doc;
    if (old)
        old->deleteLater();
}

// Returns false with nothing changed when the bytes are empty or no readable image; pasteSmart
// then tries text and attachImage shows a message.
bool DocxEditorView::insertImage(const QByteArray &bytes)
{
    if (bytes.isEmpty() || QImage::fromData(bytes).isNull())
        return false;
    // Appended before the marker is made, because the new count is the picture's number: with two
    // pictures held, the marker gets 3. The line breaks around it put it on a line of its own,
    // since rendering classifies whole lines.
    m_pictures.append(bytes);
    const QString marker = QStringLiteral("\n") + docxPictureLine(int(m_pictures.size())) + QStringLiteral("\n");
    QTextCursor c = m_field->textCursor();
    const int at = c.selectionStart();
    c.clearSelection();
    c.setPosition(at);
    c.insertText(marker); // the selected text is kept; it follows the marker
    m_field->setTextCursor(c);
    // The mode can have changed to View while attachImage was waiting for its file, and the
    // rendering would then lack the new picture.
    if (m_mode == Mode::View)
        renderView();
    return true;
}

// An image on the clipboard wins over text. If it cannot be converted, the bytes stay empty,
// insertImage refuses them and the clipboard's text is pasted instead.
void DocxEditorView::pasteSmart()
{
    const QMimeData *mime = QApplication::clipboard()->mimeData();
    if (mime && mime->hasImage()) {
        const QImage img = qvariant_cast<QImage>(mime->imageData());
        QByteArray bytes;
        if (!img.isNull()) {
            QBuffer buf(&bytes);
            buf.open(QIODevice::WriteOnly);
            // The clipboard gives pixels while m_pictures holds encoded files, so the image is
            // encoded first; PNG does so without loss.
            img.save(&buf, "PNG");
        }
        if (insertImage(bytes))
            return;
    }
    const QString text = QApplication::clipboard()->text();
    if (text.isEmpty())
        return;
    QTextCursor c = m_field->textCursor();
    c.insertText(text); // replaces the selection; the caret ends after the text
    m_field->setTextCursor(c);
    if (m_mode == Mode::View)
        renderView();
}

QCoro::Task<> DocxEditorView::attachImage()
{
    QString picked;
    if (pickOverride())
        picked = pickOverride()();
    else
        picked = pickFor(this, [&](QWidget *owner) {
            return QFileDialog::getOpenFileName(owner, QStringLiteral("Attach an image file"), {},
                                                QStringLiteral("Images (*.png *.jpg *.jpeg *.gif *.webp *.bmp)"));
        });
    if (picked.isEmpty())
        co_return;
    QPointer<DocxEditorView> self(this);
    // Shared between the worker's function and this coroutine, so the buffer lives as long as
    // either still needs it.
    auto bytes = std::make_shared<QByteArray>();
    auto job = onWorker([picked, bytes] { *bytes = readFileBytes(picked); });
    co_await std::move(job);
    // The editor may have been closed during the read; no member may be touched before this check.
    if (!self)
        co_return;
    if (!insertImage(*bytes))
        showSnack(this, QStringLiteral("That file is not a picture."), 4000);
}

QCoro::Task<> DocxEditorView::save()
{
    QPointer<DocxEditorView> self(this);
    // A document holding text the reader cannot show is not saved at all (writeDocx says why):
    // no question first.
    if (!m_dropped.isEmpty() && m_kept.unreadable.isEmpty()) {
        bool yes = false;
        if (confirmOverride()) {
            yes = confirmOverride()();
        } else {
            auto ask = askConfirm(this, QStringLiteral("Save without the rest?"), docxLossQuestion(m_dropped),
                                  QStringLiteral("Save anyway"));
            yes = co_await std::move(ask);
        }
        // Thrown rather than returned, so that the caller can tell a declined save from a finished
        // one. An editor closed during the question ends the same way, before anything is written.
        if (!self || !yes)
            throw SaveCancelled();
    }
    // Everything the write needs is copied now: it goes on even when the editor closes.
    const QString saving = text();
    // Counted before the write starts. If a third picture is attached while two are being written,
    // the baseline becomes 2 and the editor still reports unsaved changes.
    const qsizetype pictures = m_pictures.size();
    auto write = writeDocx(m_path, saving.split(QLatin1Char('\n')), m_pictures, m_kept);
    // If the write throws, the lines below are skipped: the old baseline stays, and so does the
    // list of dropped content, so the next save asks again.
    co_await std::move(write);
    if (!self)
        co_return;
    m_dropped.clear(); // the file on disk now holds only what the editor keeps
    m_savedText = saving;
    m_savedPictures = pictures;
}

QCoro::Task<> openDocx(QWidget *context, QString path)
{
    // The context widget can disappear while the file is being read, so it is held by a guarded
    // pointer that turns null.
    QPointer<QWidget> ctx(context);
    auto doc = std::make_shared<DocxDoc>();
    auto reading = onWorker([path, doc] { *doc = parseDocx(readFileBytes(path)); });
    co_await std::move(reading);
    // Checked before the view is created, so giving up here leaves no widget without an owner
    // behind.
    if (!officeViewShown(ctx))
        co_return;
    auto *view = new DocxEditorView(*doc, path);
    auto shown = showViewInShell(ctx, view, docxShellStyle(), officeFileName(path));
    co_await std::move(shown);
}

} // namespace vexo
