/*
 * Asks for a file name and runs the caller's Create on it, closing only when a path comes back.
 * submit() starts the work through commit(), keepMade stores the outcome in a shared optional, and
 * submit() then decides between an error on the field and accepting. askNewFile wraps this into
 * one awaitable call.
 */
#include "ui/projects/new_file_dialog.h"
#include "services/error_log.h"
#include "ui/kit/theme.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace vexo {

namespace {

// Keeps what Create gave, for submit; a free coroutine, so nothing it uses is a capture.
QCoro::Task<> keepMade(NewFileDialog::Create create, QString typed, std::shared_ptr<std::optional<QString>> made)
{
    auto making = create(std::move(typed));
    *made = co_await std::move(making);
}

} // namespace

NewFileDialog::NewFileDialog(QWidget *parent, const QString &title, Create create)
    : EditorFrame(parent, title, 380), m_action(std::move(create))
{
    setObjectName(QStringLiteral("newFileDialog"));
    m_field = textRow(content(), QStringLiteral("File name"), QString(), QStringLiteral("File name"));
    m_field->setObjectName(QStringLiteral("newFileName"));
    addCancelAction();
    QPushButton *createButton = addPrimaryAction(QStringLiteral("Create"));
    createButton->setObjectName(QStringLiteral("newFileCreate"));
    connect(createButton, &QPushButton::clicked, this, [this] { runLogged(submit()); });
    connect(m_field, &QLineEdit::returnPressed, this, [this] { runLogged(submit()); });
    fitContent();
    m_field->setFocus();
}

QCoro::Task<> NewFileDialog::submit()
{
    const QString typed = m_field->text().trimmed();
    // Checked before the empty name, so pressing Enter during a running Create neither starts a
    // second one nor closes the dialog.
    if (isBusy())
        co_return;
    if (typed.isEmpty()) {
        reject();
        co_return;
    }
    // What Create throws is already worded for the user, so it stands without a prefix.
    auto made = std::make_shared<std::optional<QString>>();
    // kKeepOpen leaves the closing to the code below, because a job that ran without error may
    // still have refused the name.
    auto job =
        commit([action = m_action, typed, made] { return keepMade(action, typed, made); }, QString(), {}, kKeepOpen);
    if (!co_await std::move(job))
        co_return;
    if (!*made) {
        markField(m_field, QStringLiteral("\u201C%1\u201D cannot be used as a file name.").arg(typed));
        co_return;
    }
    // Must be set before accept(), whose accepted signal makes askNewFile read it.
    m_created = *made;
    accept();
}

QCoro::Task<std::optional<QString>> askNewFile(QWidget *parent, QString title, NewFileDialog::Create create)
{
    auto *dlg = new NewFileDialog(parent, title, std::move(create));
    QPointer<NewFileDialog> guard(dlg);
    std::optional<QString> made;
    // The path is copied out while the dialog is closing, so dlg is not read after runModal; on
    // cancel, made stays empty.
    QObject::connect(dlg, &QDialog::accepted, dlg, [&made, guard] {
        if (guard)
            made = guard->createdPath();
    });
    co_await runModal(dlg);
    co_return made;
}

} // namespace vexo
