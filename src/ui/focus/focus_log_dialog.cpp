#include "ui/focus/focus_log_dialog.h"

#include "ui/widgets/css_font.h"
#include "ui/widgets/vexo_widgets.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vexo {

FocusLogDialog::FocusLogDialog(QWidget *parent, const FocusProjects &projects, std::optional<qint64> projectId)
    : VexoModal(parent)
{
    setObjectName(QStringLiteral("focusLogDialog"));
    setCardWidth(340 + 48);
    auto *col = new QVBoxLayout(card());
    col->setContentsMargins(24, 22, 24, 16);
    col->setSpacing(10);
    col->addWidget(vLabel(QStringLiteral("Log time"), TextRole::titleLarge));
    col->addWidget(vLabel(QStringLiteral("Minutes"), TextRole::muted));
    m_minutes = new QLineEdit(QStringLiteral("30"));
    m_minutes->setObjectName(QStringLiteral("focusLogMinutes"));
    m_minutes->setInputMethodHints(Qt::ImhDigitsOnly);
    col->addWidget(m_minutes);
    m_error = vLabel(QString());
    m_error->setObjectName(QStringLiteral("focusLogError"));
    setCssColor(m_error, Vexo::err);
    m_error->hide();
    col->addWidget(m_error);
    col->addWidget(vLabel(QStringLiteral("Project"), TextRole::muted));
    m_project = new QComboBox;
    m_project->addItem(QStringLiteral("None"));
    for (const FocusProjectRef &p : projects)
        m_project->addItem(p.name, p.id);
    m_project->setCurrentIndex(projectId ? qMax(0, m_project->findData(*projectId)) : 0);
    col->addWidget(m_project);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"));
    setButtonKind(cancel, ButtonKind::text);
    auto *log = new QPushButton(QStringLiteral("Log"));
    log->setObjectName(QStringLiteral("focusLogButton"));
    for (QPushButton *b : {cancel, log}) {
        b->setAutoDefault(false);
        row->addWidget(b);
    }
    col->addLayout(row);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(log, &QPushButton::clicked, this, &FocusLogDialog::tryLog);
    connect(m_minutes, &QLineEdit::returnPressed, this, &FocusLogDialog::tryLog);
}

std::optional<int> FocusLogDialog::readMinutes(const QString &text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(v) : std::nullopt;
}

void FocusLogDialog::tryLog()
{
    const auto v = readMinutes(m_minutes->text());
    if (!v) {
        // Say so and keep the dialog open with what was typed.
        m_error->setText(QStringLiteral("Not a number: %1").arg(m_minutes->text()));
        m_error->show();
        return;
    }
    m_value = *v;
    accept();
}

std::optional<qint64> FocusLogDialog::projectId() const
{
    const QVariant v = m_project->currentData();
    return v.isValid() ? std::optional<qint64>(v.toLongLong()) : std::nullopt;
}

} // namespace vexo
