/*
 * Shows one event for creating, for editing or, when it carries a linkedUid, for adding booking
 * details to a schedule that stays fixed. The constructor picks the mode once and builds only the
 * widgets that mode needs; the handlers change the drafts of start, end and tag and call refresh()
 * to show them. save() turns drafts and fields into a record, remove() deletes and offers an undo,
 * and both write through commit(). Pickers and writes are coroutines, so the dialog may be gone
 * when they resume, and code after a co_await has to allow for that.
 */
#include "ui/events/event_dialog.h"

#include "core/app_db.h"
#include "core/clock.h"
#include "core/ops/event_ops.h"
#include "services/error_log.h"
#include "ui/editors/pickers.h"
#include "ui/events/event_paint.h"
#include "ui/events/events_state.h"
#include "ui/events/ticket_block.h"
#include "ui/kit/icons.h"
#include "ui/widgets/filter_chip.h"
#include "ui/widgets/role_label.h"
#include "ui/widgets/show_snack.h"
#include "ui/widgets/undo_delete.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vexo {

namespace {

// Bounds of the date pickers. The end picker replaces the lower one with the start day.
const QDate kFirstDay(2020, 1, 1);
const QDate kLastDay(2100, 1, 1);

struct TagInfo {
    EventTag tag;
    const char *label;
    const char *glyph;
};
// The order matters twice: it is the order of the chips on screen, and refresh() matches chip i
// with entry i.
const TagInfo kTags[] = {
    {EventTag::flight, "Flight", "flight_takeoff"},
    {EventTag::hotel, "Hotel", "hotel"},
    {EventTag::investment, "Investment", "trending_up"},
    {EventTag::general, "Event", "event"},
};

// Brings a deleted event back as a new record: without an id, as in create mode, and with a fresh
// creation time. The external fields are emptied, so the restored event no longer counts as an
// imported one, while title, schedule, tickets and linkedUid stay as they were.
QCoro::Task<> undoDelete(EventItem before)
{
    EventItem again = before;
    again.id = std::nullopt;
    again.createdAt = Clock::current();
    again.external = false;
    again.externalId.clear();
    again.externalSource.clear();
    again.externalColorValue = 0;
    co_await ops::saveEvent(AppDb::instance(), again);
}

} // namespace

// ---- SwitchTile ----

SwitchTile::SwitchTile(const QString &label, bool on, const QColor &onColor, QWidget *parent)
    : QFrame(parent), m_on(onColor)
{
    setObjectName(QStringLiteral("switchTile"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 6, 10, 6);
    m_label = new QLabel(label);
    m_check = new QCheckBox;
    // Set before the connect below, so the initial state emits no toggled().
    m_check->setChecked(on);
    m_check->setCursor(Qt::PointingHandCursor);
    m_check->setAccessibleName(label);
    row->addWidget(m_label, 1);
    row->addWidget(m_check);
    connect(m_check, &QCheckBox::toggled, this, [this](bool v) {
        restyle();
        Q_EMIT toggled(v);
    });
    onTheme(this, [this] { restyle(); });
}

bool SwitchTile::isOn() const { return m_check->isChecked(); }

// The checkbox holds the state and the colours are derived from it here. The #switchTile selector
// keeps background and border off the child widgets; the label gets a sheet of its own.
void SwitchTile::restyle()
{
    const bool on = m_check->isChecked();
    setStyleSheet(
        QStringLiteral("#switchTile { background: %1; border: 1px solid %2; border-radius: 10px; }")
            .arg(cssColor(on ? withAlphaF(m_on, 0.12) : Vexo::bg2), cssColor(on ? withAlphaF(m_on, 0.6) : Vexo::line)));
    m_label->setStyleSheet(
        QStringLiteral("color: %1; background: transparent;").arg(cssColor(on ? Vexo::text : Vexo::muted)));
}

// ---- DateRow ----

DateRow::DateRow(const QString &glyph, const QString &label, QWidget *parent)
    : QAbstractButton(parent), m_glyph(glyph), m_label(label)
{
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(label);
    setMinimumHeight(40);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// The value is painted rather than held in a label, so it needs an explicit repaint, and the
// accessible description carries it to screen readers.
void DateRow::setValue(const QString &value)
{
    m_value = value;
    setAccessibleDescription(value);
    update();
}

void DateRow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // Half a pixel inwards on each side puts the 1 px outline on whole pixels instead of blurring
    // it over two.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    p.fillPath(path, underMouse() ? Vexo::panel : Vexo::bg2);
    p.setPen(QPen(Vexo::line, 1));
    p.drawPath(path);
    paint::glyph(&p, QRect(10, 0, 18, height()), m_glyph, Vexo::purpleHi, 17);
    p.setFont(paint::font(12));
    p.setPen(Vexo::faint);
    p.drawText(QRect(36, 0, 46, height()), Qt::AlignLeft | Qt::AlignVCenter, m_label);
    p.setFont(paint::font(13, QFont::DemiBold));
    p.setPen(Vexo::text);
    // The value sits between the label column, which ends before x 86, and 34 px kept for the
    // calendar glyph: a row 400 px wide leaves 400 - 86 - 34 = 280 px, and longer text is elided.
    const QRect valueRect(86, 0, width() - 86 - 34, height());
    p.drawText(valueRect, Qt::AlignLeft | Qt::AlignVCenter,
               p.fontMetrics().elidedText(m_value, Qt::ElideRight, valueRect.width()));
    paint::glyph(&p, QRect(width() - 30, 0, 20, height()), QStringLiteral("edit_calendar"), Vexo::faint, 16);
}

// ---- EventDialog ----

QString EventDialog::startText(const QDateTime &start, bool allDay)
{
    return cal::fmt(start, allDay ? QStringLiteral("ddd d MMM yyyy") : QStringLiteral("ddd d MMM yyyy · HH:mm"));
}

// One line for the fixed schedule. The end leaves out weekday and year and, for an all-day event,
// the time as well; without an end only the start is shown.
QString EventDialog::feedSchedule(const EventItem &e)
{
    if (e.allDay) {
        QString s = cal::fmt(e.startAt, QStringLiteral("ddd d MMM yyyy"));
        if (e.endAt)
            s += QStringLiteral(" → ") + cal::fmt(*e.endAt, QStringLiteral("d MMM"));
        return s;
    }
    QString s = cal::fmt(e.startAt, QStringLiteral("ddd d MMM yyyy · HH:mm"));
    if (e.endAt)
        s += QStringLiteral(" → ") + cal::fmt(*e.endAt, QStringLiteral("d MMM HH:mm"));
    return s;
}

EventDialog::EventDialog(QWidget *context, std::optional<EventItem> event, std::optional<QDateTime> initialDay,
                         QWidget *parent)
    : EditorFrame(parent, QString(), 480), m_context(context), m_event(std::move(event)), m_pickDate(&pickDate),
      m_pickTime(&pickTime)
{
    setObjectName(QStringLiteral("eventDialog"));
    // No event means create, an event without linkedUid means edit, and one with it means feed. In
    // feed mode the title, tag, all-day, start and end widgets are not built, so shared code has
    // to check for them before use.
    m_mode = !m_event ? Mode::create : m_event->linkedUid.isEmpty() ? Mode::edit : Mode::feed;
    // An existing event wins over initialDay, which matters only for a new event; with neither,
    // the draft starts at the current moment.
    m_start = m_event ? m_event->startAt : initialDay ? *initialDay : Clock::current();
    m_end = m_event ? m_event->endAt : std::nullopt;
    m_tag = m_event ? m_event->tag : EventTag::general;

    QVBoxLayout *col = content();
    col->setSpacing(12);
    setTitle(dialogTitle());
    titleLabel()->setObjectName(QStringLiteral("eventDialogTitle"));

    const bool booked = m_event && m_event->booked;
    if (m_mode != Mode::feed) {
        m_title = new QLineEdit(m_event ? m_event->title : QString());
        m_title->setObjectName(QStringLiteral("eventTitle"));
        m_title->setPlaceholderText(QStringLiteral("Event title"));
        m_title->setAccessibleName(QStringLiteral("Event title"));
        col->addWidget(m_title);
        auto *chips = new QHBoxLayout;
        chips->setSpacing(6);
        for (const TagInfo &t : kTags) {
            const QColor c = swatchColor(eventTagColor(t.tag));
            auto *chip = vChoiceChip(QString::fromLatin1(t.label), QString::fromLatin1(t.glyph), c);
            chip->setObjectName(QStringLiteral("tag") + QString::fromLatin1(t.label));
            chip->setColors(c, withAlphaF(c, 0.55 / 0.6));
            const EventTag tag = t.tag;
            connect(chip, &QAbstractButton::clicked, this, [this, tag] { setTag(tag); });
            m_tagChips << chip;
            chips->addWidget(chip);
        }
        chips->addStretch(1);
        col->addLayout(chips);
        auto *tiles = new QHBoxLayout;
        tiles->setSpacing(8);
        m_allDayTile = new SwitchTile(QStringLiteral("All-day"), m_event && m_event->allDay, Vexo::purple);
        m_bookedTile = new SwitchTile(QStringLiteral("Booked ✓"), booked, Vexo::ok);
        tiles->addWidget(m_allDayTile, 1);
        tiles->addWidget(m_bookedTile, 1);
        col->addLayout(tiles);
        m_startRow = new DateRow(QStringLiteral("today"), QStringLiteral("Starts"));
        m_startRow->setObjectName(QStringLiteral("eventStarts"));
        col->addWidget(m_startRow);
        auto *endLine = new QHBoxLayout;
        endLine->setSpacing(6);
        m_endRow = new DateRow(QStringLiteral("event"), QStringLiteral("Ends"));
        m_endRow->setObjectName(QStringLiteral("eventEnds"));
        m_clearEnd = new QPushButton(glyphIcon(QStringLiteral("close"), VColor::muted), QString());
        m_clearEnd->setObjectName(QStringLiteral("eventClearEnd"));
        m_clearEnd->setToolTip(QStringLiteral("Clear end date"));
        setButtonKind(m_clearEnd, ButtonKind::text);
        m_clearEnd->setAutoDefault(false);
        endLine->addWidget(m_endRow, 1);
        endLine->addWidget(m_clearEnd);
        col->addLayout(endLine);
        connect(m_allDayTile, &SwitchTile::toggled, this, [this] { refresh(); });
        connect(m_startRow, &QAbstractButton::clicked, this, [this] { runLogged(pickStart()); });
        connect(m_endRow, &QAbstractButton::clicked, this, [this] { runLogged(pickEnd()); });
        connect(m_clearEnd, &QPushButton::clicked, this, [this] { clearEnd(); });
    } else {
        const EventItem &e = *m_event;
        auto *box = new QFrame;
        box->setObjectName(QStringLiteral("feedHeader"));
        auto *bcol = new QVBoxLayout(box);
        bcol->setContentsMargins(12, 10, 12, 10);
        bcol->setSpacing(4);
        auto *line = new QHBoxLayout;
        line->setSpacing(8);
        line->addWidget(new VIcon(cal::tagGlyph(e.tag), 18, swatchColor(eventTagColor(e.tag))));
        auto *title = new QLabel(e.title);
        title->setObjectName(QStringLiteral("feedTitle"));
        title->setFont(vFont(14, QFont::Bold));
        // Ignoring the size hint lets the layout squeeze a long title, so it cannot widen the
        // dialog; the minimum width keeps a part of it visible.
        title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        title->setMinimumWidth(60);
        line->addWidget(title, 1);
        auto *badge = new QLabel(QStringLiteral("Google"));
        badge->setObjectName(QStringLiteral("gBadge"));
        badge->setFont(vFont(9, QFont::Bold));
        badge->setStyleSheet(QStringLiteral("color: #7EC0F0; background: rgba(78,167,231,41); border: 1px solid "
                                            "rgba(78,167,231,128); border-radius: 5px; padding: 1px 5px;"));
        line->addWidget(badge);
        bcol->addLayout(line);
        auto *sched = vLabel(feedSchedule(e), TextRole::muted);
        sched->setObjectName(QStringLiteral("feedSchedule"));
        bcol->addWidget(sched);
        if (!e.externalSource.isEmpty()) {
            auto *src = vLabel(e.externalSource, TextRole::faint);
            src->setObjectName(QStringLiteral("feedSource"));
            src->setFont(vFont(11));
            bcol->addWidget(src);
        }
        auto *ro = vLabel(QStringLiteral("Schedule is read-only (edit in Google). Add your tickets & booking below."),
                          TextRole::faint);
        ro->setFont(vFont(11));
        ro->setWordWrap(true);
        bcol->addWidget(ro);
        onTheme(box, [box] {
            box->setStyleSheet(QStringLiteral("#feedHeader { background: %1; border: 1px solid %2; border-radius: "
                                              "10px; }")
                                   .arg(cssColor(Vexo::bg2), cssColor(Vexo::line)));
        });
        col->addWidget(box);
        // Booked can be changed in every mode, so this branch builds the tile too; save() and the
        // code below rely on it being there.
        m_bookedTile = new SwitchTile(QStringLiteral("Booked ✓"), booked, Vexo::ok);
        col->addWidget(m_bookedTile);
    }

    m_location = new QLineEdit(m_event ? m_event->location : QString());
    m_location->setObjectName(QStringLiteral("eventLocation"));
    m_location->setPlaceholderText(QStringLiteral("Location / booking link (optional)"));
    m_location->setAccessibleName(QStringLiteral("Location / booking link (optional)"));
    col->addWidget(m_location);
    m_notes = new QPlainTextEdit(m_event ? m_event->notes : QString());
    m_notes->setObjectName(QStringLiteral("eventNotes"));
    m_notes->setPlaceholderText(QStringLiteral("Notes (optional)"));
    m_notes->setAccessibleName(QStringLiteral("Notes (optional)"));
    // Tab moves on to the next field instead of typing a tab into the notes.
    m_notes->setTabChangesFocus(true);
    // Room for two lines plus margins: at a line spacing of 17 px that is 2 * 17 + 18 = 52 px.
    m_notes->setFixedHeight(m_notes->fontMetrics().lineSpacing() * 2 + 18);
    col->addWidget(m_notes);
    m_tickets = new TicketsBlock(m_context, m_event ? m_event->tickets : QStringList());
    m_tickets->setObjectName(QStringLiteral("ticketsBlock"));
    col->addWidget(m_tickets);
    m_bookedTile->toggle()->setObjectName(QStringLiteral("bookedToggle"));
    // An event without an id has nothing stored to delete, so it gets no delete button. In feed
    // mode the button removes the record with the added details, which is why its label differs.
    if (m_mode != Mode::create && m_event->id)
        connect(addDeleteAction(m_mode == Mode::feed ? QStringLiteral("Remove added info") : QStringLiteral("Delete")),
                &QPushButton::clicked, this, [this] { runLogged(remove()); });
    addCancelAction();
    connect(addPrimaryAction(m_mode == Mode::create ? QStringLiteral("Add event") : QStringLiteral("Save")),
            &QPushButton::clicked, this, [this] { runLogged(save()); });
    // As tall as the content when the window allows; the content scrolls beyond that.
    fitContent();
    // Feed mode has no title field to focus.
    if (m_title)
        m_title->setFocus();
    // Comes last because it reads the tiles and fills the rows and chips built above; until then
    // the date rows are blank and no chip is selected.
    refresh();
}

QString EventDialog::dialogTitle() const
{
    switch (m_mode) {
    case Mode::feed:
        return QStringLiteral("Add tickets & booking");
    case Mode::edit:
        return QStringLiteral("Edit event");
    case Mode::create:
        break;
    }
    return QStringLiteral("New event");
}

// Replaces the default date and time pickers. It takes effect from the next pickStart() or
// pickEnd(); a picker already open is not affected.
void EventDialog::setPickers(DatePick date, TimePick time)
{
    m_pickDate = std::move(date);
    m_pickTime = std::move(time);
}

void EventDialog::setTag(EventTag t)
{
    m_tag = t;
    refresh();
}

void EventDialog::clearEnd()
{
    m_end.reset();
    refresh();
}

// Copies the drafts into the widgets and never the other way round, so every change to a draft has
// to be followed by a call. In feed mode the chip list is empty and the rows are null, and nothing
// happens.
void EventDialog::refresh()
{
    for (int i = 0; i < m_tagChips.size(); ++i)
        m_tagChips[i]->setSelected(kTags[i].tag == m_tag);
    if (m_startRow) {
        m_startRow->setValue(startText(m_start, m_allDayTile->isOn()));
        // The end is shown without a time, since pickEnd() takes its time from the start and the
        // user never chooses one.
        m_endRow->setValue(m_end ? cal::fmt(*m_end, QStringLiteral("ddd d MMM yyyy")) : QStringLiteral("Same day"));
        m_clearEnd->setVisible(m_end.has_value());
    }
}

// Asks for the day and then, unless the event is all-day, for the time. Cancelling the day changes
// nothing; cancelling only the time still applies the new day with the old time.
QCoro::Task<> EventDialog::pickStart()
{
    // The dialog can be closed while a picker is open. This pointer turns null then, and it is
    // checked after each co_await before a member is touched.
    QPointer<EventDialog> self(this);
    auto dateJob = m_pickDate(this, m_start.date(), kFirstDay, kLastDay);
    const std::optional<QDate> day = co_await dateJob;
    if (!self || !day)
        co_return;
    // Cuts the old time to whole minutes, so 18:42:37 becomes 18:42:00. An all-day event keeps it
    // too, and it shows again once the all-day tile is switched off.
    QTime time(m_start.time().hour(), m_start.time().minute());
    if (!m_allDayTile->isOn()) {
        auto timeJob = m_pickTime(this, time);
        const std::optional<QTime> picked = co_await timeJob;
        if (!self)
            co_return;
        if (picked)
            time = QTime(picked->hour(), picked->minute());
    }
    m_start = QDateTime(*day, time);
    // An end before the new start is dropped, not moved. With an end on the 12th at 09:00, a start
    // moved to the 13th clears it, and so does the 12th at 10:00; the 12th at 08:00 keeps it.
    if (m_end && *m_end < m_start)
        m_end.reset();
    refresh();
}

QCoro::Task<> EventDialog::pickEnd()
{
    QPointer<EventDialog> self(this);
    const QDate initial = (m_end ? *m_end : m_start).date();
    // The start day is the earliest choice, so an end on an earlier day cannot be picked.
    auto job = m_pickDate(this, initial, m_start.date(), kLastDay);
    const std::optional<QDate> day = co_await job;
    if (!self || !day)
        co_return;
    // The end takes over the hour and minute of the start. Later changes of the start time do not
    // carry over to it.
    m_end = QDateTime(*day, QTime(m_start.time().hour(), m_start.time().minute()));
    refresh();
}

// Builds a whole record from the widgets instead of changing m_event, which stays as it was
// loaded. Does nothing while another write is running, or when an editable title is blank after
// trimming.
QCoro::Task<> EventDialog::save()
{
    if (isBusy())
        co_return;
    EventItem rec;
    // The schedule, title and tag are copied from the loaded event, as this mode has no widgets
    // for them. linkedUid has to go along: without it the record would open in edit mode next
    // time.
    if (m_mode == Mode::feed) {
        const EventItem &e = *m_event;
        rec.id = e.id;
        rec.title = e.title;
        rec.tag = e.tag;
        rec.startAt = e.startAt;
        rec.endAt = e.endAt;
        rec.allDay = e.allDay;
        rec.linkedUid = e.linkedUid;
        rec.createdAt = Clock::current();
    } else {
        const QString title = m_title->text().trimmed();
        if (title.isEmpty())
            co_return;
        // Editing keeps the identity of the event: its id, creation time and link. A new event has
        // no id yet.
        if (m_mode == Mode::edit) {
            rec.id = m_event->id;
            rec.createdAt = m_event->createdAt;
            rec.linkedUid = m_event->linkedUid;
        } else {
            rec.createdAt = Clock::current();
        }
        rec.title = title;
        rec.tag = m_tag;
        rec.startAt = m_start;
        rec.endAt = m_end;
        rec.allDay = m_allDayTile->isOn();
    }
    rec.booked = m_bookedTile->isOn();
    rec.location = m_location->text().trimmed();
    rec.notes = m_notes->toPlainText().trimmed();
    rec.tickets = m_tickets->tickets();
    // Both the new record and the event as loaded are captured by value, so the write does not
    // depend on the dialog's members.
    auto saving = commit([rec, loaded = m_event] { return dropResult(ops::saveEvent(AppDb::instance(), rec, loaded)); },
                         QStringLiteral("Could not save the event"));
    co_await std::move(saving);
}

// Deletes the stored event and then offers an undo. After the co_await it uses only locals,
// because the dialog may no longer exist by then.
QCoro::Task<> EventDialog::remove()
{
    if (!m_event || !m_event->id)
        co_return;
    // The undo is shown on the widget that opened the dialog, since the dialog itself will be
    // gone; if that widget is gone as well, no undo is offered.
    QPointer<QWidget> ctx(m_context);
    const EventItem before = *m_event; // as it was before this dialog's unsaved edits
    auto removing = commit([id = *before.id] { return ops::deleteEvent(AppDb::instance(), id); },
                           QStringLiteral("Could not delete the event"));
    // A failed delete leaves the event in place, so there is nothing to undo.
    if (!co_await std::move(removing))
        co_return;
    if (ctx) {
        QPointer<QWidget> anchor(ctx);
        showUndo(ctx, before.title, [before, anchor] {
            // The event and the anchor are passed as parameters because a coroutine copies those
            // into its own frame. Captures would live in the lambda object, which is destroyed
            // before the restore has finished.
            auto task = [](EventItem b, QPointer<QWidget> a) -> QCoro::Task<> {
                // An error while restoring is caught here so that the user is told; by then the
                // dialog that would have shown it is closed.
                try {
                    co_await undoDelete(b);
                } catch (const std::exception &ex) {
                    // The undo may be clicked long after the delete, so the anchor is checked
                    // again.
                    if (a)
                        showSnack(a, QStringLiteral("Could not restore the event: ") + QString::fromUtf8(ex.what()));
                }
            };
            runLogged(task(before, anchor));
        });
    }
}

// Opens the dialog and completes when runModal() does. Without a context nothing opens. The caller
// gets no result, so it cannot tell from this call whether the event was saved, deleted or left
// alone.
QCoro::Task<> showEventDialog(QWidget *context, std::optional<EventItem> event, std::optional<QDateTime> initialDay)
{
    if (!context)
        co_return;
    // The window becomes the parent, while the context is passed separately for the tickets block
    // and the undo message.
    auto *dlg = new EventDialog(context, std::move(event), initialDay, context->window());
    auto job = runModal(dlg);
    co_await job;
}

} // namespace vexo
