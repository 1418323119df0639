/*
 * Folds change signals and show events into loader calls by way of one single-shot timer with
 * interval 0. A request marks the view stale and starts the timer if the view is visible;
 * otherwise the mark waits for the Show event. The timer ends in reloadNow, which numbers the
 * load.
 */
#include "ui/live_reload.h"

#include "core/app_db.h"

#include <QEvent>
#include <QWidget>

namespace vexo {

LiveReload::LiveReload(QWidget *view, Loader loader) : QObject(view), m_view(view), m_loader(std::move(loader))
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(0);
    connect(&m_timer, &QTimer::timeout, this, &LiveReload::fire);
    follow(AppDb::instance().changed);
    view->installEventFilter(this);
    if (view->isVisible())
        request();
}

void LiveReload::follow(ObservableInt &counter)
{
    connect(&counter, &ObservableInt::valueChanged, this, &LiveReload::request);
}

void LiveReload::request()
{
    m_stale = true;
    if (m_view->isVisible())
        m_timer.start();
}

void LiveReload::reloadNow()
{
    m_timer.stop();
    m_stale = false;
    // Advanced before the loader runs, so tickets of earlier loads are out of date by then.
    ++m_generation;
    ++m_loads;
    m_loader(Ticket(this, m_generation));
}

void LiveReload::fire()
{
    // The view may have been hidden between the request and this turn.
    if (!m_view->isVisible())
        return;
    reloadNow();
}

bool LiveReload::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view && event->type() == QEvent::Show && m_stale)
        m_timer.start();
    return QObject::eventFilter(watched, event);
}

} // namespace vexo
