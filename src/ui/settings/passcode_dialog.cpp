#include "ui/settings/passcode_dialog.h"

#include "ui/widgets/vexo_widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace vexo {

PasscodeDialog::PasscodeDialog(QWidget *parent, const QString &title, const QString &message) : VexoModal(parent)
{
    setObjectName(QStringLiteral("passcodeDialog"));
    setCardWidth(400);
    auto *col = new QVBoxLayout(card());
    col->setContentsMargins(24, 22, 24, 16);
    col->setSpacing(12);
    col->addWidget(vLabel(title, TextRole::titleLarge));
    auto *note = vLabel(message, TextRole::muted);
    note->setWordWrap(true);
    col->addWidget(note);
    auto *label = vLabel(QStringLiteral("Passcode"), TextRole::muted);
    col->addWidget(label);
    m_field = new QLineEdit;
    m_field->setObjectName(QStringLiteral("passcodeField"));
    m_field->setEchoMode(QLineEdit::Password);
    // Nothing may rewrite what is typed: the code is compared as entered.
    m_field->setInputMethodHints(Qt::ImhSensitiveData | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
    label->setBuddy(m_field);
    col->addWidget(m_field);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    m_cancel = new QPushButton(QStringLiteral("Cancel"));
    setButtonKind(m_cancel, ButtonKind::text);
    m_ok = new QPushButton(QStringLiteral("OK"));
    for (QPushButton *b : {m_cancel, m_ok}) {
        b->setAutoDefault(false);
        row->addWidget(b);
    }
    col->addLayout(row);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_field, &QLineEdit::returnPressed, this, &QDialog::accept);
    m_field->setFocus();
}

QCoro::Task<std::optional<QString>> PasscodeDialog::ask(QWidget *parent, QString title, QString message)
{
    auto *dlg = new PasscodeDialog(parent, title, message);
    QPointer<QLineEdit> field(dlg->field());
    const int result = co_await runModal(dlg);
    if (result != QDialog::Accepted || !field)
        co_return std::nullopt;
    co_return field->text();
}

} // namespace vexo
