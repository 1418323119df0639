/*
 * Turns store changes into loads of a view. Changes add their table names to one list and mark the
 * view stale, and a zero timer then starts a single load for all of them. While the view is hidden
 * only the marks are kept; its Show event starts the timer.
 */
#include "ui/kit/live_reload.h"

#include "core/app_db.h"
#include "core/store_changes.h"

#include <QEvent>
#include <QWidget>

namespace vexo {

LiveReload::LiveReload(QWidget *view, Loader loader) : QObject(view), m_view(view), m_loader(std::move(loader))
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(0);
    connect(&m_timer, &QTimer::timeout, this, &LiveReload::fire);
    connect(&AppDb::instance().changed, &ObservableInt::valueChanged, this, &LiveReload::onStoreChanged);
    view->installEventFilter(this);
    if (view->isVisible())
        request();
}

bool LiveReload::Ticket::touches(const QStringList &tables) const { return m_full || touchesTables(m_touched, tables); }

void LiveReload::follow(ObservableInt &counter, QStringList asTables)
{
    connect(&counter, &ObservableInt::valueChanged, this, [this, asTables] { noteTouched(asTables); });
}

void LiveReload::watch(QStringList tables) { m_watch = std::move(tables); }

void LiveReload::onStoreChanged() { noteTouched(lastTouchedTables()); }

void LiveReload::noteTouched(const QStringList &touched)
{
    if (!m_watch.isEmpty() && !touchesTables(touched, m_watch))
        return;
    // Writes to "a" and then to "a" and "b" before the timer fires leave one load with both names.
    if (touched.isEmpty())
        m_full = true;
    else
        for (const QString &t : touched)
            if (!m_touched.contains(t))
                m_touched << t;
    request();
}

void LiveReload::request()
{
    m_stale = true;
    if (m_view->isVisible())
        m_timer.start();
}

void LiveReload::requestFull()
{
    m_full = true;
    request();
}

void LiveReload::reloadNow()
{
    m_full = true;
    startLoad();
}

void LiveReload::startLoad()
{
    // What was collected is handed over and cleared before the loader runs, so a write made during
    // the load counts for the next one. Raising the number first outdates older tickets.
    m_timer.stop();
    m_stale = false;
    ++m_generation;
    ++m_loads;
    Ticket ticket(this, m_generation, m_full, std::exchange(m_touched, {}));
    m_full = false;
    if (m_loader)
        m_loader(std::move(ticket));
}

// Returning early leaves m_stale set, so the next Show event starts the timer again.
void LiveReload::fire()
{
    // The view may have been hidden between the request and this turn.
    if (!m_view->isVisible())
        return;
    startLoad();
}

bool LiveReload::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view && event->type() == QEvent::Show && m_stale)
        m_timer.start();
    return QObject::eventFilter(watched, event);
}

} // namespace vexo
