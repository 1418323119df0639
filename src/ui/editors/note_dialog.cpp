#include "ui/editors/note_dialog.h"

#include "core/app_db.h"
#include "core/editing/note_markup.h"
#include "services/asset_import.h"
#include "ui/editors/editor_bits.h"
#include "ui/icons.h"
#include "ui/theme.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/vexo_widgets.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace vexo {

namespace {

const QLocale &usLocale()
{
    static const QLocale l(QLocale::English, QLocale::UnitedStates);
    return l;
}

QString stampText(const QDateTime &t) { return usLocale().toString(t, QStringLiteral("dddd d MMMM \u00B7 HH:mm")); }

// A picture cropped to fill a rounded square; a broken-picture tile when the file is gone.
class Thumb : public QWidget {
public:
    Thumb(const QString &path, int size, int radius, QWidget *parent)
        : QWidget(parent), m_path(path), m_size(size), m_radius(radius)
    {
        setFixedSize(size, size);
        setProperty("imagePath", path);
        QImageReader reader(path);
        reader.setAutoTransform(true);
        const QSize full = reader.size();
        if (full.isValid() && !full.isEmpty()) {
            // Decode at about twice the tile so large photos stay cheap.
            const QSize want = full.scaled(QSize(2 * size, 2 * size), Qt::KeepAspectRatioByExpanding);
            if (want.width() < full.width())
                reader.setScaledSize(want);
        }
        m_image = reader.read();
        setProperty("broken", m_image.isNull());
    }
    bool broken() const { return m_image.isNull(); }
    std::function<void()> onClick;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), m_radius, m_radius);
        p.setClipPath(clip);
        if (m_image.isNull()) {
            p.fillRect(rect(), Vexo::bg2);
            p.setFont(iconFont(30));
            p.setPen(Vexo::faint);
            p.drawText(rect(), Qt::AlignCenter, glyphText(QStringLiteral("broken_image")));
            return;
        }
        const QSize s = m_image.size().scaled(size(), Qt::KeepAspectRatioByExpanding);
        const QRect target((width() - s.width()) / 2, (height() - s.height()) / 2, s.width(), s.height());
        p.drawImage(target, m_image);
    }
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && onClick)
            onClick();
    }

private:
    QString m_path;
    int m_size;
    int m_radius;
    QImage m_image;
};

QToolButton *outlinedIconButton(const QString &glyph, const QString &tooltip)
{
    auto *b = vIconButton(glyph, 19, tooltip, VColor::purpleHi);
    b->setFixedSize(38, 38);
    onTheme(b, [b] {
        b->setStyleSheet(QStringLiteral("QToolButton { border: 1px solid %1; border-radius: 10px; }"
                                        "QToolButton:hover { background: %2; }")
                             .arg(cssColor(Vexo::line), cssColor(withAlphaF(Vexo::purpleHi, 0.10))));
    });
    return b;
}

QPushButton *plainButton(const QString &text, ButtonKind kind)
{
    auto *b = new QPushButton(text);
    setButtonKind(b, kind);
    b->setAutoDefault(false);
    b->setDefault(false);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

// The folder field's "Folder" label sits inside while the field is empty and unfocused; its
// hint shows while typing.
class FolderHint : public QObject {
public:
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
        return false;
    }

private:
    void refresh(bool focused)
    {
        m_field->setPlaceholderText(focused ? QStringLiteral("Ideas\u2026") : QStringLiteral("Folder"));
    }
    QLineEdit *m_field;
};

QScrollArea *scrollOf(QWidget *content)
{
    auto *area = new QScrollArea;
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setWidget(content);
    return area;
}

QCoro::Task<> discardResult(QCoro::Task<int> t) { co_await std::move(t); }

// Lets the viewer's checklist rows act as buttons.
class Clickable : public QObject {
public:
    Clickable(QWidget *w, std::function<void()> fn) : QObject(w), m_fn(std::move(fn))
    {
        w->installEventFilter(this);
        w->setCursor(Qt::PointingHandCursor);
    }
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::MouseButtonRelease) {
            auto *me = static_cast<QMouseEvent *>(e);
            auto *w = static_cast<QWidget *>(o);
            if (me->button() == Qt::LeftButton && w->rect().contains(me->position().toPoint())) {
                m_fn();
                return true;
            }
        }
        return false;
    }

private:
    std::function<void()> m_fn;
};

QString escapedPre(const QString &text)
{
    return QStringLiteral("<div style=\"white-space: pre-wrap; line-height: 150%;\">") + text.toHtmlEscaped() +
           QStringLiteral("</div>");
}

} // namespace

// ---------------- editor ----------------

NoteDialog::NoteDialog(std::optional<Note> note, std::optional<qint64> projectId, QWidget *parent)
    : VexoModal(parent), m_note(std::move(note)), m_projectId(projectId)
{
    setObjectName(QStringLiteral("noteDialog"));
    m_pinned = m_note ? m_note->pinned : false;
    m_images = m_note ? m_note->images : QStringList();
    setCardWidth(560);
    setCardMaxHeight(620);
    setFillWindow(vMobile(parent));

    auto *col = new QVBoxLayout(card());
    col->setContentsMargins(20, 14, 14, 14);
    col->setSpacing(8);

    // header
    auto *head = new QHBoxLayout;
    head->setSpacing(4);
    auto *when = vLabel(m_note ? stampText(m_note->updatedAt) : QStringLiteral("New note"), TextRole::muted);
    when->setObjectName(QStringLiteral("noteStamp"));
    when->setFont(vFont(12.5, QFont::Medium));
    head->addWidget(when, 1);
    m_pin = vIconButton(QStringLiteral("push_pin"), 19, QString(), VColor::faint);
    m_pin->setObjectName(QStringLiteral("pin"));
    m_close = vIconButton(QStringLiteral("close"), 20, QStringLiteral("Close"), VColor::muted);
    m_close->setObjectName(QStringLiteral("close"));
    head->addWidget(m_pin);
    head->addWidget(m_close);
    col->addLayout(head);
    connect(m_pin, &QToolButton::clicked, this, [this] { togglePin(); });
    connect(m_close, &QToolButton::clicked, this, &QDialog::reject);

    // text and pictures
    auto *content = new QWidget;
    auto *cc = new QVBoxLayout(content);
    cc->setContentsMargins(0, 0, 6, 0);
    cc->setSpacing(10);
    m_text = new QTextEdit;
    m_text->setObjectName(QStringLiteral("noteText"));
    m_text->setAcceptRichText(false);
    m_text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_text->setFrameShape(QFrame::NoFrame);
    m_text->setStyleSheet(
        QStringLiteral("QTextEdit, QTextEdit:focus { border: none; background: transparent; padding: 0px; }"));
    m_text->setFont(vFont(14));
    m_text->setPlaceholderText(QStringLiteral("Title on the first line\u2026\nthen write everything else."));
    m_text->setPlainText(m_note ? m_note->text : QString());
    {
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
    cc->addStretch(1);
    auto *scroll = scrollOf(content);
    col->addWidget(scroll, 1);
    connect(m_text->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            [this] { growText(); });

    col->addWidget(vDivider());

    // controls
    auto *controls = new QHBoxLayout;
    controls->setSpacing(8);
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
    controls->addStretch(1);
    if (m_note) {
        m_delete = plainButton(QStringLiteral("Delete"), ButtonKind::text);
        m_delete->setObjectName(QStringLiteral("delete"));
        onTheme(m_delete, [b = m_delete] {
            b->setStyleSheet(QStringLiteral("QPushButton { color: %1; }").arg(cssColor(Vexo::err)));
        });
        controls->addWidget(m_delete);
        connect(m_delete, &QPushButton::clicked, this, [this] { runLogged(remove()); });
    }
    m_save = plainButton(m_note ? QStringLiteral("Save") : QStringLiteral("Add"), ButtonKind::filled);
    m_save->setObjectName(QStringLiteral("save"));
    m_save->setStyleSheet(QStringLiteral("QPushButton { padding: 10px 20px; }"));
    controls->addWidget(m_save);
    col->addLayout(controls);

    connect(attach, &QToolButton::clicked, this, [this] {
        const QStringList picked =
            QFileDialog::getOpenFileNames(this, QStringLiteral("Attach images"), QString(),
                                          QStringLiteral("Images (*.png *.jpg *.jpeg *.gif *.webp *.bmp *.heic)"));
        if (!picked.isEmpty())
            runLogged(attachFiles(picked));
    });
    connect(paste, &QToolButton::clicked, this, [this] { pasteImage(); });
    connect(check, &QToolButton::clicked, this, [this] { insertChecklist(); });
    connect(m_save, &QPushButton::clicked, this, [this] { runLogged(save()); });

    refreshPin();
    refreshImages();
    growText();
    m_text->setFocus();
}

QList<QWidget *> NoteDialog::thumbnails() const
{
    return m_imageRow->findChildren<QWidget *>(QStringLiteral("thumb"), Qt::FindDirectChildrenOnly);
}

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

void NoteDialog::refreshImages()
{
    for (QWidget *w : thumbnails())
        delete w;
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
        x->move(118 - 22 - 5, 5);
        connect(x, &QToolButton::clicked, this, [this, path] { removeImage(path); });
        flow->addWidget(t);
    }
    m_imageRow->setVisible(!m_images.isEmpty());
}

void NoteDialog::removeImage(const QString &path)
{
    m_images.removeOne(path);
    refreshImages();
}

QCoro::Task<> NoteDialog::attachFiles(QStringList paths)
{
    QPointer<NoteDialog> self(this);
    for (const QString &p : paths) {
        auto job = importNoteImage(p);
        const QString copy = co_await std::move(job);
        if (!self)
            co_return;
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

void NoteDialog::insertChecklist()
{
    const QTextCursor c = m_text->textCursor();
    const QString text = m_text->toPlainText();
    const int position = c.isNull() ? -1 : c.selectionStart();
    const TextInsertion ins = insertChecklistLine(text, position);
    QTextCursor at(m_text->document());
    at.setPosition(std::clamp(position < 0 ? int(text.size()) : position, 0, int(text.size())));
    at.insertText(ins.text.mid(at.position(), ins.text.size() - text.size()));
    at.setPosition(ins.cursor);
    m_text->setTextCursor(at);
    m_text->setFocus();
}

QCoro::Task<> NoteDialog::save()
{
    const QString text = m_text->toPlainText().trimmed();
    if ((text.isEmpty() && m_images.isEmpty()) || m_busy)
        co_return;
    Note n = m_note ? *m_note : Note();
    if (!m_note)
        n.projectId = m_projectId;
    n.text = text.isEmpty() ? QStringLiteral("Note") : text;
    n.pinned = m_pinned;
    n.images = m_images;
    n.folder = m_folder->text().trimmed();
    auto saving = awaitWhileBusy(this, m_busy, AppDb::instance().saveNote(n));
    if (co_await std::move(saving)) {
        m_note = n;
        accept();
    }
}

QCoro::Task<> NoteDialog::remove()
{
    if (!m_note || !m_note->id || m_busy)
        co_return;
    auto removing = awaitWhileBusy(this, m_busy, AppDb::instance().deleteNote(*m_note->id));
    if (co_await std::move(removing))
        accept();
}

// ---------------- viewer ----------------

NoteViewer::NoteViewer(Note note, QWidget *parent) : VexoModal(parent), m_note(std::move(note))
{
    setObjectName(QStringLiteral("noteViewer"));
    setCardWidth(580);
    setCardMaxHeight(640);
    auto *col = new QVBoxLayout(card());
    col->setContentsMargins(22, 14, 14, 16);
    col->setSpacing(8);

    auto *head = new QHBoxLayout;
    head->setSpacing(8);
    auto *when = vLabel(stampText(m_note.updatedAt), TextRole::muted);
    when->setFont(vFont(12.5, QFont::Medium));
    head->addWidget(when);
    if (!m_note.folder.isEmpty()) {
        auto *chip = new QFrame;
        chip->setObjectName(QStringLiteral("folderChip"));
        auto *cl = new QHBoxLayout(chip);
        cl->setContentsMargins(7, 2, 8, 2);
        cl->setSpacing(4);
        cl->addWidget(new VIcon(QStringLiteral("folder"), 12, VColor::lilac));
        auto *name = new QLabel(m_note.folder);
        name->setFont(vFont(11, QFont::DemiBold));
        cl->addWidget(name);
        onTheme(chip, [chip, name] {
            chip->setStyleSheet(
                QStringLiteral("QFrame#folderChip { background: %1; border: 1px solid %2; border-radius: 6px; }")
                    .arg(cssColor(withAlphaF(Vexo::lilac, 0.14)), cssColor(withAlphaF(Vexo::lilac, 0.4))));
            name->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(Vexo::lilac)));
        });
        head->addWidget(chip);
    }
    if (m_note.pinned)
        head->addWidget(new VIcon(QStringLiteral("push_pin"), 15, VColor::lilac));
    head->addStretch(1);
    m_edit = plainButton(QStringLiteral("Edit"), ButtonKind::text);
    m_edit->setObjectName(QStringLiteral("edit"));
    m_edit->setIcon(glyphIcon(QStringLiteral("edit"), VColor::purpleHi));
    m_edit->setIconSize(QSize(16, 16));
    head->addWidget(m_edit);
    auto *close = vIconButton(QStringLiteral("close"), 20, QStringLiteral("Close"), VColor::muted);
    head->addWidget(close);
    col->addLayout(head);
    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    connect(m_edit, &QPushButton::clicked, this, [this] {
        m_editRequested = true;
        accept();
    });

    m_bodyHost = new QWidget;
    m_body = new QVBoxLayout(m_bodyHost);
    m_body->setContentsMargins(0, 0, 8, 8);
    m_body->setSpacing(4);
    col->addWidget(scrollOf(m_bodyHost), 1);
    rebuild();
}

QWidget *NoteViewer::checklistRow(int line) const
{
    return m_bodyHost->findChild<QWidget *>(QStringLiteral("check%1").arg(line));
}

QList<QWidget *> NoteViewer::thumbnails() const { return m_bodyHost->findChildren<QWidget *>(QStringLiteral("thumb")); }

void NoteViewer::rebuild()
{
    while (QLayoutItem *item = m_body->takeAt(0)) {
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
    auto *title = new QLabel(m_note.title());
    title->setObjectName(QStringLiteral("noteTitle"));
    title->setWordWrap(true);
    title->setFont(vFont(20, QFont::ExtraBold, true));
    title->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(Vexo::text)));
    title->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_body->addWidget(title);
    m_body->addSpacing(6);

    for (const NoteLine &line : noteBodyLines(m_note.text)) {
        switch (line.kind) {
        case NoteLineKind::gap: {
            auto *gap = new QWidget;
            gap->setFixedHeight(10);
            m_body->addWidget(gap);
            break;
        }
        case NoteLineKind::done:
        case NoteLineKind::open: {
            const bool done = line.kind == NoteLineKind::done;
            auto *row = new QWidget;
            row->setObjectName(QStringLiteral("check%1").arg(line.index));
            row->setProperty("ticked", done);
            auto *rl = new QHBoxLayout(row);
            rl->setContentsMargins(0, 3, 0, 3);
            rl->setSpacing(9);
            auto *icon = new VIcon(done ? QStringLiteral("check_circle") : QStringLiteral("radio_button_unchecked"), 19,
                                   done ? VColor::ok : VColor::faint);
            rl->addWidget(icon, 0, Qt::AlignTop);
            auto *text = new QLabel;
            text->setWordWrap(true);
            text->setFont(vFont(13.5));
            text->setText(QStringLiteral("<div style=\"line-height: 145%; %1\">%2</div>")
                              .arg(done ? QStringLiteral("text-decoration: line-through;") : QString(),
                                   line.text.toHtmlEscaped()));
            text->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(done ? Vexo::faint : Vexo::text)));
            rl->addWidget(text, 1);
            const int n = line.index;
            new Clickable(row, [this, n] { runLogged(toggle(n)); });
            m_body->addWidget(row);
            break;
        }
        case NoteLineKind::heading: {
            m_body->addSpacing(10);
            auto *h = new QLabel(line.text);
            h->setWordWrap(true);
            h->setFont(vFont(16, QFont::Bold));
            h->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(Vexo::text)));
            m_body->addWidget(h);
            m_body->addSpacing(4);
            break;
        }
        case NoteLineKind::bullet: {
            auto *row = new QWidget;
            auto *rl = new QHBoxLayout(row);
            rl->setContentsMargins(4, 1, 0, 1);
            rl->setSpacing(10);
            auto *dot = new QFrame;
            dot->setFixedSize(6, 6);
            dot->setStyleSheet(QStringLiteral("background: %1; border-radius: 3px;").arg(cssColor(Vexo::lilac)));
            auto *dotBox = new QVBoxLayout;
            dotBox->setContentsMargins(0, 8, 0, 0);
            dotBox->addWidget(dot);
            dotBox->addStretch(1);
            rl->addLayout(dotBox);
            auto *text =
                new QLabel(QStringLiteral("<div style=\"line-height: 145%;\">%1</div>").arg(line.text.toHtmlEscaped()));
            text->setWordWrap(true);
            text->setFont(vFont(13.5));
            text->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(Vexo::text)));
            rl->addWidget(text, 1);
            m_body->addWidget(row);
            break;
        }
        case NoteLineKind::plain: {
            auto *text = new QLabel(escapedPre(line.text));
            text->setWordWrap(true);
            text->setFont(vFont(13.5));
            text->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(Vexo::text)));
            text->setTextInteractionFlags(Qt::TextSelectableByMouse);
            m_body->addWidget(text);
            break;
        }
        }
    }

    QStringList shown;
    for (const QString &p : m_note.images)
        if (QFileInfo::exists(p))
            shown << p;
    if (!shown.isEmpty()) {
        m_body->addSpacing(10);
        auto *row = new QWidget;
        auto *flow = new FlowLayout(8, 8, false, row);
        for (const QString &p : shown) {
            auto *t = new Thumb(p, 160, 9, row);
            t->setObjectName(QStringLiteral("thumb"));
            t->setCursor(Qt::PointingHandCursor);
            t->onClick = [this, p] { showImageLarge(this, p); };
            flow->addWidget(t);
        }
        m_body->addWidget(row);
    }
    m_body->addStretch(1);
}

QCoro::Task<> NoteViewer::toggle(int line)
{
    if (line < 1 || m_busy)
        co_return;
    const std::optional<QString> text = toggleChecklistLine(m_note.text, line);
    if (!text)
        co_return;
    Note next = m_note;
    next.text = *text;
    auto saving = awaitWhileBusy(this, m_busy, AppDb::instance().saveNote(next));
    if (!co_await std::move(saving))
        co_return;
    m_note = next;
    rebuild();
}

// ---------------- large picture ----------------

namespace {
class ImageStage : public QWidget {
public:
    ImageStage(const QString &path, QWidget *parent) : QWidget(parent)
    {
        QImageReader r(path);
        r.setAutoTransform(true);
        m_image = r.read();
        setObjectName(QStringLiteral("imageStage"));
    }
    double zoom() const { return m_zoom; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), Qt::black);
        if (m_image.isNull())
            return;
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        const QSizeF fit = QSizeF(m_image.size()).scaled(QSizeF(size()), Qt::KeepAspectRatio) * m_zoom;
        const QPointF c = QPointF(width() / 2.0, height() / 2.0) + m_pan;
        p.drawImage(QRectF(c.x() - fit.width() / 2, c.y() - fit.height() / 2, fit.width(), fit.height()), m_image);
    }
    void wheelEvent(QWheelEvent *e) override
    {
        const double step = e->angleDelta().y() > 0 ? 1.15 : 1 / 1.15;
        m_zoom = std::clamp(m_zoom * step, 0.5, 5.0);
        update();
    }
    void mousePressEvent(QMouseEvent *e) override { m_last = e->position(); }
    void mouseMoveEvent(QMouseEvent *e) override
    {
        if (e->buttons() & Qt::LeftButton) {
            m_pan += e->position() - m_last;
            m_last = e->position();
            update();
        }
    }

private:
    QImage m_image;
    double m_zoom = 1.0;
    QPointF m_pan;
    QPointF m_last;
};
} // namespace

void showImageLarge(QWidget *parent, const QString &path)
{
    auto *dlg = new VexoModal(parent, 0.8);
    dlg->setObjectName(QStringLiteral("imageLarge"));
    dlg->setFillWindow(true);
    dlg->card()->setStyleSheet(QStringLiteral("QFrame#vexoModalCard { background: black; border: none; }"));
    auto *lay = new QVBoxLayout(dlg->card());
    lay->setContentsMargins(0, 0, 0, 0);
    auto *stage = new ImageStage(path, dlg->card());
    lay->addWidget(stage);
    auto *close = new QToolButton(dlg->card());
    close->setIcon(glyphIcon(QStringLiteral("close"), QColor(Qt::white)));
    close->setIconSize(QSize(22, 22));
    close->setToolTip(QStringLiteral("Close"));
    close->setFixedSize(36, 36);
    close->setStyleSheet(QStringLiteral("QToolButton { background: rgba(255,255,255,30); border-radius: 18px; }"));
    QObject::connect(close, &QToolButton::clicked, dlg, &QDialog::reject);
    // Kept 8 from the top-right corner whatever the size.
    class Corner : public QObject {
    public:
        Corner(QWidget *host, QWidget *button) : QObject(host), m_button(button) { host->installEventFilter(this); }
        bool eventFilter(QObject *o, QEvent *e) override
        {
            if (e->type() == QEvent::Resize) {
                auto *host = static_cast<QWidget *>(o);
                m_button->move(host->width() - m_button->width() - 8, 8);
                m_button->raise();
            }
            return false;
        }
        QWidget *m_button;
    };
    new Corner(dlg->card(), close);
    runLogged(discardResult(runModal(dlg)));
}

// ---------------- entry points ----------------

QCoro::Task<> showNoteDialog(QWidget *parent, std::optional<Note> note, std::optional<qint64> projectId)
{
    auto *dlg = new NoteDialog(std::move(note), projectId, parent);
    co_await runModal(dlg);
}

QCoro::Task<> showNoteViewer(QWidget *parent, Note note)
{
    QPointer<QWidget> context(parent);
    auto *viewer = new NoteViewer(std::move(note), parent);
    QPointer<NoteViewer> guard(viewer);
    std::optional<Note> editing;
    QObject::connect(viewer, &QDialog::accepted, viewer, [viewer, &editing] {
        if (viewer->editRequested())
            editing = viewer->note();
    });
    co_await runModal(viewer);
    if (editing && (!parent || context))
        co_await showNoteDialog(context, std::move(editing), std::nullopt);
}

} // namespace vexo
