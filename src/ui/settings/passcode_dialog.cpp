#include "ui/settings/passcode_dialog.h"

#include "ui/widgets/role_label.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace vexo {

namespace {
// Runs the card's write on the code; a free coroutine, so nothing it uses is a capture.
QCoro::Task<> answer(PasscodeDialog::Use use, QString code, std::shared_ptr<bool> taken)
{
    auto job = use(std::move(code));
    *taken = co_await std::move(job);
}
} // namespace

PasscodeDialog::PasscodeDialog(QWidget *parent, Texts texts, Use use)
    : EditorFrame(parent, texts.title, 400), m_texts(std::move(texts)), m_use(std::move(use))
{
    setObjectName(QStringLiteral("passcodeDialog"));
    QVBoxLayout *col = content();
    auto *note = vLabel(m_texts.message, TextRole::muted);
    note->setWordWrap(true);
    col->addWidget(note);
    auto *label = vLabel(QStringLiteral("Passcode"), TextRole::muted);
    col->addWidget(label);
    m_field = new QLineEdit;
    m_field->setObjectName(QStringLiteral("passcodeField"));
    m_field->setAccessibleName(QStringLiteral("Passcode"));
    m_field->setEchoMode(QLineEdit::Password);
    // Nothing may rewrite what is typed: the code is compared as entered.
    m_field->setInputMethodHints(Qt::ImhSensitiveData | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
    label->setBuddy(m_field);
    col->addWidget(m_field);
    addCancelAction();
    connect(addPrimaryAction(QStringLiteral("OK")), &QPushButton::clicked, this, [this] { runLogged(submit()); });
    connect(m_field, &QLineEdit::returnPressed, this, [this] { runLogged(submit()); });
    fitContent();
    m_field->setFocus();
}

QCoro::Task<> PasscodeDialog::submit()
{
    QPointer<PasscodeDialog> self(this);
    auto taken = std::make_shared<bool>(false);
    auto job = commit([use = m_use, code = m_field->text(), taken] { return answer(use, code, taken); },
                      m_texts.failure, {}, kKeepOpen);
    const bool wrote = co_await std::move(job);
    if (!wrote || !self)
        co_return;
    if (!*taken) {
        markField(m_field, m_texts.refusal);
        m_field->selectAll();
        co_return;
    }
    accept();
}

QCoro::Task<bool> PasscodeDialog::ask(QWidget *parent, Texts texts, Use use)
{
    auto *dlg = new PasscodeDialog(parent, std::move(texts), std::move(use));
    const int result = co_await runModal(dlg);
    co_return result == QDialog::Accepted;
}

} // namespace vexo
