#include "ui/settings/time_pick_dialog.h"

#include "ui/kit/theme.h"
#include "ui/widgets/vexo_widgets.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace vexo {

TimePickDialog::TimePickDialog(const QString &help, QTime initial, QWidget *parent) : VexoModal(parent)
{
    setObjectName(QStringLiteral("timePick"));
    setCardWidth(340);
    auto *col = new QVBoxLayout(card());
    col->setContentsMargins(24, 22, 24, 16);
    col->setSpacing(14);
    auto *head = new QLabel(help);
    head->setFont(vFont(14, QFont::DemiBold));
    head->setWordWrap(true);
    col->addWidget(head);
    m_edit = new QTimeEdit(initial);
    m_edit->setDisplayFormat(QStringLiteral("HH:mm"));
    m_edit->setFont(vFont(26, QFont::DemiBold, true));
    m_edit->setAlignment(Qt::AlignCenter);
    m_edit->setMinimumHeight(56);
    // Typed, or stepped with the arrow keys and the wheel; the spin arrows are too small to aim at.
    m_edit->setButtonSymbols(QAbstractSpinBox::NoButtons);
    col->addWidget(m_edit);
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
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    m_edit->setFocus();
}

QCoro::Task<std::optional<QTime>> pickDayTime(QWidget *parent, QString help, QTime initial)
{
    auto *dlg = new TimePickDialog(help, initial, parent);
    QPointer<TimePickDialog> guard(dlg);
    QTime picked;
    QObject::connect(dlg, &QDialog::accepted, dlg, [&picked, dlg] { picked = dlg->editor()->time(); });
    const int result = co_await runModal(dlg);
    if (result != QDialog::Accepted || !picked.isValid())
        co_return std::nullopt;
    co_return picked;
}

} // namespace vexo
