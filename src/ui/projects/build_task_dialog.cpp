#include "ui/projects/build_task_dialog.h"

#include "core/app_db.h"
#include "core/ops/todo_ops.h"
#include "ui/kit/theme.h"
#include "ui/projects/page_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace vexo {

BuildTaskDialog::BuildTaskDialog(AppBuild build, QWidget *parent) : VexoModal(parent), m_build(std::move(build))
{
    setObjectName(QStringLiteral("buildTaskDialog"));
    setCardWidth(400);
    auto *col = new QVBoxLayout(card());
    col->setContentsMargins(22, 20, 22, 14);
    col->setSpacing(12);
    auto *title = new QLabel(QStringLiteral("Task for ") + m_build.label());
    title->setObjectName(QStringLiteral("buildTaskTitle"));
    title->setFont(vFont(16, QFont::Bold, true));
    col->addWidget(title);
    m_field = new QLineEdit;
    m_field->setObjectName(QStringLiteral("buildTaskField"));
    m_field->setPlaceholderText(QStringLiteral("What needs doing?"));
    col->addWidget(m_field);
    m_error = pageText(QString(), 12.5, QFont::Normal, [] { return Vexo::err; });
    m_error->setObjectName(QStringLiteral("buildTaskError"));
    m_error->setWordWrap(true);
    m_error->hide();
    col->addWidget(m_error);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"));
    setButtonKind(cancel, ButtonKind::text);
    m_add = new QPushButton(QStringLiteral("Add"));
    m_add->setObjectName(QStringLiteral("buildTaskAdd"));
    setButtonKind(m_add, ButtonKind::filled);
    for (QPushButton *b : {cancel, m_add}) {
        b->setAutoDefault(false);
        row->addWidget(b);
    }
    col->addLayout(row);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_add, &QPushButton::clicked, this, [this] { runLogged(submit()); });
    connect(m_field, &QLineEdit::returnPressed, this, [this] { runLogged(submit()); });
    QTimer::singleShot(0, m_field, [f = QPointer<QLineEdit>(m_field)] {
        if (f)
            f->setFocus();
    });
}

QCoro::Task<> BuildTaskDialog::submit()
{
    if (m_busy)
        co_return;
    const QString title = m_field->text().trimmed();
    if (title.isEmpty() || !m_build.id) {
        accept();
        co_return;
    }
    Todo t;
    t.title = title;
    t.projectId = m_build.projectId;
    t.buildId = m_build.id;
    QPointer<BuildTaskDialog> self(this);
    m_busy = true;
    try {
        co_await ops::saveTodo(AppDb::instance(), t);
    } catch (const std::exception &e) {
        if (self) {
            m_busy = false;
            m_error->setText(QStringLiteral("Could not add the task: ") + QString::fromUtf8(e.what()));
            m_error->show();
        }
        co_return;
    }
    if (self)
        accept();
}

QCoro::Task<> showBuildTaskDialog(QWidget *parent, AppBuild build)
{
    co_await runModal(new BuildTaskDialog(std::move(build), parent));
}

} // namespace vexo
