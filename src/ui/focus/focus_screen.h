// The focus section: the timer card beside today's and this week's focused time, the week's
// groups and the recent sessions, with "Log time" and the blocking profiles manager.
#pragma once

#include "ui/focus/focus_data.h"

#include <QWidget>

class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace vexo {

class ScreenBinding;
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
    ScreenBinding *binding() const { return m_binding; }
    QPushButton *logButton() const { return m_log; }

Q_SIGNALS:
    void snapshotApplied();

protected:
    void resizeEvent(QResizeEvent *) override;

private:
    void relayout();

    FocusService &m_service;
    ScreenBinding *m_binding = nullptr;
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
