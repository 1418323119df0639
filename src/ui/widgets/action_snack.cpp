#include "ui/widgets/action_snack.h"

#include "ui/theme.h"
#include "ui/widgets/vexo_widgets.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

namespace vexo {

ActionSnack::ActionSnack(QWidget *window, const QString &text, const QString &action, std::function<void()> onAction,
                         int ms)
    : QFrame(window)
{
    setObjectName(QStringLiteral("vexoActionSnack"));
    setProperty("vsnack", true);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 6, 6, 6);
    auto *label = new QLabel(text, this);
    label->setProperty("vsnack", true);
    row->addWidget(label, 1);
    m_button = new QPushButton(action, this);
    setButtonKind(m_button, ButtonKind::text);
    row->addWidget(m_button);
    connect(m_button, &QPushButton::clicked, this, [this, onAction = std::move(onAction)] {
        hide();
        deleteLater();
        if (onAction)
            onAction();
    });
    onTheme(this, [this] {
        setStyleSheet(QStringLiteral("#vexoActionSnack{background:%1;border:1px solid %2;border-radius:10px;}")
                          .arg(Vexo::panel2.name(), Vexo::line.name()));
    });
    window->installEventFilter(this);
    adjustSize();
    setMaximumWidth(qMin(560, window->width() - 32));
    place();
    show();
    raise();
    QTimer::singleShot(ms, this, [this] { deleteLater(); });
}

void ActionSnack::place()
{
    QWidget *win = parentWidget();
    resize(qMin(sizeHint().width(), maximumWidth()), sizeHint().height());
    move((win->width() - width()) / 2, win->height() - height() - 20);
}

bool ActionSnack::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    return QFrame::eventFilter(watched, event);
}

ActionSnack *showActionSnack(QWidget *anchor, const QString &text, const QString &action,
                             std::function<void()> onAction, int ms)
{
    if (!anchor)
        return nullptr;
    QWidget *win = anchor->window();
    for (QWidget *old : win->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        if (old->property("vsnack").toBool())
            old->deleteLater();
    return new ActionSnack(win, text, action, std::move(onAction), ms);
}

} // namespace vexo
