/*
 * Shows a goal as a form and writes or deletes it through the frame's commit calls. The
 * constructor fills the fields from the loaded goal, or from today's date for a new one, and
 * result() lays the field values over a copy of that goal, so whatever has no field here is
 * carried through unchanged. m_period, not the buttons, holds the chosen period; setPeriod()
 * brings the buttons and the quarter box in line with it.
 */
#include "ui/goals/goal_dialog.h"

#include "core/app_db.h"
#include "services/error_log.h"

#include "core/ops/tracking_ops.h"
#include "ui/kit/theme.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace vexo {

// The window title tests `goal` before it is moved into m_goal; the body must use m_goal, as the
// parameter has been moved from by then.
GoalDialog::GoalDialog(QWidget *parent, const GoalsSnapshot &snap, std::optional<Goal> goal, const QDate &today)
    : EditorFrame(parent, goal ? QStringLiteral("Edit goal") : QStringLiteral("New goal"), 440), m_goal(std::move(goal))
{
    setObjectName(QStringLiteral("goalDialog"));
    const bool isNew = !m_goal;
    QVBoxLayout *col = content();
    m_title = new QLineEdit(isNew ? QString() : m_goal->title);
    m_title->setObjectName(QStringLiteral("goalTitle"));
    m_title->setPlaceholderText(QStringLiteral("What do you want to achieve?"));
    col->addWidget(m_title);
    // The focus is set from the event loop, after the constructor has returned. With the field as
    // the timer's context, the call is dropped if the field is gone by then.
    if (isNew)
        QTimer::singleShot(0, m_title, qOverload<>(&QWidget::setFocus));
    m_why = new QLineEdit(isNew ? QString() : m_goal->why);
    m_why->setPlaceholderText(QStringLiteral("Why does it matter? (optional)"));
    col->addWidget(m_why);

    auto *periodRow = new QHBoxLayout;
    m_yearBtn = new QPushButton(QStringLiteral("Year"));
    m_yearBtn->setObjectName(QStringLiteral("goalYear"));
    m_quarterBtn = new QPushButton(QStringLiteral("Quarter"));
    m_quarterBtn->setObjectName(QStringLiteral("quarterButton"));
    for (QPushButton *b : {m_yearBtn, m_quarterBtn}) {
        // A click toggles a checkable button by itself, so clicking the chosen period would
        // uncheck it; setPeriod() sets both checks again after each click.
        b->setCheckable(true);
        // Push buttons in a dialog are auto-default, and Enter in a text field could otherwise
        // press one of these.
        b->setAutoDefault(false);
        periodRow->addWidget(b);
    }
    connect(m_yearBtn, &QPushButton::clicked, this, [this] { setPeriod(QStringLiteral("year")); });
    connect(m_quarterBtn, &QPushButton::clicked, this, [this] { setPeriod(QStringLiteral("quarter")); });
    QList<Choice> years;
    // Runs from last year to three years ahead: for 2024 that is 2023 to 2027. An edited goal can
    // lie outside this range, which is why its year goes to keepChoice() with a label of its own.
    for (int y = today.year() - 1; y <= today.year() + 3; ++y)
        years.append({QString::number(y), y});
    m_year = choiceRow(periodRow, QString(), years, {}, LabelAt::beside);
    const int year = isNew ? today.year() : m_goal->year;
    keepChoice(m_year, year, QString::number(year));
    QList<Choice> quarters;
    for (int q = 1; q <= 4; ++q)
        quarters.append({QStringLiteral("Q%1").arg(q), q});
    m_quarter = choiceRow(periodRow, QString(), quarters, {}, LabelAt::beside);
    // A yearly goal has quarter 0, so it is offered today's quarter like a new goal. August gives
    // (8 - 1) / 3 + 1 = 3.
    const int quarter = !isNew && m_goal->quarter != 0 ? m_goal->quarter : (today.month() - 1) / 3 + 1;
    keepChoice(m_quarter, quarter, QStringLiteral("Q%1").arg(quarter));
    periodRow->addStretch(1);
    col->addLayout(periodRow);

    auto *trackRow = new QHBoxLayout;
    // "None" carries an invalid QVariant, not 0, and result() reads that as no id.
    QList<Choice> projects{{QStringLiteral("None"), QVariant()}};
    for (const auto &p : snap.projects)
        projects.append({p.second, p.first});
    QList<Choice> habits{{QStringLiteral("None"), QVariant()}};
    for (const auto &h : snap.habits)
        habits.append({h.second, h.first});
    m_project = choiceRow(trackRow, QStringLiteral("Track a project"), projects);
    m_project->setObjectName(QStringLiteral("goalProject"));
    m_project->setToolTip(QStringLiteral("Track a project"));
    m_habit = choiceRow(trackRow, QStringLiteral("Track a habit"), habits);
    m_habit->setObjectName(QStringLiteral("habitBox"));
    m_habit->setToolTip(QStringLiteral("Track a habit"));
    trackRow->setStretch(0, 1);
    trackRow->setStretch(1, 1);
    // The name is supplied along with the id because the tracked project need not be among those
    // in the snapshot.
    if (!isNew && m_goal->projectId)
        keepChoice(m_project, *m_goal->projectId, QStringLiteral("Project"));
    if (!isNew && m_goal->habitId)
        keepChoice(m_habit, *m_goal->habitId, QStringLiteral("Habit"));
    // A goal tracks one of the two: picking one clears the other.
    connect(m_project, &QComboBox::activated, this, [this](int i) {
        // Row 0 is "None", and picking it leaves the other box alone. The activated signal reports
        // user picks only, so resetting the other box here does not set off its handler.
        if (i > 0)
            m_habit->setCurrentIndex(0);
    });
    connect(m_habit, &QComboBox::activated, this, [this](int i) {
        if (i > 0)
            m_project->setCurrentIndex(0);
    });
    col->addLayout(trackRow);

    if (!isNew)
        connect(addDeleteAction(), &QPushButton::clicked, this, [this] { runLogged(remove()); });
    addCancelAction();
    connect(addPrimaryAction(isNew ? QStringLiteral("Add goal") : QStringLiteral("Save")), &QPushButton::clicked, this,
            [this] { runLogged(save()); });
    fitContent();
    // Comes last because it needs the buttons and the quarter box, and after fitContent() so that
    // it can hide the quarter box once the size has been worked out.
    setPeriod(isNew ? QStringLiteral("year") : m_goal->period);
}

void GoalDialog::setPeriod(const QString &period)
{
    // Every word other than "quarter" becomes "year", so the rest of the dialog has just two cases
    // to handle.
    m_period = period == QLatin1String("quarter") ? period : QStringLiteral("year");
    m_yearBtn->setChecked(m_period == QLatin1String("year"));
    m_quarterBtn->setChecked(m_period == QLatin1String("quarter"));
    // A hidden quarter box keeps its selection, so going to "Year" and back does not lose the
    // quarter.
    m_quarter->setVisible(m_period == QLatin1String("quarter"));
    setButtonKind(m_yearBtn, m_period == QLatin1String("year") ? ButtonKind::filled : ButtonKind::outlined);
    setButtonKind(m_quarterBtn, m_period == QLatin1String("quarter") ? ButtonKind::filled : ButtonKind::outlined);
}

QCoro::Task<> GoalDialog::save()
{
    // A blank title saves nothing and keeps the dialog open.
    if (m_title->text().trimmed().isEmpty())
        co_return;
    // The field values are read now, on the interface thread, and travel with the job by value
    // along with the goal as it was loaded; the write itself touches no widget.
    auto saving =
        commit([g = result(), loaded = m_goal] { return dropResult(ops::saveGoal(AppDb::instance(), g, loaded)); },
               QStringLiteral("Could not save the goal"), {}, Saved);
    co_await std::move(saving);
}

QCoro::Task<> GoalDialog::remove()
{
    // Without a stored id there is no row to delete, so nothing is asked or written.
    if (!m_goal || !m_goal->id)
        co_return;
    auto removing = commitDelete([id = *m_goal->id] { return ops::deleteGoal(AppDb::instance(), id); },
                                 QStringLiteral("Could not delete the goal"), m_goal->title, {}, Deleted);
    co_await std::move(removing);
}

Goal GoalDialog::result() const
{
    Goal g = m_goal.value_or(Goal());
    g.title = m_title->text().trimmed();
    g.why = m_why->text().trimmed();
    g.period = m_period;
    g.year = m_year->currentData().toInt();
    // The hidden box still has a selection, so the quarter is set to 0 explicitly for a yearly
    // goal.
    g.quarter = m_period == QLatin1String("quarter") ? m_quarter->currentData().toInt() : 0;
    const QVariant p = m_project->currentData();
    const QVariant h = m_habit->currentData();
    g.projectId = p.isValid() ? std::optional<qint64>(p.toLongLong()) : std::nullopt;
    g.habitId = h.isValid() ? std::optional<qint64>(h.toLongLong()) : std::nullopt;
    return g;
}

} // namespace vexo
