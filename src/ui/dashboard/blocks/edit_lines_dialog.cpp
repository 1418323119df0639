#include "ui/dashboard/blocks/edit_lines_dialog.h"

#include "ui/kit/tinted_label.h"
#include "ui/widgets/role_label.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vexo::dashblocks {

using namespace kit;

std::optional<QString> editLines(QWidget *anchor, const QString &title, const QStringList &hints,
                                 const QString &prefill, int visibleLines)
{
    QDialog dlg(anchor->window());
    dlg.setWindowTitle(title);
    auto *col = new QVBoxLayout(&dlg);
    col->addWidget(vLabel(title, TextRole::titleLarge));
    for (const QString &h : hints) {
        auto *l = text(h, hints.size() > 1 ? 11.5 : 10, VColor::faint);
        l->setWordWrap(true);
        l->setFixedWidth(520);
        col->addWidget(l);
    }
    auto *field = new QPlainTextEdit(prefill);
    field->setFont(vFont(12.5));
    field->setFixedWidth(520);
    field->setFixedHeight(QFontMetrics(field->font()).lineSpacing() * visibleLines + 16);
    col->addWidget(field);
    auto *buttons = new QDialogButtonBox;
    auto *cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    setButtonKind(cancel, ButtonKind::text);
    auto *save = buttons->addButton(QStringLiteral("Save"), QDialogButtonBox::AcceptRole);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    QObject::connect(save, &QPushButton::clicked, &dlg, &QDialog::accept);
    col->addWidget(buttons);
    if (dlg.exec() != QDialog::Accepted)
        return std::nullopt;
    return field->toPlainText().trimmed();
}

} // namespace vexo::dashblocks
