#include "ui/widgets/action_snack.h"

#include "ui/kit/icons.h"
#include "ui/kit/plain_label.h"
#include "ui/widgets/snack_queue.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace vexo {

ActionSnack::ActionSnack(QWidget *window, const QString &text, const QString &action, std::function<void()> onAction,
                         int ms)
    : QFrame(window)
{
    setObjectName(QStringLiteral("vexoActionSnack"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 8, 8, 8);
    row->setSpacing(8);
    m_label = new QLabel(text);
    m_label->setWordWrap(true);
    m_action = new QPushButton(plainLabel(action));
    m_action->setObjectName(QStringLiteral("snackAction"));
    setButtonKind(m_action, ButtonKind::text);
    m_dismiss = new QPushButton(glyphIcon(QStringLiteral("close"), VColor::muted), QString());
    m_dismiss->setObjectName(QStringLiteral("snackDismiss"));
    m_dismiss->setToolTip(QStringLiteral("Dismiss"));
    setButtonKind(m_dismiss, ButtonKind::text);
    row->addWidget(m_label, 1);
    row->addWidget(m_action);
    row->addWidget(m_dismiss);
    onTheme(this, [this] {
        setStyleSheet(QStringLiteral("#vexoActionSnack { background: %1; border: 1px solid %2; border-radius: 10px; }"
                                     "#vexoActionSnack QLabel { color: %3; }")
                          .arg(cssColor(Vexo::panel2), cssColor(Vexo::line), cssColor(Vexo::text)));
    });
    connect(m_action, &QPushButton::clicked, this, [this, onAction] {
        deleteLater();
        hide();
        if (onAction)
            onAction();
    });
    connect(m_dismiss, &QPushButton::clicked, this, [this] {
        hide();
        deleteLater();
    });
    window->installEventFilter(this);
    place();
    if (ms > 0)
        QTimer::singleShot(ms, this, [this] {
            hide();
            deleteLater();
        });
}

bool ActionSnack::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parent() && event->type() == QEvent::Resize)
        place();
    return QFrame::eventFilter(watched, event);
}

void ActionSnack::place()
{
    auto *win = parentWidget();
    setMaximumWidth(std::min(560, win->width() - 32));
    adjustSize();
    move((win->width() - width()) / 2, win->height() - height() - 20);
}

ActionSnack *showActionSnack(QWidget *anchor, const QString &text, const QString &action,
                             std::function<void()> onAction, int ms)
{
    SnackQueue *queue = SnackQueue::of(anchor);
    if (!queue)
        return nullptr;
    queue->push({text, ms, action, std::move(onAction)});
    return qobject_cast<ActionSnack *>(queue->shown());
}

} // namespace vexo
