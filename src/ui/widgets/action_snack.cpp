/*
 * Shows a message with an action button over the bottom of a window and ends it by action,
 * dismissal or time. showActionSnack() passes the message to the window's queue and returns the
 * snack on show. The countdown is kept in m_left and m_since: pause() books the time used and
 * countDown() runs the rest, so the pointer can stop it any number of times. Each end leads to the
 * destructor, which runs m_onGone unless the action has cleared it.
 */
#include "ui/widgets/action_snack.h"

#include "ui/kit/icons.h"
#include "ui/kit/plain_label.h"
#include "ui/widgets/snack_queue.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <utility>

namespace vexo {

ActionSnack::ActionSnack(QWidget *window, const QString &text, const QString &action, std::function<void()> onAction,
                         int ms, std::function<void()> onGone)
    : QFrame(window), m_onGone(std::move(onGone)), m_left(ms)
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
    // Clearing m_onGone first keeps the destructor from reporting a message that went without its
    // action. The snack is hidden before onAction runs, and deleteLater() keeps it alive until
    // this handler has returned.
    connect(m_action, &QPushButton::clicked, this, [this, onAction] {
        m_onGone = {};
        deleteLater();
        hide();
        if (onAction)
            onAction();
    });
    connect(m_dismiss, &QPushButton::clicked, this, &ActionSnack::dismiss);
    window->installEventFilter(this);
    place();
    if (ms > 0) {
        m_life = new QTimer(this);
        m_life->setSingleShot(true);
        connect(m_life, &QTimer::timeout, this, &ActionSnack::dismiss);
        countDown();
    }
}

// Covers dismissal, timeout and the window's own destruction alike. The callback is taken out
// before the call, so it cannot run twice.
ActionSnack::~ActionSnack()
{
    if (auto gone = std::exchange(m_onGone, {}))
        gone();
}

// m_onGone does not run here but later, when the deferred deletion reaches the destructor.
void ActionSnack::dismiss()
{
    if (m_life)
        m_life->stop();
    hide();
    deleteLater();
}

// Only time with the pointer off the message counts: one being read or reached for stays.
void ActionSnack::countDown()
{
    // A countdown already running is left alone, as a restart would give back the time used since
    // m_since.
    if (!m_life || m_life->isActive())
        return;
    m_since.start();
    m_life->start(std::max(0, m_left));
}

// Books the time used: 4000 ms left and 1500 gone makes 2500. A stopped timer returns early, so
// the same stretch is not taken off twice.
void ActionSnack::pause()
{
    if (!m_life || !m_life->isActive())
        return;
    m_life->stop();
    m_left -= int(m_since.elapsed());
}

int ActionSnack::timeLeft() const
{
    if (!m_life)
        return 0;
    // While the timer runs, m_left is still the value at its start, so the time since then comes
    // off here.
    return std::max(0, m_left - (m_life->isActive() ? int(m_since.elapsed()) : 0));
}

void ActionSnack::pass(int ms)
{
    if (!m_life || !m_life->isActive())
        return; // the pointer is on it: the time does not count
    pause();
    m_left -= ms;
    if (m_left <= 0)
        dismiss();
    else
        countDown();
}

void ActionSnack::enterEvent(QEnterEvent *event)
{
    pause();
    QFrame::enterEvent(event);
}

void ActionSnack::leaveEvent(QEvent *event)
{
    countDown();
    QFrame::leaveEvent(event);
}

bool ActionSnack::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parent() && event->type() == QEvent::Resize)
        place();
    return QFrame::eventFilter(watched, event);
}

// At most 560 wide, with 16 pixels free on each side: a 400 pixel window allows 368. The size is
// settled before the move, which centres by it.
void ActionSnack::place()
{
    auto *win = parentWidget();
    setMaximumWidth(std::min(560, win->width() - 32));
    adjustSize();
    move((win->width() - width()) / 2, win->height() - height() - 20);
}

ActionSnack *showActionSnack(QWidget *anchor, const QString &text, const QString &action,
                             std::function<void()> onAction, int ms, std::function<void()> onGone)
{
    SnackQueue *queue = SnackQueue::of(anchor);
    if (!queue)
        return nullptr;
    SnackQueue::Message m{text, ms, action, std::move(onAction)};
    m.onGone = std::move(onGone);
    queue->push(std::move(m));
    // Null too when what the queue shows is not an ActionSnack.
    return qobject_cast<ActionSnack *>(queue->shown());
}

} // namespace vexo
