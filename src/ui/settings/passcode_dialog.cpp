/*
 * Asks for a passcode and keeps the dialog open until the supplied callback takes it or the user
 * cancels. submit() compares the two entries if there are two, then runs the callback through
 * commit(). Two results come back: commit() says whether the write went through, and the shared
 * taken flag says whether the code was accepted. Only when both are true does the dialog accept,
 * which makes ask() return true.
 */
#include "ui/settings/passcode_dialog.h"

#include "services/error_log.h"
#include "ui/widgets/role_label.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace vexo {

namespace {
// A labelled, obscured field under the others.
QLineEdit *codeField(QVBoxLayout *col, const QString &label, const QString &name)
{
    auto *caption = vLabel(label, TextRole::muted);
    col->addWidget(caption);
    auto *field = new QLineEdit;
    field->setObjectName(name);
    field->setAccessibleName(label);
    field->setEchoMode(QLineEdit::Password);
    // Nothing may rewrite what is typed: the code is compared as entered.
    field->setInputMethodHints(Qt::ImhSensitiveData | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
    caption->setBuddy(field);
    col->addWidget(field);
    return field;
}

// Runs the card's write on the code; a free coroutine, so nothing it uses is a capture.
QCoro::Task<> answer(PasscodeDialog::Use use, QString code, std::shared_ptr<bool> taken)
{
    // If the callback throws, taken keeps its initial false. The flag is shared, so writing to it
    // does not depend on the dialog still existing.
    auto job = use(std::move(code));
    *taken = co_await std::move(job);
}
} // namespace

// The base class is initialised before the members, so it reads texts.title before texts is moved
// into m_texts. The body must use m_texts, as the parameter has been emptied by then.
PasscodeDialog::PasscodeDialog(QWidget *parent, Texts texts, Use use)
    : EditorFrame(parent, texts.title, 400), m_texts(std::move(texts)), m_use(std::move(use))
{
    setObjectName(QStringLiteral("passcodeDialog"));
    QVBoxLayout *col = content();
    auto *note = vLabel(m_texts.message, TextRole::muted);
    note->setWordWrap(true);
    col->addWidget(note);
    m_field = codeField(col, QStringLiteral("Passcode"), QStringLiteral("passcodeField"));
    if (m_texts.twice)
        m_repeat = codeField(col, QStringLiteral("Repeat passcode"), QStringLiteral("passcodeRepeat"));
    addCancelAction();
    connect(addPrimaryAction(QStringLiteral("OK")), &QPushButton::clicked, this, [this] { runLogged(submit()); });
    // With two fields Enter moves on to the second, and Enter there submits.
    connect(m_field, &QLineEdit::returnPressed, this, [this] {
        if (m_repeat)
            m_repeat->setFocus();
        else
            runLogged(submit());
    });
    if (m_repeat)
        connect(m_repeat, &QLineEdit::returnPressed, this, [this] { runLogged(submit()); });
    fitContent();
    m_field->setFocus();
}

QCoro::Task<> PasscodeDialog::submit()
{
    // The two entries mean the same code when they match after trimming, as the code is stored.
    if (m_repeat && !isBusy() && m_repeat->text().trimmed() != m_field->text().trimmed()) {
        markField(m_repeat, QStringLiteral("The two passcodes do not match."));
        m_repeat->selectAll();
        co_return;
    }
    QPointer<PasscodeDialog> self(this);
    auto taken = std::make_shared<bool>(false);
    // The first field goes out untrimmed: "abcd " and "abcd" pass the comparison above, and the
    // callback receives "abcd " with its space.
    auto job = commit([use = m_use, code = m_field->text(), taken] { return answer(use, code, taken); },
                      m_texts.failure, {}, kKeepOpen);
    const bool wrote = co_await std::move(job);
    if (!wrote || !self)
        co_return;
    // The write ran without failing but the callback refused the code. The text is selected so
    // that typing replaces it.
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
