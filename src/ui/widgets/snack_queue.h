// The messages at the bottom of a window, one at a time in the order raised. A plain message
// shows for its time; one with an action ("Undo") for its time with the pointer off it, or,
// without one, until the user uses or dismisses it. A message with an action takes the place of
// the one with an action on show or waiting (only the latest delete can be taken back); plain
// messages raised meanwhile wait behind the message shown.
#pragma once

#include <QObject>
#include <QPointer>
#include <QQueue>
#include <functional>

class QWidget;

namespace vexo {

class SnackQueue : public QObject {
    Q_OBJECT
public:
    struct Message {
        QString text;
        int ms = 3200; // 0: until used or dismissed (a message with an action only)
        QString action;
        std::function<void()> onAction;
        bool error = false;           // drawn in the error colour
        std::function<void()> onGone; // with an action: runs once when it goes unused
    };

    // The queue of the window holding `anchor`, made on first use; null without an anchor.
    static SnackQueue *of(QWidget *anchor);
    ~SnackQueue() override;

    // Shows the message now when nothing is shown, else after what is shown and waiting.
    void push(Message message);
    // Ends a plain message on show at once (the next one comes up); a message with an action stays.
    void dismissPlain();
    QWidget *shown() const { return m_shown; }
    qsizetype waiting() const { return m_waiting.size(); }

private:
    explicit SnackQueue(QWidget *window);
    void next();

    QWidget *m_window;
    QQueue<Message> m_waiting;
    QPointer<QWidget> m_shown;
};

} // namespace vexo
