// Tells the interface when the local day changes, so that a screen showing "today" is right in
// the morning when its window was left open overnight. A timer is armed for the next local
// midnight by the process clock; as a backstop for a machine that slept or a clock set by hand,
// it looks again at least once a minute.
#pragma once

#include <QDate>
#include <QObject>
#include <QTimer>

namespace vexo {

class DayWatch : public QObject {
    Q_OBJECT
public:
    static DayWatch &instance();
    QDate today() const { return m_day; }
    // Looks at the clock now: a new day since the last look is announced (the timer calls it).
    void check();

    static constexpr int kBackstopMs = 60000;

Q_SIGNALS:
    void dayChanged(QDate today);

private:
    DayWatch();
    void arm();

    QDate m_day;
    QTimer m_timer;
};

} // namespace vexo
