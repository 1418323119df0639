#include "ui/projects/new_file_dialog.h"

#include "ui/kit/theme.h"
#include "ui/widgets/css_font.h"
#include "ui/widgets/role_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace vexo {

NewFileDialog::NewFileDialog(QWidget *parent, const QString &title, Create create)
    : VexoModal(parent), m_action(std::move(create))
{
    setObjectName(QStringLiteral("newFileDialog"));
    setCardWidth(380);
    auto *col = new QVBoxLayout(card());
    col->setContentsMargins(22, 18, 22, 14);
    col->setSpacing(12);
    auto *head = vLabel(title, TextRole::titleMedium);
    head->setFont(vFont(16, QFont::DemiBold));
    col->addWidget(head);
    m_field = new QLineEdit;
    m_field->setObjectName(QStringLiteral("newFileName"));
    m_field->setPlaceholderText(QStringLiteral("File name"));
    col->addWidget(vLabel(QStringLiteral("File name"), TextRole::muted));
    col->addWidget(m_field);
    m_error = vLabel(QString());
    m_error->setObjectName(QStringLiteral("newFileError"));
    m_error->setWordWrap(true);
    setCssColor(m_error, Vexo::err);
    m_error->hide();
    col->addWidget(m_error);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"));
    setButtonKind(cancel, ButtonKind::text);
    m_create = new QPushButton(QStringLiteral("Create"));
    m_create->setObjectName(QStringLiteral("newFileCreate"));
    for (QPushButton *b : {cancel, m_create}) {
        b->setAutoDefault(false);
        row->addWidget(b);
    }
    col->addLayout(row);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_create, &QPushButton::clicked, this, [this] { runLogged(submit()); });
    connect(m_field, &QLineEdit::returnPressed, this, [this] { runLogged(submit()); });
    m_field->setFocus();
}

void NewFileDialog::showError(const QString &text)
{
    m_error->setText(text);
    m_error->show();
}

QCoro::Task<> NewFileDialog::submit()
{
    const QString typed = m_field->text().trimmed();
    if (m_busy)
        co_return;
    if (typed.isEmpty()) {
        reject();
        co_return;
    }
    QPointer<NewFileDialog> self(this);
    m_busy = true;
    m_create->setEnabled(false);
    m_error->hide();
    std::optional<QString> made;
    QString failure;
    try {
        auto making = m_action(typed);
        made = co_await std::move(making);
        if (!made)
            failure = QStringLiteral("\u201C%1\u201D cannot be used as a file name.").arg(typed);
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!self)
        co_return;
    m_busy = false;
    m_create->setEnabled(true);
    if (!failure.isEmpty()) {
        showError(failure);
        m_field->setFocus();
        co_return;
    }
    m_created = made;
    accept();
}

QCoro::Task<std::optional<QString>> askNewFile(QWidget *parent, QString title, NewFileDialog::Create create)
{
    auto *dlg = new NewFileDialog(parent, title, std::move(create));
    QPointer<NewFileDialog> guard(dlg);
    std::optional<QString> made;
    QObject::connect(dlg, &QDialog::accepted, dlg, [&made, guard] {
        if (guard)
            made = guard->createdPath();
    });
    co_await runModal(dlg);
    co_return made;
}

} // namespace vexo
