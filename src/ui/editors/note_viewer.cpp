/*
 * Builds a card that shows one note and lets its checklist items be ticked without opening the
 * editor. The constructor lays out the header and hands the rest to rebuild(), which turns the
 * note's text and pictures into widgets and can run again later. A tap on a checklist row runs
 * toggle(), which saves a changed copy and, once the write has succeeded, takes it over as m_note
 * and rebuilds. showNoteViewer() waits for the card to close and then opens the editor if that was
 * asked for.
 */
#include "ui/editors/note_viewer.h"
#include "ui/editors/image_stage.h"
#include "ui/editors/note_dialog.h"
#include "ui/editors/note_thumb.h"
#include "ui/kit/styled_button.h"
#include "ui/kit/tap_area.h"

#include "core/app_db.h"
#include "core/clock.h"
#include "core/editing/note_markup.h"
#include "core/ops/note_ops.h"
#include "services/error_log.h"
#include "ui/kit/icons.h"
#include "ui/kit/scroll_column.h"
#include "ui/kit/theme.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/icon_button.h"
#include "ui/widgets/role_label.h"
#include "ui/widgets/show_snack.h"

#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace vexo {

using namespace noteparts;

namespace {

// The div makes the label read its text as HTML, so the text is escaped first and a typed "<"
// stays visible. The pre-wrap style keeps runs of spaces that HTML would otherwise fold into one.
QString escapedPre(const QString &text)
{
    return QStringLiteral("<div style=\"white-space: pre-wrap; line-height: 150%;\">") + text.toHtmlEscaped() +
           QStringLiteral("</div>");
}

} // namespace

// The card works on its own copy of the note. Ticks change that copy, and showNoteViewer() reads
// it back through note() when the editor is wanted.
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
        // The colours are looked up inside the callback, so each run of it builds both style
        // sheets from the palette of that moment.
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
    m_edit = kit::button(QStringLiteral("Edit"), ButtonKind::text);
    m_edit->setObjectName(QStringLiteral("edit"));
    m_edit->setIcon(glyphIcon(QStringLiteral("edit"), VColor::purpleHi));
    m_edit->setIconSize(QSize(16, 16));
    head->addWidget(m_edit);
    auto *close = vIconButton(QStringLiteral("close"), 20, QStringLiteral("Close"), VColor::muted);
    head->addWidget(close);
    col->addLayout(head);
    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    connect(m_edit, &QPushButton::clicked, this, [this] {
        // Set before accept(), because the handler of the accepted signal in showNoteViewer()
        // reads this flag. Set afterwards, it could still be false there and the editor would not
        // open.
        m_editRequested = true;
        accept();
    });

    m_bodyHost = new QWidget;
    // This layout stays for the life of the card; rebuild() swaps only the items in it.
    m_body = new QVBoxLayout(m_bodyHost);
    m_body->setContentsMargins(0, 0, 8, 8);
    m_body->setSpacing(4);
    col->addWidget(kit::scrollArea(m_bodyHost), 1);
    rebuild();
}

QWidget *NoteViewer::checklistRow(int line) const
{
    return m_bodyHost->findChild<QWidget *>(QStringLiteral("check%1").arg(line));
}

QList<QWidget *> NoteViewer::thumbnails() const { return m_bodyHost->findChildren<QWidget *>(QStringLiteral("thumb")); }

// Empties the body and fills it again from m_note. It keeps no state of its own, so m_note must
// hold the new text before the call.
void NoteViewer::rebuild()
{
    // takeAt() hands the item over to the caller, so it has to be deleted here. The item does not
    // own its widget, which needs its own deletion. That one is deferred, since a rebuild can
    // follow from a tap on one of these very rows. Spacings have no widget and go with their item.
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
            // Open and done items share this branch; the kind decides only the icon, the
            // strike-through, the colours and the "ticked" property.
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
            // The div is there for the line height, which a label's style sheet cannot set. Both
            // values go through one arg() call, which fills the places in a single pass, so a "%1"
            // typed in the note stays as typed.
            text->setText(QStringLiteral("<div style=\"line-height: 145%; %1\">%2</div>")
                              .arg(done ? QStringLiteral("text-decoration: line-through;") : QString(),
                                   line.text.toHtmlEscaped()));
            text->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(done ? Vexo::faint : Vexo::text)));
            rl->addWidget(text, 1);
            // Copied out because the lambda outlives the loop and must not refer to its line.
            const int n = line.index;
            kit::onTap(row, [this, n] { runLogged(toggle(n)); });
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
            // The top margin of 8 px puts the centre of the 6 px dot 11 px down, beside the first
            // line of text. The stretch below holds it there when the text wraps to more lines.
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

    // Pictures whose file is gone are left out here, so of three paths with one missing, two tiles
    // appear. If none is left, neither the spacing nor the row is added.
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
            // The path is captured by value, because the list it comes from ends with this call
            // while the tile lives on.
            t->onClick = [this, p] { showImageLarge(this, p); };
            flow->addWidget(t);
        }
        m_body->addWidget(row);
    }
    // Takes up the spare height, so a short note stays at the top of the scroll area.
    m_body->addStretch(1);
}

// Flips one checklist line in a copy of the note, saves the copy and takes it over only after the
// write, so a failed save leaves both m_note and the rows as they were.
QCoro::Task<> NoteViewer::toggle(int line)
{
    // Line numbers below 1 are refused. The busy flag matters because a second run would start
    // from an m_note that still lacks the first tick, and its save could undo that tick.
    if (line < 1 || m_busy)
        co_return;
    // No text comes back when there is nothing to flip on that line, and then nothing is written.
    const std::optional<QString> text = toggleChecklistLine(m_note.text, line);
    if (!text)
        co_return;
    Note next = m_note;
    next.text = *text;
    next.updatedAt = Clock::current(); // the stamp the save writes, which the viewer shows
    // One tick at a time: a second tap while the save runs does nothing.
    QPointer<NoteViewer> self(this);
    m_busy = true;
    // The message is carried out of the try block so that success and failure both pass the check
    // on self before a member is touched.
    QString failed;
    try {
        auto saving = ops::saveNote(AppDb::instance(), next, m_note);
        co_await std::move(saving);
    } catch (const std::exception &e) {
        failed = QString::fromUtf8(e.what());
    }
    // The card may have been closed and destroyed during the save. From here on members are used,
    // so this check has to come first.
    if (!self)
        co_return;
    if (!failed.isEmpty()) {
        // The box stays as it was, and the user hears why.
        m_busy = false;
        showSnack(this, QStringLiteral("Could not save the note: %1").arg(failed), 6000);
        co_return;
    }
    m_busy = false;
    // Must come before rebuild(), which reads m_note. The next tick also starts from it and passes
    // it to the save as the earlier state.
    m_note = next;
    rebuild();
}

QCoro::Task<> showNoteViewer(QWidget *parent, Note note)
{
    // Becomes null if the parent is destroyed while the card is open.
    QPointer<QWidget> context(parent);
    auto *viewer = new NoteViewer(std::move(note), parent);
    QPointer<NoteViewer> guard(viewer);
    std::optional<Note> editing;
    // The note is copied out while the signal is handled, so nothing has to be read from the
    // viewer after the wait. Taking it from the viewer and not from the argument carries ticks
    // made here into the editor. The reference to the local is good because this coroutine is
    // suspended in runModal() meanwhile.
    QObject::connect(viewer, &QDialog::accepted, viewer, [viewer, &editing] {
        if (viewer->editRequested())
            editing = viewer->note();
    });
    co_await runModal(viewer);
    // A null parent from the caller is allowed and goes on; a parent that existed and has since
    // been destroyed stops here.
    if (editing && (!parent || context))
        co_await showNoteDialog(context, std::move(editing), std::nullopt);
}

} // namespace vexo
