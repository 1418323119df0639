#include "ui/kit/screen_binding.h"

#include "core/start_heap.h"
#include "ui/kit/day_watch.h"

#include <QWidget>

namespace vexo {

ScreenBinding::ScreenBinding(QWidget *screen, const QStringList &reads, bool showsToday, States states)
    : QObject(screen), m_states(std::move(states))
{
    setObjectName(QStringLiteral("screenBinding"));
    m_live = new LiveReload(screen, {});
    m_live->watch(reads);
    if (showsToday) {
        DayWatch &day = DayWatch::instance();
        day.check(); // armed by the clock in force now
        connect(&day, &DayWatch::dayChanged, m_live, &LiveReload::requestFull);
    }
    if (m_states.show && !m_states.loading.isEmpty())
        m_states.show(m_states.loading);
}

void ScreenBinding::reloadNow()
{
    m_forced = true;
    m_live->reloadNow(); // starts the load before it returns
    m_forced = false;
}

void ScreenBinding::setStarter(LiveReload::Loader start) { m_live->setLoader(std::move(start)); }

bool ScreenBinding::ended(const LiveReload::Ticket &t)
{
    --m_running;
    return t.current();
}

void ScreenBinding::failed(const QString &error)
{
    m_failure = error;
    if (m_shown) {
        // What is shown stays; the next write or visit tries again.
        ErrorLog::instance().write(QStringLiteral("load"), m_states.failed + QStringLiteral(": ") + error);
    } else if (m_states.show) {
        m_states.show(m_states.failed + QStringLiteral(": ") + error);
    }
    Q_EMIT loadFinished();
}

void ScreenBinding::shownNow()
{
    if (m_shown)
        releaseFreeHeap(); // the snapshot it replaced is gone
    m_shown = true;
    ++m_applied;
    m_failure.clear();
    Q_EMIT loadFinished();
}

} // namespace vexo
