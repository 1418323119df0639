/*
 * Builds a modal around one text field and lets a coroutine wait for the answer. Save and Cancel
 * end it through accept and reject, which ask turns into the field's text or none. The text comes
 * back as typed, so trimming it or refusing an empty one is up to the caller.
 */
#include "ui/settings/tag_rename_dialog.h"

#include "ui/widgets/vexo_widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace vexo {

TagRenameDialog::TagRenameDialog(QWidget *parent, const QString &label) : VexoModal(parent)
{
    setObjectName(QStringLiteral("tagRenameDialog"));
    setCardWidth(400);
    auto *col = new QVBoxLayout(card());
    col->setContentsMargins(24, 22, 24, 16);
    col->setSpacing(12);
    col->addWidget(vLabel(QStringLiteral("Rename"), TextRole::titleLarge));
    m_field = new QLineEdit(label);
    m_field->setObjectName(QStringLiteral("tagRenameField"));
    col->addWidget(m_field);
    auto *note = vLabel(QStringLiteral("Only the label changes. Everything filed under it stays filed under it."),
                        TextRole::muted);
    note->setWordWrap(true);
    col->addWidget(note);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    m_cancel = new QPushButton(QStringLiteral("Cancel"));
    setButtonKind(m_cancel, ButtonKind::text);
    m_save = new QPushButton(QStringLiteral("Save"));
    for (QPushButton *b : {m_cancel, m_save}) {
        // QDialog presses an auto-default button when Enter is typed in a field; this turns that
        // off for both.
        b->setAutoDefault(false);
        row->addWidget(b);
    }
    col->addLayout(row);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, &QDialog::accept);
    m_field->setFocus();
    // With the whole label selected, typing replaces it at once.
    m_field->selectAll();
}

QCoro::Task<std::optional<QString>> TagRenameDialog::ask(QWidget *parent, QString label)
{
    auto *dlg = new TagRenameDialog(parent, label);
    // Should the dialog and its field be gone when the wait ends, the answer is none, even after
    // Save.
    QPointer<QLineEdit> field(dlg->field());
    const int result = co_await runModal(dlg);
    if (result != QDialog::Accepted || !field)
        co_return std::nullopt;
    co_return field->text();
}

} // namespace vexo
