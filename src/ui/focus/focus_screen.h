// The focus section: the timer card beside today's and this week's focused time, the week's
// groups and the recent sessions, with "Log time" and the blocking profiles manager.
#pragma once

#include "ui/focus/focus_data.h"
#include "ui/live_reload.h"

#include <QWidget>

class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace vexo {

class FocusStats;
class FocusTimerCard;

class FocusScreen : public QWidget {
    Q_OBJECT
public:
    explicit FocusScreen(QWidget *parent = nullptr, FocusService *service = nullptr);

    void apply(FocusSnapshotPtr snapshot);
    QCoro::Task<> finish();
    QCoro::Task<> logManually();
    QCoro::Task<> manageProfiles();

    FocusSnapshotPtr snapshot() const { return m_snap; }
    int applied() const { return m_applied; }
    LiveReload *live() const { return m_live; }
    FocusTimerCard *timerCard() const { return m_timer; }
    FocusStats *stats() const { return m_stats; }
    QPushButton *logButton() const { return m_log; }

Q_SIGNALS:
    void snapshotApplied();

protected:
    void resizeEvent(QResizeEvent *) override;

private:
    QCoro::Task<> load(LiveReload::Ticket ticket);
    void relayout();

    FocusService &m_service;
    LiveReload *m_live;
    FocusSnapshotPtr m_snap;
    int m_applied = 0;
    bool m_narrow = false;
    QWidget *m_header;
    QPushButton *m_log;
    QLabel *m_status;
    FocusTimerCard *m_timer;
    FocusStats *m_stats;
    QScrollArea *m_leftScroll;
    QScrollArea *m_rightScroll;
    QVBoxLayout *m_leftCol;
    QVBoxLayout *m_rightCol;
};

} // namespace vexo
