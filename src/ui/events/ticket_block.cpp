/*
 * Shows and edits a working list of ticket entries, each a link or a file. The list in m_tickets
 * is the truth and the rows are only its picture: adding or removing changes the list first, then
 * rebuild() makes all rows anew and emits changed(). Both ways of adding are coroutines that wait
 * for the user or for a file copy, so they check that the block still exists before touching it
 * again. Nothing is saved here; the owner reads tickets().
 */
#include "ui/events/ticket_block.h"

#include "services/error_log.h"
#include "services/ticket_files.h"
#include "ui/kit/elide_label.h"
#include "ui/kit/icons.h"
#include "ui/kit/picker_owner.h"
#include "ui/kit/vexo_modal.h"
#include "ui/widgets/role_label.h"
#include "ui/widgets/show_snack.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vexo {

void openTicket(QWidget *context, const QString &entry)
{
    // Held weakly, so a failure is reported only if the widget still exists once the open call has
    // returned.
    QPointer<QWidget> ctx(context);
    const std::optional<QString> err = TicketFiles::open(entry);
    if (err && ctx)
        showSnack(ctx, QStringLiteral("Could not open: ") + *err);
}

// The row never changes the list itself: Remove only calls onRemove, and the owning block decides
// what follows. The entry is captured by value, so Open does not depend on the list it came from.
TicketRow::TicketRow(QWidget *context, const QString &entry, std::function<void()> onRemove, QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("ticketRow"));
    m_glyph = TicketFiles::isLink(entry) ? QStringLiteral("link") : QStringLiteral("description");
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(10, 4, 4, 4);
    row->setSpacing(8);
    row->addWidget(new VIcon(m_glyph, 16, VColor::lilac));
    auto *name = new ElideLabel(TicketFiles::displayName(entry));
    name->setObjectName(QStringLiteral("ticketName"));
    name->setMinimumWidth(40);
    name->setToolTip(entry);
    row->addWidget(name, 1);
    m_open = new QPushButton(glyphIcon(QStringLiteral("open_in_new"), VColor::purpleHi), QString());
    m_open->setObjectName(QStringLiteral("ticketOpen"));
    m_open->setToolTip(QStringLiteral("Open"));
    m_remove = new QPushButton(glyphIcon(QStringLiteral("close"), VColor::err), QString());
    m_remove->setObjectName(QStringLiteral("ticketRemove"));
    m_remove->setToolTip(QStringLiteral("Remove"));
    for (QPushButton *b : {m_open, m_remove}) {
        setButtonKind(b, ButtonKind::text);
        // Inside a dialog a push button is auto-default unless told otherwise, and Enter could
        // then open or remove a ticket.
        b->setAutoDefault(false);
        b->setCursor(Qt::PointingHandCursor);
        row->addWidget(b);
    }
    QPointer<QWidget> ctx(context);
    connect(m_open, &QPushButton::clicked, this, [ctx, entry] { openTicket(ctx, entry); });
    connect(m_remove, &QPushButton::clicked, this, [onRemove] { onRemove(); });
    onTheme(this, [this] {
        // The #ticketRow selector keeps the background and border on the frame; a bare rule would
        // also reach the label and buttons inside.
        setStyleSheet(QStringLiteral("#ticketRow { background: %1; border: 1px solid %2; border-radius: 8px; }")
                          .arg(cssColor(Vexo::panel), cssColor(Vexo::line)));
    });
}

// Returns a reference to one shared function, so assigning to it replaces the picker for every
// block from then on.
std::function<QString(QWidget *)> &TicketsBlock::filePicker()
{
    static std::function<QString(QWidget *)> picker = [](QWidget *parent) {
        return pickFor(parent, [&](QWidget *owner) {
            return QFileDialog::getOpenFileName(owner, QStringLiteral("Choose a ticket file"));
        });
    };
    return picker;
}

TicketsBlock::TicketsBlock(QWidget *context, QStringList tickets, QWidget *parent)
    : QWidget(parent), m_context(context), m_tickets(std::move(tickets))
{
    setObjectName(QStringLiteral("ticketsBlock"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(6);
    auto *head = new QHBoxLayout;
    head->setSpacing(6);
    head->addWidget(new VIcon(QStringLiteral("confirmation_number"), 16, VColor::purpleHi));
    auto *label = vLabel(QStringLiteral("Tickets"), TextRole::body);
    label->setFont(vFont(13, QFont::DemiBold));
    head->addWidget(label);
    head->addStretch(1);
    m_file = new QPushButton(glyphIcon(QStringLiteral("attach_file"), VColor::purpleHi), QStringLiteral("File"));
    m_file->setObjectName(QStringLiteral("ticketFile"));
    m_link = new QPushButton(glyphIcon(QStringLiteral("link"), VColor::purpleHi), QStringLiteral("Link"));
    m_link->setObjectName(QStringLiteral("ticketLink"));
    for (QPushButton *b : {m_file, m_link}) {
        setButtonKind(b, ButtonKind::text);
        b->setAutoDefault(false);
        b->setCursor(Qt::PointingHandCursor);
        head->addWidget(b);
    }
    col->addLayout(head);
    m_empty = vLabel(QStringLiteral("No tickets attached yet."), TextRole::faint);
    m_empty->setObjectName(QStringLiteral("ticketsEmpty"));
    m_empty->setFont(vFont(11.5));
    col->addWidget(m_empty);
    m_list = new QVBoxLayout;
    m_list->setSpacing(6);
    col->addLayout(m_list);
    connect(m_file, &QPushButton::clicked, this, [this] { runLogged(addTicketFile()); });
    connect(m_link, &QPushButton::clicked, this, [this] { runLogged(addTicketLink()); });
    // Must come last, since it uses m_empty and m_list. The changed() it emits here reaches
    // nobody, as no one can have connected yet; owners read the starting list from tickets().
    rebuild();
}

QList<TicketRow *> TicketsBlock::rows() const
{
    // Direct children only, so a row stops counting as soon as rebuild() clears its parent, even
    // though it is deleted later.
    return findChildren<TicketRow *>(QString(), Qt::FindDirectChildrenOnly);
}

void TicketsBlock::rebuild()
{
    for (TicketRow *r : rows()) {
        r->hide();
        // The call may come from this very row's Remove button, whose click is still being
        // handled. Deleting at once would destroy the sender under its own signal, so deletion
        // waits for the event loop. Clearing the parent also takes the row out of the layout.
        r->deleteLater();
        r->setParent(nullptr);
    }
    m_empty->setVisible(m_tickets.isEmpty());
    for (const QString &t : m_tickets) {
        // The callback keeps its own copy of the text. A reference would point into m_tickets, at
        // the element that removeEntry is about to take out.
        auto *row = new TicketRow(
            m_context, t, [this, t] { removeEntry(t); }, this);
        m_list->addWidget(row);
    }
    Q_EMIT changed();
}

void TicketsBlock::removeEntry(const QString &entry)
{
    // Takes out one match, the first, so of two equal entries one remains. An unknown entry
    // changes nothing, but the rows are still rebuilt and changed() is emitted.
    m_tickets.removeOne(entry);
    rebuild();
}

QCoro::Task<> TicketsBlock::addTicketLink()
{
    QPointer<TicketsBlock> self(this);
    auto *dlg = new VexoModal(window());
    dlg->setObjectName(QStringLiteral("ticketLinkDialog"));
    dlg->setCardWidth(420);
    auto *col = new QVBoxLayout(dlg->card());
    col->setContentsMargins(20, 18, 20, 14);
    col->setSpacing(12);
    col->addWidget(vLabel(QStringLiteral("Add ticket link"), TextRole::titleMedium));
    auto *field = new QLineEdit;
    field->setObjectName(QStringLiteral("ticketLinkField"));
    field->setPlaceholderText(QStringLiteral("https://…  (booking / e-ticket URL)"));
    col->addWidget(field);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"));
    setButtonKind(cancel, ButtonKind::text);
    auto *add = new QPushButton(QStringLiteral("Add"));
    add->setObjectName(QStringLiteral("ticketLinkAdd"));
    for (QPushButton *b : {cancel, add}) {
        // With neither button default, Enter in the field does not make the dialog press one of
        // them.
        b->setAutoDefault(false);
        b->setDefault(false);
        row->addWidget(b);
    }
    col->addLayout(row);
    QObject::connect(cancel, &QPushButton::clicked, dlg, &QDialog::reject);
    QObject::connect(add, &QPushButton::clicked, dlg, &QDialog::accept);
    QString text;
    // Reads the field while the dialog is certain to exist, as it may be gone once the wait ends.
    // `text` lives in the coroutine's frame, which stays alive while suspended, so the reference
    // holds.
    QObject::connect(dlg, &QDialog::accepted, dlg, [field, &text] { text = field->text(); });
    field->setFocus();
    auto job = runModal(dlg);
    const int result = co_await job;
    // The block may have been destroyed during the wait, so `self` is tested first and members are
    // reached through it from here on.
    if (!self || result != QDialog::Accepted)
        co_return;
    const QString trimmed = text.trimmed();
    // A blank address adds nothing; otherwise the text is stored without its outer spaces.
    if (trimmed.isEmpty())
        co_return;
    self->m_tickets << trimmed;
    self->rebuild();
}

QCoro::Task<> TicketsBlock::addTicketFile()
{
    QPointer<TicketsBlock> self(this);
    const QString path = filePicker()(window());
    // The native dialog runs its own event loop, in which the block can be destroyed. An empty
    // path means that nothing was chosen.
    if (!self || path.isEmpty())
        co_return;
    auto job = TicketFiles::importTicket(path);
    const QString copy = co_await job;
    // Checked again because the import is a second wait. Only the path of the copy is listed,
    // never the chosen file's own, and an empty result leaves the list as it was.
    if (!self || copy.isEmpty())
        co_return;
    self->m_tickets << copy;
    self->rebuild();
}

} // namespace vexo
