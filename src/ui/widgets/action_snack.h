// A message at the bottom of the window with one action ("Undo"), gone after a while or once
// the action is used. It replaces any message shown before it.
#pragma once

#include <QFrame>
#include <functional>

class QPushButton;

namespace vexo {

class ActionSnack : public QFrame {
    Q_OBJECT
public:
    ActionSnack(QWidget *window, const QString &text, const QString &action, std::function<void()> onAction, int ms);
    QPushButton *actionButton() const { return m_button; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();
    QPushButton *m_button;
};

ActionSnack *showActionSnack(QWidget *anchor, const QString &text, const QString &action,
                             std::function<void()> onAction, int ms = 5000);

} // namespace vexo
