/*
 * Takes a number of minutes and an optional project from the user and stores them as one focus
 * session. The Log button and Return both run log(), which checks the text with readMinutes(),
 * keeps the number in m_value for minutes() and leaves the write to commit(). Text that is no
 * number marks the field and keeps the dialog open, while zero or less closes it as accepted
 * without a write.
 */
#include "ui/focus/focus_log_dialog.h"

#include "core/app_db.h"
#include "core/clock.h"
#include "services/error_log.h"

#include "core/ops/tracking_ops.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <limits>

namespace vexo {

FocusLogDialog::FocusLogDialog(QWidget *parent, const FocusProjects &projects, std::optional<qint64> projectId)
    : EditorFrame(parent, QStringLiteral("Log time"), 340 + 44)
{
    setObjectName(QStringLiteral("focusLogDialog"));
    QVBoxLayout *col = content();
    m_minutes = numberRow(col, QStringLiteral("Minutes"), QStringLiteral("30"));
    m_minutes->setObjectName(QStringLiteral("focusLogMinutes"));
    m_minutes->setInputMethodHints(Qt::ImhDigitsOnly);
    // "None" carries an invalid QVariant, which projectId() turns back into no project.
    QList<Choice> choices{{QStringLiteral("None"), QVariant()}};
    for (const FocusProjectRef &p : projects)
        choices.append({p.name, p.id});
    m_project = choiceRow(col, QStringLiteral("Project"), choices, projectId ? QVariant(*projectId) : QVariant());
    m_project->setObjectName(QStringLiteral("focusLogProject"));
    addCancelAction();
    QPushButton *logButton = addPrimaryAction(QStringLiteral("Log"));
    logButton->setObjectName(QStringLiteral("focusLogButton"));
    connect(logButton, &QPushButton::clicked, this, [this] { runLogged(log()); });
    connect(m_minutes, &QLineEdit::returnPressed, this, [this] { runLogged(log()); });
    fitContent();
}

std::optional<int> FocusLogDialog::readMinutes(const QString &text)
{
    const std::optional<qint64> v = readWholeNumber(text);
    // Checked at 64 bits before narrowing: 3000000000 gives none here, where a bare cast would
    // give another number.
    if (!v || *v < std::numeric_limits<int>::min() || *v > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(*v);
}

QCoro::Task<> FocusLogDialog::log()
{
    const auto v = readMinutes(m_minutes->text());
    if (!v) {
        // Say so and keep the dialog open with what was typed.
        markField(m_minutes, notANumber(m_minutes->text()));
        co_return;
    }
    m_value = *v;
    if (m_value <= 0) {
        accept(); // nothing to log
        co_return;
    }
    FocusSession s(m_value, projectId());
    s.startedAt = Clock::current();
    // The write owns a copy of the session, so changes in the fields after this point do not reach
    // it.
    auto saving = commit([s] { return dropResult(ops::saveFocusSession(AppDb::instance(), s)); },
                         QStringLiteral("Could not log the time"));
    co_await std::move(saving);
}

std::optional<qint64> FocusLogDialog::projectId() const
{
    const QVariant v = m_project->currentData();
    return v.isValid() ? std::optional<qint64>(v.toLongLong()) : std::nullopt;
}

} // namespace vexo
