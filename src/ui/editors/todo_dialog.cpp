/*
 * Shows the form for adding or changing one to-do. The constructor copies the to-do into draft
 * members for priority, due moment, repeat rule, build and dashboard flag; the controls change
 * those members, and the refresh methods bring the controls back in line with them. save() puts
 * the draft and the title field together into a record, and nothing is stored before that.
 * showTodoDialog() loads the project's builds first, because the constructor needs them to lay out
 * the changelog row.
 */
#include "ui/editors/todo_dialog.h"

#include "core/app_db.h"
#include "core/ops/project_ops.h"
#include "core/ops/todo_ops.h"
#include "services/error_log.h"
#include "ui/editors/pickers.h"
#include "ui/kit/icons.h"
#include "ui/kit/priority_color.h"
#include "ui/kit/theme.h"
#include "ui/kit/us_locale.h"
#include "ui/widgets/filter_chip.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/role_label.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace vexo {

namespace {
// The constructor adds 44 to this for the frame, which makes 484.
constexpr int kContentWidth = 440;

QLabel *rowLabel(const QString &text)
{
    auto *l = vLabel(text, TextRole::muted);
    l->setFont(vFont(13));
    return l;
}
} // namespace

// Version 1.4.0 with build number 12, released, reads "v1.4.0+12 (released)". An empty version
// with build number 0 that is not released reads "v?", since numbers below 1 are left out.
QString TodoDialog::buildLabel(const AppBuild &b)
{
    QString s = QStringLiteral("v") + (b.version.isEmpty() ? QStringLiteral("?") : b.version);
    if (b.buildNumber >= 1)
        s += QLatin1Char('+') + QString::number(b.buildNumber);
    if (b.released)
        s += QStringLiteral(" (released)");
    return s;
}

// A to-do in the first argument means editing, none means adding. It is read for the window title
// before being moved into m_todo, so the body works with m_todo only.
TodoDialog::TodoDialog(std::optional<Todo> todo, std::optional<qint64> projectId, QList<AppBuild> builds,
                       QWidget *parent)
    : EditorFrame(parent, todo ? QStringLiteral("Edit to-do") : QStringLiteral("New to-do"), kContentWidth + 44),
      m_todo(std::move(todo)), m_projectId(projectId), m_builds(std::move(builds))
{
    setObjectName(QStringLiteral("todoDialog"));
    m_editing = m_todo.has_value();
    // The project may come from the to-do itself or from the caller. Without one the dashboard row
    // is not built and save() stores the flag as false.
    m_hasProject = (m_todo && m_todo->projectId) || projectId.has_value();
    m_onDashboard = m_todo ? m_todo->onDashboard : false;
    m_priority = m_todo ? m_todo->priority : TodoPriority::none;
    m_buildId = m_todo ? m_todo->buildId : std::nullopt;
    m_due = m_todo ? m_todo->dueAt : std::nullopt;
    // The day of the month handed to the parser as a fallback: with a due date of 14 March it is
    // 14, with no due date it is today's day.
    const int fallbackDay = m_due ? m_due->date().day() : Clock::current().date().day();
    m_recur = RecurrenceDraft::parse(m_todo ? m_todo->recur : QString(), fallbackDay);

    QVBoxLayout *col = content();
    col->setSpacing(14);

    // 1. title
    m_title = new QLineEdit(m_todo ? m_todo->title : QString());
    m_title->setObjectName(QStringLiteral("todoTitle"));
    m_title->setPlaceholderText(QStringLiteral("What needs doing?"));
    m_title->setAccessibleName(QStringLiteral("What needs doing?"));
    col->addWidget(m_title);

    // 2. priority
    {
        auto *row = new QHBoxLayout;
        row->setSpacing(6);
        row->addWidget(rowLabel(QStringLiteral("Priority:")));
        const struct {
            TodoPriority p;
            const char *label;
        } chips[] = {{TodoPriority::none, "None"},
                     {TodoPriority::low, "Low"},
                     {TodoPriority::medium, "Medium"},
                     {TodoPriority::high, "High"}};
        for (const auto &c : chips) {
            const QString glyph = c.p == TodoPriority::none ? QString() : QStringLiteral("flag");
            auto *chip = vChoiceChip(QString::fromLatin1(c.label), glyph, priorityColor(c.p));
            chip->setObjectName(QStringLiteral("priority") + QString::fromLatin1(c.label));
            // The chip carries its priority as a number, so choosePriority() can tell the chips
            // apart without a second list.
            chip->setProperty("priority", int(c.p));
            connect(chip, &QAbstractButton::clicked, this, [this, p = c.p] { choosePriority(p); });
            m_priorities << chip;
            row->addWidget(chip);
        }
        row->addStretch(1);
        col->addLayout(row);
    }

    // 3. due moment
    {
        const DateLine due = dateRow(col, QStringLiteral("schedule"), VColor::muted, QStringLiteral("Set time"),
                                     QStringLiteral("Clear"));
        m_dueText = due.text;
        m_dueText->setObjectName(QStringLiteral("dueText"));
        m_setDue = due.change;
        m_setDue->setObjectName(QStringLiteral("setDue"));
        setButtonKind(m_setDue, ButtonKind::outlined);
        m_setDue->setStyleSheet(QStringLiteral("QPushButton { padding: 7px 14px; }"));
        m_clearDue = due.clear;
        m_clearDue->setObjectName(QStringLiteral("clearDue"));
        connect(m_setDue, &QPushButton::clicked, this, [this] { runLogged(pickDue()); });
        // Clearing goes through setDue() like a new choice, so the text and both buttons follow.
        connect(m_clearDue, &QPushButton::clicked, this, [this] { setDue(std::nullopt); });
    }

    // 4. repeat rule
    {
        auto *row = new QHBoxLayout;
        row->setSpacing(8);
        row->addWidget(new VIcon(QStringLiteral("repeat"), 18, VColor::muted));
        // Each item's data is the kind used in the repeat rule. refreshRecurrence() looks items up
        // by that data, so the shown words can change freely but the data cannot.
        m_repeat = choiceRow(row, QStringLiteral("Repeats:"),
                             {{QStringLiteral("Never"), QStringLiteral("none")},
                              {QStringLiteral("Daily"), QStringLiteral("daily")},
                              {QStringLiteral("Weekly"), QStringLiteral("weekly")},
                              {QStringLiteral("Monthly"), QStringLiteral("monthly")}},
                             m_recur.kind, LabelAt::beside);
        m_repeat->setObjectName(QStringLiteral("repeatKind"));
        // The day choice sits in a widget of its own so that it can be hidden as one when the rule
        // is not monthly.
        m_monthPart = new QWidget;
        auto *mp = new QHBoxLayout(m_monthPart);
        mp->setContentsMargins(0, 0, 0, 0);
        mp->setSpacing(8);
        // Day d sits at index d - 1, which refreshRecurrence() counts on when it sets the box.
        QList<Choice> days;
        for (int d = 1; d <= 31; ++d)
            days.append({QString::number(d), d});
        // A day outside 1..31 only comes from data written elsewhere; it shows as the nearest day.
        m_monthDay =
            choiceRow(mp, QStringLiteral("on day"), days, std::clamp(m_recur.monthDay, 1, 31), LabelAt::beside);
        m_monthDay->setObjectName(QStringLiteral("monthDay"));
        row->addWidget(m_monthPart);
        row->addStretch(1);
        col->addLayout(row);
        // The activated signal comes from the user's choices and not from setCurrentIndex(), so
        // refreshRecurrence() can set these boxes without calling back into here.
        connect(m_repeat, &QComboBox::activated, this, [this](int i) { chooseKind(i); });
        connect(m_monthDay, &QComboBox::activated, this, [this](int i) {
            const QVariant v = m_monthDay->itemData(i);
            m_recur.monthDay = v.isValid() ? v.toInt() : 1;
        });
    }

    // 5. weekdays
    {
        m_weekRow = new QWidget;
        auto *row = new QHBoxLayout(m_weekRow);
        // The left margin of 26 px equals the 18 px icon plus 8 px spacing of the row above, so
        // the chips start where its text starts.
        row->setContentsMargins(26, 0, 0, 0);
        row->setSpacing(6);
        static const char *const names[] = {"Mo", "Tu", "We", "Th", "Fr", "Sa", "Su"};
        // Days run from 1 for Monday to 7 for Sunday, as in QDate. The chip of day d is at d - 1
        // in m_weekdays, so the order of creation matters.
        for (int d = 1; d <= 7; ++d) {
            auto *chip = vFilterChip(Vexo::purple, QString::fromLatin1(names[d - 1]), {}, false);
            chip->setObjectName(QStringLiteral("weekday%1").arg(d));
            connect(chip, &QAbstractButton::clicked, this, [this, d] {
                // The click changes the rule first and the chips are then set from it, so they
                // show what the rule holds and not merely what was clicked.
                m_recur.toggleWeekday(d);
                refreshRecurrence();
            });
            m_weekdays << chip;
            row->addWidget(chip);
        }
        row->addStretch(1);
        col->addWidget(m_weekRow);
    }

    // 6. changelog build
    if (!m_builds.isEmpty()) {
        // This row is built only if there are builds to choose from. Without it m_build stays
        // unset, and a build the to-do already has is saved back unchanged.
        auto *row = new QHBoxLayout;
        row->setSpacing(8);
        row->addWidget(new VIcon(QStringLiteral("rocket_launch"), 18, VColor::warn));
        // The first entry carries an invalid value, which the handler below turns into no build at
        // all.
        QList<Choice> builds{{QStringLiteral("Not on a changelog"), QVariant()}};
        for (const AppBuild &b : m_builds)
            builds.append({buildLabel(b), b.id ? QVariant(*b.id) : QVariant()});
        m_build = choiceRow(row, QStringLiteral("Changelog:"), builds, m_buildId ? QVariant(*m_buildId) : QVariant(),
                            LabelAt::beside);
        m_build->setObjectName(QStringLiteral("build"));
        row->setStretchFactor(m_build, 1);
        col->addLayout(row);
        connect(m_build, &QComboBox::activated, this, [this](int i) {
            const QVariant v = m_build->itemData(i);
            m_buildId = v.isValid() ? std::optional<qint64>(v.toLongLong()) : std::nullopt;
        });
    }

    // 7. dashboard flag, for project to-dos
    if (m_hasProject) {
        m_dashCheck = switchRow(col, QStringLiteral("Also show on the home dashboard"), m_onDashboard);
        m_dashCheck->setObjectName(QStringLiteral("dashboardCheck"));
        m_dashRow = m_dashCheck->parentWidget();
        m_dashRow->setObjectName(QStringLiteral("dashboardRow"));
        auto *glyph = new VIcon(QStringLiteral("dashboard"), 16, VColor::muted);
        // Lets clicks on the picture reach the row under it.
        glyph->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_dashRow->layout()->addWidget(glyph);
        connect(m_dashCheck, &QCheckBox::toggled, this, [this](bool on) { m_onDashboard = on; });
    }

    if (m_editing)
        connect(addDeleteAction(), &QPushButton::clicked, this, [this] { runLogged(remove()); });
    addCancelAction();
    connect(addPrimaryAction(m_editing ? QStringLiteral("Save") : QStringLiteral("Add")), &QPushButton::clicked, this,
            [this] { runLogged(save()); });
    fitContent();

    // The controls were built without their full state. These calls select the priority and
    // weekday chips, fill the due line and hide the parts that do not fit the repeat rule.
    choosePriority(m_priority);
    refreshDue();
    refreshRecurrence();
    m_title->setFocus();
}

// Compares each chip with the chosen priority, so selecting one also clears the one before. It
// serves both the clicks and the first display.
void TodoDialog::choosePriority(TodoPriority p)
{
    m_priority = p;
    for (VFilterChip *chip : m_priorities) {
        const auto cp = TodoPriority(chip->property("priority").toInt());
        const QColor c = priorityColor(cp);
        chip->setColors(c, cp == TodoPriority::none ? Vexo::purpleDeep : c);
        chip->setSelected(cp == p);
    }
}

// A new kind needs a day to start from: the due day if there is one, otherwise today. The rule
// takes what it needs from that date, and the due moment itself is not changed.
void TodoDialog::chooseKind(int index)
{
    const QVariant v = m_repeat->itemData(index);
    const QDate start = m_due ? m_due->date() : Clock::current().date();
    m_recur.chooseKind(v.isValid() ? v.toString() : QString(), start);
    refreshRecurrence();
}

// Changes to the due moment after construction go through here, which keeps the due line in step
// with m_due.
void TodoDialog::setDue(std::optional<QDateTime> due)
{
    m_due = std::move(due);
    refreshDue();
}

void TodoDialog::refreshDue()
{
    m_dueText->setText(m_due ? usLocale().toString(*m_due, QStringLiteral("ddd d MMM \u00B7 HH:mm"))
                             : QStringLiteral("No time set"));
    setTextRole(m_dueText, m_due ? TextRole::body : TextRole::faint);
    // Qt does not restyle a widget by itself when a property used in a style sheet changes. Taking
    // the style off and putting it on again makes the new text role show.
    m_dueText->style()->unpolish(m_dueText);
    m_dueText->style()->polish(m_dueText);
    m_setDue->setText(m_due ? QStringLiteral("Change") : QStringLiteral("Set time"));
    m_clearDue->setVisible(m_due.has_value());
}

void TodoDialog::refreshRecurrence()
{
    // findData() gives -1 for a kind that is not in the list, and the box then falls back to index
    // 0, "Never".
    m_repeat->setCurrentIndex(std::max(0, m_repeat->findData(m_recur.kind)));
    const bool monthly = m_recur.kind == QLatin1String("monthly");
    m_monthPart->setVisible(monthly);
    // Day 31 is at index 30. The clamp is for the display alone: a stored day of 40 shows as 31,
    // while the rule keeps its value here.
    if (monthly)
        m_monthDay->setCurrentIndex(std::clamp(m_recur.monthDay, 1, 31) - 1);
    m_weekRow->setVisible(m_recur.kind == QLatin1String("weekly"));
    // The chips are set even while their row is hidden, so they are right as soon as "Weekly" is
    // chosen.
    for (int d = 1; d <= 7; ++d)
        m_weekdays[d - 1]->setSelected(m_recur.weekdays.count(d) > 0);
}

// Asks for a day and then for a time, and sets the due moment only after both steps. Cancelling
// the day ends it with nothing changed.
QCoro::Task<> TodoDialog::pickDue()
{
    QPointer<TodoDialog> self(this);
    const QDateTime now = Clock::current();
    const QDate initial = m_due ? m_due->date() : now.date();
    // Rebuilt from hour and minute, so 09:05:42 becomes 09:05, which is as fine as the picker
    // goes. With no due moment yet it starts at noon.
    const QTime initialTime = m_due ? QTime(m_due->time().hour(), m_due->time().minute()) : QTime(12, 0);
    // The seconds come to 365 days back (365 * 86400) and 1095 days ahead, so the calendar covers
    // about a year behind and three years to come.
    auto dayJob = pickDate(this, initial, now.addSecs(-31536000).date(), now.addSecs(94608000).date());
    const std::optional<QDate> day = co_await std::move(dayJob);
    // The dialog may have been destroyed while the picker was open, so self is checked after each
    // wait before a member is used.
    if (!day || !self)
        co_return;
    auto timeJob = pickTime(this, initialTime);
    const std::optional<QTime> time = co_await std::move(timeJob);
    if (!self)
        co_return;
    // Without an answer from the time picker the chosen day still counts, with 12:00 as its time.
    setDue(QDateTime(*day, time ? *time : QTime(12, 0)));
}

// Does nothing for a blank title or while the frame is busy, so a second click cannot start a
// second save.
QCoro::Task<> TodoDialog::save()
{
    const QString title = m_title->text().trimmed();
    if (title.isEmpty() || isBusy())
        co_return;
    // Starting from the loaded record keeps the fields this form does not show. The caller's
    // project is used only for a new to-do; an edited one stays in its own.
    Todo t = m_todo ? *m_todo : Todo();
    if (!m_todo)
        t.projectId = m_projectId;
    t.title = title;
    t.dueAt = m_due;
    t.priority = m_priority;
    t.buildId = m_buildId;
    t.onDashboard = m_hasProject ? m_onDashboard : false;
    t.recur = m_recur.format();
    // The save gets the new record together with the one it was made from. Both are copies, so the
    // form can change while the write is running.
    auto saving = commitSave([t, loaded = m_todo] { return ops::saveTodo(AppDb::instance(), t, loaded); },
                             QStringLiteral("Could not save the to-do"),
                             [this, t](qint64 id) mutable {
                                 // Takes over the stored id and makes this record the loaded one,
                                 // so that a later save would change the same to-do and not add
                                 // another. The lambda is mutable because it writes to its own
                                 // copy.
                                 t.id = id;
                                 m_todo = t;
                             });
    co_await std::move(saving);
}

QCoro::Task<> TodoDialog::remove()
{
    // A to-do without an id has not been stored, so there is nothing to delete.
    if (!m_todo || !m_todo->id)
        co_return;
    auto removing = commitDelete([id = *m_todo->id] { return ops::deleteTodo(AppDb::instance(), id); },
                                 QStringLiteral("Could not delete the to-do"), m_todo->title);
    co_await std::move(removing);
}

QCoro::Task<> showTodoDialog(QWidget *parent, std::optional<Todo> todo, std::optional<qint64> projectId)
{
    QPointer<QWidget> context(parent);
    // The to-do's own project comes before the caller's, so an edited to-do is offered the builds
    // of the project it belongs to.
    const std::optional<qint64> project = todo && todo->projectId ? todo->projectId : projectId;
    QList<AppBuild> builds;
    if (project) {
        // If the builds cannot be read, the error goes to the log and the dialog does not open at
        // all.
        try {
            builds = co_await ops::buildsFor(AppDb::instance(), *project);
        } catch (const std::exception &e) {
            ErrorLog::instance().write(QStringLiteral("uncaught"), QString::fromUtf8(e.what()),
                                       ErrorLog::currentStack());
            co_return;
        }
    }
    // The parent may have been destroyed while the builds were loading, and a dialog must not be
    // given a dead parent. A null parent from the caller passes.
    if (parent && !context)
        co_return;
    auto *dlg = new TodoDialog(std::move(todo), projectId, std::move(builds), parent);
    co_await runModal(dlg);
}

} // namespace vexo
