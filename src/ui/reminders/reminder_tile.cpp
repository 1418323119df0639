/*
 * Draws one reminder as a framed row and lets the user finish, skip or open it. The constructor
 * builds the whole row from its own copy of the reminder; afterwards only the title text is
 * recalculated, when the width changes. The action button saves a changed copy and leaves the
 * tile's own reminder as it was, so new values appear when the list builds a new tile. A left
 * click elsewhere on the frame opens the editor.
 */
#include "ui/reminders/reminder_tile.h"

#include "core/app_db.h"
#include "core/clock.h"
#include "core/ops/reminder_ops.h"
#include "services/error_log.h"
#include "ui/kit/framed_box.h"
#include "ui/kit/icons.h"
#include "ui/kit/shaped_label.h"
#include "ui/reminders/reminder_dialog.h"
#include "ui/reminders/reminder_text.h"
#include "ui/widgets/icon_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTextLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace vexo {

namespace {

// Empty strip under the frame, which separates stacked tiles. The layout's bottom margin adds it,
// while painting and the click test take it off the tile's height; all three must use the same
// value or content, frame and click area drift apart.
constexpr int kGapBelow = 7;

// One line each: shaped once, not on every repaint of the list the tile stands in.
QLabel *coloured(const QString &text, const QColor &c, double px, int weight = QFont::Normal)
{
    auto *l = new ShapedLabel(text);
    l->setFont(vFont(px, weight));
    l->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(c)));
    return l;
}

} // namespace

QString elideToLines(const QString &text, const QFont &font, int width, int lines)
{
    // With no width there is nothing to break lines against, so the text comes back whole.
    if (width <= 0)
        return text;
    QTextLayout layout(text, font);
    layout.beginLayout();
    QString out;
    for (int i = 0; i < lines; ++i) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        const QString part = text.mid(line.textStart(), line.textLength());
        // On the last line allowed, with text still left over, everything from that line's start
        // goes to the elider, not just the part that fitted; otherwise there would be nothing to
        // cut and no ellipsis. With two lines allowed and text enough for three, line one is kept
        // as it is and the rest is shortened to one width.
        if (i == lines - 1 && line.textStart() + line.textLength() < text.size()) {
            out += QFontMetrics(font).elidedText(text.mid(line.textStart()).simplified(), Qt::ElideRight, width);
            break;
        }
        out += part;
    }
    layout.endLayout();
    return out;
}

ReminderTile::ReminderTile(Reminder reminder, QString label, QColor labelColor, QWidget *parent)
    : QWidget(parent), m_reminder(std::move(reminder))
{
    setCursor(Qt::PointingHandCursor);
    const QColor state = stateColor();
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 8, 10 + kGapBelow);
    row->setSpacing(10);

    auto *bell = new VIcon(m_reminder.notifiedAt ? QStringLiteral("notifications_active_rounded")
                                                 : QStringLiteral("notifications_none_rounded"),
                           20, state);
    row->addWidget(bell, 0, Qt::AlignTop);

    auto *col = new QVBoxLayout;
    col->setSpacing(3);
    // The label gets no text yet: elideTitle() fills it at the end of the constructor. The tooltip
    // carries the full title, since the visible one may be cut.
    m_title = new QLabel;
    m_title->setFont(vFont(13.5, QFont::DemiBold));
    m_title->setWordWrap(true);
    m_title->setToolTip(m_reminder.title);
    m_title->setMinimumWidth(60);
    col->addWidget(m_title);
    col->addWidget(coloured(tileMomentText(m_reminder.remindAt), state, 11.5));
    if (m_reminder.repeat != RepeatRule::none) {
        auto *rep = new QHBoxLayout;
        rep->setSpacing(4);
        rep->addWidget(new VIcon(QStringLiteral("repeat_rounded"), 13, VColor::purpleHi));
        rep->addWidget(coloured(m_reminder.repeatLabel(), Vexo::purpleHi, 11));
        rep->addStretch(1);
        col->addLayout(rep);
    }
    // Without a label there is no pill, and labelColor is not used.
    if (!label.isEmpty()) {
        auto *pill = new QLabel(label);
        pill->setFont(vFont(10.5, QFont::DemiBold));
        pill->setStyleSheet(
            QStringLiteral("color: %1; background: %2; border: 1px solid %3; border-radius: 8px; padding: 1px 7px;")
                .arg(cssColor(labelColor), cssColor(withAlphaF(labelColor, 0.14)),
                     cssColor(withAlphaF(labelColor, 0.45))));
        auto *pillRow = new QHBoxLayout;
        pillRow->addWidget(pill);
        pillRow->addStretch(1);
        col->addLayout(pillRow);
    }
    row->addLayout(col, 1);

    m_rel = coloured(relText(), state, 12, QFont::Bold);
    row->addWidget(m_rel, 0, Qt::AlignVCenter);

    const bool once = m_reminder.repeat == RepeatRule::none;
    m_action = vIconButton(once ? QStringLiteral("check_rounded") : QStringLiteral("skip_next_rounded"), 19,
                           once ? QStringLiteral("Dismiss") : QStringLiteral("Skip to next"));
    m_action->setObjectName(QStringLiteral("reminderAction"));
    connect(m_action, &QToolButton::clicked, this, [this] { runLogged(act()); });
    row->addWidget(m_action, 0, Qt::AlignVCenter);
    elideTitle();
}

QColor ReminderTile::stateColor() const
{
    // Overdue is tested first, so a reminder that was already raised and is now late shows the
    // error colour, not the warning one.
    if (m_reminder.overdue())
        return Vexo::err;
    return m_reminder.notifiedAt ? Vexo::warn : Vexo::purpleHi;
}

QString ReminderTile::relText() const { return relativeLabel(m_reminder.remindAt, Clock::current()); }

QCoro::Task<> ReminderTile::act()
{
    // The change is made on a copy because the save takes both the new and the old reminder;
    // altering m_reminder directly would lose the old one.
    Reminder r = m_reminder;
    if (r.repeat == RepeatRule::none)
        r.done = true;
    else
        r.advance();
    co_await ops::saveReminder(AppDb::instance(), r, m_reminder);
}

void ReminderTile::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintFramedBox(p, rect().adjusted(0, 0, 0, -kGapBelow), 11, Vexo::panel,
                   m_reminder.overdue() ? withAlphaF(Vexo::err, 0.5) : withAlphaF(Vexo::line, 0.65));
}

void ReminderTile::mouseReleaseEvent(QMouseEvent *e)
{
    // A release in the strip below the frame does not count as a click on the tile.
    if (e->button() == Qt::LeftButton && rect().adjusted(0, 0, 0, -kGapBelow).contains(e->position().toPoint()))
        showReminderDialog(window(), m_reminder);
    QWidget::mouseReleaseEvent(e);
}

void ReminderTile::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    elideTitle();
}

void ReminderTile::elideTitle()
{
    // The 260 stands in while the label has no width; a later resize cuts the title again. The cut
    // starts from the stored title, not from the label's text, so a tile that grows wider gets its
    // words back.
    const int w = m_title->width() > 0 ? m_title->width() : 260;
    m_title->setText(elideToLines(m_reminder.title, m_title->font(), w, 2));
}

} // namespace vexo
