#include "ui/settings/passcode_dialog.h"

#include "ui/widgets/vexo_widgets.h"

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

PasscodeDialog::PasscodeDialog(QWidget *parent, const QString &title, const QString &message, QString failure, Use use)
    : EditorFrame(parent, title, 400), m_failure(std::move(failure)), m_use(std::move(use))
{
    setObjectName(QStringLiteral("passcodeDialog"));
    QVBoxLayout *col = content();
    auto *note = vLabel(message, TextRole::muted);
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
    auto taken = std::make_shared<bool>(false);
    auto job = commit([use = m_use, code = m_field->text(), taken] { return answer(use, code, taken); }, m_failure,
                      [this, taken] { m_taken = *taken; });
    co_await std::move(job);
}

QCoro::Task<std::optional<bool>> PasscodeDialog::ask(QWidget *parent, QString title, QString message, QString failure,
                                                     Use use)
{
    auto *dlg = new PasscodeDialog(parent, title, message, std::move(failure), std::move(use));
    std::optional<bool> taken;
    // Read before runModal deletes the dialog.
    QObject::connect(dlg, &QDialog::accepted, dlg, [dlg, &taken] { taken = dlg->taken(); });
    co_await runModal(dlg);
    co_return taken;
}

} // namespace vexo
