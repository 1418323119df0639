#include "ui/shell/fab_clearance.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QStyle>
#include <QVariant>

namespace vexo {

namespace {
const char *const kRoom = "vfabRoom";
// The theme's two paddings: 80 px and 150 px (the button 56 px high, 16 px or, in the narrow
// layout, 86 px above the bottom, and 8 px of air).
constexpr int kSmallRoom = 80;
} // namespace

FabClearance::FabClearance(QWidget *content, QWidget *fab, std::function<QWidget *()> shownView)
    : QObject(content), m_content(content), m_fab(fab), m_shownView(std::move(shownView))
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(0);
    connect(&m_timer, &QTimer::timeout, this, &FabClearance::apply);
    qApp->installEventFilter(this);
}

FabClearance::~FabClearance() { qApp->removeEventFilter(this); }

void FabClearance::schedule() { m_timer.start(); }

int FabClearance::roomOf(const QAbstractScrollArea *area) { return area->property(kRoom).toInt(); }

bool FabClearance::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type t = event->type();
    if ((t == QEvent::Show || t == QEvent::Hide || t == QEvent::Resize || t == QEvent::Move) &&
        watched->isWidgetType() && m_content && !m_timer.isActive()) {
        auto *w = static_cast<QWidget *>(watched);
        if ((w == m_fab || qobject_cast<QAbstractScrollArea *>(w)) && w->window() == m_content->window())
            schedule();
    }
    return false;
}

void FabClearance::apply()
{
    QWidget *view = m_shownView ? m_shownView() : nullptr;
    if (!m_content || !m_fab || !view)
        return;
    const bool fabShown = m_fab->isVisible();
    const QRect fab = m_fab->geometry();
    for (QAbstractScrollArea *area : view->findChildren<QAbstractScrollArea *>()) {
        // Drop-down lists and other windows of their own lie elsewhere.
        if (area->window() != m_content->window())
            continue;
        int room = 0;
        if (fabShown && area->isVisible()) {
            // The room lies inside the area, so its outer edge decides; a list inside an area
            // that got room stands above that room, clear of the button.
            const QRect r(area->mapTo(m_content, QPoint(0, 0)), area->size());
            if (r.left() <= fab.right() && r.right() >= fab.left() && r.bottom() >= fab.top())
                room = r.bottom() + 1 - fab.top() + 8 <= kSmallRoom ? 1 : 2;
        }
        if (roomOf(area) == room)
            continue;
        area->setProperty(kRoom, room);
        area->style()->unpolish(area);
        area->style()->polish(area);
        // The frame takes its new padding (and lays out its view again) on a style change.
        QEvent changed(QEvent::StyleChange);
        QCoreApplication::sendEvent(area, &changed);
    }
}

} // namespace vexo
