#include "ui/dashboard/blocks/media_block.h"

#include "core/app_db.h"
#include "core/money.h"
#include "services/error_log.h"
#include "services/focus_service.h"
#include "ui/dashboard/blocks/media_copy.h"
#include "ui/dashboard/dash_rules.h"
#include "ui/kit/icons.h"
#include "ui/kit/styled_button.h"
#include "ui/kit/tinted_label.h"
#include "ui/reminders/reminder_tile.h"
#include "ui/widgets/empty_state.h"
#include "ui/widgets/money_text.h"
#include "ui/widgets/role_label.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace vexo {

using namespace kit;
using namespace dashblocks;

MediaBlock::MediaBlock(QWidget *parent) : SnapshotBlock(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch();
    row->addWidget(button(QStringLiteral("+ Movie"), QStringLiteral("local_movies_rounded"), ButtonKind::filled,
                          [this] { quickAdd(QStringLiteral("Movie")); }));
    row->addWidget(button(QStringLiteral("+ Series"), QStringLiteral("tv_rounded"), ButtonKind::outlined,
                          [this] { quickAdd(QStringLiteral("Series")); }));
    row->addStretch();
}

void MediaBlock::quickAdd(const QString &type)
{
    QDialog dlg(window());
    dlg.setWindowTitle(QStringLiteral("Add ") + type);
    auto *col = new QVBoxLayout(&dlg);
    col->addWidget(vLabel(QStringLiteral("Add ") + type, TextRole::titleLarge));
    col->addWidget(text(type + QStringLiteral(" title"), 11.5, VColor::muted));
    auto *field = new QLineEdit;
    field->setFixedWidth(360);
    field->setPlaceholderText(QStringLiteral("Lands in your watch list"));
    col->addWidget(field);
    auto *buttons = new QDialogButtonBox;
    auto *cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    setButtonKind(cancel, ButtonKind::text);
    auto *add = buttons->addButton(QStringLiteral("Add"), QDialogButtonBox::AcceptRole);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    QObject::connect(add, &QPushButton::clicked, &dlg, &QDialog::accept);
    QObject::connect(field, &QLineEdit::returnPressed, &dlg, &QDialog::accept);
    col->addWidget(buttons);
    field->setFocus();
    if (dlg.exec() != QDialog::Accepted || field->text().trimmed().isEmpty())
        return;
    MediaItem m;
    m.name = field->text().trimmed();
    m.type = type;
    runLogged(saveMediaCopy(m, QPointer<QWidget>(this)));
}

} // namespace vexo
