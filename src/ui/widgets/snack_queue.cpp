/*
 * Shows the messages of one window one at a time, in the order they were pushed, except that a new
 * message with an action displaces older ones with an action. The queue is a child of its window,
 * found again by name. Each shown widget's destruction triggers next, which keeps the queue
 * moving.
 */
#include "ui/widgets/snack_queue.h"

#include "ui/kit/theme.h"
#include "ui/widgets/action_snack.h"

#include <QLabel>
#include <QTimer>
#include <utility>

namespace vexo {

SnackQueue::SnackQueue(QWidget *window) : QObject(window), m_window(window)
{
    setObjectName(QStringLiteral("vexoSnackQueue"));
}

// Messages that never showed go unused with the window.
SnackQueue::~SnackQueue()
{
    // Covers waiting messages only; next has already moved the callback of a shown one into its
    // ActionSnack. The exchange empties the callback before it runs, so it cannot run twice.
    for (Message &m : m_waiting)
        if (auto gone = std::exchange(m.onGone, {}))
            gone();
}

SnackQueue *SnackQueue::of(QWidget *anchor)
{
    if (!anchor)
        return nullptr;
    QWidget *win = anchor->window();
    if (auto *q = win->findChild<SnackQueue *>(QStringLiteral("vexoSnackQueue"), Qt::FindDirectChildrenOnly))
        return q;
    return new SnackQueue(win);
}

void SnackQueue::push(Message message)
{
    if (!message.action.isEmpty()) {
        // The latest delete's Undo replaces an earlier one, shown or waiting, at once.
        for (qsizetype i = m_waiting.size() - 1; i >= 0; --i)
            if (!m_waiting.at(i).action.isEmpty()) {
                if (auto gone = std::exchange(m_waiting[i].onGone, {}))
                    gone();
                m_waiting.removeAt(i);
            }
        if (auto *shown = qobject_cast<ActionSnack *>(m_shown.data())) {
            m_shown = nullptr;
            // Without this, the old snack's destruction would also call next, on top of the direct
            // call below.
            disconnect(shown, &QObject::destroyed, this, nullptr);
            shown->dismiss();
            // Takes the place of the snack just dismissed, ahead of the plain messages still
            // waiting.
            m_waiting.prepend(std::move(message));
            next();
            return;
        }
    }
    m_waiting.enqueue(std::move(message));
    next();
}

void SnackQueue::dismissPlain()
{
    // Goes by the object name that next gives its plain labels. Deleting the label also brings up
    // the next message.
    if (m_shown && m_shown->objectName() == QLatin1String("vexoSnack")) {
        m_shown->hide();
        m_shown->deleteLater();
    }
}

void SnackQueue::next()
{
    if (m_shown || m_waiting.isEmpty())
        return;
    Message m = m_waiting.dequeue();
    QWidget *w = nullptr;
    if (m.action.isEmpty()) {
        auto *label = new QLabel(m.text, m_window);
        label->setObjectName(QStringLiteral("vexoSnack"));
        label->setProperty("vsnack", true);
        label->setWordWrap(true);
        if (m.error)
            label->setStyleSheet(QStringLiteral("QLabel { background: %1; color: #ffffff; border: 1px solid %1; }")
                                     .arg(cssColor(Vexo::err)));
        // A window 400 wide allows 368, and one 1000 wide allows 560.
        label->setMaximumWidth(qMin(560, m_window->width() - 32));
        label->adjustSize();
        label->move((m_window->width() - label->width()) / 2, m_window->height() - label->height() - 20);
        // The time counts from showing, not from push. With the label as context, the call is
        // dropped if the label is deleted earlier.
        QTimer::singleShot(m.ms, label, [label] {
            label->hide();
            label->deleteLater();
        });
        w = label;
    } else {
        w = new ActionSnack(m_window, m.text, m.action, std::move(m.onAction), m.ms, std::move(m.onGone));
    }
    m_shown = w;
    // The next one once this one has gone (deleted later, so after its own handlers have run).
    connect(w, &QObject::destroyed, this, &SnackQueue::next, Qt::QueuedConnection);
    w->show();
    w->raise();
}

} // namespace vexo
