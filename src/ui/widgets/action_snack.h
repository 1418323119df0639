// A message at the bottom of the window with an action ("Undo") and a dismiss button. It stays
// until the user uses either, or for `ms` milliseconds when given; messages raised meanwhile wait
// behind it (ui/widgets/snack_queue.h).
#pragma once

#include <QFrame>
#include <functional>

class QPushButton;
class QLabel;

namespace vexo {

class ActionSnack : public QFrame {
    Q_OBJECT
public:
    ActionSnack(QWidget *window, const QString &text, const QString &action, std::function<void()> onAction,
                int ms = 0);
    QLabel *label() const { return m_label; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();
    QLabel *m_label;
    QPushButton *m_action;
    QPushButton *m_dismiss;
};

// Queues the message for the window holding `anchor`: the snack when it shows at once, null when
// it waits behind another (or the anchor is gone).
ActionSnack *showActionSnack(QWidget *anchor, const QString &text, const QString &action,
                             std::function<void()> onAction, int ms = 0);

} // namespace vexo
