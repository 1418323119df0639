/*
 * Builds the editor for one reminder, new or existing, and writes or deletes it through the
 * frame's commit calls. The form's values live in members that the controls update as the user
 * works, apart from the title, which save reads from its field. Presets and the date and time
 * pickers both end in setMoment, and the rule chips end in setRule. The pickers, the save and the
 * delete are coroutines started from button clicks, so the dialog can go away while one is
 * waiting.
 */
#include "ui/reminders/reminder_dialog.h"

#include "core/app_db.h"
#include "core/clock.h"
#include "core/iso_time.h"
#include "core/ops/reminder_ops.h"
#include "services/error_log.h"
#include "ui/editors/pickers.h"
#include "ui/kit/icons.h"
#include "ui/kit/theme.h"
#include "ui/widgets/filter_chip.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/role_label.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace vexo {

namespace {

// The order of the chips on screen, and the key to them: m_rules is filled in this order, and
// setRule matches chip i with kRules[i].
const QList<RepeatRule> kRules{RepeatRule::none,   RepeatRule::daily,   RepeatRule::weekdays,
                               RepeatRule::weekly, RepeatRule::monthly, RepeatRule::custom};

QString ruleChipLabel(RepeatRule r)
{
    switch (r) {
    case RepeatRule::none:
        return QStringLiteral("Once");
    case RepeatRule::daily:
        return QStringLiteral("Every day");
    case RepeatRule::weekdays:
        return QStringLiteral("Weekdays");
    case RepeatRule::weekly:
        return QStringLiteral("Every week");
    case RepeatRule::monthly:
        return QStringLiteral("Every month");
    case RepeatRule::custom:
        return QStringLiteral("Custom");
    }
    return {};
}

} // namespace

// The frame's title can still test the parameter because a base class is built before the members,
// and only then is the reminder moved out. The body has to read m_reminder instead.
ReminderDialog::ReminderDialog(std::optional<Reminder> reminder, std::optional<qint64> projectId, QWidget *parent)
    : EditorFrame(parent, reminder ? QStringLiteral("Edit reminder") : QStringLiteral("New reminder"), 440 + 48),
      m_reminder(std::move(reminder)), m_projectId(projectId)
{
    if (m_reminder) {
        m_moment = m_reminder->remindAt;
        m_rule = m_reminder->repeat;
        m_interval = m_reminder->interval;
        m_unit = m_reminder->unit;
    } else {
        // A new reminder starts one hour from now, so it can be saved without touching the time.
        m_moment = Clock::current().addSecs(3600);
    }
    setObjectName(QStringLiteral("reminderDialog"));
    setWindowTitle(titleLabel()->text());
    QVBoxLayout *col = content();

    m_title = new QLineEdit(m_reminder ? m_reminder->title : QString());
    m_title->setObjectName(QStringLiteral("reminderTitle"));
    m_title->setPlaceholderText(QStringLiteral("Remind me to…"));
    m_title->setAccessibleName(QStringLiteral("Remind me to"));
    col->addWidget(m_title);

    const DateLine when =
        dateRow(col, QStringLiteral("notifications_rounded"), VColor::purpleHi, QStringLiteral("Change"));
    m_momentLabel = when.text;
    m_momentLabel->setObjectName(QStringLiteral("momentLabel"));
    m_momentLabel->setText(dialogMomentText(m_moment));
    setButtonKind(when.change, ButtonKind::outlined);
    connect(when.change, &QPushButton::clicked, this, [this] { runLogged(changeMoment()); });

    auto *presetRow = new QWidget;
    auto *presetFlow = new FlowLayout(8, 8, false, presetRow);
    // Presets are actions, not a lasting choice: they start unselected, and a press only replaces
    // the moment.
    for (ReminderPreset p : {ReminderPreset::inOneHour, ReminderPreset::tonight, ReminderPreset::tomorrowMorning,
                             ReminderPreset::nextWeek}) {
        VFilterChip *chip = vFilterChip(
            Vexo::purpleHi, presetLabel(p), [this, p] { applyPreset(p); }, false);
        presetFlow->addWidget(chip);
        m_presets << chip;
    }
    col->addWidget(presetRow);

    auto *repeatHead = new QHBoxLayout;
    repeatHead->setSpacing(6);
    repeatHead->addWidget(new VIcon(QStringLiteral("repeat_rounded"), 16, VColor::muted));
    repeatHead->addWidget(vLabel(QStringLiteral("Repeat"), TextRole::muted));
    repeatHead->addStretch(1);
    col->addLayout(repeatHead);

    auto *ruleRow = new QWidget;
    auto *ruleFlow = new FlowLayout(8, 8, false, ruleRow);
    for (RepeatRule r : kRules) {
        VFilterChip *chip = vFilterChip(
            Vexo::purple, ruleChipLabel(r), [this, r] { setRule(r); }, r == m_rule);
        ruleFlow->addWidget(chip);
        m_rules << chip;
    }
    col->addWidget(ruleRow);

    m_customRow = new QWidget;
    m_customRow->setObjectName(QStringLiteral("customRow"));
    auto *custom = new QHBoxLayout(m_customRow);
    custom->setContentsMargins(0, 0, 0, 0);
    custom->setSpacing(8);
    custom->addWidget(vLabel(QStringLiteral("Every ")));
    m_intervalField = new QLineEdit(QString::number(m_interval));
    m_intervalField->setObjectName(QStringLiteral("intervalField"));
    m_intervalField->setFixedWidth(54);
    m_intervalField->setAlignment(Qt::AlignCenter);
    // Connected after the field has its first text, so the loaded interval is not parsed again.
    // The value may be out of range while the user types; save clamps it.
    connect(m_intervalField, &QLineEdit::textChanged, this,
            [this](const QString &t) { m_interval = intervalFromText(t); });
    custom->addWidget(m_intervalField);
    m_unitBox = choiceRow(custom, QString(),
                          {{QStringLiteral("days"), int(RepeatUnit::days)},
                           {QStringLiteral("weeks"), int(RepeatUnit::weeks)},
                           {QStringLiteral("months"), int(RepeatUnit::months)}},
                          int(m_unit), LabelAt::beside);
    m_unitBox->setObjectName(QStringLiteral("unitBox"));
    // The row index is cast straight to the unit, so the rows above must stay in the enum's
    // numeric order. An index of -1, when no row is current, falls back to days.
    connect(m_unitBox, &QComboBox::currentIndexChanged, this,
            [this](int i) { m_unit = i >= 0 ? RepeatUnit(i) : RepeatUnit::days; });
    custom->addStretch(1);
    m_customRow->setVisible(m_rule == RepeatRule::custom);
    col->addWidget(m_customRow);

    if (editing())
        connect(addDeleteAction(), &QPushButton::clicked, this, [this] { runLogged(remove()); });
    addCancelAction();
    connect(addPrimaryAction(editing() ? QStringLiteral("Save") : QStringLiteral("Set reminder")),
            &QPushButton::clicked, this, [this] { runLogged(save()); });
    fitContent();

    m_title->setFocus();
}

// Changes the moment and its label together; setting m_moment alone would leave the old time on
// screen.
void ReminderDialog::setMoment(const QDateTime &moment)
{
    m_moment = moment;
    m_momentLabel->setText(dialogMomentText(moment));
}

// Reads the clock at the press, so a preset used in a dialog that has been open for twenty minutes
// does not count from when it was opened.
void ReminderDialog::applyPreset(ReminderPreset preset) { setMoment(presetMoment(preset, Clock::current())); }

// Selects the one matching chip and clears the others. Leaving custom only hides its row: the
// interval and unit keep their values, come back with the row, and are saved under any rule.
void ReminderDialog::setRule(RepeatRule rule)
{
    m_rule = rule;
    for (int i = 0; i < m_rules.size(); ++i)
        m_rules[i]->setSelected(kRules[i] == rule);
    m_customRow->setVisible(rule == RepeatRule::custom);
}

// Does nothing for a title that is empty after trimming or while the frame is busy. An edit starts
// from a copy of the loaded reminder, so fields this form does not show are carried over.
QCoro::Task<> ReminderDialog::save()
{
    const QString title = m_title->text().trimmed();
    if (title.isEmpty() || isBusy())
        co_return;
    Reminder r;
    if (m_reminder) {
        r = *m_reminder;
    } else {
        r.projectId = m_projectId;
        // Set here so that the comparison below finds no change for a new reminder.
        r.remindAt = m_moment;
    }
    r.title = title;
    // A re-timed reminder is raised again; an unchanged moment keeps its stamp.
    if (r.remindAt != m_moment)
        r.notifiedAt.reset();
    // Must follow the comparison above. Moving a reminder from 09:00 to 10:00 is noticed only
    // while r still holds 09:00.
    r.remindAt = m_moment;
    if (m_pickedWall)
        r.skippedWall = m_pickedWall; // stands only while it is what m_moment was set from
    r.repeat = m_rule;
    r.interval = std::clamp(m_interval, kMinInterval, kMaxInterval);
    r.unit = m_unit;

    // The frame refuses a second press while the first write is on its way.
    auto job = commitSave([r, loaded = m_reminder] { return ops::saveReminder(AppDb::instance(), r, loaded); },
                          QStringLiteral("Could not save the reminder"),
                          [this, r](qint64 id) {
                              m_reminder = r;
                              m_reminder->id = id;
                          });
    co_await std::move(job);
}

QCoro::Task<> ReminderDialog::remove()
{
    // A reminder without an id has no stored row to delete.
    if (!m_reminder || !m_reminder->id)
        co_return;
    auto job = commitDelete([id = *m_reminder->id] { return ops::deleteReminder(AppDb::instance(), id); },
                            QStringLiteral("Could not delete the reminder"), m_reminder->title);
    co_await std::move(job);
}

// Asks for a day and then a time, and changes the moment only when both are given; cancelling
// either leaves it as it was. The dialog may be destroyed during each wait, so self is tested
// before any member is touched again.
QCoro::Task<> ReminderDialog::changeMoment()
{
    QPointer<ReminderDialog> self(this);
    const QDateTime now = Clock::current();
    // The choice runs from yesterday to 1095 days ahead: on 10 March 2025 that is 9 March 2025 to
    // 9 March 2028.
    const std::optional<QDate> day =
        co_await pickDate(this, m_moment.date(), now.addSecs(-86400).date(), now.addSecs(94608000).date());
    if (!day || !self)
        co_return;
    // Seeded with the current hour and minute, seconds dropped.
    const std::optional<QTime> time = co_await pickTime(this, QTime(m_moment.time().hour(), m_moment.time().minute()));
    if (!time || !self)
        co_return;
    // A time the clock skips that day is kept as the reminder's own time; it fires at the first
    // valid moment after it.
    const WallTime wall{*day, QTime(time->hour(), time->minute())};
    self->setMoment(localMoment(wall.date, wall.time));
    self->m_pickedWall = wall;
}

// open returns at once instead of blocking, so the coroutine does the waiting. Closing has to
// delete the dialog for that wait to end, which is what WA_DeleteOnClose provides.
QCoro::Task<> showReminderDialog(QWidget *parent, std::optional<Reminder> reminder, std::optional<qint64> projectId)
{
    QPointer<ReminderDialog> d = new ReminderDialog(std::move(reminder), projectId, parent);
    d->setAttribute(Qt::WA_DeleteOnClose);
    d->open();
    d->titleField()->setFocus();
    // Destroyed on close, or with its parent: either way the editor is gone.
    co_await untilDestroyed(d.data());
}

} // namespace vexo
