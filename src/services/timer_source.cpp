#include "services/timer_source.h"

#include <QTimer>

namespace vexo {

namespace {

class QtServiceTimer : public ServiceTimer {
public:
    QtServiceTimer(std::function<void()> fire, bool repeating)
    {
        m_timer.setSingleShot(!repeating);
        m_timer.setTimerType(Qt::CoarseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, [fire = std::move(fire)] { fire(); });
    }
    void start(std::chrono::milliseconds interval) override { m_timer.start(interval); }
    void stop() override { m_timer.stop(); }
    bool isActive() const override { return m_timer.isActive(); }

private:
    QTimer m_timer;
};

class QtTimerSource : public TimerSource {
public:
    std::unique_ptr<ServiceTimer> make(std::function<void()> fire, bool repeating) override
    {
        return std::make_unique<QtServiceTimer>(std::move(fire), repeating);
    }
};

std::shared_ptr<TimerSource> &current()
{
    static std::shared_ptr<TimerSource> source = std::make_shared<QtTimerSource>();
    return source;
}

} // namespace

TimerSource &TimerSource::instance() { return *current(); }

void TimerSource::set(std::shared_ptr<TimerSource> source)
{
    current() = source ? std::move(source) : std::make_shared<QtTimerSource>();
}

} // namespace vexo
