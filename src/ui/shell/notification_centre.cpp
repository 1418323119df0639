/*
 * Builds the panel that lists alerts as clickable cards and moves it between the three pages of a
 * stacked widget. reload() shows the spinner page and starts load(), which awaits the alerts and
 * hands them to show(); that fills the list page or switches to the all-clear page. A generation
 * counter, raised by each reload, tells a late result from the current one. A clicked card emits
 * closeRequested and then alertChosen. The line about undelivered reminders follows
 * ReminderService by itself, apart from the loading.
 */
#include "ui/shell/notification_centre.h"

#include "services/error_log.h"
#include "services/reminder_service.h"
#include "ui/kit/clear_layout.h"
#include "ui/kit/glyph_button.h"
#include "ui/kit/icons.h"
#include "ui/kit/scroll_column.h"
#include "ui/kit/spinner.h"
#include "ui/shell/shell_bridges.h"
#include "ui/widgets/clamped_text.h"
#include "ui/widgets/row_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace vexo {

namespace {

class AlertCard : public QWidget {
public:
    AlertCard(const PortalAlert &a, QWidget *parent) : QWidget(parent), m_color(alertColor(a.color))
    {
        setObjectName(QStringLiteral("alertCard"));
        setCursor(Qt::PointingHandCursor);
        // Qt repaints a WA_Hover widget when the pointer enters or leaves; paintEvent relies on
        // that for its underMouse() fill.
        setAttribute(Qt::WA_Hover);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(11, 9, 11, 9);
        row->setSpacing(10);
        row->addWidget(new VIcon(a.icon, 17, m_color, this), 0, Qt::AlignTop);
        auto *col = new QVBoxLayout;
        col->setSpacing(2);
        auto *title = new QLabel(this);
        title->setFont(vFont(12.5, 600));
        title->setTextFormat(Qt::PlainText);
        // The title is cut once, to 290 pixels, and the font must be set first because the metrics
        // come from the label.
        title->setText(title->fontMetrics().elidedText(a.title, Qt::ElideRight, 290));
        col->addWidget(title);
        // Two lines at most, the second cut with an ellipsis.
        auto *sub = new ClampedLabel(a.subtitle, 2, this);
        sub->setObjectName(QStringLiteral("alertSubtitle"));
        sub->setFont(vFont(10.5));
        onTheme(sub, [sub, c = m_color] { sub->setColor(Vexo::color(c)); });
        col->addWidget(sub);
        row->addLayout(col, 1);
        row->addWidget(new VIcon(QStringLiteral("chevron_right_rounded"), 16, VColor::faint, this), 0,
                       Qt::AlignVCenter);
    }
    std::function<void()> onTap;

protected:
    // Accepting the press keeps it from passing to the parent, so the matching release is
    // delivered to this card.
    void mousePressEvent(QMouseEvent *e) override { e->accept(); }
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        // Dragging off the card before letting go cancels the click.
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && onTap)
            onTap();
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(withAlphaF(Vexo::color(m_color), 0.40), 1));
        p.setBrush(underMouse() ? Vexo::panel2 : Vexo::panel);
        // The half-pixel inset centres the one-pixel pen on the pixel grid: a card 100 wide is
        // outlined from 0.5 to 99.5, so the border stays sharp and unclipped.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    }

private:
    // Kept as a palette entry and resolved at each paint, so the border follows a theme switch.
    VColor m_color;
};

} // namespace

NotificationCentre::NotificationCentre(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("notificationCentre"));
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    auto *head = new QHBoxLayout;
    head->setContentsMargins(18, 16, 10, 6);
    head->setSpacing(9);
    head->addWidget(new VIcon(QStringLiteral("notifications_active_rounded"), 19, VColor::purpleHi, this));
    auto *title = new QLabel(QStringLiteral("What's up"), this);
    title->setFont(vFont(16, 700, true));
    head->addWidget(title, 1);
    auto *close = new GlyphButton(QStringLiteral("close_rounded"), 19, 6, 8, this);
    close->setObjectName(QStringLiteral("centreClose"));
    close->setToolTip(QStringLiteral("Close"));
    connect(close, &QAbstractButton::clicked, this, &NotificationCentre::closeRequested);
    head->addWidget(close);
    lay->addLayout(head);

    // Reminders that the desktop would not show are listed here instead; the line says why.
    m_undelivered = new QLabel(
        QStringLiteral("Desktop notifications aren't getting through, so due reminders are listed here."), this);
    m_undelivered->setObjectName(QStringLiteral("centreUndelivered"));
    m_undelivered->setWordWrap(true);
    m_undelivered->setFont(vFont(11));
    m_undelivered->setContentsMargins(18, 0, 18, 6);
    setTextRole(m_undelivered, TextRole::muted);
    lay->addWidget(m_undelivered);
    const ObservableInt &undelivered = ReminderService::instance().undelivered;
    // valueChanged reports only later changes, so the current value has to be applied here first.
    m_undelivered->setVisible(undelivered.value() != 0);
    connect(&undelivered, &ObservableInt::valueChanged, m_undelivered, [this](int v) { m_undelivered->setVisible(v); });

    // Pages are addressed by number elsewhere, so the order of adding matters: 0 is the spinner, 1
    // the all-clear text, 2 the scrolling list.
    m_body = new QStackedWidget(this);
    // A small turning arc in the middle while the list is on its way.
    m_spinner = new QWidget(m_body);
    auto *spinBox = new QVBoxLayout(m_spinner);
    spinBox->addWidget(new Spinner(22, m_spinner), 0, Qt::AlignCenter);
    m_body->addWidget(m_spinner);
    m_empty = new QLabel(QStringLiteral("All clear \u2014 nothing needs attention. \U0001F389"), m_body);
    m_empty->setObjectName(QStringLiteral("centreEmpty"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setWordWrap(true);
    m_empty->setFont(vFont(12.5));
    setTextRole(m_empty, TextRole::faint);
    m_body->addWidget(m_empty);
    m_listHost = new QWidget;
    m_list = new QVBoxLayout(m_listHost);
    m_list->setContentsMargins(12, 4, 12, 14);
    m_list->setSpacing(7);
    // The stretch stays the last item and pushes the cards to the top; show() inserts just before
    // it.
    m_list->addStretch(1);
    m_body->addWidget(kit::scrollArea(m_listHost, m_body));
    lay->addWidget(m_body, 1);
}

void NotificationCentre::reload()
{
    m_body->setCurrentIndex(0);
    // Raising the number first makes the result of any earlier load stale: after two quick
    // reloads, the result carrying 1 no longer equals 2 and is dropped.
    load(++m_generation);
}

QCoro::Task<> NotificationCentre::load(quint64 generation)
{
    // The panel may be destroyed during the await, so afterwards members are reached only through
    // this pointer.
    QPointer<NotificationCentre> self(this);
    try {
        auto job = AlertsService::instance().compute();
        const QList<PortalAlert> alerts = co_await std::move(job);
        if (self && self->m_generation == generation)
            self->show(alerts);
    } catch (const std::exception &e) {
        // the panel keeps its progress indicator until closed
        ErrorLog::instance().write(QStringLiteral("uncaught"), QString::fromUtf8(e.what()));
    }
}

void NotificationCentre::show(const QList<PortalAlert> &alerts)
{
    // Old cards are deleted once control returns to the event loop, not at once; clearing m_cards
    // straight away keeps cardCount() and card() to the new ones.
    for (QWidget *c : std::as_const(m_cards))
        c->deleteLater();
    m_cards.clear();
    kit::discardWidget(m_more);
    if (alerts.isEmpty()) {
        m_body->setCurrentIndex(1);
        return;
    }
    for (const PortalAlert &a : alerts.mid(0, kRowPage)) {
        auto *card = new AlertCard(a, m_listHost);
        // Copied because the lambda outlives the loop and the alert list that the reference points
        // into.
        const PortalSection s = a.section;
        card->onTap = [this, s] {
            Q_EMIT closeRequested();
            Q_EMIT alertChosen(s);
        };
        // With only the stretch in the layout count() is 1, so the first card goes in at 0, the
        // next at 1, and the stretch stays last.
        m_list->insertWidget(m_list->count() - 1, card);
        m_cards << card;
    }
    // The difference is zero or negative when the alerts fit on one page; a null result means
    // there is no line to add.
    m_more = moreRowsLine(alerts.size() - kRowPage, m_listHost);
    if (m_more)
        m_list->insertWidget(m_list->count() - 1, m_more, 0, Qt::AlignHCenter);
    m_body->setCurrentIndex(2);
}

int NotificationCentre::cardCount() const { return int(m_cards.size()); }
// QList::value answers null for an index outside the list, so callers need no range check first.
QWidget *NotificationCentre::card(int i) const { return m_cards.value(i); }
QString NotificationCentre::emptyText() const { return m_body->currentIndex() == 1 ? m_empty->text() : QString(); }

} // namespace vexo
