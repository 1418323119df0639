#include "ui/goals/goal_dialog.h"

#include "core/app_db.h"
#include "services/error_log.h"

#include "core/ops/tracking_ops.h"
#include "ui/widgets/role_label.h"
#include "ui/widgets/undo_delete.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace vexo {

namespace {

// Selects the item holding `value`; a value not offered is added so that it is kept.
void selectData(QComboBox *box, const QVariant &value, const QString &text)
{
    int i = box->findData(value);
    if (i < 0) {
        box->addItem(text, value);
        i = box->count() - 1;
    }
    box->setCurrentIndex(i);
}

} // namespace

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
        b->setCheckable(true);
        b->setAutoDefault(false);
        periodRow->addWidget(b);
    }
    connect(m_yearBtn, &QPushButton::clicked, this, [this] { setPeriod(QStringLiteral("year")); });
    connect(m_quarterBtn, &QPushButton::clicked, this, [this] { setPeriod(QStringLiteral("quarter")); });
    m_year = new QComboBox;
    for (int y = today.year() - 1; y <= today.year() + 3; ++y)
        m_year->addItem(QString::number(y), y);
    const int year = isNew ? today.year() : m_goal->year;
    selectData(m_year, year, QString::number(year));
    periodRow->addWidget(m_year);
    m_quarter = new QComboBox;
    for (int q = 1; q <= 4; ++q)
        m_quarter->addItem(QStringLiteral("Q%1").arg(q), q);
    const int quarter = !isNew && m_goal->quarter != 0 ? m_goal->quarter : (today.month() - 1) / 3 + 1;
    selectData(m_quarter, quarter, QStringLiteral("Q%1").arg(quarter));
    periodRow->addWidget(m_quarter);
    periodRow->addStretch(1);
    col->addLayout(periodRow);

    auto *trackRow = new QHBoxLayout;
    m_project = new QComboBox;
    m_project->setObjectName(QStringLiteral("goalProject"));
    m_project->setToolTip(QStringLiteral("Track a project"));
    m_project->addItem(QStringLiteral("None"));
    for (const auto &p : snap.projects)
        m_project->addItem(p.second, p.first);
    m_habit = new QComboBox;
    m_habit->setObjectName(QStringLiteral("habitBox"));
    m_habit->setToolTip(QStringLiteral("Track a habit"));
    m_habit->addItem(QStringLiteral("None"));
    for (const auto &h : snap.habits)
        m_habit->addItem(h.second, h.first);
    if (!isNew && m_goal->projectId)
        selectData(m_project, *m_goal->projectId, QStringLiteral("Project"));
    if (!isNew && m_goal->habitId)
        selectData(m_habit, *m_goal->habitId, QStringLiteral("Habit"));
    // A goal tracks one of the two: picking one clears the other.
    connect(m_project, &QComboBox::activated, this, [this](int i) {
        if (i > 0)
            m_habit->setCurrentIndex(0);
    });
    connect(m_habit, &QComboBox::activated, this, [this](int i) {
        if (i > 0)
            m_project->setCurrentIndex(0);
    });
    for (auto [label, box] : {std::pair{"Track a project", m_project}, std::pair{"Track a habit", m_habit}}) {
        auto *c = new QVBoxLayout;
        c->addWidget(vLabel(QString::fromLatin1(label), TextRole::muted));
        c->addWidget(box);
        trackRow->addLayout(c, 1);
    }
    col->addLayout(trackRow);

    if (!isNew)
        connect(addDeleteAction(), &QPushButton::clicked, this, [this] { runLogged(remove()); });
    addCancelAction();
    connect(addPrimaryAction(isNew ? QStringLiteral("Add goal") : QStringLiteral("Save")), &QPushButton::clicked, this,
            [this] { runLogged(save()); });
    fitContent();
    setPeriod(isNew ? QStringLiteral("year") : m_goal->period);
}

void GoalDialog::setPeriod(const QString &period)
{
    m_period = period == QLatin1String("quarter") ? period : QStringLiteral("year");
    m_yearBtn->setChecked(m_period == QLatin1String("year"));
    m_quarterBtn->setChecked(m_period == QLatin1String("quarter"));
    m_quarter->setVisible(m_period == QLatin1String("quarter"));
    setButtonKind(m_yearBtn, m_period == QLatin1String("year") ? ButtonKind::filled : ButtonKind::outlined);
    setButtonKind(m_quarterBtn, m_period == QLatin1String("quarter") ? ButtonKind::filled : ButtonKind::outlined);
}

QCoro::Task<> GoalDialog::save()
{
    // A blank title saves nothing and keeps the dialog open.
    if (m_title->text().trimmed().isEmpty())
        co_return;
    auto saving = commit([g = result()] { return dropResult(ops::saveGoal(AppDb::instance(), g)); },
                         QStringLiteral("Could not save the goal"), {}, Saved);
    co_await std::move(saving);
}

QCoro::Task<> GoalDialog::remove()
{
    if (!m_goal || !m_goal->id)
        co_return;
    // The dialog is gone once the delete succeeded: the Undo goes to the window below it.
    QPointer<QWidget> anchor(parentWidget());
    const QString title = m_goal->title;
    auto removed = std::make_shared<RemovedRows>();
    auto removing =
        commit([id = *m_goal->id, removed] { return keepRemoved(ops::deleteGoal(AppDb::instance(), id), removed); },
               QStringLiteral("Could not delete the goal"), {}, Deleted);
    if (co_await std::move(removing) && anchor)
        showUndoDelete(anchor, title, *removed);
}

Goal GoalDialog::result() const
{
    Goal g = m_goal.value_or(Goal());
    g.title = m_title->text().trimmed();
    g.why = m_why->text().trimmed();
    g.period = m_period;
    g.year = m_year->currentData().toInt();
    g.quarter = m_period == QLatin1String("quarter") ? m_quarter->currentData().toInt() : 0;
    const QVariant p = m_project->currentData();
    const QVariant h = m_habit->currentData();
    g.projectId = p.isValid() ? std::optional<qint64>(p.toLongLong()) : std::nullopt;
    g.habitId = h.isValid() ? std::optional<qint64>(h.toLongLong()) : std::nullopt;
    return g;
}

} // namespace vexo
