// The reminder editor: a new reminder (optionally inside a project) or an existing one to
// re-title, re-time, repeat or delete. Nothing is written before Save or Delete.
#pragma once

#include "core/records/reminders.h"
#include "ui/editors/editor_frame.h"
#include "ui/reminders/reminder_text.h"

#include <QList>
#include <optional>
#include <qcoro/qcorotask.h>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vexo {

class VFilterChip;

class ReminderDialog : public EditorFrame {
    Q_OBJECT
public:
    ReminderDialog(std::optional<Reminder> reminder, std::optional<qint64> projectId, QWidget *parent = nullptr);

    bool editing() const { return m_reminder.has_value(); }
    QDateTime moment() const { return m_moment; }
    RepeatRule rule() const { return m_rule; }
    qint64 interval() const { return m_interval; }
    RepeatUnit unit() const { return m_unit; }

    void setMoment(const QDateTime &moment);
    void setRule(RepeatRule rule);
    void applyPreset(ReminderPreset preset);

    // The main button: nothing happens for a blank title. A failed write keeps the dialog open
    // with its message.
    QCoro::Task<> save();
    QCoro::Task<> remove();
    // "Change": the date picker, then the time picker; a cancel at either step changes nothing.
    QCoro::Task<> changeMoment();

    QLineEdit *titleField() const { return m_title; }
    const QList<VFilterChip *> &presetChips() const { return m_presets; }
    const QList<VFilterChip *> &ruleChips() const { return m_rules; }

private:
    std::optional<Reminder> m_reminder;
    std::optional<qint64> m_projectId;
    QDateTime m_moment;
    std::optional<WallTime> m_pickedWall; // the date and time last picked
    RepeatRule m_rule = RepeatRule::none;
    qint64 m_interval = 1;
    RepeatUnit m_unit = RepeatUnit::days;

    QLineEdit *m_title;
    QLabel *m_momentLabel;
    QWidget *m_customRow;
    QLineEdit *m_intervalField;
    QComboBox *m_unitBox;
    QList<VFilterChip *> m_presets;
    QList<VFilterChip *> m_rules;
};

// Opens the editor over `parent` and completes when it closes. With a reminder it edits that
// one; without, it makes a new reminder in `projectId` (none: a general reminder).
QCoro::Task<> showReminderDialog(QWidget *parent, std::optional<Reminder> reminder = std::nullopt,
                                 std::optional<qint64> projectId = std::nullopt);

} // namespace vexo
