/*
 * Builds the pop-up for one calendar day and paints its two kinds of rows. The constructor reads
 * the state once and keeps no reference to it, so the panel goes on showing the day as it was when
 * opened. A click on an event row or on the add button first records the choice in a member and
 * then accepts, which lets the caller read the choice once the panel has closed. Portal rows are
 * only painted and answer no click.
 */
#include "ui/events/day_panel.h"

#include "ui/events/event_paint.h"
#include "ui/kit/icons.h"
#include "ui/kit/scroll_column.h"
#include "ui/widgets/role_label.h"
#include "ui/widgets/row_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QTextLayout>
#include <QVBoxLayout>

namespace vexo {

using namespace cal;

DayEventLine::DayEventLine(const EventItem &e, QWidget *parent) : QAbstractButton(parent), m_event(e)
{
    setObjectName(QStringLiteral("dayEventLine"));
    setCursor(Qt::PointingHandCursor);
    // The title is only painted, so the accessible name is what lets a screen reader announce the
    // row.
    setAccessibleName(e.title);
    setMinimumHeight(44);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// All content is placed by hand: 34 px on the left belong to the glyph and 30 px on the right to
// the status mark. In a row 480 px wide the title starts at x 34 and gets 450 - 34 = 416 px before
// it is elided.
void DayEventLine::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (underMouse()) {
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 8, 8);
        p.fillPath(path, withAlphaF(Vexo::purpleHi, 0.08));
    }
    const QColor c = swatchColor(eventColor(m_event));
    paint::glyph(&p, QRect(6, 0, 20, height()), m_event.external ? QStringLiteral("event") : tagGlyph(m_event.tag), c,
                 18);
    const int x = 34, right = width() - 30;
    p.setFont(paint::font(13));
    p.setPen(Vexo::text);
    p.drawText(QRect(x, 4, right - x, 20), Qt::AlignLeft | Qt::AlignVCenter,
               p.fontMetrics().elidedText(m_event.title, Qt::ElideRight, right - x));
    p.setFont(paint::font(10.5));
    p.setPen(Vexo::faint);
    p.drawText(QRect(x, 24, right - x, 16), Qt::AlignLeft | Qt::AlignVCenter,
               m_event.allDay ? QStringLiteral("All day") : fmt(m_event.startAt, QStringLiteral("HH:mm")));
    if (m_event.booked)
        paint::glyph(&p, QRect(width() - 26, 0, 20, height()), QStringLiteral("check_circle"), Vexo::ok, 18);
    else
        paint::glyph(&p, QRect(width() - 26, 0, 20, height()), QStringLiteral("chevron_right"), Vexo::faint, 18);
}

DayPortalLine::DayPortalLine(const PortalItem &item, QWidget *parent) : QWidget(parent), m_item(item)
{
    setObjectName(QStringLiteral("dayPortalLine"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

// Mirrors the geometry of paintEvent() and must change with it: same font, same 34 px indent, at
// most two lines, 16 px more for a time. With a line spacing of 17 px, a long title with a time
// needs 8 + 34 + 16 + 6 = 64 px. An empty title still counts as one line.
int DayPortalLine::heightForWidth(int w) const
{
    const QFontMetrics fm(paint::font(12.5));
    const int textW = std::max(40, w - 34);
    const QRect br = fm.boundingRect(QRect(0, 0, textW, 1000), Qt::TextWordWrap, m_item.title);
    const int lines = std::min(2, std::max(1, br.height() / fm.lineSpacing()));
    return 8 + lines * fm.lineSpacing() + (m_item.time.isEmpty() ? 0 : 16) + 6;
}

// The row may not have its real width yet, so the hint measures at no less than 300 px.
QSize DayPortalLine::sizeHint() const { return {300, heightForWidth(std::max(300, width()))}; }

void DayPortalLine::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paint::glyph(&p, QRect(6, 6, 20, 20), m_item.icon, swatchColor(m_item.color), 17);
    const QFont &f = paint::font(12.5);
    p.setFont(f);
    p.setPen(Vexo::text);
    const QFontMetrics fm(f);
    const int textW = width() - 34;
    // Up to two lines, the second cut with an ellipsis.
    QTextLayout layout(m_item.title, f);
    layout.beginLayout();
    QStringList lines;
    int start = 0;
    // `start` ends on the first character of the last line taken. A title that fits on one line
    // makes the second createLine() invalid, which ends the loop.
    for (int n = 0; n < 2; ++n) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(textW);
        start = line.textStart();
        lines << m_item.title.mid(start, line.textLength());
    }
    layout.endLayout();
    // The second line is cut again from all the text after `start`, not just its own words: only
    // then does elidedText() see the overflow and add the ellipsis. A rest that fits comes back
    // unchanged.
    if (lines.size() == 2)
        lines[1] = fm.elidedText(m_item.title.mid(start), Qt::ElideRight, textW);
    int y = 6;
    for (const QString &l : lines) {
        p.drawText(QRect(34, y, textW, fm.lineSpacing()), Qt::AlignLeft | Qt::AlignVCenter, l.trimmed());
        y += fm.lineSpacing();
    }
    // y already stands below the last title line, so the time follows a one-line title without a
    // gap.
    if (!m_item.time.isEmpty()) {
        p.setFont(paint::font(10.5));
        p.setPen(Vexo::faint);
        p.drawText(QRect(34, y, textW, 16), Qt::AlignLeft | Qt::AlignVCenter, m_item.time);
    }
}

DayPanel::DayPanel(const EventsState &state, const QDate &day, QWidget *parent) : VexoModal(parent), m_day(day)
{
    setObjectName(QStringLiteral("dayPanel"));
    setCardWidth(520);
    setCardMaxHeight(460);
    setVerticalAlignment(1);
    auto *col = new QVBoxLayout(card());
    col->setContentsMargins(20, 16, 20, 14);
    col->setSpacing(10);
    auto *titleRow = new QHBoxLayout;
    auto *title = vLabel(fmtDate(day, QStringLiteral("dddd d MMMM")), TextRole::body);
    title->setObjectName(QStringLiteral("dayTitle"));
    title->setFont(vFont(15, QFont::Bold));
    titleRow->addWidget(title);
    const QString mood = state.moodFor(day); // shown whether or not the overlay is on
    if (!mood.isEmpty()) {
        m_mood = new QLabel(mood);
        m_mood->setObjectName(QStringLiteral("dayMood"));
        m_mood->setFont(vFont(18));
        titleRow->addWidget(m_mood);
    }
    titleRow->addStretch(1);
    col->addLayout(titleRow);

    const auto events = state.forDayRefs(day);
    const QList<PortalItem> none;
    // With the overlay off the list is empty, so neither portal rows nor their count appear, and a
    // day without events shows the empty text.
    const QList<PortalItem> &items = state.showPortal ? state.portalFor(day) : none;
    if (!events.isEmpty() || !items.isEmpty()) {
        QScrollArea *scroll = kit::scrollArea();
        auto *body = new QWidget;
        body->setObjectName(QStringLiteral("dayList"));
        auto *list = new QVBoxLayout(body);
        list->setContentsMargins(0, 0, 0, 0);
        list->setSpacing(2);
        // A bounded page of each; a busy day's rest is counted.
        for (const EventItem *e : events.mid(0, kRowPage)) {
            auto *line = new DayEventLine(*e);
            // The handler owns a copy because `e` points to an event this panel does not own.
            const EventItem copy = *e;
            connect(line, &QAbstractButton::clicked, this, [this, copy] {
                m_chosen = copy;
                accept();
            });
            list->addWidget(line);
        }
        // The difference may be zero or negative on a quiet day; a null label then adds no row.
        if (QLabel *more = moreRowsLine(events.size() - kRowPage))
            list->addWidget(more);
        for (const PortalItem &it : items.mid(0, kRowPage))
            list->addWidget(new DayPortalLine(it));
        if (QLabel *more = moreRowsLine(items.size() - kRowPage))
            list->addWidget(more);
        // Takes up the spare height, so a short list stays at the top instead of spreading out.
        list->addStretch(1);
        scroll->setWidget(body);
        col->addWidget(scroll, 1);
    } else {
        QLabel *empty = vLabel(QStringLiteral("Nothing on this day yet."), TextRole::faint);
        empty->setObjectName(QStringLiteral("dayEmpty"));
        empty->setFont(vFont(12.5));
        col->addWidget(empty);
    }
    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    m_add = new QPushButton(glyphIcon(QStringLiteral("add"), QColor(Qt::white)), QStringLiteral("Add event"));
    m_add->setObjectName(QStringLiteral("dayAdd"));
    m_add->setAutoDefault(false);
    actions->addWidget(m_add);
    col->addLayout(actions);
    connect(m_add, &QPushButton::clicked, this, [this] {
        m_addChosen = true;
        accept();
    });
}

// Finds the rows among the child widgets, so events beyond the first kRowPage are not included.
QList<DayEventLine *> DayPanel::eventLines() const { return findChildren<DayEventLine *>(); }

} // namespace vexo
