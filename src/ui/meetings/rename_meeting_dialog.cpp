/*
 * Builds a modal card with a title field and two buttons, and wraps it in one awaitable question.
 * The buttons only accept or reject the dialog; ask() turns that result into the typed text or
 * nothing, and storing the title is left to the caller.
 */
#include "ui/meetings/rename_meeting_dialog.h"

#include "ui/widgets/vexo_widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace vexo {

RenameMeetingDialog::RenameMeetingDialog(QWidget *parent, const QString &title) : VexoModal(parent)
{
    setObjectName(QStringLiteral("renameMeetingDialog"));
    setCardWidth(420);
    auto *col = new QVBoxLayout(card());
    col->setContentsMargins(24, 22, 24, 16);
    col->setSpacing(12);
    col->addWidget(vLabel(QStringLiteral("Rename meeting"), TextRole::titleLarge));
    auto *label = vLabel(QStringLiteral("Title"), TextRole::muted);
    col->addWidget(label);
    m_field = new QLineEdit(title);
    m_field->setObjectName(QStringLiteral("renameMeetingField"));
    label->setBuddy(m_field);
    col->addWidget(m_field);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"));
    cancel->setObjectName(QStringLiteral("renameMeetingCancel"));
    setButtonKind(cancel, ButtonKind::text);
    auto *save = new QPushButton(QStringLiteral("Save"));
    save->setObjectName(QStringLiteral("renameMeetingSave"));
    for (QPushButton *b : {cancel, save}) {
        // A push button in a QDialog is auto-default unless told otherwise, and Enter in the field
        // would then press one of these.
        b->setAutoDefault(false);
        b->setDefault(false);
        row->addWidget(b);
    }
    col->addLayout(row);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(save, &QPushButton::clicked, this, &QDialog::accept);
    m_field->setFocus();
}

QCoro::Task<std::optional<QString>> RenameMeetingDialog::ask(QWidget *parent, QString title)
{
    auto *dlg = new RenameMeetingDialog(parent, title);
    // Watched from before the wait: if the field is gone when runModal returns, the answer counts
    // as a cancel.
    QPointer<QLineEdit> field(dlg->field());
    const int result = co_await runModal(dlg);
    if (result != QDialog::Accepted || !field)
        co_return std::nullopt;
    // The text goes back as typed, neither trimmed nor checked, so an empty or unchanged title
    // still arrives as a value.
    co_return field->text();
}

} // namespace vexo
