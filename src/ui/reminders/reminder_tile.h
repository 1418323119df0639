// One reminder as a compact row: bell, title, time, repeat rule, an optional project pill, the
// relative time and a quick action (dismiss a one-off reminder, skip a repeating one). Tapping
// the row opens the editor. It holds no state: lists rebuild their tiles when the store changes.
#pragma once

#include "core/records/reminders.h"

#include <QColor>
#include <QWidget>
#include <qcoro/qcorotask.h>

class QLabel;
class QToolButton;

namespace vexo {

class ReminderTile : public QWidget {
    Q_OBJECT
public:
    explicit ReminderTile(Reminder reminder, QString label = {}, QColor labelColor = {}, QWidget *parent = nullptr);

    const Reminder &reminder() const { return m_reminder; }
    // err when overdue, purpleHi before it was raised, warn once raised.
    QColor stateColor() const;
    QString relText() const;

    // The action icon: a one-off reminder is marked done, a repeating one skips to its next
    // moment; then it is saved.
    QCoro::Task<> act();

protected:
    void paintEvent(QPaintEvent *) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    void elideTitle();

    Reminder m_reminder;
    QLabel *m_title;
    QLabel *m_rel;
    QToolButton *m_action;
};

// At most `lines` lines of `text` at `width`, the last one cut with an ellipsis when it runs over.
QString elideToLines(const QString &text, const QFont &font, int width, int lines);

} // namespace vexo
