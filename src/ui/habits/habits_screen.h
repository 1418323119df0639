// The habits section: the add field, one card per habit with its strip of recent days and its
// streak, the edit dialog, and delete with a five-second Undo that brings the kept days back.
#pragma once

#include "core/iso_time.h"
#include "ui/habits/habits_data.h"

#include <QColor>
#include <QWidget>

class QLabel;
class QLineEdit;
class QStackedWidget;

namespace vexo {

class HabitListView;
class ScreenBinding;

class HabitsScreen : public QWidget {
    Q_OBJECT
public:
    explicit HabitsScreen(QWidget *parent = nullptr);

    void apply(HabitsSnapshotPtr snapshot);
    HabitsSnapshotPtr snapshot() const { return m_snapshot; }
    ScreenBinding *binding() const { return m_binding; }
    HabitListView *list() const { return m_list; }
    QStackedWidget *body() const { return m_body; }
    int applied() const { return m_applied; }

    QCoro::Task<> addHabit();
    QCoro::Task<> toggleDay(qint64 habitId, QString dayKey);
    QCoro::Task<> editHabit(qint64 habitId);
    QCoro::Task<> removeHabit(qint64 habitId);

Q_SIGNALS:
    void snapshotApplied();

protected:
    void resizeEvent(QResizeEvent *) override;

private:
    void relayoutForWidth();
    void failed(const QString &what, const std::exception &e);

    ScreenBinding *m_binding;
    HabitsSnapshotPtr m_snapshot;
    QLabel *m_count;
    QColor m_countColor; // the count's colour on show
    QLineEdit *m_add;
    QStackedWidget *m_body;
    QLabel *m_status; // loading, failed
    QLabel *m_empty;
    HabitListView *m_list;
    int m_applied = 0;
};

} // namespace vexo
