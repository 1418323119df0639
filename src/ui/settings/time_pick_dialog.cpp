#include "ui/settings/time_pick_dialog.h"

#include "services/error_log.h"
#include "ui/kit/theme.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace vexo {

TimePickDialog::TimePickDialog(const QString &help, QTime initial, QWidget *parent, Save save)
    : EditorFrame(parent, help, 340), m_save(std::move(save))
{
    setObjectName(QStringLiteral("timePick"));
    titleLabel()->setFont(vFont(14, QFont::DemiBold));
    m_edit = new QTimeEdit(initial);
    m_edit->setAccessibleName(help);
    m_edit->setDisplayFormat(QStringLiteral("HH:mm"));
    m_edit->setFont(vFont(26, QFont::DemiBold, true));
    m_edit->setAlignment(Qt::AlignCenter);
    m_edit->setMinimumHeight(56);
    // Typed, or stepped with the arrow keys and the wheel; the spin arrows are too small to aim at.
    m_edit->setButtonSymbols(QAbstractSpinBox::NoButtons);
    content()->addWidget(m_edit);
    addCancelAction();
    // The first of two pickers writes nothing: the window is stored once its end is picked.
    connect(addPrimaryAction(QStringLiteral("OK")), &QPushButton::clicked, this, [this] {
        if (!m_save) {
            accept();
            return;
        }
        runLogged(storePicked());
    });
    fitContent();
    m_edit->setFocus();
}

QCoro::Task<> TimePickDialog::storePicked()
{
    auto job = commit([save = m_save, picked = m_edit->time()] { return save(picked); },
                      QStringLiteral("Could not save the window"));
    co_await std::move(job);
}

QCoro::Task<std::optional<QTime>> pickDayTime(QWidget *parent, QString help, QTime initial, TimePickDialog::Save save)
{
    auto *dlg = new TimePickDialog(help, initial, parent, std::move(save));
    QPointer<TimePickDialog> guard(dlg);
    QTime picked;
    QObject::connect(dlg, &QDialog::accepted, dlg, [&picked, dlg] { picked = dlg->editor()->time(); });
    const int result = co_await runModal(dlg);
    if (result != QDialog::Accepted || !picked.isValid())
        co_return std::nullopt;
    co_return picked;
}

} // namespace vexo
